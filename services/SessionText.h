#pragma once
// The text rules every count of words in the program shares: which scalars are CJK, how many
// words a text holds and how long typing it would take, how transcript pieces join, and what a
// session file says once its action lines and the agent-guide reference are taken out.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quillon {

// CJK symbols and punctuation, kana, the unified ideographs with extension A, the compatibility
// ideographs and the halfwidth and fullwidth forms.
bool isCJK(char32_t scalar);

struct WordCount
{
    std::int64_t words = 0;
    // Typing at 60 CJK characters or 40 other words a minute.
    double typingSeconds = 0;
    bool operator==(const WordCount&) const = default;
};

// Every CJK letter is one word; every run of other letters, marks and digits is one word, and
// apostrophes (' and ’) do not break a run.
WordCount wordCount(QStringView text);

// Pieces trimmed of spaces and tabs, empty ones skipped, joined by one space except between two
// CJK scalars.
QString joinParagraphs(const QStringList& pieces);

struct SessionSpeech
{
    QString text;
    std::int64_t actions = 0;
    bool operator==(const SessionSpeech&) const = default;
};

// The spoken text of a session file as the user said it: its paragraphs without action lines
// ("> " or "- "), without the paragraph that carries the agent-guide reference and without the
// file's escapes against forged lines, plus the number of action lines dropped.
SessionSpeech sessionSpeech(QStringView sessionText);

} // namespace quillon
