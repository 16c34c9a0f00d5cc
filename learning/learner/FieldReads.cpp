#include "learning/learner/FieldReads.h"

#include "core/Text.h"

namespace quillon::FieldReads {

using text::graphemes;

namespace {

constexpr qsizetype kTailCharacters = 24;

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QStringList chunksOf(const QStringList& speech)
{
    QStringList groups;
    for (const QString& line : speech) {
        const std::vector<QStringView> characters = graphemes(line);
        for (std::size_t start = 0; start < characters.size(); start += kChunkLength) {
            const std::size_t end = std::min(characters.size(), start + kChunkLength);
            if (end - start < std::size_t(kShortestChunk))
                continue;
            const qsizetype from = characters[start].data() - line.data();
            const qsizetype to =
                characters[end - 1].data() + characters[end - 1].size() - line.data();
            groups.append(line.mid(from, to - from));
        }
    }
    if (groups.size() <= kMaxChunks)
        return groups;
    QStringList thinned;
    for (qsizetype i = 0; i < kMaxChunks; ++i)
        thinned.append(groups[i * groups.size() / kMaxChunks]);
    return thinned;
}

QString normalised(const QString& text)
{
    QString out = text;
    out.replace(QChar(0x00A0), u' ');
    out = text::stripZeroWidth(out);
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

Read judge(const std::optional<QString>& raw, const QStringList& chunks)
{
    if (!raw)
        return {Read::Kind::unreadable, {}};
    if (raw->isEmpty())
        return {Read::Kind::empty, {}};
    QString text = normalised(*raw);
    qsizetype found = 0;
    for (const QString& chunk : chunks)
        found += text.contains(chunk) ? 1 : 0;
    if (3 * found >= chunks.size())
        return {Read::Kind::accepted, std::move(text)};
    return {isBlank(text) ? Read::Kind::empty : Read::Kind::unreadable, {}};
}

bool showsPaste(const QString& normalisedText, const QStringList& speech)
{
    for (const QString& line : speech) {
        if (normalisedText.contains(line))
            return true;
    }
    return false;
}

QString tail(const QString& text)
{
    const std::vector<QStringView> characters = graphemes(text);
    if (characters.size() <= std::size_t(kTailCharacters))
        return text;
    const QStringView first = characters[characters.size() - kTailCharacters];
    return text.mid(first.data() - text.data());
}

} // namespace quillon::FieldReads
