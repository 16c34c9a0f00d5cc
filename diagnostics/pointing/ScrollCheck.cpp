/*
 * Checks which recorded events are listed in a result: scrolls and hovers stay out, and a pointing
 * gives way to a click or drag that soon follows nearby. listingCases runs short event lists
 * through PostProcessor::listedEvents and adds one check of the screen terms. relistingCases
 * writes events as stored lines, reads them back and matches them with the screenshots that still
 * exist. Both produce outcomes of the same form, which runScrollCheck prints; it returns 1 if one
 * of them failed and 0 otherwise.
 */
#include "diagnostics/pointing/ScrollCheck.h"

#include "diagnostics/support/CaseLines.h"
#include "pointing/InputEvent.h"
#include "session/PostProcessor.h"
#include "session/ScreenParts.h"
#include "ui/resultcard/EventRelisting.h"
#include "ui/resultcard/RetranscribeFailure.h"

#include <map>
#include <optional>
#include <set>

namespace quillon::diagnostics {

namespace {

using Kind = InputEvent::Kind;

constexpr double kFrameWidth = 1920;
constexpr double kFrameHeight = 1240;
// "Near" is a few pixels away, "far" about 500.
constexpr double kNear = 4 / kFrameWidth;
// Both offsets are fractions of the frame width, added to an x of 0.5: a near click lands at about
// 0.502 and a far one at about 0.76.
constexpr double kFar = 500 / kFrameWidth;

// Plain C strings allow the constants below to be constexpr; event() converts them from UTF-8.
struct App
{
    const char* name;
    const char* bundle;
};
constexpr App kBrowser{"Google Chrome", "com.google.Chrome"};
constexpr App kChat{"飞书", "com.electron.lark"};
constexpr App kWeChat{"微信", "com.tencent.xinWeChat"};
constexpr App kAssistant{"Claude", "com.anthropic.claudefordesktop"};

// Events sit at the centre of the frame unless told otherwise, so two of them count as being in
// the same place until one gets an offset.
InputEvent event(Kind kind, double t, const App& app, double x = 0.5, double y = 0.5)
{
    InputEvent e;
    e.kind = kind;
    e.t = t;
    e.x = x;
    e.y = y;
    e.app = QString::fromUtf8(app.name);
    e.bundle = QString::fromUtf8(app.bundle);
    return e;
}

InputEvent scroll(double t, double end, const App& app)
{
    InputEvent e = event(Kind::scroll, t, app);
    e.endT = end;
    e.scrollDY = -240;
    return e;
}

InputEvent hover(double t, const App& app, std::optional<QString> element = std::nullopt,
                 std::optional<QString> window = std::nullopt)
{
    InputEvent e = event(Kind::hover, t, app);
    e.element = std::move(element);
    e.window = std::move(window);
    return e;
}

// A pointing whose laser shone from t to end, with its trail unless `withPath` is off.
InputEvent point(double t, double end, const App& app, bool withPath = true)
{
    InputEvent e = event(Kind::point, t, app);
    e.endT = end;
    // The trail swings to both sides of the centre and ends on the pointing's own position.
    if (withPath)
        e.path = std::vector<std::vector<double>>{
            {t, 0.48, 0.5}, {(t + end) / 2, 0.52, 0.49}, {end, 0.5, 0.5}};
    return e;
}

InputEvent click(double t, const App& app, double dx = 0,
                 std::optional<QString> element = std::nullopt,
                 std::optional<QString> window = std::nullopt)
{
    InputEvent e = event(Kind::click, t, app, 0.5 + dx, 0.5);
    e.button = QStringLiteral("left");
    e.clickCount = 1;
    e.element = std::move(element);
    e.window = std::move(window);
    return e;
}

// `dx` shifts both ends, so the length of the drag stays 0.1 of the frame width.
InputEvent drag(double t, double end, const App& app, double dx = 0)
{
    InputEvent e = event(Kind::drag, t, app, 0.5 + dx, 0.5);
    e.endT = end;
    e.endX = 0.6 + dx;
    e.endY = 0.5;
    e.selectedText = QStringLiteral("playtest 的 MCP");
    return e;
}

struct ListingCase
{
    const char* label;
    std::vector<InputEvent> events;
    // The expected kinds in listing order, compared exactly: an extra, missing or reordered entry
    // fails the case.
    QStringList kinds;
};

std::vector<ListingCase> listingTable()
{
    const QStringList none;
    const QStringList pointed{"point"};
    const QStringList clicked{"click"};
    const QStringList both{"point", "click"};
    // What counts for a pointing and a following click is the time from the end of the light and
    // the distance. From 12.8 to 13.3 is 0.5 s, so a near click replaces the pointing, while one
    // 500 px away does not. At the limit, 12.5 to 13.5 is exactly 1 s and still replaces it;
    // 13.5625 makes 1.0625 s and both are listed. These limit values are exact in binary, so
    // rounding cannot tip the result.
    return {
        {"滚动（以前的版本录的）：在浏览器里演示网页也不列", {scroll(2.4, 2.9, kBrowser)}, none},
        {"滚动：在飞书、Claude 里翻也不列",
         {scroll(2.54, 2.82, kChat), scroll(5.0, 6.0, kAssistant)},
         none},
        {"反馈（wcj7）：微信里翻会话列表：不列", {scroll(1.0, 7.5, kWeChat)}, none},
        {"指着标题、再往下滚：只列指向",
         {point(2.0, 4.0, kBrowser), scroll(5.0, 5.4, kBrowser)},
         pointed},
        {"滚动、再点击：只列点击", {scroll(2.0, 2.6, kBrowser), click(4.0, kBrowser)}, clicked},
        {"反馈（3gei）：飞书里停住、往上翻：什么都不列",
         {hover(2.42, kChat), scroll(2.54, 2.82, kChat)},
         none},
        {"反馈（igz9）：飞书里停住、往下翻：什么都不列",
         {hover(0.8, kChat), scroll(3.62, 4.69, kChat)},
         none},
        {"停住（在飞书里）：不列", {hover(1.5, kChat)}, none},
        {"停住（在浏览器里）：不列", {hover(1.5, kBrowser)}, none},
        {"停住（在 Claude 的回答上）：不列",
         {hover(3.0, kAssistant, QStringLiteral("文本「回答」"))},
         none},
        {"反馈（c57m）：在 Claude 里停住两次：什么都不列",
         {hover(1.2, kAssistant, QStringLiteral("按钮「更多」")),
          hover(2.6, kAssistant, QStringLiteral("按钮「更多」"))},
         none},
        {"晃动（指向）在浏览器里：照列", {point(3.0, 4.2, kBrowser)}, pointed},
        {"在飞书里晃动：照列（明确在指）", {point(2.4, 3.2, kChat)}, pointed},
        {"说完才晃、激光笔晚亮：照列", {point(21.5, 22.4, kBrowser)}, pointed},
        {"没有轨迹的指向：激光笔亮过就列", {point(3.0, 3.6, kBrowser, false)}, pointed},
        {"激光笔亮完 0.5 秒在附近点击：只列点击",
         {point(12.0, 12.8, kBrowser), click(13.3, kBrowser, kNear)},
         clicked},
        {"激光笔亮完 1.7 秒才点击：两个都列",
         {point(12.0, 12.8, kBrowser), click(14.5, kBrowser, kNear)},
         both},
        {"激光笔亮完 0.5 秒在远处点击：两个都列",
         {point(12.0, 12.8, kBrowser), click(13.3, kBrowser, kFar)},
         both},
        {"激光笔亮完正好 1 秒在附近点击：只列点击",
         {point(12.0, 12.5, kBrowser), click(13.5, kBrowser, kNear)},
         clicked},
        {"激光笔亮完 1.06 秒在附近点击：两个都列",
         {point(12.0, 12.5, kBrowser), click(13.5625, kBrowser, kNear)},
         both},
        {"激光笔亮完 0.5 秒在附近划选：只列划选",
         {point(12.0, 12.5, kBrowser), drag(13.0, 13.4, kBrowser, kNear)},
         {"drag"}},
        {"在飞书里划选：照列", {drag(2.0, 2.6, kChat)}, {"drag"}},
        {"在浏览器里点击：照列", {click(2.0, kBrowser)}, clicked},
    };
}

QStringList listedKinds(const std::vector<InputEvent>& events)
{
    QStringList kinds;
    // listedEvents returns indices into `events`, which are turned back into kind names for the
    // comparison.
    for (const int index : PostProcessor::listedEvents(events, kFrameWidth, kFrameHeight))
        kinds.append(InputEvent::rawValue(events[std::size_t(index)].kind));
    return kinds;
}

// Hovered window titles and element names are no screen terms; clicked ones are.
ListingOutcome termsCase()
{
    const std::vector<InputEvent> events = {
        hover(1.0, kBrowser, QStringLiteral("按钮「隐私合规」"),
              QStringLiteral("Privacy Settings")),
        click(2.0, kBrowser, 0, QStringLiteral("按钮「订阅」"), QStringLiteral("Pricing"))};
    // The element text of the click is reduced to the name inside the quotation marks, and the
    // window title comes before it. The list is compared as a whole, so a hovered term slipping in
    // would fail the case.
    const QStringList terms =
        TranscriptPolisher::screenParts(events, {}, {QStringLiteral("我想订阅专业版。")},
                                        TranscriptPolisher::kScreenBudget,
                                        TranscriptPolisher::kScreenFilterSeconds)
            .structLines;
    return {terms == QStringList{QStringLiteral("Pricing"), QStringLiteral("订阅")},
            QStringLiteral("整理的词表：停住的窗口标题、元素名不算，点击的照算"),
            quotedList(terms)};
}

// ---- relisting ----

// A click at 0.5 s, a scroll from 5 s to 6 s, a move at 7 s and a click at 12 s: the event lines
// belong to events 0, 1 and 3.
std::vector<InputEvent> recordedEvents()
{
    // The move at index 2 has no stored line, which is why the tables go from event 1 to event 3.
    InputEvent move = event(Kind::move, 7.0, kBrowser);
    return {click(0.5, kBrowser), scroll(5.0, 6.0, kBrowser), move, click(12.0, kBrowser, kFar)};
}

std::vector<InputEvent> hoverThenScroll()
{
    return {hover(2.42, kChat), scroll(2.54, 2.82, kChat)};
}

// One stored line: the event as listed before, with its screenshot number in the new layout.
struct StoredLine
{
    // Index into the events of the case; −1 stands for a damaged line.
    int event;
    bool shown;
    // Empty in the old layout, where screenshots can be assigned only by the position of the line.
    std::optional<std::int64_t> shot = std::nullopt;
};

// The stored "events.jsonl": a line per non-move event; a negative event is a damaged line.
QString storedLines(const std::vector<InputEvent>& events, const std::vector<StoredLine>& lines)
{
    QString text;
    for (const StoredLine& line : lines) {
        // Cut-off JSON that cannot be parsed but still ends in a line break, so it takes up one
        // line like an intact entry.
        if (line.event < 0) {
            text += QStringLiteral("{\"kind\": \"click\", \n");
            continue;
        }
        // A copy, so that `shown` and `shot` reach the stored text but not the events handed to
        // the matching as candidates.
        InputEvent stored = events[std::size_t(line.event)];
        stored.shown = line.shown;
        stored.shot = line.shot;
        text += QString::fromUtf8(writeJson(stored.toJson(), {.sortedKeys = true})) + u'\n';
    }
    return text;
}

struct RelistingCase
{
    const char* label;
    std::vector<InputEvent> events;
    std::vector<StoredLine> lines;
    // Numbers of the screenshots that still exist; an empty set stands for a recording without
    // them.
    std::set<std::int64_t> shots;
    // The final listing and its screenshots; none when the sources must not be matched.
    std::optional<std::vector<int>> listed;
    // Event index to screenshot number. It may hold events that are no longer listed, since
    // dropping a scroll does not release its number.
    std::map<int, std::int64_t> shotMap = {};
};

std::vector<RelistingCase> relistingTable()
{
    // Three shown lines without numbers, so screenshots 1, 2 and 3 go to events 0, 1 and 3 in
    // turn. The click at event 3 must keep number 3 after the scroll is dropped; renumbering would
    // give it the scroll's picture.
    const std::vector<StoredLine> oldLayout = {{0, true}, {1, true}, {3, true}};
    // In the old layout the count of screenshots must fit the shown lines: two for three lines is
    // a mismatch, none at all is accepted. With stored numbers a missing screenshot costs just its
    // own event the picture. The number of lines must fit the candidates in either layout, and a
    // damaged line counts towards it.
    return {
        {"重新列出（旧文件）：滚动去掉，后面的点击照旧用第 3 张截图",
         recordedEvents(),
         oldLayout,
         {1, 2, 3},
         std::vector<int>{0, 3},
         {{0, 1}, {1, 2}, {3, 3}}},
        {"旧文件少了一张截图：对不上，什么都不改",
         recordedEvents(),
         oldLayout,
         {1, 2},
         std::nullopt},
        {"新文件：按记下的截图号，已经去掉的滚动不再列",
         recordedEvents(),
         {{0, true, 1}, {1, false, 2}, {3, true, 3}},
         {1, 2, 3},
         std::vector<int>{0, 3},
         {{0, 1}, {1, 2}, {3, 3}}},
        {"以前列过的停住和滚动：都不列，截图号留着",
         hoverThenScroll(),
         {{0, true, 1}, {1, true, 2}},
         {1, 2},
         std::vector<int>{},
         {{0, 1}, {1, 2}}},
        {"旧文件没有截图：照列，不带图", recordedEvents(), oldLayout, {}, std::vector<int>{0, 3}},
        {"新文件里第 2 张截图删掉了：那一条不再带图",
         recordedEvents(),
         {{0, true, 1}, {1, false, 2}, {3, true, 3}},
         {1, 3},
         std::vector<int>{0, 3},
         {{0, 1}, {3, 3}}},
        {"坏掉的一行：占一个位置，不列",
         recordedEvents(),
         {{0, true}, {-1, true}, {3, true}},
         {},
         std::vector<int>{0, 3}},
        {"行数和事件对不上：什么都不改",
         recordedEvents(),
         {{0, true}, {1, true}},
         {},
         std::nullopt},
    };
}

// Reads like [0, 3]，截图 {0:1, 1:2, 3:3}: the listed events, then each event with its screenshot. A
// failed match gets a text of its own, so it cannot be mistaken for an empty listing.
QString describeRelisting(const std::optional<std::vector<int>>& listed,
                          const std::map<int, std::int64_t>& shots)
{
    if (!listed)
        return QStringLiteral("对不上");
    QStringList indices;
    for (const int index : *listed)
        indices.append(QString::number(index));
    QStringList pairs;
    for (const auto& [index, shot] : shots)
        pairs.append(QString::number(index) + u':' + QString::number(shot));
    return u'[' + indices.join(QStringLiteral(", ")) + QStringLiteral("]，截图 {") +
           pairs.join(QStringLiteral(", ")) + u'}';
}

ListingOutcome runRelisting(const RelistingCase& c)
{
    namespace relisting = ui::relisting;
    std::optional<std::vector<int>> listed;
    std::map<int, std::int64_t> shots;
    // The events take the full route: written as stored text, read back as lines, then matched
    // with the candidates and the existing screenshots.
    const ui::Retranscribed<relisting::Listing> listing =
        relisting::relist(relisting::candidates(c.events),
                          relisting::readLines(storedLines(c.events, c.lines)), c.shots);
    if (listing) {
        // Scrolls and hovers are dropped after the matching, because their lines are needed to
        // align the later ones. The screenshot map is taken over unfiltered.
        listed = relisting::dropScrollsAndHovers(listing->listed, c.events);
        shots = listing->shots;
    }
    // The map is compared only after a successful match; when the match is refused, the refusal
    // itself is what the case expects.
    const bool passed = listed == c.listed && (!listed || shots == c.shotMap);
    return {passed, QString::fromUtf8(c.label), describeRelisting(listed, shots)};
}

} // namespace

std::vector<ListingOutcome> listingCases()
{
    std::vector<ListingOutcome> outcomes;
    for (const ListingCase& c : listingTable()) {
        const QStringList kinds = listedKinds(c.events);
        outcomes.push_back({kinds == c.kinds, QString::fromUtf8(c.label), quotedList(kinds)});
    }
    // The check of the screen terms has its own input and expectation, so it joins the outcomes
    // outside the table.
    outcomes.push_back(termsCase());
    return outcomes;
}

std::vector<ListingOutcome> relistingCases()
{
    std::vector<ListingOutcome> outcomes;
    for (const RelistingCase& c : relistingTable())
        outcomes.push_back(runRelisting(c));
    return outcomes;
}

QString listingLine(const ListingOutcome& outcome)
{
    return caseLine(outcome.passed, outcome.label) + QStringLiteral(" → ") + outcome.listed;
}

int runScrollCheck()
{
    bool failed = false;
    // Both groups are computed in full before the first line is printed, and a failure does not
    // stop the loop, so one run shows every failing case.
    for (const auto& cases : {listingCases(), relistingCases()}) {
        for (const ListingOutcome& outcome : cases) {
            printLine(listingLine(outcome));
            failed = failed || !outcome.passed;
        }
    }
    return failed ? 1 : 0;
}

} // namespace quillon::diagnostics
