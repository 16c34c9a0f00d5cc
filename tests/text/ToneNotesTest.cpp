/*
 * Checks the tone and the free-text note that are kept for each category. Some tests write raw
 * strings into the store and read them through Tone; others go the opposite way, so the stored key
 * and value formats are covered too. A note passes through two steps: flattenNote shapes it for
 * storage while it is typed, and cleanNote tidies it for use or reports that nothing is left.
 */
#include "text/ToneCategory.h"

#include "core/Text.h"
#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// The test keeps its own pointer to the store that Tone reads through the scoped settings, so it
// can plant values and inspect the keys. Each test starts with an empty store.
class ToneNotes : public testing::Test
{
protected:
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_scoped{m_store};
};

} // namespace

TEST_F(ToneNotes, ChosenToneFallsBackToTheCategoryDefault)
{
    // Runs parallel to kAllCases: a new category needs its default at the same position.
    const Tone::Value defaults[] = {Tone::casual, Tone::casual, Tone::formal, Tone::structured,
                                    Tone::casual};
    for (std::size_t i = 0; i < ToneCategory::kAllCases.size(); ++i)
        EXPECT_EQ(Tone::setting(ToneCategory::kAllCases[i]), defaults[i]);
    // A valid tone that the category does not offer is treated like no setting, so work stays
    // casual and agent stays structured. "shout" is no tone at all, and email falls back to
    // formal.
    m_store->setString("tone.work", "structured");
    m_store->setString("tone.agent", "very_casual");
    m_store->setString("tone.email", "shout");
    EXPECT_EQ(Tone::setting(ToneCategory::work), Tone::casual);
    EXPECT_EQ(Tone::setting(ToneCategory::agent), Tone::structured);
    EXPECT_EQ(Tone::setting(ToneCategory::email), Tone::formal);
    Tone::store(Tone::excited, ToneCategory::personal);
    EXPECT_EQ(m_store->string("tone.personal"), QString("excited"));
    EXPECT_EQ(Tone::setting(ToneCategory::personal), Tone::excited);
}

TEST_F(ToneNotes, FlatteningAsTyped)
{
    // The pair \r\n becomes one space, not two. The trailing space stays, since the user may still
    // be typing the next word.
    EXPECT_EQ(Tone::flattenNote("Never use\nexclamation\r\nmarks "),
              "Never use exclamation marks ");
    EXPECT_EQ(Tone::flattenNote(QString("x").repeated(250)).size(), 200);
    // The limit counts graphemes, not UTF-16 units. कि is one grapheme of two units, so 200 of
    // them take 400 units.
    EXPECT_EQ(text::graphemeCount(Tone::flattenNote(QString("कि").repeated(250))), 200);
    // The r carrying 50 combining accents is one oversized grapheme and is dropped whole, base
    // letter included. Cutting inside it would leave a stray piece.
    EXPECT_EQ(Tone::flattenNote("Never" + QString(QChar(0x0301)).repeated(50) + " shout"),
              "Neve shout");
    // One family is a single grapheme of 11 UTF-16 units: four surrogate pairs and three joiners.
    // 200 of them make 2200 units, within the bound below.
    const QString family = "👨‍👩‍👧‍👦";
    EXPECT_LE(Tone::flattenNote(family.repeated(300)).size(), 3200);
}

TEST_F(ToneNotes, CleaningForUse)
{
    EXPECT_EQ(Tone::cleanNote("  数字用   阿拉伯数字\n "), QString("数字用 阿拉伯数字"));
    EXPECT_FALSE(Tone::cleanNote(" \n  "));
    EXPECT_FALSE(Tone::cleanNote(""));
    // Zero-width space, soft hyphen and byte order mark are all invisible, so nothing usable
    // remains and the result is no note.
    EXPECT_FALSE(Tone::cleanNote(QString(QChar(0x200B)) + QChar(0x00AD) + QChar(0xFEFF)));
    // The zero-width space goes, but the joiners inside the emoji must stay: without them the
    // family would fall apart into three people.
    EXPECT_EQ(Tone::cleanNote(QString("a") + QChar(0x200B) + "b 👨‍👩‍👧"),
              QString("ab 👨‍👩‍👧"));
}

// Every white-space character splits, not only ASCII's: the ideographic space of Chinese and
// Japanese input, the no-break space, the thin space.
TEST_F(ToneNotes, CleaningSplitsAtEveryWhiteSpaceCharacter)
{
    struct Case
    {
        const char* name;
        QString note;
        std::optional<QString> cleaned;
    };
    // Two ideographic spaces in a row become one ASCII space, and a note of white space alone
    // becomes no note.
    const Case cases[] = {
        {"ideographic spaces", QString("数字用") + QChar(0x3000) + QChar(0x3000) + "阿拉伯数字",
         QString("数字用 阿拉伯数字")},
        {"a no-break space", QString("British") + QChar(0x00A0) + "spelling",
         QString("British spelling")},
        {"thin spaces around", QString(QChar(0x2009)) + "short" + QChar(0x2009), QString("short")},
        {"an ideographic space alone", QString(QChar(0x3000)), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tone::cleanNote(c.note), c.cleaned);
    }
}

TEST_F(ToneNotes, StoringAndReadingNotes)
{
    Tone::storeNote("Use British spelling\n", ToneCategory::email);
    // The newline was flattened to a space that is kept on reading; trimming is left to cleanNote.
    EXPECT_EQ(Tone::note(ToneCategory::email), QString("Use British spelling "));
    // Storing a blank note clears the earlier one.
    Tone::storeNote("   ", ToneCategory::email);
    EXPECT_FALSE(Tone::note(ToneCategory::email));
}

TEST_F(ToneNotes, ExamplesFollowTheTone)
{
    // Structured shows the same example for every category, so personal serves as the reference.
    // The other tones below use the category's own text and vary its ending or capitals.
    const QString structured = ToneCategory::examples(Tone::structured, ToneCategory::personal);
    for (const auto category : ToneCategory::kAllCases)
        EXPECT_EQ(ToneCategory::examples(Tone::structured, category), structured);
    EXPECT_EQ(ToneCategory::examples(Tone::veryCasual, ToneCategory::personal),
              "sounds good. see you at 7");
    EXPECT_EQ(ToneCategory::examples(Tone::excited, ToneCategory::other),
              "Meeting notes for Monday!");
    EXPECT_EQ(ToneCategory::examples(Tone::formal, ToneCategory::other),
              "Meeting notes for Monday.");
    EXPECT_EQ(ToneCategory::examples(Tone::casual, ToneCategory::other),
              "Meeting notes for Monday");
    EXPECT_FALSE(Tone::label(Tone::formal).startsWith("tone."));
}
