// The plain form of the session file: speech only, in paragraphs, in the recorded tone.

#include "session/SessionWriter.h"

#include <QSet>

namespace quillon::SessionWriter {

namespace {

// The transcriber tag of the provider that places periods at pauses.
const QString kSonioxModel = QStringLiteral("cloud-c1");

} // namespace

QString renderPlain(const TranscriptOutput& transcript)
{
    const bool punctuated =
        transcript.model.startsWith(QStringLiteral("cloud-")) || transcript.polishModel;
    const bool soniox = transcript.model == kSonioxModel;
    QSet<int> breaks;
    for (const int index : transcript.paragraphBreaks.value_or(std::vector<int>{}))
        breaks.insert(index);
    const std::vector<Paragraph> paragraphs =
        splitParagraphs(transcript.segments, punctuated, soniox, breaks);
    QStringList texts;
    for (const Paragraph& paragraph : paragraphs)
        texts.append(detectList(paragraph));
    const std::optional<Tone::Value> tone =
        transcript.tone ? Tone::fromRawValue(*transcript.tone) : std::nullopt;
    texts = applyLocalTone(texts, paragraphs, tone, dropsFinalPeriod());
    return texts.join(QStringLiteral("\n\n")) + u'\n';
}

} // namespace quillon::SessionWriter
