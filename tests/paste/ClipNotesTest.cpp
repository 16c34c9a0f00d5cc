/*
 * Checks the recognition of what surrounds the spoken words in a clip: the notes put after the
 * text, the footer that points to the guide, and the stamped action lines. Settings live in
 * memory, so the test of automatic paste can change them without touching real ones.
 */
#include "paste/ClipNotes.h"

#include "paste/ClipText.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"
#include "services/SessionStore.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

class ClipNotesTest : public ::testing::Test
{
protected:
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
};

TEST_F(ClipNotesTest, EachNoteAfterAParagraphIsRecognisedAsItself)
{
    for (const QString& note : Clipboard::notes()) {
        SCOPED_TRACE(note.toStdString());
        EXPECT_EQ(Clipboard::trailingNote("前面的话\n\n" + note), note);
        // The match is exact to the last character: one space after the note and it is no longer
        // recognised.
        EXPECT_EQ(Clipboard::trailingNote("前面的话\n\n" + note + " "), std::nullopt);
    }
    const QString webNoImages = L("clip.webNoteNoImages");
    EXPECT_EQ(Clipboard::noteVariants(webNoImages), (QStringList{L("clip.webNote"), webNoImages}));
    EXPECT_EQ(Clipboard::noteFamily(L("clip.aiNote")), Clipboard::notes());
}

TEST_F(ClipNotesTest, TheGuideFooterGoesUnlessItNamesTheRecording)
{
    const QString footer = "Agents: " + guideLink();
    EXPECT_EQ(Clipboard::dropGuideFooter("Words.\n\n" + footer), "Words.");
    // A footer that also names the recording carries more than the link, so it stays whole.
    EXPECT_EQ(Clipboard::dropGuideFooter("Words.\n\n" + footer + " · rec.mp4"),
              "Words.\n\n" + footer + " · rec.mp4");
    // A footer with no paragraph before it is the entire text and is kept.
    EXPECT_EQ(Clipboard::dropGuideFooter(footer), footer);
    EXPECT_EQ(Clipboard::lastParagraph("One\n\nTwo\n\n"), "Two");
}

TEST_F(ClipNotesTest, ActionLinesNeedTheQuoteAndATwoDigitStamp)
{
    // The result is a line index counted from zero, so 1 is the second line.
    EXPECT_EQ(Clipboard::firstActionLine("Words\n> Clicked (00:12, Finder)"), 1);
    EXPECT_EQ(Clipboard::firstActionLine("Clicked (00:12, Finder)"), std::nullopt);
    EXPECT_EQ(Clipboard::firstActionLine("> Clicked (0:12, Finder)"), std::nullopt);
    EXPECT_EQ(parseShotReference("> Clicked (00:12, /s/shots/3.jpg)").shot, 3);
    EXPECT_EQ(parseShotReference("> Clicked (00:12)").time, "00:12");
}

TEST_F(ClipNotesTest, AutomaticPasteStaysOnUnlessAFlagTurnsItOff)
{
    EXPECT_TRUE(autoPasteEnabled());
    m_defaults->setString("autoPasteIntoInput", "no");
    // A string is not read as a flag, so "no" leaves the default of on; only a stored false turns
    // it off.
    EXPECT_TRUE(autoPasteEnabled());
    m_defaults->setBool("autoPasteIntoInput", false);
    EXPECT_FALSE(autoPasteEnabled());
}

} // namespace
