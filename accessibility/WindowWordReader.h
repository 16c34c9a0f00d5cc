#pragma once
// The words another dictation application shows on its dictionary page, for the vocabulary
// import where the application keeps them out of reach on disk: read from the accessibility tree
// of its largest standard window, scrolling every list through so that lazily loaded rows
// appear, or else recognised on a screenshot of that window. Also the indented dump of an
// application's windows that the accessibility-dump diagnostic writes.

#include "accessibility/AX.h"
#include "core/Task.h"
#include "platform/TextRecognition.h"
#include "vocabulary/import/VocabImportTypes.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace quillon::WindowWordReader {

enum class Failure { notRunning, noWindow, notOnPage, unreadable };
QString failureName(Failure failure);

struct Words
{
    // In reading order, each text once.
    QStringList lines;
    // The lines came from the screenshot.
    bool ocr = false;
    // A list was scrolled through and put back.
    bool scrolled = false;
};
using Outcome = std::variant<Words, Failure>;

// What tells the dictionary page from the others, and the interface texts that are no words.
// All lower case.
struct Hints
{
    QStringList pageMarkers;
    QSet<QString> navLabels;
    QSet<QString> ignoredLabels;
    QStringList headings;
};
// Only the two applications whose page is read have them.
std::optional<Hints> hints(VocabImport::App app);

// Runs on a background task; its waits suspend it.
Task<Outcome> read(VocabImport::App app);

struct WalkResult
{
    QStringList lines;
    bool markerFound = false;
    bool textsSeen = false;
    AX::AXElementList scrollBars;
};
// One walk of the window's tree: at most 8000 elements and 44 levels.
WalkResult walk(const AX::AXElement& window, const Hints& hints);

struct ScreenshotWords
{
    QStringList lines;
    bool markerFound = false;
};
// The largest window of the process over 300 × 200 points, captured and recognised; none
// when no window could be captured.
std::optional<ScreenshotWords> readScreenshot(qint64 pid, const Hints& hints);
// The recognised lines of a window image without its sidebar, the text above its headings and
// the navigation lines.
ScreenshotWords wordsOfScreenshot(const std::vector<platform::RecognizedLine>& lines,
                                  double imageWidth, const Hints& hints);

std::optional<QString> cleanLine(const QString& text, const Hints& hints);
bool isNavLine(const QString& text, const QSet<QString>& navLabels);

// The application's windows (0.5 s messaging limit), empty on any error.
AX::AXElementList windows(qint64 pid);
std::optional<AX::AXElement> standardWindow(qint64 pid);
// "nodes: N", then one indented line per element of every window.
QString describe(qint64 pid, int nodeLimit);

} // namespace quillon::WindowWordReader
