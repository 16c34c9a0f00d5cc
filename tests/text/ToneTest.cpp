/*
 * Checks the tone names used in storage and the two local rewrites, one lower-casing sentence
 * starts and one turning a final full stop into an exclamation mark. The lower-casing depends on a
 * language recognizer, because capitals carry meaning in languages such as German. One test
 * installs a simulated recognizer for exact control, and another uses the default one.
 */
#include "text/Tone.h"

#include "platform/LanguageTools.h"
#include "platform/sim/SimLanguageRecognizer.h"

#include <gtest/gtest.h>

using namespace quillon;

TEST(Tone, RawValuesRoundTrip)
{
    for (const Tone::Value tone : Tone::kAllCases)
        EXPECT_EQ(Tone::fromRawValue(Tone::rawValue(tone)), tone);
    // The stored form has an underscore and differs from the enumerator's name, which is not
    // accepted in its place.
    EXPECT_EQ(Tone::rawValue(Tone::veryCasual), "very_casual");
    EXPECT_FALSE(Tone::fromRawValue("veryCasual"));
}

TEST(Tone, VeryCasualCases)
{
    // The simulated recognizer knows German and Spanish by these words alone. The rows "Sie haben
    // recht..." and "Gracias..." contain them and must come back unchanged.
    auto recognizer = std::make_shared<platform::sim::SimLanguageRecognizer>();
    recognizer->addLanguage("de", {"sie", "haben", "machst"}, 0.96);
    recognizer->addLanguage("es", {"gracias", "vemos"}, 0.9);
    platform::LanguageTools tools{.recognizer = recognizer};
    platform::ScopedLanguageTools scoped(tools);
    // A sentence start loses its capital only when the word reads as an ordinary one. "Will do" is
    // lowered, but in "Will is out sick" the verb after it marks a name. I, OK, inner capitals as
    // in GitHub and unfamiliar words such as Figma stay. The dots in "Dr.", "U.S." and "e.g." end
    // no sentence, so the word after them is left alone, while a list item after a line feed
    // counts as a start.
    const std::pair<QString, QString> cases[] = {
        {"Hey, are you free? I think so. OK then. Let's go",
         "hey, are you free? I think so. OK then. let's go"},
        {"Sounds good. See you at 7.", "sounds good. see you at 7."},
        {"The build is green. Ship it\n- Fix the footer\n- Update the docs",
         "the build is green. ship it\n- fix the footer\n- update the docs"},
        {"Hey Anna, thanks. Thanks Ben", "hey Anna, thanks. thanks Ben"},
        {"GitHub is down. SessionWriter crashes. Main.swift is fine",
         "GitHub is down. SessionWriter crashes. Main.swift is fine"},
        {"Figma is open. Claude Code is fine. Smith called",
         "Figma is open. Claude Code is fine. Smith called"},
        {"New York was fun. Good Morning America is on",
         "New York was fun. Good Morning America is on"},
        {"We met Dr. Will today. See the U.S. Open later. Use e.g. Python",
         "we met Dr. Will today. see the U.S. Open later. use e.g. Python"},
        {"Next.js is fine. So do I. The end", "Next.js is fine. so do I. the end"},
        {"好的。Figma 那个稿子我看了。Sounds good", "好的。Figma 那个稿子我看了。Sounds good"},
        {"Sie haben recht. Was machst du heute", "Sie haben recht. Was machst du heute"},
        {"Gracias. Nos vemos mañana", "Gracias. Nos vemos mañana"},
        {"Lol. Nice one", "lol. nice one"},
        {"Will is out sick. Go is faster. Nice is lovely. Next is the best framework. Grab is "
         "down. May said no",
         "Will is out sick. Go is faster. Nice is lovely. Next is the best framework. Grab is "
         "down. May said no"},
        {"Will do. Go ahead. Nice one. Next time. Grab lunch? Hope you're well. May I ask",
         "will do. go ahead. nice one. next time. grab lunch? hope you're well. may I ask"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Tone::applyVeryCasual(input), expected) << input.toStdString();
}

TEST(Tone, TheDesktopRecognizerLeavesGermanAlone)
{
    // No tools are scoped in here, so the default recognizer has to identify the text. Both "Sie"
    // and "Was" would lose their capitals if it were taken for English.
    const QString german = "Sie haben recht, das machen wir so. Was machst du heute Abend nach "
                           "der Arbeit mit deinen Freunden?";
    EXPECT_EQ(Tone::applyVeryCasual(german), german);
}

TEST(Tone, ExcitedEnding)
{
    // The mark keeps its width: 。 becomes ！, not an ASCII one.
    EXPECT_EQ(Tone::excitedEnding("恭喜你们上线了。"), "恭喜你们上线了！");
    EXPECT_EQ(Tone::excitedEnding("Is it live?"), "Is it live?");
    // An ellipsis is left whole; replacing its last dot would give "Wait..!".
    EXPECT_EQ(Tone::excitedEnding("Wait..."), "Wait...");
    // Outer spaces are trimmed first, otherwise the last character would be a space and not the
    // full stop.
    EXPECT_EQ(Tone::excitedEnding(" We shipped it. "), "We shipped it!");
}
