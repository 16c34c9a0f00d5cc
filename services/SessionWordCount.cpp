/*
 * Counts the spoken words of one session folder. sessionWordCount reads the session file, reduces
 * it to speech block by block and line by line, and passes that to wordCount, unless the
 * transcript facts report no segments. No value means the folder or its session file could not be
 * read, which stays distinct from a session that has 0 words.
 */
#include "services/SessionWordCount.h"

#include "services/ProductSite.h"
#include "services/SessionFiles.h"
#include "services/TranscriptFacts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace quillon {

namespace {

bool isCJK(char32_t scalar)
{
    // The ranges include punctuation and symbols, so being CJK is not enough to count as a word;
    // wordCount also asks for a letter or mark.
    return (scalar >= 0x3000 && scalar <= 0x303F) || (scalar >= 0x3040 && scalar <= 0x30FF) ||
           (scalar >= 0x3400 && scalar <= 0x4DBF) || (scalar >= 0x4E00 && scalar <= 0x9FFF) ||
           (scalar >= 0xF900 && scalar <= 0xFAFF) || (scalar >= 0xFF00 && scalar <= 0xFFEF);
}

bool isLetterOrMark(char32_t scalar)
{
    return QChar::isLetter(scalar) || QChar::isMark(scalar);
}

bool isGuideBlock(const QString& block)
{
    return block.contains(productHost() + QStringLiteral("/agent.md")) ||
           block.contains(QStringLiteral("/.quillon/GUIDE.md"));
}

// The spoken text of a session file: blocks split at blank lines, guide blocks dropped, action
// lines ("> ", "- ") dropped.
QString sessionSpeech(const QString& sessionText)
{
    QStringList paragraphs;
    for (const QString& rawBlock : sessionText.split(QStringLiteral("\n\n"))) {
        const QString block = rawBlock.trimmed();
        if (block.isEmpty() || isGuideBlock(block))
            continue;
        QStringList kept;
        for (const QString& line : block.split(u'\n')) {
            if (!line.startsWith(QStringLiteral("> ")) && !line.startsWith(QStringLiteral("- ")))
                kept.append(line);
        }
        // Blocks left without lines are skipped, so no empty paragraphs are joined in.
        if (!kept.isEmpty())
            paragraphs.append(kept.join(u'\n'));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace

std::int64_t wordCount(QStringView text)
{
    std::int64_t cjk = 0;
    std::int64_t latin = 0;
    bool inWord = false;
    // Whole scalars are walked, so a surrogate pair is judged once. "3 cats你好" gives two runs and
    // two CJK letters, 4 words.
    for (const char32_t scalar : text.toUcs4()) {
        if (isCJK(scalar)) {
            if (isLetterOrMark(scalar))
                ++cjk;
            inWord = false;
        } else if (isLetterOrMark(scalar) || QChar::isNumber(scalar)) {
            if (!inWord)
                ++latin;
            inWord = true;
        } else if (scalar != U'\'' && scalar != U'\u2019') {
            inWord = false;
        }
    }
    return cjk + latin;
}

std::optional<std::int64_t> sessionWordCount(const QString& sessionFolder)
{
    if (!QFileInfo(sessionFolder).isDir())
        return std::nullopt;
    QFile file(sessionFolder + u'/' + SessionFiles::session);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString speech = sessionSpeech(QString::fromUtf8(file.readAll()));
    const auto transcript = readTranscriptFacts(sessionFolder + u'/' + SessionFiles::transcript);
    // Only a transcript known to hold no segments forces 0. When no facts can be read, the session
    // text is counted as it stands.
    if (transcript && transcript->segmentCount == 0)
        return 0;
    return wordCount(speech);
}

} // namespace quillon
