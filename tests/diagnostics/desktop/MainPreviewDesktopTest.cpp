// "--main-preview" run as a user runs it on the headless desktop: the image has the size asked
// for, the server's own pixels of the window land beside it, and a view that names no page
// renders the general tab.

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kRunLimitMs = 60000;

class MainPreviewDesktop : public ::testing::Test
{
protected:
    // The preview's status; its standard output in `printed`.
    int preview(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.path());
        environment.remove("XDG_CONFIG_HOME");
        environment.remove("XDG_DATA_HOME");
        process.setProcessEnvironment(environment);
        process.start(QUILLON_EXECUTABLE, QStringList{"--main-preview"} + arguments);
        if (!process.waitForFinished(kRunLimitMs))
            return -1;
        printed = QString::fromUtf8(process.readAllStandardOutput());
        return process.exitCode();
    }
    QString path(const QString& name) const { return m_home.filePath(name); }

    QTemporaryDir m_home;
    QString printed;
};

TEST_F(MainPreviewDesktop, TheHomePageInTheDarkAtTheSizeAskedForWithItsShot)
{
    ASSERT_EQ(preview({"home", path("home.png"), "800", "600", "dark"}), 0);
    const QImage image(path("home.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(800, 600));
    EXPECT_TRUE(printed.startsWith("ok 800 600 fitting ")) << printed.toStdString();
    EXPECT_LT(qGray(image.pixel(5, 300)), 60) << "the sidebar is dark";
    const QImage shot(path("home-shot.png"));
    ASSERT_FALSE(shot.isNull()) << "the X server's pixels of the window";
    EXPECT_EQ(shot.size(), QSize(800, 600));
}

TEST_F(MainPreviewDesktop, AViewThatNamesNoPageRendersTheGeneralTab)
{
    ASSERT_EQ(preview({"no-such-view", path("unknown.png")}), 0);
    ASSERT_EQ(preview({"general", path("general.png")}), 0);
    ASSERT_EQ(preview({"about", path("about.png")}), 0);
    const QImage unknown(path("unknown.png"));
    ASSERT_EQ(unknown.size(), QSize(1198, 793));
    EXPECT_EQ(unknown, QImage(path("general.png")));
    EXPECT_NE(unknown, QImage(path("about.png")));
}

} // namespace
