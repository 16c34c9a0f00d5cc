/*
 * Checks how the raw text of a clip is taken apart. Line::parse turns one raw line into text, an
 * optional screenshot path and an action flag, trailingImage finds the stretch of a line that
 * holds such a path, and lines splits a whole clip into groups of parsed lines at its blank lines.
 * Single lines are checked from tables of a label, an input and the expected result. Whole clips
 * run in a fixture with settings held in memory, since a setting decides which guide paragraph is
 * dropped.
 */
#include "paste/ClipLines.h"

#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/SessionStore.h"

#include <gtest/gtest.h>

using namespace quillon;
using Clipboard::Line;

namespace {

Line speech(const QString& text)
{
    return Line{.text = text};
}

// The flag does not add the "> " prefix, so the expected text has to spell it out.
Line action(const QString& text, std::optional<QString> image = std::nullopt)
{
    return Line{.text = text, .image = std::move(image), .isAction = true};
}

struct ParseCase
{
    const char* label;
    QString raw;
    Line expected;
};

TEST(ClipLineParse, TimeMarksPathsAndPrefixes)
{
    // A time stamp goes but the application beside it stays, and a stamp makes an action even of a
    // line without a prefix; a range of times is just removed. A path leaves the text only when a
    // closing bracket follows and its ending is in lower case. An escaped "12\:30" is not taken
    // for a stamp and merely loses its backslash.
    const std::vector<ParseCase> cases = {
        {"plain speech", "Hello there.", speech("Hello there.")},
        {"dash becomes an action", "- Clicked Save", action("> Clicked Save")},
        {"time mark makes an action without prefix", "Clicked Save (00:12, Finder)",
         action("> Clicked Save (Finder)")},
        {"action with time mark only", "> Clicked Save (00:12)", action("> Clicked Save")},
        {"full-width time mark", "点击保存（00:07）", action("> 点击保存")},
        {"comma and path after the stamp", "> Clicked Save (00:12, Finder, /s/1.jpg)",
         action("> Clicked Save (Finder)", "/s/1.jpg")},
        {"row 1: comma, space, path in backticks", "> Clicked (00:03, `/s/2.jpg`)",
         action("> Clicked", "/s/2.jpg")},
        {"row 4: path right after the bracket", "> Pointed here (/s/3.jpg)",
         action("> Pointed here", "/s/3.jpg")},
        {"time range at the end goes", "Talked a while (00:01-00:09)", speech("Talked a while")},
        {"capital JPG is no reference", "> Look (/s/1.JPG)", action("> Look (/s/1.JPG)")},
        {"path without closing bracket stays", "see /s/1.jpg", speech("see /s/1.jpg")},
        {"the file's escapes stay out of the speech", "Lunch at (12\\:30), \\> see a.jpg\\)",
         speech("Lunch at (12:30), \\> see a.jpg)")},
        {"and out of an action", "> Typed \"(09\\:15)\" (00:12, Notes)",
         action("> Typed \"(09:15)\" (Notes)")},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Line::parse(c.raw), c.expected);
    }
}

struct ImageCase
{
    const char* label;
    QString line;
    std::optional<Clipboard::ImageReference> expected;
};

TEST(ClipTrailingImage, OpenersAndLabels)
{
    // The numbers are a half-open range of character positions. In the first case 8 is the comma
    // and 20 the closing bracket, so cutting the range leaves "x (00:01)". The label "shot" falls
    // inside the range, which still starts at 8, while after "s" it starts at the backtick, 11.
    const std::vector<ImageCase> cases = {
        {"stamp, comma, backticked path: row 1 wins over row 3", "x (00:01, `/a/1.jpg`)",
         Clipboard::ImageReference{8, 20, "/a/1.jpg"}},
        {"short label before a backticked path is cut with it", "x (00:01, shot `/a/1.jpg`)",
         Clipboard::ImageReference{8, 25, "/a/1.jpg"}},
        {"one-character label stays", "x (00:01, s`/a/1.jpg`)",
         Clipboard::ImageReference{11, 21, "/a/1.jpg"}},
        {"label with a slash stays", "x (00:01, a/b `/a/1.jpg`)",
         Clipboard::ImageReference{14, 24, "/a/1.jpg"}},
        {"full-width bracket", "看（/a/2.jpg）", Clipboard::ImageReference{2, 10, "/a/2.jpg"}},
        {"no opener", "x (a.jpg)", std::nullopt},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Clipboard::trailingImage(c.line), c.expected);
    }
}

class ClipLinesTest : public ::testing::Test
{
protected:
    // Must stay above m_settings, which is built from it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
};

TEST_F(ClipLinesTest, ActionParagraphsJoinTheNextOrTheLastParagraph)
{
    // The action's paragraph does not stand alone but opens the group of the words after it, so
    // three paragraphs give two groups.
    const auto groups = Clipboard::lines("First words.\n\n> Clicked Save (00:12)\n\nLast words.");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (Clipboard::Group{speech("First words.")}));
    EXPECT_EQ(groups[1], (Clipboard::Group{action("> Clicked Save"), speech("Last words.")}));

    // With no words after it, the action closes the group before it instead.
    const auto trailing = Clipboard::lines("First words.\n\n> Clicked Save (00:12)");
    ASSERT_EQ(trailing.size(), 1u);
    EXPECT_EQ(trailing[0], (Clipboard::Group{speech("First words."), action("> Clicked Save")}));

    // With no words at all there is nothing to join, and the actions share one group despite the
    // blank lines.
    const auto onlyActions = Clipboard::lines("> One (00:01)\n\n\n> Two (00:02)");
    ASSERT_EQ(onlyActions.size(), 1u);
    EXPECT_EQ(onlyActions[0], (Clipboard::Group{action("> One"), action("> Two")}));

    EXPECT_TRUE(Clipboard::lines(" \n\n\t").empty());
}

TEST_F(ClipLinesTest, TheGuideParagraphGoesUnderEitherSetting)
{
    const QString web = guideLink();
    const QString local = platform::paths::dataFolder() + QStringLiteral("/GUIDE.md");
    EXPECT_EQ(Clipboard::lines("Words.\n\nAgents: see " + web).size(), 1u);
    EXPECT_EQ(Clipboard::lines("Words.\n\nAgents: see " + local).size(), 1u);

    // The tests above ran with the setting unset, where both addresses are dropped; now only the
    // local one is.
    m_defaults->setString(QStringLiteral("guideReference"), QStringLiteral("local"));
    EXPECT_EQ(Clipboard::lines("Words.\n\nAgents: see " + local).size(), 1u);
    EXPECT_EQ(Clipboard::lines("Words.\n\nAgents: see " + web).size(), 2u)
        << "with the local setting the web address is ordinary text";
}

TEST(ClipContainsCJK, LatinIdeographAndFullWidth)
{
    EXPECT_FALSE(Clipboard::containsCJK(u"Latin only"));
    EXPECT_FALSE(Clipboard::containsCJK(u""));
    EXPECT_TRUE(Clipboard::containsCJK(u"one 字"));
    // A full-width Latin letter counts too, as does Hangul below, so the check is wider than
    // ideographs.
    EXPECT_TRUE(Clipboard::containsCJK(u"Ａ"));
    EXPECT_TRUE(Clipboard::containsCJK(u"한"));
}

} // namespace
