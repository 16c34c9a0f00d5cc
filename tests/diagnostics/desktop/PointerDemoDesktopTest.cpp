// "--pointer-demo" on the real headless desktop: the overlay runs its three seconds over a
// window, the element under the start point reads the same with the overlay on screen, and the
// six screenshots and the frame statistics come out.
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kDemoLimitMs = 30000;

TEST(PointerDemoDesktop, ShowsTheOverlayAndWritesItsScreenshots)
{
    QPushButton button("Demo target");
    button.setGeometry(300, 300, 200, 80);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    const QPoint start = button.mapToGlobal(button.rect().center());

    QTemporaryDir home;
    QTemporaryDir folder;
    QProcess quillon;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.remove("QUILLON_PLATFORM");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    quillon.setProcessEnvironment(environment);
    quillon.start(QUILLON_EXECUTABLE, {"--pointer-demo", folder.path(), QString::number(start.x()),
                                       QString::number(start.y())});
    ASSERT_TRUE(quillon.waitForStarted());
    // The fixture answers accessibility questions while the demo runs.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return quillon.state() == QProcess::NotRunning; }, kDemoLimitMs));
    EXPECT_EQ(quillon.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(quillon.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("AX before overlay:")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("Demo target")) << lines[0].toStdString();
    const QString withOverlay = lines.filter("AX with overlay:").value(0);
    EXPECT_EQ(withOverlay.mid(QStringLiteral("AX with overlay:  ").size()),
              lines[0].mid(QStringLiteral("AX before overlay:").size()));
    EXPECT_FALSE(lines.filter(QString::fromUtf8("帧数 ")).isEmpty());
    for (const char* stage : {"laser", "click", "drag"}) {
        for (const char* filter : {"with", "without"}) {
            const QString file =
                QDir(folder.path()).filePath(QStringLiteral("demo-%1-%2.jpg").arg(stage, filter));
            SCOPED_TRACE(file.toStdString());
            QImageReader reader(file);
            EXPECT_EQ(reader.format(), "jpeg");
            EXPECT_EQ(reader.size(), QSize(600, 400));
        }
    }
}

} // namespace
