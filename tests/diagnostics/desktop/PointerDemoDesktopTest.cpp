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

#include <cstdlib>

namespace {

constexpr int kDemoLimitMs = 30000;
const QSize kCropSize(600, 400); // centred on the start point
// JPEG's loss on a flat, light button stays well inside this, per channel.
constexpr int kChannelTolerance = 48;
// The overlay's marks cover a small part of the button at most.
constexpr double kLeastShareShown = 0.5;

bool alike(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= kChannelTolerance &&
           std::abs(a.green() - b.green()) <= kChannelTolerance &&
           std::abs(a.blue() - b.blue()) <= kChannelTolerance;
}

// The share of the button's own pixels that the screenshot shows where the button is: a black,
// empty or misplaced capture shows none of them; the overlay drawn over the button hides a few.
double shareOfButtonShown(const QImage& screenshot, const QImage& button, QPoint startInButton)
{
    const QPoint origin = QPoint(kCropSize.width() / 2, kCropSize.height() / 2) - startInButton;
    int shown = 0;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = 0; x < button.width(); ++x) {
            if (alike(screenshot.pixelColor(origin + QPoint(x, y)), button.pixelColor(x, y)))
                ++shown;
        }
    }
    return double(shown) / double(button.width() * button.height());
}

TEST(PointerDemoDesktop, ShowsTheOverlayAndWritesItsScreenshots)
{
    QPushButton button("Demo target");
    button.setGeometry(300, 300, 200, 80);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, kDemoLimitMs));
    const QPoint start = button.mapToGlobal(button.rect().center());
    const QImage buttonPixels = button.grab().toImage();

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
            EXPECT_EQ(reader.size(), kCropSize);
            const QImage screenshot = reader.read();
            ASSERT_EQ(screenshot.size(), kCropSize);
            EXPECT_GT(shareOfButtonShown(screenshot, buttonPixels, button.rect().center()),
                      kLeastShareShown);
        }
    }
}

} // namespace
