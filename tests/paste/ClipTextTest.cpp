/*
 * Checks how parsed groups of lines become what each application receives. The same groups are
 * turned into chat text, numbered text or rich pieces; richSteps orders pieces into pastes, and
 * steps builds the list of targets with their texts, files and steps. Smaller checks cover the
 * spacing around the caret, finding a note on the caret's line and telling local hosts from public
 * ones. Expected wording is built with L from the same keys, so the checks follow the language in
 * use.
 */
#include "paste/ClipText.h"

#include "paste/ClipNotes.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <gtest/gtest.h>

using namespace quillon;
using Clipboard::Group;
using Clipboard::Line;
using Piece = Clipboard::Rich::Piece;

namespace {

Line speech(const QString& text, std::optional<QString> image = std::nullopt)
{
    return Line{.text = text, .image = std::move(image)};
}

Line action(const QString& text, std::optional<QString> image = std::nullopt)
{
    return Line{.text = text, .image = std::move(image), .isAction = true};
}

QString ref(int n)
{
    return L("clip.imageRef", {n});
}

QString refs(const QString& list)
{
    return L("clip.refs", {list});
}

// The result points into the list passed in, so that list must outlive it; a temporary would leave
// it dangling.
const PasteTarget& target(const std::vector<PasteTarget>& targets, const QString& name)
{
    const auto found = std::find_if(targets.begin(), targets.end(),
                                    [&](const PasteTarget& t) { return t.name == name; });
    EXPECT_NE(found, targets.end()) << name.toStdString();
    return *found;
}

class ClipTextTest : public ::testing::Test
{
protected:
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
};

TEST_F(ClipTextTest, ChatTextNumbersActionShotsAndDropsTheSpaceAfterCJKPunctuation)
{
    // An action gives only its screenshot to this text, not its words. Numbers run over action
    // shots alone: 1.jpg is 1, 2.jpg and 3.jpg are 2 and 3, the plain line's 4.jpg is passed over,
    // and 5.jpg becomes 4.
    const std::vector<Group> groups = {
        {action("> Clicked A", "/s/1.jpg"), speech("看这里。")},
        {action("> Clicked B", "/s/2.jpg"), action("> Clicked C", "/s/3.jpg")},
        {speech("Latin words", "/s/4.jpg"), action("> Clicked D", "/s/5.jpg")},
    };
    const QString sep = L("clip.listSep");
    QString cjkClause = refs(ref(1));
    // The wording may or may not open with a space, depending on the language; after the
    // full-width stop that space is dropped.
    if (cjkClause.startsWith(u' '))
        cjkClause.remove(0, 1);
    const QString expected = "看这里。" + cjkClause + "\n\n" +
                             refs(ref(2) + sep + ref(3)).trimmed() + "\n\n" + "Latin words" +
                             refs(ref(4));
    EXPECT_EQ(Clipboard::text(groups), expected)
        << "a plain line's screenshot is not numbered; action shots run on across groups";
}

TEST_F(ClipTextTest, NumberedTextNumbersEveryShotInPlace)
{
    // Unlike the chat text, this form keeps the action's words and numbers the shots of plain
    // lines too. A line that ends in a bracket takes the number inside it, so "Said (this)" gains
    // a comma and the reference before ")", and a full-width bracket gets its own inline form. A
    // line without words is left with just the reference.
    const std::vector<Group> groups = {{speech("Said (this)", "/s/1.jpg"),
                                        action("> Clicked（按钮）", "/s/2.jpg"),
                                        speech("", "/s/3.jpg"), action("> Moved", "/s/4.jpg")}};
    const QString expected = "Said (this, " + ref(1) + ")\n" + "▸ Clicked（按钮" +
                             L("clip.inlineImage", {2}) + "）\n" + refs(ref(3)) + "\n" + "▸ Moved" +
                             refs(ref(4));
    EXPECT_EQ(Clipboard::numberedImageText(groups, Clipboard::kWebMarker), expected);
}

TEST_F(ClipTextTest, RichPiecesAndTheFallbackOfAnImageOnlyResult)
{
    const std::vector<Group> withText = {{action("> Clicked", "/s/1.jpg"), speech("Words")}};
    const Clipboard::Rich rich = Clipboard::rich(withText);
    EXPECT_EQ(rich.pieces,
              (std::vector<Piece>{{Piece::Kind::image, "/s/1.jpg"}, {Piece::Kind::text, "Words"}}));
    EXPECT_TRUE(rich.fallback.isEmpty());

    // With no spoken words the pieces are images alone, so the fallback gives the actions as text,
    // without the "> " and the application's name, each with its number.
    const std::vector<Group> onlyActions = {
        {action("> Clicked Save (Finder)", "/s/1.jpg"), action("> Typed", "/s/2.jpg")}};
    const Clipboard::Rich images = Clipboard::rich(onlyActions);
    EXPECT_EQ(images.pieces.size(), 2u);
    EXPECT_EQ(images.fallback, "Clicked Save" + refs(ref(1)) + "\nTyped" + refs(ref(2)));
}

TEST_F(ClipTextTest, RichStepsStartWithTextAndPasteEachShotAlone)
{
    using Step = PasteStep;
    // Text goes first even though an image leads the list: "a" and "b" are joined by a blank line
    // into one step, and each image follows in its own step, in order.
    const std::vector<Piece> mixed = {{Piece::Kind::image, "/1.jpg"},
                                      {Piece::Kind::text, "a"},
                                      {Piece::Kind::text, "b"},
                                      {Piece::Kind::image, "/2.jpg"}};
    EXPECT_EQ(Clipboard::richSteps(mixed, std::nullopt),
              (std::vector<Step>{Step::ofText("a\n\nb"), Step::ofFiles({"/1.jpg"}),
                                 Step::ofFiles({"/2.jpg"})}));
    // Without any text an empty text step still comes first, and the recording comes last, after
    // the screenshots.
    EXPECT_EQ(Clipboard::richSteps({{Piece::Kind::image, "/1.jpg"}}, QString("/rec.mp4")),
              (std::vector<Step>{Step::ofText(""), Step::ofFiles({"/1.jpg"}),
                                 Step::ofFiles({"/rec.mp4"})}));
    EXPECT_TRUE(Clipboard::richSteps({}, std::nullopt).empty());
}

TEST_F(ClipTextTest, TargetsWithTwentyFiveShotsKeepEachApplicationsLimits)
{
    Group group{speech("Look at these")};
    // Twenty-five shots exceed the limits of 10 and 20 checked below, so a target that cuts the
    // list can be told from one that takes it whole.
    for (int i = 1; i <= 25; ++i)
        group.push_back(action("> Shot", QString("/s/%1.jpg").arg(i)));
    const auto targets = Clipboard::steps({group}, "/nowhere");

    EXPECT_EQ(target(targets, "Slack").files.size(), 10);
    EXPECT_EQ(target(targets, "WhatsApp").files.size(), 25);
    EXPECT_EQ(target(targets, "Notion").files.size(), 20);
    // The limit of 20 holds for the files only: the steps are one text and all 25 shots, which
    // makes 26.
    EXPECT_EQ(target(targets, "Notion").steps.size(), 26u) << "one text step, then every shot";
    EXPECT_TRUE(target(targets, "Slack").steps.empty());
    EXPECT_EQ(target(targets, "Claude").files.size(), 20);

    const PasteTarget& web = target(targets, Clipboard::kWeb);
    EXPECT_EQ(web.steps.size(), 21u);
    EXPECT_EQ(web.steps[0], PasteStep::ofText(web.text));
    // Step 0 is the text, so step 20 is the twentieth shot and the last one sent.
    EXPECT_EQ(web.steps[20], PasteStep::ofImage("/s/20.jpg"));
    EXPECT_TRUE(web.text.endsWith(L("clip.webNote")));
    EXPECT_TRUE(web.text.contains("▸ Shot"));
    EXPECT_FALSE(web.text.contains("/s/"));

    const PasteTarget& webTry = target(targets, Clipboard::kWebTry);
    EXPECT_TRUE(webTry.text.endsWith(L("clip.webNoteNoImages")));
    // This variant carries the same files as the web target, but its text must not refer to images
    // by number.
    EXPECT_FALSE(webTry.text.contains(ref(1)));
    EXPECT_EQ(webTry.files, web.files);
    const PasteTarget& webText = target(targets, Clipboard::kWebText);
    EXPECT_EQ(webText.text, webTry.text);
    EXPECT_TRUE(webText.files.isEmpty());
    EXPECT_TRUE(webText.steps.empty());

    QString chatGPT = web.text;
    // Swapping the closing note and the action marker is enough to turn one text into the other,
    // so the two must otherwise stay identical.
    chatGPT.replace(L("clip.webNote"), L("clip.aiNote")).replace("▸ ", "> ");
    EXPECT_EQ(target(targets, "ChatGPT").text, chatGPT);
    EXPECT_EQ(targets.back().name, Clipboard::kWeb);
}

struct AffixCase
{
    const char* label;
    QString pasted, before, after;
    Clipboard::PasteShape shape;
    QString prefix, suffix;
};

TEST(ClipAffix, SpacesAndBreaksAroundTheCaret)
{
    using enum Clipboard::PasteShape;
    // Inline text gets a space only between characters that need one: "word" between "ab" and "c"
    // gets both, but none next to an ideograph, after an opening bracket or before a full stop. A
    // block tops up the breaks before it to two: after "x\n" it adds one, after "xy" two, at the
    // very start none.
    const std::vector<AffixCase> cases = {
        {"letters both sides", "word", "ab", "c", inline_, " ", " "},
        {"opening bracket before", "word", "a(", "", inline_, "", ""},
        {"CJK before", "word", "a字", "", inline_, "", ""},
        {"CJK text start", "字word", "ab", "", inline_, "", ""},
        {"full stop after", "word", "a ", ".", inline_, "", ""},
        {"CJK text end keeps no suffix", "word字", "", "c", inline_, "", ""},
        {"empty text", "", "ab", "c", inline_, "", ""},
        {"block after a letter and a break", "a\nb", "x\n", "", block, "\n", ""},
        {"a CR LF is one line break", "a\nb", "x\r\n", "", block, "\n", ""},
        {"block after two breaks", "a\nb", "\n\n", "", block, "", ""},
        {"block at the start", "a\nb", "", "z", block, "", "\n\n"},
        {"block after a letter", "a\nb", "xy", "\n", block, "\n\n", ""},
    };
    for (const AffixCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Clipboard::affix(c.pasted, c.before, c.after, c.shape),
                  std::make_pair(c.prefix, c.suffix));
    }
}

TEST(ClipNoteLine, OnlyTheCaretsOwnLineHoldingTheNote)
{
    const QString note = L("clip.aiNote");
    // Spaces and a single break after the note do not hide it, but the note must have text before
    // it and nothing but blanks after it.
    EXPECT_EQ(Clipboard::noteLine("Paragraph\n\n" + note + "  \n", note), note);
    EXPECT_EQ(Clipboard::noteLine(note, note), std::nullopt);
    EXPECT_EQ(Clipboard::noteLine("P\n\n" + note + "\nmore", note), std::nullopt);
    EXPECT_TRUE(Clipboard::isNoteLine(" " + note));
    EXPECT_FALSE(Clipboard::isNoteLine(note + QChar(0x200B))) << "a zero-width space stays";
}

TEST(ClipLocalHost, LocalNamesAndAddresses)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {"[::1]", true},          {"192.168.4.2", true},   {"100.64.0.1", true},
        {"172.31.255.255", true}, {"printer.local", true}, {"fe80::1", true},
        {"fd12::3", true},        {"localhost", true},     {"172.32.0.1", false},
        {"10.0.1", false},        {"100.128.0.1", false},  {"example.com", false},
        {"localnews.com", false}, {"8.8.8.8", false},      {"300.1.1.1", false},
    };
    for (const auto& [host, local] : cases) {
        SCOPED_TRACE(host.toStdString());
        EXPECT_EQ(Clipboard::isLocalHost(host), local);
    }
}

} // namespace
