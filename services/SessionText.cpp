/*
 * Turns session files and transcript pieces into plain speech, word counts and typing times.
 * Counting and joining both rest on isCJK, which decides between one word per letter and one per
 * run, and whether two pieces need a space between them. sessionSpeech splits the file into
 * blocks, drops the guide paragraph, counts and drops action lines, and removes the escapes last,
 * so that an escaped line is judged while still in its escaped form.
 */
#include "services/SessionText.h"

#include "core/Text.h"
#include "services/ForgedLines.h"
#include "services/ProductSite.h"

#include <unicode/uchar.h>

namespace quillon {

namespace {

// The local copy of the agent guide in the data folder, as the guide link names it.
constexpr QStringView kGuideLocalMarker = u"/.quillon/GUIDE.md";

bool hasCategory(char32_t scalar, uint32_t mask)
{
    return (U_GET_GC_MASK(UChar32(scalar)) & mask) != 0;
}

// Used on CJK scalars to leave out their punctuation: U+3002 lies in a CJK block but is no letter,
// so it adds no word.
bool isLetter(char32_t scalar)
{
    return hasCategory(scalar, U_GC_L_MASK | U_GC_M_MASK);
}

bool isAlphanumeric(char32_t scalar)
{
    return hasCategory(scalar, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK);
}

bool isSpaceOrTab(QChar unit)
{
    return unit == u'\t' || unit.category() == QChar::Separator_Space;
}

QStringView trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// The paragraph of the agent-guide reference: the guide's web address or its local copy.
bool isGuideParagraph(QStringView block)
{
    // Built on the first call and kept, so the host is read once per process.
    static const QString webGuide = productHost() + QStringLiteral("/agent.md");
    return block.contains(webGuide) || block.contains(kGuideLocalMarker);
}

bool isActionLine(QStringView line)
{
    return line.startsWith(u"> ") || line.startsWith(u"- ");
}

} // namespace

bool isCJK(char32_t scalar)
{
    using namespace text::blocks;
    return text::inAnyBlock(scalar, {kCjkSymbols, kKana, kHanExtensionA, kHanUnified,
                                     kHanCompatibility, kFullwidthForms});
}

WordCount wordCount(QStringView text)
{
    std::int64_t cjk = 0;
    std::int64_t latin = 0;
    bool inWord = false;
    for (const char32_t scalar : text.toUcs4()) {
        if (isCJK(scalar)) {
            if (isLetter(scalar))
                ++cjk;
            // A CJK scalar also ends a run of other letters: "ab中cd" counts 1 + 1 + 1 = 3 words.
            inWord = false;
        } else if (isAlphanumeric(scalar)) {
            if (!inWord)
                ++latin;
            inWord = true;
        } else if (scalar != U'\'' && scalar != U'\u2019') {
            inWord = false;
        }
    }
    // For example, 30 CJK letters and 20 other words give 30 + 30 = 60 seconds.
    return {cjk + latin, double(cjk) / 60.0 * 60.0 + double(latin) / 40.0 * 60.0};
}

QString joinParagraphs(const QStringList& pieces)
{
    QString result;
    for (const QString& raw : pieces) {
        const QStringView piece = trimSpacesAndTabs(raw);
        if (piece.isEmpty())
            continue;
        // The emptiness test comes first, so lastScalar is never asked about an empty result. "你好"
        // and "世界" join without a space; "你好" and "ok" get one.
        if (!result.isEmpty() && !(isCJK(text::lastScalar(result)) && isCJK(text::firstScalar(piece))))
            result += u' ';
        result += piece;
    }
    return result;
}

SessionSpeech sessionSpeech(QStringView sessionText)
{
    SessionSpeech speech;
    QStringList paragraphs;
    for (const QStringView rawBlock : sessionText.split(u"\n\n")) {
        // Trimming removes the newline that a run of three leaves at the start of a block, and the
        // indent of the block's first line. Later lines keep theirs, so an indented "- " there is
        // not an action line.
        const QStringView block = rawBlock.trimmed();
        if (block.isEmpty() || isGuideParagraph(block))
            continue;
        QStringList kept;
        for (const QStringView line : block.split(u'\n')) {
            if (isActionLine(line))
                ++speech.actions;
            else
                kept.append(line.toString());
        }
        // A block of action lines alone adds no paragraph, which would otherwise leave extra blank
        // lines in the text.
        if (!kept.isEmpty())
            paragraphs.append(kept.join(u'\n'));
    }
    // As the user said it: the file's guards against forged lines are the file's own.
    speech.text = ForgedLines::unescaped(paragraphs.join(QStringLiteral("\n\n")));
    return speech;
}

} // namespace quillon
