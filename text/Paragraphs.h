#pragma once
// The session writer's text rules: timed segments grouped into paragraphs (pauses, sentence
// ends, spoken enumeration cues, the polish's suggested breaks), list items set on lines of their
// own, and the local tone's final-period rules.

#include "speech/TranscriptOutput.h"
#include "text/Tone.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::SessionWriter {

using Paragraph = QStringList;

bool endsSentence(const QString& text);
bool isUnfinished(const QString& text, bool assumeOpen);
bool startsWithCue(const QString& text);

// `punctuated`: cloud or polished text; `soniox`: the provider that places periods at pauses.
std::vector<Paragraph> splitParagraphs(const std::vector<SpeechSegment>& segments, bool punctuated,
                                       bool soniox, const QSet<int>& suggestedBreaks);
// The paragraphs of a recorded transcript: cloud recognition or a polish makes it punctuated, the
// first cloud provider's tag selects its timing, and its stored breaks are the suggestions.
std::vector<Paragraph> transcriptParagraphs(const TranscriptOutput& transcript);
QString detectList(const Paragraph& texts);
// The text on one line, for targets that take a single line: lines trimmed of spaces and tabs,
// empty ones dropped, the rest joined by one space except between two CJK characters.
QString joinLines(const QString& text);

// The "dropFinalPeriod" setting; on unless stored as false.
bool dropsFinalPeriod();
QString withoutFinalPeriod(const QString& text);
bool isShortSentence(const QString& text);
QStringList applyLocalTone(const QStringList& texts, const std::vector<Paragraph>& paragraphs,
                           std::optional<Tone::Value> tone, bool dropFinalPeriod);

} // namespace quillon::SessionWriter
