// A count's caption agrees with it: one word dictated, one minute saved, one active day, one
// term, in the singular where the interface language puts the count in it.
#include "history/InsightStats.h"
#include "history/UsageTotals.h"
#include "services/L.h"
#include "ui/insights/InsightCards.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/StatsRow.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Walks the whole tree below the view and gives one entry per text widget. The view's own text is
// left out, and hidden children count too, since visibility is not asked.
QStringList shownTexts(const QWidget& view)
{
    // The painted texts have no meta-object of their own: told apart by their type.
    QStringList texts;
    for (const QWidget* child : view.findChildren<QWidget*>()) {
        if (const auto* text = dynamic_cast<const PaletteText*>(child))
            texts.append(text->text());
        else if (const auto* label = dynamic_cast<const QLabel*>(child))
            texts.append(label->text());
    }
    return texts;
}

// One language and count, with the captions it must give. Each wanted string has to equal a whole
// shown text.
struct CountCase
{
    const char* name;
    const char* language;
    std::int64_t count;
    QStringList wanted;
};

TEST(CountedTexts, TheHomeStatisticsCaptionsAgreeWithTheirCounts)
{
    // Zero takes the plural in English. Russian goes by the last digits, so 21 takes the singular
    // form although it is more than one, and 5 takes the genitive plural.
    const CountCase cases[] = {
        {"one", "en", 1, {"word dictated", "minute saved"}},
        {"two", "en", 2, {"words dictated", "minutes saved"}},
        {"none", "en", 0, {"words dictated", "minutes saved"}},
        {"Russian 21", "ru", 21, {"слово продиктовано", "минута сэкономлена"}},
        {"Russian 5", "ru", 5, {"слов продиктовано", "минут сэкономлено"}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocalisationHooks localisation;
        localisation.preferredLanguages = QStringList{QString::fromLatin1(c.language)};
        history::UsageTotals totals;
        totals.words = c.count;
        // The same count feeds both figures, so one case checks the words caption and the minutes
        // caption together.
        totals.savedMinutes = double(c.count);
        const StatsRow row(totals, 0, [] {});
        const QStringList shown = shownTexts(row);
        for (const QString& wanted : c.wanted)
            EXPECT_TRUE(shown.contains(wanted))
                << wanted.toStdString() << " in " << shown.join(u'|').toStdString();
    }
}

TEST(CountedTexts, TheCalendarCountsItsActiveDays)
{
    // The German caption puts the number after a fixed plural noun, so one day still reads "Aktive
    // Tage: 1".
    const CountCase cases[] = {
        {"one", "en", 1, {"1 active day"}},
        {"three", "en", 3, {"3 active days"}},
        {"German one", "de", 1, {"Aktive Tage: 1"}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocalisationHooks localisation;
        localisation.preferredLanguages = QStringList{QString::fromLatin1(c.language)};
        history::InsightStats stats;
        stats.activeDays = c.count;
        const CalendarCard card(stats);
        const QStringList shown = shownTexts(card);
        // The list's contains compares entire strings. A substring search would let "1 active
        // days" pass for "1 active day".
        for (const QString& wanted : c.wanted)
            EXPECT_TRUE(shown.contains(wanted))
                << wanted.toStdString() << " in " << shown.join(u'|').toStdString();
    }
}

} // namespace
