#pragma once
// How a polish answer becomes the polished transcript: every text is checked against its
// sentence, the accepted ones replace the sentence (keeping the recognised words in `raw`), the
// sentences the polish emptied go, and the suggested paragraph breaks are renumbered onto the
// segments that remain.

#include "core/Json.h"
#include "services/RecordingDiag.h"
#include "speech/TranscriptOutput.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::TranscriptPolisher {

// The text the direct polish puts for a sentence its answer did not cover: the sentence stays.
inline const QString kMissingMarker = QString(QChar(0));

struct Reply
{
    QStringList texts; // one per sentence
    QString model;
    bool noteApplied = false;
    // The reply's "breaks", 1-based sentence numbers; none in the direct polish.
    std::optional<JsonValue> breaks;
};

// The transcript with the reply's texts mapped onto its segments; "polish_breaks" goes into the
// diagnostics when there are breaks. `reply.texts` must have one entry per segment.
TranscriptOutput applyReply(const TranscriptOutput& transcript, const Reply& reply,
                            RecordingDiag* diagnostics);

// The 0-based indices of the remaining segments that begin a paragraph; none when the value is
// not a clean array of sentence numbers or no break falls on a remaining segment after the first.
std::optional<std::vector<int>> paragraphBreaks(const std::optional<JsonValue>& breaks, int count,
                                                const std::vector<bool>& kept);

// ". , ? ! : ;" after a CJK character become their full-width forms when the text ends there or
// goes on with a space (which goes), a line feed or CJK.
QString fullWidthPunctuation(const QString& text);
// Any scalar that is a CJK ideograph (with extension A), kana or a Hangul syllable.
bool containsCJK(QStringView text);

// Screen text as a polish request carries it: "<" before "screen", "transcript" or "think"
// (opening or closing, any case) becomes "＜", so the screen cannot open or close a section of
// the request.
QString neutralizedScreen(const QString& screen);

} // namespace quillon::TranscriptPolisher
