// A row of the history list shows two lines of the speech, however long the dictation: the list
// is laid out on the main thread, and the whole of a long one (one unbroken run of letters above
// all) held the launch for minutes.

#include "ui/main/HistoryList.h"
#include "ui/looks/PaletteText.h"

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
