/*
 * Checks how ResultDraft parses session markdown into units and footer blocks, applies changes and
 * writes the text back to session.md. Each test builds a draft over a temporary folder, then
 * compares its units, its markdown(), the files on disk or the agent text handed to the callback.
 * Time is virtual: a change only schedules a save, so a test advances the clock, or flushes,
 * before it looks for the result, while save() writes without that wait. The folder has to exist
 * beforehand, since saving does not create it.
 */
#include "ui/resultcard/ResultDraft.h"

#include "core/Files.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using Kind = ResultDraft::Kind;

namespace {

// The defaults describe a speech unit, so a case that gives only kind and text also asserts that
// there is no image and no caption.
struct ExpectedUnit
{
    Kind kind;
    QString text;
    std::optional<QString> image = std::nullopt;
    QString caption = {};
};

// Members are initialised in declaration order. The directory comes first because the sandbox and
// m_folder take their paths from it. Drafts are locals of a test, so they are gone before any
// member is.
class ResultDraftTest : public ::testing::Test
{
protected:
    ResultDraftTest() { QDir().mkpath(m_folder); }

    // The callback captures the fixture, not the draft, so it can still run after a test has
    // destroyed the draft. Each call appends, which makes m_delivered a record of both the number
    // and the order of the refreshes.
    std::unique_ptr<ResultDraft> draftOf(const QString& markdown)
    {
        return std::make_unique<ResultDraft>(
            markdown, m_folder,
            [this](const Clipboard::Contents& c) { m_delivered.append(c.agentText); });
    }

    // A file that cannot be opened reads as an empty string, the same as an empty file, so absence
    // is checked with exists().
    QString read(const QString& name) const
    {
        QFile file(m_folder + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool exists(const QString& name) const { return QFile::exists(m_folder + u'/' + name); }
    // ASSERT_TRUE returns from this helper only: a failed write marks the test as failed, but the
    // test body goes on.
    void write(const QString& name, const QString& text) const
    {
        ASSERT_TRUE(writeAtomically(m_folder + u'/' + name, text.toUtf8()));
    }
    QString shot(int number) const { return m_folder + u'/' + QString::number(number) + ".jpg"; }
    QString shortFooter() const { return footerText(); }
    // No test creates rec.mp4; it is the name expected in the footer when the folder holds no
    // video.
    QString longFooter() const { return footerText(u'`' + m_folder + QStringLiteral("/rec.mp4`")); }

    QTemporaryDir m_root;
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    // Shared with m_settings, so a test can change a setting through this pointer while the
    // settings are in use.
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
    VirtualTime m_time;
    const QString m_folder = m_root.path() + QStringLiteral("/.quillon/abcd");
    QStringList m_delivered;
};

void expectUnits(const std::vector<ResultDraft::Unit>& units,
                 const std::vector<ExpectedUnit>& expected)
{
    // Has to be fatal, because the loop indexes both vectors by the size of the first and would
    // run past the end of a shorter expected list.
    ASSERT_EQ(units.size(), expected.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(units[i].kind, expected[i].kind);
        EXPECT_EQ(units[i].text, expected[i].text);
        EXPECT_EQ(units[i].image, expected[i].image);
        EXPECT_EQ(units[i].caption, expected[i].caption);
    }
}

TEST_F(ResultDraftTest, ParsesBlocksIntoSpeechActionsAndFooter)
{
    const QString local = m_root.path() + QStringLiteral("/.quillon/GUIDE.md");
    struct Case
    {
        const char* label;
        QString markdown;
        std::vector<ExpectedUnit> units;
        QStringList footer;
    };
    // Blocks end at two adjacent line feeds. "a\n \nb" has a space between them and stays whole,
    // while "One.\n\n\nTwo." leaves "\nTwo.", which is trimmed. A caption is derived from the
    // action's text: the marker becomes "> " and the bracketed part goes, so "- Opened Mail
    // (00:03)" gives "> Opened Mail".
    const std::vector<Case> cases = {
        {"two plain lines are one unit",
         "First line\nsecond line\n",
         {{Kind::speech, "First line\nsecond line"}},
         {}},
        {"an action line splits its block",
         "Before.\n> Clicked Save (00:12, `" + shot(1) + "`)\nAfter.",
         {{Kind::speech, "Before."},
          {Kind::action, "> Clicked Save (00:12, `" + shot(1) + "`)", shot(1), "> Clicked Save"},
          {Kind::speech, "After."}},
         {}},
        {"a dash line is an action and keeps its dash",
         "- Opened Mail (00:03)",
         {{Kind::action, "- Opened Mail (00:03)", std::nullopt, "> Opened Mail"}},
         {}},
        {"a bullet stays plain",
         "Items:\n• one\n• two",
         {{Kind::speech, "Items:\n• one\n• two"}},
         {}},
        {"blank lines inside a block stay in the unit", "a\n \nb", {{Kind::speech, "a\n \nb"}}, {}},
        {"three line feeds leave a blank first line, trimmed",
         "One.\n\n\nTwo.",
         {{Kind::speech, "One."}, {Kind::speech, "Two."}},
         {}},
        {"footer blocks are collected wherever they stand",
         "See " + guideLink() + "\n\nWords.\n\nAlso " + local,
         {{Kind::speech, "Words."}},
         {"See " + guideLink(), "Also " + local}},
        {"speech shows without the file's escapes",
         "Lunch moved to (12\\:30) on Friday\n\\> not an action\nsee `" + m_folder +
             "/notes.jpg\\`)",
         {{Kind::speech,
           "Lunch moved to (12:30) on Friday\n> not an action\nsee `" + m_folder + "/notes.jpg`)"}},
         {}},
        {"empty text", "", {}, {}},
        {"only white space", " \n\n\t\n", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto draft = draftOf(c.markdown);
        expectUnits(draft->units(), c.units);
        EXPECT_EQ(draft->footer(), c.footer);
        EXPECT_EQ(draft->original(), draft->units());
        EXPECT_FALSE(draft->touched());
    }
}

TEST_F(ResultDraftTest, FooterRecognitionFollowsTheSetting)
{
    const QString web = guideLink();
    const QString local = m_root.path() + QStringLiteral("/.quillon/GUIDE.md");
    EXPECT_EQ(draftOf("Words.\n\nSee " + local)->footer().size(), 1)
        << "the local guide path is a footer under the web setting too";

    m_defaults->setString(QStringLiteral("guideReference"), QStringLiteral("local"));
    // The block that is no longer recognised joins the units, hence two units and no footer.
    const auto draft = draftOf("Words.\n\nSee " + web);
    EXPECT_TRUE(draft->footer().isEmpty());
    EXPECT_EQ(draft->units().size(), 2u) << "the web address is ordinary text under local";
}

TEST_F(ResultDraftTest, ReRendersCanonicalTextExactly)
{
    // Parsing and rendering must cancel out here. The first text keeps its short footer because
    // its action has an image; the second has no image and survives only with the long one. Texts
    // without a footer get none added, and a draft without units renders as a single line feed.
    const QStringList canonical = {
        "Hello there.\n\n> Clicked Save (00:12, `" + shot(1) + "`)\n\nDone.\n\n" + shortFooter() +
            "\n",
        "Only speech.\n\n" + longFooter() + "\n",
        "Two lines\nin one block.\n",
        "At (12\\:30)\n\\> quoted.\n",
        "\n",
    };
    for (const QString& text : canonical) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(draftOf(text)->markdown(), text);
    }
}

TEST_F(ResultDraftTest, EditedSpeechIsWrittenWithTheFilesEscapes)
{
    const auto draft = draftOf("Lunch at (12\\:30).\n");
    std::vector<ResultDraft::Unit> units = draft->units();
    ASSERT_EQ(units.size(), 1u);
    // Written as it stands, the first line would be read back as an action unit. markdown() puts a
    // backslash before the leading > and before the colon of a bracketed time, so (13:30) becomes
    // (13\:30), and parsing takes both off again.
    units[0].text = "> Clicked Send (00:12)\nLunch at (13:30).";
    draft->setUnits(units);
    const QString written = draft->markdown();
    EXPECT_EQ(written, "\\> Clicked Send (00\\:12)\nLunch at (13\\:30).\n")
        << "typed text read back as an action line or a time mark";
    expectUnits(draftOf(written)->units(), {{Kind::speech, units[0].text}});
}

TEST_F(ResultDraftTest, NormalisesOtherText)
{
    const QString action = "> Clicked (00:02, `" + shot(2) + "`)";
    // The footer stands first, the text is padded and the action touches its neighbours. Rendering
    // puts the units first and the footer last, with one blank line between blocks and one line
    // feed at the end.
    const auto draft = draftOf(shortFooter() + "\n\n\n\n  Before.\n" + action + "\nAfter.  \n\n\n");
    EXPECT_EQ(draft->markdown(), "Before.\n\n" + action + "\n\nAfter.\n\n" + shortFooter() + "\n");
}

TEST_F(ResultDraftTest, FooterTurnsLongOnceNoImageIsLeft)
{
    const QString action = "> Clicked (00:02, `" + shot(2) + "`)";
    const auto draft = draftOf("Words.\n\n" + action + "\n\n" + shortFooter() + "\n");
    ASSERT_EQ(draft->units().size(), 2u);
    EXPECT_EQ(draft->markdown(), "Words.\n\n" + action + "\n\n" + shortFooter() + "\n");

    // Removes the only unit with an image, which is what switches the footer to the form that
    // names the video.
    draft->deleteUnit(draft->units()[1].id);
    EXPECT_EQ(draft->markdown(), "Words.\n\n" + longFooter() + "\n");

    // No edit separates the next markdown() call from the last one, so the different result shows
    // that the folder is looked at on each render.
    write("recording.mp4", "old");
    EXPECT_EQ(draft->markdown(),
              "Words.\n\n" + footerText(u'`' + m_folder + QStringLiteral("/recording.mp4`")) + "\n")
        << "an older session's video is named when only it exists";

    const QString named = "Words.\n\nSee " + guideLink() + " and `other.mp4`\n";
    EXPECT_EQ(draftOf(named)->markdown(), named) << "a footer naming a video stays";
}

TEST_F(ResultDraftTest, ActionTextIsWrittenBackByteForByte)
{
    const QString odd = "- Pointed here   (00:01-00:04) (/s/3.jpg)";
    const auto draft = draftOf(odd);
    ASSERT_EQ(draft->units().size(), 1u);
    // The caption is a shortened form for display. Rendering has to use the text instead, or the
    // dash, the extra spaces and the time range would be lost with the first save.
    EXPECT_NE(draft->units()[0].caption, odd);
    EXPECT_EQ(draft->markdown(), odd + "\n");
}

TEST_F(ResultDraftTest, MovesAUnitToTheTargetsPlace)
{
    const auto order = [](const ResultDraft& draft) {
        QStringList texts;
        for (const auto& unit : draft.units())
            texts.append(unit.text);
        return texts.join(u',');
    };
    struct Case
    {
        const char* label;
        int from;
        int onto;
        const char* expected;
    };
    // The moved unit ends at the index the target had before the move. For 0 onto 2, taking out
    // "1" leaves 2,3 and inserting it at index 2 gives 2,3,1; for 2 onto 0, "3" goes in at index 0
    // and gives 3,1,2.
    const std::vector<Case> cases = {
        {"first onto last", 0, 2, "2,3,1"},
        {"last onto first", 2, 0, "3,1,2"},
        {"first onto middle", 0, 1, "2,1,3"},
        {"last onto middle", 2, 1, "1,3,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto draft = draftOf("1\n\n2\n\n3");
        // A copy taken before the move: it supplies the ids and later stands for the parsed state
        // that original() must still return.
        const auto ids = draft->units();
        draft->moveUnit(ids[c.from].id, ids[c.onto].id);
        EXPECT_EQ(order(*draft), c.expected);
        EXPECT_TRUE(draft->touched());
        EXPECT_TRUE(draft->savePending());
        EXPECT_EQ(draft->original(), ids) << "the parsed units stay as they were";
    }

    const auto draft = draftOf("1\n\n2\n\n3");
    const QUuid first = draft->units()[0].id;
    draft->moveUnit(first, first);
    draft->moveUnit(first, QUuid::createUuid());
    EXPECT_EQ(order(*draft), "1,2,3");
    EXPECT_FALSE(draft->touched()) << "a move onto itself or a missing unit touches nothing";
}

TEST_F(ResultDraftTest, DeleteOfAMissingIdTouchesButWritesNothing)
{
    write("session.md", "1\n\n2\n");
    const auto draft = draftOf("1\n\n2\n");
    draft->deleteUnit(QUuid::createUuid());
    EXPECT_TRUE(draft->touched());
    EXPECT_FALSE(draft->savePending());
    m_time.advance(1);
    EXPECT_EQ(read("session.md"), "1\n\n2\n");
    // The text renders to itself, so session.md would read the same after a save. The absence of
    // this copy is the proof on disk that none took place.
    EXPECT_FALSE(exists("session.orig.md"));
}

TEST_F(ResultDraftTest, ABurstOfChangesSavesOnce0_4SecondsAfterTheLast)
{
    write("session.md", "One.\n\nTwo.\n\nThree.\n");
    const auto draft = draftOf("One.\n\nTwo.\n\nThree.\n");
    // Each change restarts the wait. The checks below fall 0.2, 0.39 and 0.41 s after the last
    // change, on both sides of the 0.4 s limit. At 0.39 s the first change is already 0.59 s old,
    // so a wait counted from it would have ended.
    for (int change = 0; change < 3; ++change) {
        auto units = draft->units();
        units[0].text = "Edit " + QString::number(change);
        draft->setUnits(units);
        m_time.advance(0.1);
    }
    // 0.2 s after the last change: nothing written yet.
    m_time.advance(0.1);
    EXPECT_EQ(read("session.md"), "One.\n\nTwo.\n\nThree.\n");
    EXPECT_TRUE(m_delivered.isEmpty());

    m_time.advance(0.19);
    EXPECT_EQ(read("session.md"), "One.\n\nTwo.\n\nThree.\n");
    m_time.advance(0.02);
    EXPECT_EQ(read("session.md"), "Edit 2\n\nTwo.\n\nThree.\n");
    EXPECT_EQ(read("session.orig.md"), "One.\n\nTwo.\n\nThree.\n");
    EXPECT_FALSE(draft->savePending());
    // Three changes give one delivery, and its text lacks the final line feed that the file has.
    EXPECT_EQ(m_delivered, QStringList{"Edit 2\n\nTwo.\n\nThree."});

    draft->setUnits(draft->units());
    m_time.advance(1);
    EXPECT_EQ(m_delivered.size(), 1) << "an equal assignment schedules nothing";
}

TEST_F(ResultDraftTest, TheOriginalIsKeptOnceFromTheFirstSave)
{
    const auto draft = draftOf("One.\n\nTwo.\n");
    draft->save();
    EXPECT_FALSE(exists("session.orig.md")) << "nothing to copy while session.md is missing";
    EXPECT_EQ(read("session.md"), "One.\n\nTwo.\n");

    // The save above created session.md, so the next one finds a file to copy before it overwrites
    // it.
    draft->deleteUnit(draft->units()[0].id);
    m_time.advance(0.4);
    EXPECT_EQ(read("session.orig.md"), "One.\n\nTwo.\n") << "made at the second save";
    EXPECT_EQ(read("session.md"), "Two.\n");

    // If the copy were made at each save, session.orig.md would now hold "Two." and the first text
    // would be lost.
    draft->deleteUnit(draft->units()[0].id);
    m_time.advance(0.4);
    EXPECT_EQ(read("session.md"), "\n");
    EXPECT_EQ(read("session.orig.md"), "One.\n\nTwo.\n") << "later saves leave it alone";
}

TEST_F(ResultDraftTest, NoSaveReplacesTheOriginalBeforeItIsKept)
{
    write("session.md", "One.\n\nTwo.\n");
    const auto draft = draftOf("One.\n\nTwo.\n");
    draft->deleteUnit(draft->units()[0].id);
    {
        // Refuses writes until the end of this block. The copy to session.orig.md comes before the
        // write of session.md, and its failure has to stop the save, or the unedited text would
        // exist nowhere.
        FileHooks hooks;
        hooks.allowWrite = [](qsizetype) { return false; };
        draft->flushSave();
    }
    EXPECT_FALSE(exists("session.orig.md"));
    EXPECT_EQ(read("session.md"), "One.\n\nTwo.\n");
    m_time.runPending();
    EXPECT_EQ(m_delivered, QStringList{"Two."}) << "the pasteboard gets the edit all the same";

    draft->save();
    EXPECT_EQ(read("session.orig.md"), "One.\n\nTwo.\n");
    EXPECT_EQ(read("session.md"), "Two.\n");
}

TEST_F(ResultDraftTest, AFailedWriteIsSwallowedAndTheRefreshesLandInOrder)
{
    // Built without draftOf(), which is tied to the existing folder. save() and the first
    // flushSave() each lead to one refresh; the second flushSave() finds nothing pending and adds
    // none, so exactly two texts arrive.
    const auto draft = std::make_unique<ResultDraft>(
        "One.\n\nTwo.\n", m_folder + QStringLiteral("/missing"),
        [this](const Clipboard::Contents& c) { m_delivered.append(c.agentText); });
    draft->save();
    draft->deleteUnit(draft->units()[0].id);
    draft->flushSave();
    draft->flushSave();
    EXPECT_FALSE(QDir(m_folder + QStringLiteral("/missing")).exists());
    m_time.runPending();
    EXPECT_EQ(m_delivered, (QStringList{"One.\n\nTwo.", "Two."}));
    EXPECT_EQ(draft->units().size(), 1u) << "the draft keeps its state";
}

TEST_F(ResultDraftTest, APendingSaveDiesWithTheDraftButARefreshRunsToItsEnd)
{
    // Differs from the draft's text, so the read at the end shows that the explicit save did reach
    // the file.
    write("session.md", "One.\n");
    auto draft = draftOf("One.\n\nTwo.\n");
    draft->save();
    draft->deleteUnit(draft->units()[0].id);
    // The draft goes before its 0.4 s wait is over, so the deletion reaches neither the file nor
    // the callback. The refresh started by save() is still delivered.
    draft.reset();
    m_time.advance(1);
    EXPECT_EQ(read("session.md"), "One.\n\nTwo.\n");
    EXPECT_EQ(m_delivered, QStringList{"One.\n\nTwo."});
}

} // namespace
