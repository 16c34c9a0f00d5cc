#include "accessibility/WindowWordReader.h"

#include "accessibility/WebAccessibility.h"
#include "accessibility/Windows.h"
#include "core/Text.h"
#include "platform/Displays.h"
#include "platform/Workspace.h"
#include "vocabulary/import/VocabImportCountLines.h"

#include <QImage>

#include <algorithm>
#include <limits>

namespace quillon::WindowWordReader {

namespace {

constexpr int kWalkNodes = 8000;
constexpr int kWalkDepth = 44;
constexpr qsizetype kLongestLine = 80;
constexpr double kWebTreeSeconds = 0.6;
constexpr double kScrollSeconds = 0.25;
constexpr double kScrollStep = 0.2;
constexpr double kWindowsTimeout = 0.5;
constexpr double kSwitchTimeout = 0.3;
constexpr double kShotMinWidth = 300;
constexpr double kShotMinHeight = 200;
constexpr double kSidebarSlack = 4;
constexpr double kShotSidebarSlack = 8;
constexpr double kNavColumnShare = 0.03;
constexpr double kHeadingLeftShare = 0.02;
constexpr int kDumpDepth = 40;
constexpr qsizetype kDumpText = 80;

const QSet<QString>& skipRoles()
{
    static const QSet<QString> roles = {"AXButton",     "AXRadioButton", "AXTextField",
                                        "AXTextArea",   "AXMenu",        "AXMenuBar",
                                        "AXMenuButton", "AXPopUpButton", "AXCheckBox",
                                        "AXToolbar",    "AXSearchField", "AXComboBox"};
    return roles;
}

struct Item
{
    QString text;
    std::optional<QRectF> frame;
    bool insideScroll = false;
};

struct WalkState
{
    const Hints& hints;
    int visited = 0;
    bool markerFound = false;
    double sidebarRight = std::numeric_limits<double>::lowest();
    AX::AXElementList scrollBars;
    std::vector<Item> items;
};

std::optional<QString> nonEmptyString(const AX::AXElement& element, const QString& name)
{
    std::optional<QString> text = AX::stringAttribute(element, name);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

bool containsAny(const QString& lowered, const QStringList& words)
{
    return std::any_of(words.cbegin(), words.cend(),
                       [&](const QString& word) { return lowered.contains(word); });
}

void collect(const AX::AXElement& element, int depth, bool insideScroll, WalkState& state)
{
    if (state.visited >= kWalkNodes || depth > kWalkDepth)
        return;
    ++state.visited;
    const QString role = AX::stringAttribute(element, "AXRole").value_or(QString());
    const std::optional<QString> value = nonEmptyString(element, "AXValue");
    QStringList labels;
    for (const std::optional<QString>& label :
         {value, nonEmptyString(element, "AXTitle"), nonEmptyString(element, "AXDescription")}) {
        if (label)
            labels << text::rootLower(*label);
    }
    if (!state.markerFound)
        state.markerFound = std::any_of(labels.cbegin(), labels.cend(), [&](const QString& label) {
            return containsAny(label, state.hints.pageMarkers);
        });
    const std::optional<QRectF> frame = AX::frame(element);
    if ((role == u"AXButton" || role == u"AXRadioButton" || role == u"AXLink") && frame &&
        std::any_of(labels.cbegin(), labels.cend(),
                    [&](const QString& label) { return state.hints.navLabels.contains(label); }))
        state.sidebarRight = std::max(state.sidebarRight, frame->right());
    if (role == u"AXScrollArea") {
        if (const std::optional<AX::AXElement> bar =
                AX::elementAttribute(element, "AXVerticalScrollBar"))
            state.scrollBars.append(*bar);
    }
    if (skipRoles().contains(role))
        return;
    if (role == u"AXStaticText" && value)
        state.items.push_back({*value, frame, insideScroll});
    const bool childrenInsideScroll = insideScroll || role == u"AXScrollArea";
    for (const AX::AXElement& child : AX::elementsAttribute(element, "AXChildren"))
        collect(child, depth + 1, childrenInsideScroll, state);
}

void appendNew(QStringList& lines, const QStringList& more)
{
    for (const QString& line : more) {
        if (!lines.contains(line))
            lines << line;
    }
}

std::optional<double> numberOf(const std::optional<AX::AXValue>& value)
{
    if (!value)
        return std::nullopt;
    if (const double* real = platform::valueAs<double>(*value))
        return *real;
    if (const qint64* whole = platform::valueAs<qint64>(*value))
        return double(*whole);
    return std::nullopt;
}

bool setPosition(const AX::AXElement& bar, double position)
{
    return AX::api().setAttribute(bar, "AXValue", position) == AX::AXError::success;
}

std::optional<platform::RunningApplication> runningApp(VocabImport::App app)
{
    const std::vector<platform::RunningApplication> running =
        platform::workspace().runningApplications();
    const std::optional<platform::RunningApplication> front =
        platform::workspace().frontApplication();
    for (const QString& id : VocabImport::bundleIdentifiers(app)) {
        for (const platform::RunningApplication& each : running) {
            if (each.bundleId == id)
                return each;
        }
        // The Linux desktop knows only the front application.
        if (front && front->bundleId == id)
            return front;
    }
    return std::nullopt;
}

// Walks the window again at every position of each scroll bar the first walk met, from the top
// to the bottom, and puts each bar back.
Task<bool> scrollThrough(AX::AXElement window, Hints hints, AX::AXElementList bars,
                         QStringList* lines)
{
    bool scrolled = false;
    for (const AX::AXElement& bar : bars) {
        const std::optional<double> before = numberOf(AX::attribute(bar, "AXValue"));
        if (!before || !setPosition(bar, 0))
            continue;
        double position = 0;
        while (true) {
            co_await after(Seconds(kScrollSeconds));
            appendNew(*lines, walk(window, hints).lines);
            if (position >= 1)
                break;
            position = std::min(1.0, position + kScrollStep);
            if (!setPosition(bar, position))
                break;
        }
        setPosition(bar, *before);
        scrolled = true;
    }
    co_return scrolled;
}

Task<Outcome> readFromWindow(qint64 pid, Hints hints)
{
    if (AX::isProcessTrusted()) {
        if (const std::optional<AX::AXElement> window = standardWindow(pid)) {
            const WalkResult first = walk(*window, hints);
            if (!hints.pageMarkers.isEmpty() && !first.markerFound)
                co_return Failure::notOnPage;
            QStringList lines = first.lines;
            const bool scrolled = co_await scrollThrough(*window, hints, first.scrollBars, &lines);
            if (!lines.isEmpty())
                co_return Words{lines, false, scrolled};
            if (!hints.pageMarkers.isEmpty() && walk(*window, hints).textsSeen)
                co_return Words{{}, false, scrolled};
        }
    }
    const std::optional<ScreenshotWords> shot = readScreenshot(pid, hints);
    if (shot && !shot->markerFound && !hints.pageMarkers.isEmpty())
        co_return Failure::notOnPage;
    if (shot && !shot->lines.isEmpty())
        co_return Words{shot->lines, true, false};
    co_return standardWindow(pid) ? Failure::unreadable : Failure::noWindow;
}

QString quotedAttribute(const QString& label, const QString& value)
{
    return u' ' + label + QStringLiteral("=\"") + text::cutGraphemes(value, kDumpText) + u'"';
}

void dump(const AX::AXElement& element, int depth, int limit, int& count, QStringList& lines)
{
    if (count >= limit || depth >= kDumpDepth)
        return;
    ++count;
    QString line = QString(depth * 2, u' ') +
                   AX::stringAttribute(element, "AXRole").value_or(QStringLiteral("?"));
    if (const std::optional<QString> subrole = AX::stringAttribute(element, "AXSubrole"))
        line += u'/' + *subrole;
    for (const auto& [label, name] :
         {std::pair{"title", "AXTitle"}, std::pair{"desc", "AXDescription"},
          std::pair{"id", "AXIdentifier"}}) {
        if (const std::optional<QString> text = nonEmptyString(element, QString::fromLatin1(name)))
            line += quotedAttribute(QString::fromLatin1(label), *text);
    }
    const std::optional<AX::AXValue> value = AX::attribute(element, "AXValue");
    if (const std::optional<QString> text = AX::stringValue(value); text && !text->isEmpty())
        line += quotedAttribute(QStringLiteral("value"), *text);
    else if (const std::optional<double> number = numberOf(value))
        line += QStringLiteral(" value=") + QString::number(*number);
    if (const std::optional<QRectF> frame = AX::frame(element))
        line += QString::asprintf(" [%.0f,%.0f %.0fx%.0f]", frame->x(), frame->y(), frame->width(),
                                  frame->height());
    lines << line;
    for (const AX::AXElement& child : AX::elementsAttribute(element, "AXChildren"))
        dump(child, depth + 1, limit, count, lines);
}

} // namespace

QString failureName(Failure failure)
{
    switch (failure) {
    case Failure::notRunning:
        return QStringLiteral("notRunning");
    case Failure::noWindow:
        return QStringLiteral("noWindow");
    case Failure::notOnPage:
        return QStringLiteral("notOnPage");
    case Failure::unreadable:
        return QStringLiteral("unreadable");
    }
    return {};
}

std::optional<Hints> hints(VocabImport::App app)
{
    switch (app) {
    case VocabImport::App::typeless:
        return Hints{
            {},
            {"home", "history", "dictionary", "settings", "account", "help"},
            {"add", "add word", "add new word", "search", "edit", "delete", "cancel", "save"},
            {}};
    case VocabImport::App::willowVoice:
        return Hints{{"personal terms", "shared terms", "add term", "add a term"},
                     {"home", "knowledge", "dictionary", "shortcuts", "team members", "settings"},
                     {"personal terms", "shared terms", "add term", "add a term", "auto learning",
                      "auto-learned", "free plan", "upgrade", "get one month free", "search",
                      "search terms", "edit", "delete", "cancel", "save", "shared term function",
                      "to add your first term, invite teammates."},
                     {"add term", "personal terms", "shared terms"}};
    default:
        return std::nullopt;
    }
}

Task<Outcome> read(VocabImport::App app)
{
    const std::optional<Hints> appHints = hints(app);
    if (!appHints)
        co_return Failure::unreadable;
    const std::optional<platform::RunningApplication> running = runningApp(app);
    if (!running)
        co_return Failure::notRunning;
    const qint64 pid = running->pid;
    std::optional<QString> switched;
    if (app == VocabImport::App::typeless) {
        switched = AX::turnOnWebAccessibility(pid, true).switchedOn;
        if (switched)
            co_await after(Seconds(kWebTreeSeconds));
    }
    const Outcome outcome = co_await readFromWindow(pid, *appHints);
    if (switched) {
        AX::AXElement application = AX::api().application(pid);
        application.setMessagingTimeout(kSwitchTimeout);
        AX::api().setAttribute(application, *switched, false);
    }
    co_return outcome;
}

WalkResult walk(const AX::AXElement& window, const Hints& hints)
{
    WalkState state{hints};
    collect(window, 0, false, state);
    const bool anyInScroll = std::any_of(state.items.cbegin(), state.items.cend(),
                                         [](const Item& item) { return item.insideScroll; });
    WalkResult result;
    for (const Item& item : state.items) {
        if (anyInScroll && !item.insideScroll)
            continue;
        if (state.sidebarRight > 0 && item.frame &&
            item.frame->right() <= state.sidebarRight + kSidebarSlack)
            continue;
        if (const std::optional<QString> line = cleanLine(item.text, hints);
            line && !result.lines.contains(*line))
            result.lines << *line;
    }
    result.markerFound = state.markerFound;
    result.textsSeen = !state.items.empty();
    result.scrollBars = state.scrollBars;
    return result;
}

std::optional<QString> cleanLine(const QString& text, const Hints& hints)
{
    const QString line = text.trimmed();
    if (line.isEmpty() || text::graphemeCount(line) > kLongestLine)
        return std::nullopt;
    const QString lowered = text::rootLower(line);
    if (hints.navLabels.contains(lowered) || hints.ignoredLabels.contains(lowered))
        return std::nullopt;
    if (VocabImport::isCountLine(line, true))
        return std::nullopt;
    if (std::all_of(line.cbegin(), line.cend(),
                    [](QChar c) { return c.isDigit() || c.isSpace() || c.isPunct(); }))
        return std::nullopt;
    static const text::Regex counter(
        QStringLiteral("^\\d+\\s+(\\w+\\s+)?(terms?|words?|items?|entries|shortcuts?)$"));
    if (counter.contains(lowered))
        return std::nullopt;
    return line;
}

bool isNavLine(const QString& text, const QSet<QString>& navLabels)
{
    const QString line = text::rootLower(text).trimmed();
    return std::any_of(navLabels.cbegin(), navLabels.cend(), [&](const QString& label) {
        return line == label || line.endsWith(u' ' + label);
    });
}

ScreenshotWords wordsOfScreenshot(const std::vector<platform::RecognizedLine>& lines,
                                  double imageWidth, const Hints& hints)
{
    std::optional<double> navLeft;
    for (const platform::RecognizedLine& line : lines) {
        if (isNavLine(line.text, hints.navLabels))
            navLeft = std::min(navLeft.value_or(line.rect.left()), line.rect.left());
    }
    std::optional<double> sidebarRight;
    for (const platform::RecognizedLine& line : lines) {
        if (isNavLine(line.text, hints.navLabels) &&
            line.rect.left() <= navLeft.value_or(0) + kNavColumnShare * imageWidth)
            sidebarRight = std::max(sidebarRight.value_or(line.rect.right()), line.rect.right());
    }
    std::optional<double> headingBottom;
    std::optional<double> headingLeft;
    ScreenshotWords words;
    for (const platform::RecognizedLine& line : lines) {
        const QString lowered = text::rootLower(line.text);
        if (containsAny(lowered, hints.headings)) {
            headingBottom =
                std::max(headingBottom.value_or(line.rect.bottom()), line.rect.bottom());
            headingLeft = std::min(headingLeft.value_or(line.rect.left()), line.rect.left());
        }
        words.markerFound = words.markerFound || containsAny(lowered, hints.pageMarkers);
    }
    for (const platform::RecognizedLine& line : lines) {
        if ((sidebarRight && line.rect.right() <= *sidebarRight + kShotSidebarSlack) ||
            (headingBottom && line.rect.top() < *headingBottom) ||
            (headingLeft && line.rect.left() < *headingLeft - kHeadingLeftShare * imageWidth) ||
            isNavLine(line.text, hints.navLabels))
            continue;
        if (const std::optional<QString> cleaned = cleanLine(line.text, hints);
            cleaned && !words.lines.contains(*cleaned))
            words.lines << *cleaned;
    }
    return words;
}

std::optional<ScreenshotWords> readScreenshot(qint64 pid, const Hints& hints)
{
    std::optional<Windows::Info> largest;
    for (const Windows::Info& window : Windows::list()) {
        if (window.pid != pid || window.bounds.width() <= kShotMinWidth ||
            window.bounds.height() <= kShotMinHeight)
            continue;
        const auto area = [](const QRectF& r) { return r.width() * r.height(); };
        if (!largest || area(window.bounds) > area(largest->bounds))
            largest = window;
    }
    if (!largest)
        return std::nullopt;
    // The X server's pixels cannot leave other windows out: the window's region of the display
    // holding its centre is captured instead.
    const std::vector<platform::DisplayInfo> displays = platform::displays().list();
    const auto display =
        std::find_if(displays.cbegin(), displays.cend(), [&](const platform::DisplayInfo& each) {
            return each.bounds.contains(largest->bounds.center());
        });
    if (display == displays.cend())
        return std::nullopt;
    const QImage screen = platform::displays().capture(
        display->id, {.leaveOutOwnFloatingWindows = true, .showCursor = false});
    if (screen.isNull())
        return std::nullopt;
    const QRectF cut = largest->bounds.intersected(display->bounds);
    const double scale = std::max(1.0, display->scale);
    const QRect pixels(int((cut.x() - display->bounds.x()) * scale),
                       int((cut.y() - display->bounds.y()) * scale), int(cut.width() * scale),
                       int(cut.height() * scale));
    const QImage image = screen.copy(pixels);
    return wordsOfScreenshot(platform::textRecognizer().recognize(image), image.width(), hints);
}

AX::AXElementList windows(qint64 pid)
{
    AX::AXElement application = AX::api().application(pid);
    application.setMessagingTimeout(kWindowsTimeout);
    return AX::elementsAttribute(application, "AXWindows");
}

std::optional<AX::AXElement> standardWindow(qint64 pid)
{
    std::optional<AX::AXElement> best;
    double bestArea = -1;
    for (const AX::AXElement& window : windows(pid)) {
        const std::optional<QString> subrole = AX::stringAttribute(window, "AXSubrole");
        if (subrole && !subrole->isEmpty() && *subrole != u"AXStandardWindow")
            continue;
        const std::optional<QRectF> frame = AX::frame(window);
        const double area = frame ? frame->width() * frame->height() : 0;
        if (area > bestArea) {
            best = window;
            bestArea = area;
        }
    }
    return best;
}

QString describe(qint64 pid, int nodeLimit)
{
    int count = 0;
    QStringList lines;
    for (const AX::AXElement& window : windows(pid))
        dump(window, 0, nodeLimit, count, lines);
    QString text = QStringLiteral("nodes: ") + QString::number(count) + u'\n';
    for (const QString& line : lines)
        text += line + u'\n';
    return text;
}

} // namespace quillon::WindowWordReader
