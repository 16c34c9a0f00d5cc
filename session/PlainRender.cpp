// The plain form of the session file: speech only, in paragraphs, in the recorded tone.

#include "session/SessionWriter.h"

#include "services/ForgedLines.h"

namespace quillon::SessionWriter {

QString renderPlain(const TranscriptOutput& transcript)
{
    const std::vector<Paragraph> paragraphs = transcriptParagraphs(transcript);
    QStringList texts;
    for (const Paragraph& paragraph : paragraphs)
        texts.append(detectList(paragraph));
    const std::optional<Tone::Value> tone =
        transcript.tone ? Tone::fromRawValue(*transcript.tone) : std::nullopt;
    texts = applyLocalTone(texts, paragraphs, tone, dropsFinalPeriod());
    for (QString& text : texts)
        text = ForgedLines::escaped(text, ForgedLines::LineBreaks::keep);
    return texts.join(QStringLiteral("\n\n")) + u'\n';
}

} // namespace quillon::SessionWriter
