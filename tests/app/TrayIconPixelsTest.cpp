// The tray image's pixels in each state: the program's mark in the panel's ink while idle, and
// while recording its line in that ink with the dot in the pointer colour.
#include "app/TrayStatusItem.h"

#include "platform/MemoryDefaults.h"
#include "pointing/PointerColor.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

// Points of the mark's image (44 × 32, the images' 22 × 16 view at twice the size) well inside
// its line and its dot.
const QPoint kOnTheLine(16, 20);
// A second point on the line, far from the first, so a mark that is drawn only in part is noticed.
const QPoint kOnTheLineStart(7, 27);
const QPoint kOnTheDot(35, 25);
// Outside both shapes, where the image must stay fully transparent.
const QPoint kBesideBoth(40, 4);
// Allowed difference per colour channel on the scale of 0 to 255. For alpha it means more than
// 247, so nearly opaque.
constexpr int kTolerance = 8;

// Takes the icon's first listed size, so no scaling blurs the pixels. ARGB32 keeps colours
// unmultiplied by alpha. An icon without sizes gives a null image, which the callers' size or null
// checks catch.
QImage imageOf(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return {};
    return icon.pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_ARGB32);
}

::testing::AssertionResult near(const QImage& image, QPoint point, const QColor& expected)
{
    const QColor got = image.pixelColor(point);
    // Opacity is checked along with colour: a half-transparent pixel of the right colour is not
    // near.
    if (got.alpha() > 255 - kTolerance && std::abs(got.red() - expected.red()) <= kTolerance &&
        std::abs(got.green() - expected.green()) <= kTolerance &&
        std::abs(got.blue() - expected.blue()) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << point.x() << ", " << point.y() << "): " << got.name(QColor::HexArgb).toStdString()
           << ", expected " << expected.name().toStdString();
}

class TrayIconPixels : public ::testing::Test
{
protected:
    // Kept as a member as well as installed, so a test can change the very settings that
    // statusIcon() is drawn from.
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
};

TEST_F(TrayIconPixels, TheIdleMarkIsTheProgramsMarkInThePanelsInk)
{
    // A light and a dark ink, so a mark drawn in one fixed colour fails in at least one pass.
    for (const QColor& ink : {QColor(Qt::white), QColor(30, 30, 30)}) {
        SCOPED_TRACE(ink.name().toStdString());
        const QImage image = imageOf(statusIcon(StatusImage::mark, ink));
        // The sample points are valid only for this size, hence an assertion before any pixel is
        // read.
        ASSERT_EQ(image.size(), QSize(44, 32));
        EXPECT_TRUE(near(image, kOnTheLine, ink));
        EXPECT_TRUE(near(image, kOnTheLineStart, ink));
        EXPECT_TRUE(near(image, kOnTheDot, ink));
        EXPECT_EQ(image.pixelColor(kBesideBoth).alpha(), 0);
    }
}

TEST_F(TrayIconPixels, WhileRecordingTheDotTakesThePointerColour)
{
    struct Case
    {
        const char* name;
        std::optional<QString> stored;
        PointerColor dot;
    };
    // "teal" is not a known colour and falls back to red, just as a missing value does.
    const Case cases[] = {
        {"blue", QStringLiteral("blue"), PointerColor::blue},
        {"pink", QStringLiteral("pink"), PointerColor::pink},
        {"a value outside the seven", QStringLiteral("teal"), PointerColor::red},
        {"nothing stored", std::nullopt, PointerColor::red},
    };
    const QColor ink(Qt::white);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set or removed in every pass, so the colour from the case before cannot leak into the
        // next.
        if (c.stored)
            m_defaults->setString(QStringLiteral("pointerColor"), *c.stored);
        else
            m_defaults->remove(QStringLiteral("pointerColor"));
        const QImage image = imageOf(statusIcon(StatusImage::recordingMark, ink));
        ASSERT_EQ(image.size(), QSize(44, 32));
        // The line must keep the ink while the dot changes, so the two are sampled separately.
        EXPECT_TRUE(near(image, kOnTheLine, ink));
        EXPECT_TRUE(near(image, kOnTheDot, c.dot.color()));
        EXPECT_EQ(image.pixelColor(kBesideBoth).alpha(), 0);
    }
}

// The symbols of the other states: drawn in the ink, nothing of another colour.
TEST_F(TrayIconPixels, TheFinishedAndBusySymbolsAreDrawnInTheInk)
{
    // An unusual colour, so that a symbol drawn in plain black, white or grey cannot pass by
    // chance.
    const QColor ink(200, 40, 160);
    for (StatusImage state : {StatusImage::finished, StatusImage::busy}) {
        SCOPED_TRACE(int(state));
        const QImage image = imageOf(statusIcon(state, ink));
        ASSERT_FALSE(image.isNull());
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Partly transparent pixels are the smoothed edges and the background, where the
                // colour is less exact; only fully opaque ones are compared.
                if (pixel.alpha() < 255)
                    continue;
                ++inked;
                EXPECT_TRUE(near(image, {x, y}, ink));
            }
        }
        // Without a lower bound an empty image would pass, as the loop would have compared
        // nothing.
        EXPECT_GT(inked, 20);
    }
}

TEST_F(TrayIconPixels, ThePanelsInkIsTheApplicationsTextColour)
{
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QGuiApplication::setPalette(dark);
    // EXPECT and not ASSERT: a failed assertion would return at once and leave the changed palette
    // in place.
    EXPECT_EQ(panelInk(), QColor(240, 240, 240));
    QGuiApplication::setPalette(original);
}

} // namespace
} // namespace quillon::app
