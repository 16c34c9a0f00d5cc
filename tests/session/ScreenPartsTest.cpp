#include "session/ScreenParts.h"

#include "core/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::TranscriptPolisher;

namespace {

// An omitted text stays an absent optional, which differs from an empty string, so a row of the
// tables can hold a window alone.
InputEvent event(InputEvent::Kind kind, std::optional<QString> window,
                 std::optional<QString> element = std::nullopt,
                 std::optional<QString> selected = std::nullopt)
{
    InputEvent made;
    made.kind = kind;
    made.window = std::move(window);
    made.element = std::move(element);
    made.selectedText = std::move(selected);
    return made;
}

// A filter that keeps the lines holding a term of the transcript's first word.
ScreenFilter::Result keepLinesWith(const QString& term, const QStringList& lines, double ms)
{
    ScreenFilter::Result result;
    result.lines = lines;
    result.ms = ms;
    for (const QString& line : lines) {
        // The comparison is case-sensitive. Each kept line gets one exact and one near hit, so the
        // dump has both kinds to write.
        if (line.contains(term))
            result.kept.push_back({line, {{term, false}, {term.toUpper(), true}}});
        else
            result.dropped.append(line);
    }
    return result;
}

JsonObject readDump(const QString& folder)
{
    QFile file(QDir(folder).filePath(kFilterDumpName));
    // A missing or unreadable dump gives an empty object, so a test fails on its values and not on
    // a crash.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseJson(file.readAll()).valueOr(JsonValue()).toObject();
}

} // namespace

TEST(ScreenParts, DistinctLines)
{
    struct Case
    {
        const char* name;
        std::optional<QString> text;
        QStringList expected;
    };
    // The limits are 2 and 120 characters, both included. Characters are counted as the reader
    // sees them: the family emoji takes 8 UTF-16 units but counts as one, so 120 of them, 960
    // units, still fit.
    const QString line120 = QString("x").repeated(120);
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"one character is too short", "a", {}},
        {"120 characters fit, 121 do not", line120 + "\n" + line120 + "y", {line120}},
        {"characters are graphemes",
         QString("👨‍👩‍👧").repeated(120),
         {QString("👨‍👩‍👧").repeated(120)}},
        {"spaces and tabs trimmed", " \tab \t", {"ab"}},
        {"every newline splits",
         "one\r\ntwo\u2028three\u0085four",
         {"one", "two", "three", "four"}},
        {"repeats listed once, case counts", "Title\nTitle\ntitle", {"Title", "title"}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        // Fresh for each case. The set belongs to the caller, and a line left in it from an
        // earlier case would be missing from the next result.
        QSet<QString> seen;
        addDistinctLines(c.text, lines, seen);
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

TEST(ScreenParts, JoinWithinBudget)
{
    // Line breaks count: 4 + 1 + 4 = 9 fits in 10, and adding 1 + 2 would make 12.
    EXPECT_EQ(joinWithinBudget({"aaaa", "bbbb", "cc"}, 10), "aaaa\nbbbb");
    // The first line that does not fit ends the walk; shorter later lines are not tried.
    EXPECT_EQ(joinWithinBudget({"aaaa", "bbbbbb", "c"}, 10), "aaaa");
    // 4 + 1 + 5 = 10 fills the budget exactly, which is allowed.
    EXPECT_EQ(joinWithinBudget({"aaaa", "bbbbb"}, 10), "aaaa\nbbbbb");
    EXPECT_EQ(joinWithinBudget({}, 10), "");
    // A line that is too long is left out whole, never cut to fit.
    EXPECT_EQ(joinWithinBudget({"toolong"}, 3), "");
}

TEST(ScreenParts, StructureLinesFromEvents)
{
    using Kind = InputEvent::Kind;
    // The hover adds nothing, not even its window. From an element only the text between 「 and 」
    // is taken, without the closing ellipsis; an unclosed or reversed pair adds nothing. The
    // window shared by the click and the drag is listed once.
    const std::vector<InputEvent> events{
        event(Kind::hover, "Hovered window", "按钮「悬停」"),
        event(Kind::click, "Mail — Inbox", "按钮「发送邮件」", "selected words"),
        event(Kind::drag, "Mail — Inbox", "链接「很长的标题被截断…」"),
        event(Kind::scroll, std::nullopt, "only 「 open"),
        event(Kind::point, "Editor", "reversed 」 then 「"),
        event(Kind::move, "Terminal"),
    };
    // The transcript shares no word with the recognised line, yet the line is expected below:
    // ocrLines holds the lines before filtering.
    const ScreenParts parts =
        screenParts(events, {"Editor\nA screenshot line", "selected words"}, {"hi"}, 2500, 0.15);
    EXPECT_EQ(parts.structLines, QStringList({"Mail — Inbox", "发送邮件", "selected words",
                                              "很长的标题被截断", "Editor", "Terminal"}));
    // Lines already among the structure lines are not listed again.
    EXPECT_EQ(parts.ocrLines, QStringList({"A screenshot line"}));
}

TEST(ScreenParts, TheFilterKeepsOnlyLinesThatShareATerm)
{
    const ScreenParts parts =
        screenParts({}, {"first line\nsecond folder"}, {"open the folder"}, 2500, 0.15);
    EXPECT_FALSE(parts.filter.unfiltered);
    EXPECT_EQ(parts.filter.dropped, QStringList({"first line"}));
    EXPECT_EQ(parts.text, "second folder");
    // Counts what would have been sent without the filter, 10 + 1 + 13 = 24 characters, while the
    // text itself has 13.
    EXPECT_EQ(parts.unfilteredChars, QString("first line\nsecond folder").size());
}

TEST(ScreenParts, KeptLinesAfterTheStructureLines)
{
    QString seenTranscript;
    double seenLimit = 0;
    // Records what screenParts passes on, then answers with a fixed choice, so the order of the
    // text can be checked apart from the matching.
    const auto filter = [&](const QStringList& lines, const QString& transcript, double limit) {
        seenTranscript = transcript;
        seenLimit = limit;
        return keepLinesWith("Quillon", lines, 1);
    };
    const std::vector<InputEvent> events{event(InputEvent::Kind::click, "Window")};
    const ScreenParts parts = screenParts(events, {"Quillon release notes\nunrelated menu"},
                                          {"first sentence", "second"}, 2500, 0.15, filter);
    // The sentences are joined with a line break before they reach the filter.
    EXPECT_EQ(seenTranscript, "first sentence\nsecond");
    EXPECT_DOUBLE_EQ(seenLimit, 0.15);
    // Window does not contain the term and still stands in the text: structure lines do not go
    // through the filter.
    EXPECT_EQ(parts.text, "Window\nQuillon release notes");
    // 6 + 1 + 21 + 1 + 14 = 43 characters, the dropped line included.
    EXPECT_EQ(parts.unfilteredChars,
              QString("Window\nQuillon release notes\nunrelated menu").size());
}

TEST(ScreenParts, BudgetCutsOcrLinesFirst)
{
    const std::vector<InputEvent> events{event(InputEvent::Kind::click, "Structure")};
    // 9 + 1 + 12 fill the budget of 22 exactly; the second OCR line no longer fits.
    const auto keepOcr = [](const QStringList& lines, const QString&, double) {
        return keepLinesWith("ocr", lines, 1);
    };
    const ScreenParts parts =
        screenParts(events, {"ocr line one\nocr line two"}, {}, 22, 0.15, keepOcr);
    EXPECT_EQ(parts.text, "Structure\nocr line one");
    // The budget applies to this count as well; without it the three lines would make 9 + 1 + 12 +
    // 1 + 12 = 35.
    EXPECT_EQ(parts.unfilteredChars, 22);
}

TEST(ScreenParts, DumpRecordsTheFilter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The time is fixed at 12.25, which a double holds exactly, so the rounding check further down
    // meets a true half.
    const auto filter = [](const QStringList& lines, const QString&, double) {
        return keepLinesWith("Quillon", lines, 12.25);
    };
    const std::vector<InputEvent> events{event(InputEvent::Kind::click, "https://x.test/a")};
    const ScreenParts parts =
        screenParts(events, {"Quillon app\nmenu bar\nQuillon docs"}, {"s"}, 2500, 0.15, filter);
    writeFilterDump(parts, folder.path());

    const JsonObject dump = readDump(folder.path());
    EXPECT_EQ(dump["version"].toInteger(), 1);
    EXPECT_EQ(dump["struct_lines"].toInteger(), 1);
    // Counted before filtering, so it equals the 2 kept and 1 dropped lines together.
    EXPECT_EQ(dump["ocr_lines"].toInteger(), 3);
    EXPECT_EQ(dump["kept_lines"].toInteger(), 2);
    EXPECT_EQ(dump["dropped_lines"].toInteger(), 1);
    EXPECT_EQ(dump["chars_sent"].toInteger(), parts.text.size());
    EXPECT_EQ(dump["chars_unfiltered"].toInteger(), parts.unfilteredChars);
    EXPECT_DOUBLE_EQ(dump["filter_ms"].toDouble(), 12.3); // halves round away from zero
    const JsonArray kept = dump["kept"].toArray();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["line"].toString(), "Quillon app");
    // The sign before a term tells the kind of hit: = for exact, ~ for near.
    EXPECT_EQ(kept[0]["terms"], JsonValue(JsonArray{"=Quillon", "~QUILLON"}));
    EXPECT_EQ(dump["dropped"], JsonValue(JsonArray{"menu bar"}));
    // The key is absent when the filter ran, so its presence alone marks an unfiltered result.
    EXPECT_FALSE(dump.contains("unfiltered"));

    // The raw bytes are needed because layout and key order are lost once the file is parsed.
    QFile file(QDir(folder.path()).filePath(kFilterDumpName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("\"chars_sent\" : "));                         // pretty
    EXPECT_LT(bytes.indexOf("\"chars_sent\""), bytes.indexOf("\"dropped\"")); // sorted
}

TEST(ScreenParts, DumpOfAFilterThatDidNotRun)
{
    QTemporaryDir folder;
    ScreenParts parts = screenParts({}, {"one line\nother line"}, {"s"}, 2500, 0.15);
    // Set by hand after the run, so the case does not depend on a real time limit being hit.
    parts.filter.unfiltered = "time_budget";
    parts.filter.ms = 12.34;
    writeFilterDump(parts, folder.path());
    const JsonObject dump = readDump(folder.path());
    EXPECT_EQ(dump["unfiltered"].toString(), "time_budget");
    // An unfiltered result passes its lines on, so they count as kept although the kept list,
    // which records hits, is empty.
    EXPECT_EQ(dump["kept_lines"].toInteger(), dump["ocr_lines"].toInteger());
    EXPECT_TRUE(dump["kept"].toArray().empty());
    EXPECT_DOUBLE_EQ(dump["filter_ms"].toDouble(), 12.3);
}

TEST(ScreenParts, DumpRemovedWithoutOcrLines)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kFilterDumpName);
    // With an empty transcript no line is kept, and the file is still written: what counts is that
    // there were recognised lines.
    writeFilterDump(screenParts({}, {"a line"}, {}, 2500, 0.15), folder.path());
    ASSERT_TRUE(QFile::exists(path));

    const std::vector<InputEvent> events{event(InputEvent::Kind::click, "Only structure")};
    // A turn with structure lines alone must remove the earlier dump, or the file would describe a
    // filter run that is not its own.
    writeFilterDump(screenParts(events, {}, {}, 2500, 0.15), folder.path());
    EXPECT_FALSE(QFile::exists(path));

    // Written again so that the call with no parts has a file to remove.
    writeFilterDump(screenParts({}, {"a line"}, {}, 2500, 0.15), folder.path());
    writeFilterDump(std::nullopt, folder.path());
    EXPECT_FALSE(QFile::exists(path));
    writeFilterDump(std::nullopt, folder.path()); // nothing to remove is no error
}
