// "--main-preview" run as a user runs it on the headless desktop: the image has the size asked
// for, the server's own pixels of the window land beside it, a view that names no page renders
// the general tab, every page renders its own image in light and dark (the dictionary's bulk
// editor and the style page's email tab on their switches), and the share cards export their PNG
// files over a seeded usage log, failing the run for every file they cannot write.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kRunLimitMs = 60000;

class MainPreviewDesktop : public ::testing::Test
{
protected:
    // The preview's status; its standard output in `printed`, its errors in `complained`.
    int preview(const QStringList& arguments, const QString& cardExport = {},
                const QString& toastShot = {},
                const std::vector<std::pair<QString, QString>>& switches = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : switches)
            environment.insert(name, value);
        environment.insert("HOME", m_home.path());
        environment.remove("XDG_CONFIG_HOME");
        environment.remove("XDG_DATA_HOME");
        if (!cardExport.isEmpty())
            environment.insert("QUILLON_CARD_EXPORT", cardExport);
        if (!toastShot.isEmpty())
            environment.insert("QUILLON_TOAST_SHOT", toastShot);
        process.setProcessEnvironment(environment);
        process.start(QUILLON_EXECUTABLE, QStringList{"--main-preview"} + arguments);
        if (!process.waitForFinished(kRunLimitMs))
            return -1;
        printed = QString::fromUtf8(process.readAllStandardOutput());
        complained = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }
    // A usage log of today's dictations: words, talk, pointing and one pasted application.
    void seedUsage()
    {
        const QString folder = m_home.filePath(".local/share/Quillon");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString today = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate);
        QFile log(folder + "/usage.json");
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(QStringLiteral(R"([{"key":"a@1","date":"%1","words":600,"typingSeconds":900,)"
                                 R"("duration":120,"shots":1,"points":3,"app":"Firefox",)"
                                 R"("bundleID":"firefox.desktop","pasted":true}])")
                      .arg(today)
                      .toUtf8());
    }
    QString path(const QString& name) const { return m_home.filePath(name); }

    QTemporaryDir m_home;
    QString printed;
    QString complained;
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

TEST_F(MainPreviewDesktop, EveryPageRendersInLightAndDarkAndOnItsPreviewSwitches)
{
    const QStringList pages{"home",    "insights",    "style",     "dictionary",
                            "account", "general",     "recording", "transcription",
                            "pointer", "permissions", "privacy",   "about"};
    QList<QImage> lights;
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        QImage shown[2];
        for (const int dark : {0, 1}) {
            const QString out = path(page + (dark ? "-dark.png" : "-light.png"));
            QStringList arguments{page, out};
            if (dark)
                arguments.append("dark");
            ASSERT_EQ(preview(arguments), 0) << complained.toStdString();
            shown[dark] = QImage(out);
            ASSERT_FALSE(shown[dark].isNull());
            EXPECT_EQ(shown[dark].width(), 1198);
            EXPECT_GE(shown[dark].height(), 793);
        }
        EXPECT_NE(shown[0], shown[1]);
        for (const QImage& other : lights)
            EXPECT_NE(shown[0], other) << "each page draws its own";
        lights.append(shown[0]);
    }

    ASSERT_EQ(
        preview({"dictionary", path("bulk.png")}, {}, {}, {{"QUILLON_PREVIEW_DICT_BULK", "1"}}), 0);
    EXPECT_NE(QImage(path("bulk.png")), QImage(path("dictionary-light.png")))
        << "the bulk editor instead of the list";
    ASSERT_EQ(preview({"style", path("email.png")}, {}, {}, {{"QUILLON_PREVIEW_TONE", "email"}}),
              0);
    EXPECT_NE(QImage(path("email.png")), QImage(path("style-light.png")))
        << "the email tab instead of the personal one";
}

} // namespace

// A window smaller than a gallery cuts it at its edges: the gallery keeps its fitting size, so
// the small image is the corner of the image at that size.
TEST_F(MainPreviewDesktop, AGalleryKeepsItsFittingSizeInASmallerWindow)
{
    for (const QString view : {"icons", "fields"}) {
        SCOPED_TRACE(view.toStdString());
        const QString small = path(view + "-small.png");
        ASSERT_EQ(preview({view, small, "300", "200"}), 0) << complained.toStdString();
        const QStringList words = printed.trimmed().split(u' ');
        ASSERT_EQ(words.size(), 6) << printed.toStdString();
        const int width = words.at(4).toInt();
        const int height = words.at(5).toInt();
        ASSERT_GT(width, 300) << "the gallery is wider than the small window";
        const QString fitting = path(view + "-fitting.png");
        ASSERT_EQ(preview({view, fitting, QString::number(width), QString::number(height)}), 0);
        const QImage whole(fitting);
        ASSERT_EQ(whole.size(), QSize(width, height));
        // Right of the focused field's caret, which blinks: after the field's leading plus.
        const QRect corner(100, 0, 200, 200);
        EXPECT_EQ(QImage(small).copy(corner).convertToFormat(QImage::Format_RGB32),
                  whole.copy(corner).convertToFormat(QImage::Format_RGB32))
            << "squeezed into the window instead of cut";
    }
}

// "bottom" scrolls the page's tallest scroll area to its end before the image is taken.
TEST_F(MainPreviewDesktop, ScrollBottomShowsTheEndOfThePage)
{
    const QString top = path("general-top.png");
    const QString bottom = path("general-bottom.png");
    ASSERT_EQ(preview({"general", top, "1198", "400"}, {}, {}, {{"QUILLON_PREVIEW_SCROLL", "1"}}),
              0);
    ASSERT_EQ(
        preview({"general", bottom, "1198", "400"}, {}, {}, {{"QUILLON_PREVIEW_SCROLL", "bottom"}}),
        0);
    EXPECT_NE(QImage(top), QImage(bottom)) << "the page was not scrolled";
}

TEST_F(MainPreviewDesktop, TheCardsExportEveryOfferedKindAndTheSharePanelShows)
{
    seedUsage();
    const QString prefix = path("cards");
    ASSERT_EQ(preview({"cards", path("cards.png")}, prefix), 0) << complained.toStdString();
    // 600 words, two minutes of talk, 13 minutes saved, pointing, a streak and Firefox.
    for (const char* kind : {"speed", "words", "saved", "pointing", "streak", "apps"}) {
        SCOPED_TRACE(kind);
        const QImage card(prefix + "-" + kind + ".png");
        EXPECT_EQ(card.size(), QSize(1080, 1080));
    }
    EXPECT_EQ(QImage(prefix + "-speed.png").pixel(2, 540) | 0xFF000000, qRgb(0xFF, 0x4B, 0x2B));
    EXPECT_EQ(QImage(path("cards.png")).size(), QSize(1198, 793));

    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        for (const char* view : {"share", "insights"}) {
            const QString out = path(QString::fromLatin1(view) + "-" + appearance + ".png");
            ASSERT_EQ(preview({view, out, "1000", "900", appearance}), 0);
            // The preview lays a page out whole: it may grow taller than asked.
            EXPECT_EQ(QImage(out).width(), 1000);
            EXPECT_GE(QImage(out).height(), 900);
        }
    }
    EXPECT_NE(QImage(path("share-light.png")), QImage(path("share-dark.png")));
}

TEST_F(MainPreviewDesktop, CardsThatCannotBeWrittenAreNamedAndTheRunFails)
{
    seedUsage();
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(preview({"cards", path("cards.png")}, path("plain/cards")), 1);
    for (const char* kind : {"speed", "words", "saved", "pointing", "streak", "apps"})
        EXPECT_TRUE(complained.contains(path("plain/cards-") + kind + ".png")) << kind;
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::Files),
              (QStringList{"cards-shot.png", "cards.png", "plain"}));
}

TEST_F(MainPreviewDesktop, TheToastShotHoldsTheServersPixelsOfTheToast)
{
    seedUsage();
    ASSERT_EQ(preview({"share", path("share.png")}, {}, path("toast.png")), 0);
    const QImage toast(path("toast.png"));
    ASSERT_FALSE(toast.isNull()) << complained.toStdString();
    // The capsule, 40 points high, with 18 points around it.
    EXPECT_EQ(toast.height(), 76);
    EXPECT_GT(toast.width(), 100);
    // Its middle row crosses the brand-coloured check mark's circle.
    bool brand = false;
    for (int x = 0; x < toast.width(); ++x) {
        const QRgb p = toast.pixel(x, toast.height() / 2);
        brand = brand || (qRed(p) > 230 && qGreen(p) > 60 && qGreen(p) < 90 && qBlue(p) < 60);
    }
    EXPECT_TRUE(brand);
}
