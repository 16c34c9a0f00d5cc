// A row of the history list shows two lines of the speech, however long the dictation: the list
// is laid out on the main thread, and the whole of a long one (one unbroken run of letters above
// all) held the launch for minutes. Its application's icon is muted until the pointer is over it.

#include "ui/main/HistoryList.h"
#include "tests/support/VirtualAnimationClock.h"
#include "ui/components/AppIcon.h"
#include "ui/looks/PaletteText.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

// The text of the row's preview: the one PaletteText that begins with the speech.
QString previewText(const HistoryRow& row, const QString& speech)
{
    // PaletteText has no meta-object of its own, so findChildren would take any widget for one.
    for (const QWidget* child : row.findChildren<QWidget*>()) {
        const auto* text = dynamic_cast<const PaletteText*>(child);
        if (text && text->text().startsWith(speech.left(8)))
            return text->text();
    }
    return {};
}

TEST(HistoryRow, ThePreviewHoldsTheStartOfTheSpeechNotItsWhole)
{
    struct Case
    {
        const char* label;
        QString speech;
    };
    const Case cases[] = {
        {"one unbroken run of 200 000 letters", QString(200'000, u'a')},
        {"many ordinary words", QStringLiteral("words and more ").repeated(20'000)},
        {"faces outside the basic plane", QStringLiteral(u"\U0001F600").repeated(5'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HistoryItem item;
        item.id = QStringLiteral("abc@1");
        item.speech = c.speech;
        const HistoryRow row(item, true, [] {}, [] {});
        const QString preview = previewText(row, c.speech);
        ASSERT_FALSE(preview.isEmpty());
        EXPECT_LT(preview.size(), 1000) << "the row lays out the whole speech";
        EXPECT_TRUE(c.speech.startsWith(preview.trimmed()));
        // Cut at a character's end: no half of a surrogate pair.
        EXPECT_FALSE(preview.back().isHighSurrogate());
        // The layout that held the launch.
        (void)row.heightForWidth(600);
    }
}

} // namespace

namespace {

// The most opaque alpha of the icon as drawn, and whether every pixel it draws is grey.
struct Drawn
{
    int alpha = 0;
    bool grey = true;
};

Drawn drawn(QWidget& icon)
{
    QImage image(icon.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    icon.render(&image, {}, {}, QWidget::DrawChildren);
    Drawn seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            seen.alpha = std::max(seen.alpha, pixel.alpha());
            if (pixel.alpha() > 0 &&
                std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                        std::min({pixel.red(), pixel.green(), pixel.blue()}) >
                    2)
                seen.grey = false;
        }
    return seen;
}

// The application's icon beside the time stays grey at 0.55 until the pointer is over the row,
// and fades to its colours and back with the row's hover.
TEST(HistoryRow, TheApplicationIconTakesItsColoursOnlyUnderThePointer)
{
    HistoryItem item;
    item.id = QStringLiteral("abc@1");
    item.speech = QStringLiteral("Hello there");
    item.app = QStringLiteral("Mousepad");
    item.bundleID = QStringLiteral("org.xfce.mousepad");
    item.pasted = true;
    QWidget window;
    auto* row = new HistoryRow(item, true, [] {}, [] {}, &window);
    window.resize(700, 120);
    row->resize(700, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AppIcon* icon = row->appIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->vividness(), 0);
    const Drawn muted = drawn(*icon);
    ASSERT_GT(muted.alpha, 0) << "an icon is drawn";
    EXPECT_TRUE(muted.grey);
    EXPECT_LE(muted.alpha, int(std::ceil(255 * AppIcon::kMutedOpacity)) + 1);
    quillon::testing::VirtualAnimationClock clock;
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(row, &enter);
    ASSERT_TRUE(row->hovered());
    clock.step(std::chrono::milliseconds(0));
    clock.step(std::chrono::milliseconds(60));
    EXPECT_GT(icon->vividness(), 0.5) << "halfway on the ease-out curve, past half";
    EXPECT_LT(icon->vividness(), 1);
    clock.step(std::chrono::milliseconds(100));
    EXPECT_EQ(icon->vividness(), 1);
    EXPECT_GT(drawn(*icon).alpha, muted.alpha);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    clock.step(std::chrono::milliseconds(0));
    clock.step(std::chrono::milliseconds(200));
    EXPECT_EQ(icon->vividness(), 0);
}

} // namespace
