// The stale selections marked before listing, and the shown screenshot numbers read back from a
// session's "events.jsonl".
#include "session/PostProcessor.h"

#include "core/Files.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

InputEvent selection(InputEvent::Kind kind, std::optional<QString> text,
                     std::optional<bool> stale = std::nullopt, std::int64_t clicks = 2)
{
    InputEvent event;
    event.kind = kind;
    event.selectedText = std::move(text);
    event.selectionStale = stale;
    if (kind == InputEvent::Kind::click)
        event.clickCount = clicks;
    return event;
}

InputEvent dragOf(const char* text, std::optional<bool> stale = std::nullopt)
{
    return selection(InputEvent::Kind::drag, QString::fromUtf8(text), stale);
}

TEST(StaleSelections, ARepeatOfTheLastSelectionIsMarked)
{
    using Kind = InputEvent::Kind;
    const struct
    {
        const char* name;
        std::vector<InputEvent> events;
        std::vector<std::optional<bool>> stale; // each event's flag afterwards
    } cases[] = {
        {"a repeated drag", {dragOf("Pricing"), dragOf("Pricing")}, {std::nullopt, true}},
        {"a double click repeating a drag",
         {dragOf("Pricing"), selection(Kind::click, QStringLiteral("Pricing"))},
         {std::nullopt, true}},
        {"a single click's text is no selection",
         {dragOf("Pricing"), selection(Kind::click, QStringLiteral("Pricing"), {}, 1),
          dragOf("Pricing")},
         {std::nullopt, std::nullopt, true}},
        {"a different selection in between",
         {dragOf("Pricing"), dragOf("Plans"), dragOf("Pricing")},
         {std::nullopt, std::nullopt, std::nullopt}},
        {"other events keep the last selection",
         {dragOf("Pricing"), selection(Kind::scroll, std::nullopt),
          selection(Kind::point, QStringLiteral("Plans")), dragOf("Pricing")},
         {std::nullopt, std::nullopt, std::nullopt, true}},
        {"an empty selection is skipped",
         {dragOf("Pricing"), dragOf(""), dragOf("Pricing")},
         {std::nullopt, std::nullopt, true}},
        {"a flag the tracker set is kept and still remembered",
         {dragOf("Pricing", false), dragOf("Pricing", false), dragOf("Plans", true),
          dragOf("Plans")},
         {false, false, true, true}},
        {"texts compare exactly",
         {dragOf("Pricing"), dragOf("pricing")},
         {std::nullopt, std::nullopt}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<InputEvent> marked = PostProcessor::markStaleSelections(test.events);
        ASSERT_EQ(marked.size(), test.stale.size());
        for (std::size_t i = 0; i < marked.size(); ++i) {
            EXPECT_EQ(marked[i].selectionStale, test.stale[i]) << "event " << i;
            InputEvent unchanged = marked[i];
            unchanged.selectionStale = test.events[i].selectionStale;
            EXPECT_EQ(unchanged, test.events[i]) << "event " << i;
        }
    }
}

TEST(ShownShots, TheShownNumbersOfTheEventsFile)
{
    const struct
    {
        const char* name;
        std::optional<QByteArray> file; // none: no events file
        std::optional<QSet<int>> shown;
    } cases[] = {
        {"no events file", std::nullopt, std::nullopt},
        {"no event has a number",
         R"({"kind":"click","shown":true,"t":1,"x":1,"y":1})"
         "\n",
         std::nullopt},
        {"shown numbered events",
         R"({"kind":"click","shot":1,"shown":true,"t":1,"x":1,"y":1})"
         "\n"
         R"({"kind":"drag","shot":2,"shown":true,"t":2,"x":1,"y":1})"
         "\n",
         QSet<int>{1, 2}},
        {"not shown, a scroll, an undecodable line and empty lines are left out",
         R"({"kind":"click","shot":1,"shown":false,"t":1,"x":1,"y":1})"
         "\n\n"
         R"({"kind":"scroll","shot":2,"shown":true,"t":2,"x":1,"y":1})"
         "\nnot json\n"
         R"({"kind":"wave","shot":4,"shown":true,"t":2,"x":1,"y":1})"
         "\n"
         R"({"kind":"click","shot":3,"shown":true,"t":3,"x":1,"y":1})",
         QSet<int>{3}},
        {"numbered but none shown",
         R"({"kind":"click","shot":1,"t":1,"x":1,"y":1})"
         "\n",
         QSet<int>{}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder(privateTempRoot() + QStringLiteral("/shown-shots-XXXXXX"));
        if (test.file) {
            ASSERT_TRUE(
                writeAtomically(QDir(folder.path()).filePath(SessionFiles::kEvents), *test.file));
        }
        EXPECT_EQ(PostProcessor::shownShots(folder.path()), test.shown);
    }
}

} // namespace
