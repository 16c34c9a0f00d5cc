#pragma once
// The text rules of the practice dictation: which characters are CJK, how many words a practice
// text holds and how fast it was spoken, how new words join the text that was in the field, and
// what a session said (its speech, without the action lines).

#include <QString>

#include <optional>

namespace quillon::onboarding {

// Shorter practice dictations give no rate; rates below the floor are not shown either.
inline constexpr double kShortestRatedSeconds = 1.5;
inline constexpr int kSlowestShownRate = 80;

// True when a scalar of the text is a kana, a unified Han ideograph (with extension A) or a
// Hangul syllable.
bool hasCJK(QStringView text);

// Every CJK character is one word by itself; every other run of letters and digits is one word.
int practiceWordCount(QStringView text);

// Words per minute, truncated; none under 1.5 s of speaking or below 80 a minute.
std::optional<int> wordsPerMinute(QStringView text, double seconds);

// The field's text when the recording started followed by the new words: one space between,
// unless the base is empty or ends with a space or a line feed.
QString joinPracticeText(const QString& base, const QString& spoken);

// The speech units of a session's "session.md" text, in order, joined by line feeds; action
// lines are left out.
QString spokenText(const QString& markdown, const QString& sessionFolder);

} // namespace quillon::onboarding
