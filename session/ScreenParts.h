#pragma once
// The screen text that goes with a polish request: the lines the recording's input events name
// (window titles, the text of touched elements, selections), then the recognised screenshot lines
// the screen filter keeps, cut to a character budget. Also the session file that records what
// the filter kept and dropped (".screen-filter.json").

#include "pointing/InputEvent.h"
#include "session/ScreenFilter.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::TranscriptPolisher {

struct ScreenParts
{
    // Structure lines, then the kept OCR lines, joined within the budget.
    QString text;
    QStringList structLines;
    // Without lines already among the structure lines.
    QStringList ocrLines;
    ScreenFilter::Result filter;
    // The length `text` would have had with every OCR line.
    qsizetype unfilteredChars = 0;
};

// What post-processing and the diagnostics pass.
inline constexpr int kScreenBudget = 2500;
inline constexpr double kScreenFilterSeconds = 0.15;

using FilterFunction = std::function<ScreenFilter::Result(
    const QStringList& lines, const QString& transcript, double limitSeconds)>;

// `sentences`: each segment's raw text where it has one, else its text. Never fails.
ScreenParts screenParts(const std::vector<InputEvent>& events, const QStringList& ocrTexts,
                        const QStringList& sentences, int budget, double filterSeconds,
                        const FilterFunction& filter = ScreenFilter::filter);

// Appends the text's lines of 2 to 120 characters, trimmed of spaces and tabs, that `seen` does
// not hold yet.
void addDistinctLines(const std::optional<QString>& text, QStringList& lines, QSet<QString>& seen);

// Whole lines, each followed by a line feed, while they fit the budget; the first line that does
// not fit ends the walk. Line breaks at either end are removed.
QString joinWithinBudget(const QStringList& lines, int budget);

// Writes ".screen-filter.json" when there are OCR lines, else removes it, so a file of an earlier
// run never survives. Errors are ignored.
void writeFilterDump(const std::optional<ScreenParts>& parts, const QString& sessionFolder);
void writeFilterJSON(const QString& sessionFolder, const ScreenParts& parts);

inline constexpr char kFilterDumpName[] = ".screen-filter.json";

} // namespace quillon::TranscriptPolisher
