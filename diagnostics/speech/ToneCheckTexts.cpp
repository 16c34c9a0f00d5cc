// The tone check's cases of the text rules: very casual, tone notes, the rendered tone, emptied
// sentences, paragraph joins, the share copy, the excited ending and the local tone.

#include "diagnostics/speech/ToneCheckGroups.h"

#include "core/Files.h"
#include "services/SessionFiles.h"
#include "session/SessionWriter.h"
#include "speech/TranscriptOutput.h"
#include "text/PolishChecks.h"
#include "text/Tone.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace quillon::diagnostics::tonecheck {

namespace {

// Keeps "nothing" apart from an empty text: no value prints as nil, while a present but empty
// string stays empty and fails a case that expects nil.
QString orNil(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("nil"));
}

// A count of 0 or less gives an empty string.
QString repeated(const QString& text, int times)
{
    QString result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The tone check's files live in a folder of their own, removed when the group ends.
class ScratchFolder
{
public:
    // The random part of the name keeps two runs at the same time out of each other's files.
    ScratchFolder()
        : m_path(privateTempRoot() + QStringLiteral("/tone-check-") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    {
        QDir().mkpath(m_path);
    }
    // Removes the folder with everything in it, including files the tested code has put beside the
    // written ones.
    ~ScratchFolder() { removeTree(m_path); }
    // A copy would remove the folder in its destructor while the first object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The file's path; a failed write shows in the cases that read it.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        // Writing the same name again in one folder replaces the earlier file.
        const QString path = m_path + u'/' + name;
        writeAtomically(path, bytes);
        return path;
    }

private:
    QString m_path;
};

} // namespace

// Compares whole texts, so each row checks the words that must stay as well as those that change.
// "Sounds good. See you at 7." becomes "sounds good. see you at 7." with its last period in place:
// dropping that period is not expected of applyVeryCasual, and the rendered and local tone cases
// cover it.
std::vector<ToneCheckOutcome> veryCasual()
{
    // Rule, then input and expected text. Several rules come in opposite pairs: "Will is out sick"
    // keeps its capital because a name is meant, while "Will do" loses it. A change to the word
    // lists has to satisfy both rows.
    const std::pair<const char*, std::pair<QString, QString>> cases[] = {
        {"句首常用词小写，I 和 OK 不动",
         {"Hey, are you free? I think so. OK then. Let's go",
          "hey, are you free? I think so. OK then. let's go"}},
        {"每句开头都改", {"Sounds good. See you at 7.", "sounds good. see you at 7."}},
        {"换行、列表项开头也改",
         {"The build is green. Ship it\n- Fix the footer\n- Update the docs",
          "the build is green. ship it\n- fix the footer\n- update the docs"}},
        {"打招呼后面跟人名照改，人名不动",
         {"Hey Anna, thanks. Thanks Ben", "hey Anna, thanks. thanks Ben"}},
        {"中间有大写、带点的不动",
         {"GitHub is down. SessionWriter crashes. Main.swift is fine",
          "GitHub is down. SessionWriter crashes. Main.swift is fine"}},
        {"人名、产品名不动",
         {"Figma is open. Claude Code is fine. Smith called",
          "Figma is open. Claude Code is fine. Smith called"}},
        {"后面紧跟大写词（专有名词）的不动",
         {"New York was fun. Good Morning America is on",
          "New York was fun. Good Morning America is on"}},
        {"Dr.、U.S.、e.g. 后面不算句首",
         {"We met Dr. Will today. See the U.S. Open later. Use e.g. Python",
          "we met Dr. Will today. see the U.S. Open later. use e.g. Python"}},
        {"Next.js 本身不动、里面的点不算句末，句末的 I 照常",
         {"Next.js is fine. So do I. The end", "Next.js is fine. so do I. the end"}},
        {"有中文的段落不动",
         {"好的。Figma 那个稿子我看了。Sounds good", "好的。Figma 那个稿子我看了。Sounds good"}},
        {"德文不动",
         {"Sie haben recht. Was machst du heute", "Sie haben recht. Was machst du heute"}},
        {"别的语言不动", {"Gracias. Nos vemos mañana", "Gracias. Nos vemos mañana"}},
        {"很短、认不准语言的英文照改", {"Lol. Nice one", "lol. nice one"}},
        {"也是名字的词后面跟 is、said 不动",
         {"Will is out sick. Go is faster. Nice is lovely. Next is the best framework. Grab is "
          "down. May said no",
          "Will is out sick. Go is faster. Nice is lovely. Next is the best framework. Grab is "
          "down. May said no"}},
        {"这些词平常的用法照改",
         {"Will do. Go ahead. Nice one. Next time. Grab lunch? Hope you're well. May I ask",
          "will do. go ahead. nice one. next time. grab lunch? hope you're well. may I ask"}},
    };
    std::vector<ToneCheckOutcome> outcomes;
    // The rule is a plain char pointer holding UTF-8, hence the explicit conversion for the label.
    for (const auto& [rule, texts] : cases)
        outcomes.push_back({QStringLiteral("很随意：") + QString::fromUtf8(rule),
                            Tone::applyVeryCasual(texts.first), texts.second});
    return outcomes;
}

// Covers two functions with different duties. flattenNote makes a note a single line of limited
// length and leaves a space at the end, as "marks " shows; cleanNote also merges and trims white
// space and gives none when nothing visible is left.
std::vector<ToneCheckOutcome> toneNotes()
{
    // One visible character made of more than ten UTF-16 units, so 300 copies exceed 3200 units
    // and show whether the result is kept within that size.
    const QString kiss = QStringLiteral("👩🏽‍❤️‍💋‍👨🏻");
    // Its parts are held together by zero-width joiners, which cleanNote has to keep while it
    // removes the zero-width space in the same note.
    const QString family = QStringLiteral("👨‍👩‍👧");
    // A zero-width space, a soft hyphen and a zero-width no-break space: not an empty string, yet
    // nothing a reader could see.
    const QString invisible = QString(QChar(0x200B)) + QChar(0x00AD) + QChar(0xFEFF);
    // The 50 accents all attach to the "r" of "Never" and form one character with it. That
    // character is expected to go as a whole, letter included, which leaves "Neve shout".
    const QString overloaded =
        QStringLiteral("Never") + repeated(QString(QChar(0x0301)), 50) + QStringLiteral(" shout");
    // The length limit counts visible characters, not code units: "कि" is a consonant and a vowel
    // sign, two units each time, and 200 of them have to survive from 250.
    return {
        {"要求：换行换成空格，打到一半的空格留着",
         Tone::flattenNote("Never use\nexclamation\r\nmarks "), "Never use exclamation marks "},
        {"要求：最多 200 个字", Tone::flattenNote(repeated("x", 250)), repeated("x", 200)},
        {"要求：带元音符号的字算一个", Tone::flattenNote(repeated("कि", 250)), repeated("कि", 200)},
        {"要求：发出去前空白并成一个、去掉首尾", orNil(Tone::cleanNote("  数字用   阿拉伯数字\n ")),
         "数字用 阿拉伯数字"},
        {"要求：只有空白就是没写", orNil(Tone::cleanNote(" \n  ")), "nil"},
        {"要求：没写不带", orNil(Tone::cleanNote(QString())), "nil"},
        {"要求：只有看不见的字符就是没写", orNil(Tone::cleanNote(invisible)), "nil"},
        {"要求：去掉零宽空格，表情里的连字符留着",
         orNil(Tone::cleanNote(QStringLiteral("a\u200Bb ") + family)), "ab " + family},
        {"要求：叠了一堆附加符号的字不要", Tone::flattenNote(overloaded), "Neve shout"},
        {"要求：最多 3 200 个 UTF-16 单位",
         yesNo(Tone::flattenNote(repeated(kiss, 300)).size() < 3201), "true"},
    };
}

std::vector<ToneCheckOutcome> renderedTone()
{
    TranscriptOutput transcript;
    transcript.language = QStringLiteral("en");
    transcript.model = QStringLiteral("m");
    transcript.segments = {
        {.start = 0, .end = 1, .text = "Sounds good. I'll organise it tomorrow."}};
    transcript.polishModel = QStringLiteral("m");
    transcript.tone = QStringLiteral("very_casual");
    transcript.toneNote = QStringLiteral("Use British spelling");
    transcript.noteApplied = true;
    return {{"很随意 + 不相干的要求：照样小写、去句号", SessionWriter::renderPlain(transcript),
             "sounds good. I'll organise it tomorrow\n"}};
}

// Asks checkOutput about an empty answer for one sentence: may the polish delete it? True accepts
// the deletion; false means that the original sentence has to be used. With a note, deletion is
// expected to pass for filler words or for a false start that the next sentence repeats.
std::vector<ToneCheckOutcome> emptiedSentences()
{
    struct EmptiedCase
    {
        QString label;
        QString raw;
        bool noteApplied;
        // The sentence after this one, or none when there is no next sentence to repeat it.
        std::optional<QString> next;
        bool expected;
    };
    std::vector<EmptiedCase> cases = {
        {"要求 + 只有口头禅的句子删空：算数", "嗯，那个", true, std::nullopt, true},
        {"要求 + 英文口头禅删空：算数", "Um, okay.", true, std::nullopt, true},
        {"要求 + 有内容的句子删空：用原句", "Hope you had a great weekend.", true, std::nullopt,
         false},
        {"要求 + 有内容的中文删空：用原句", "我就是想说一下这个事情", true, std::nullopt, false},
        {"没写要求：和以前一样", "Hope you had a great weekend.", false, std::nullopt, true},
        {"要求 + 下一句开头的重说删空：算数", "I think we should,", true,
         "I think we should go with option B.", true},
        {"要求 + 带口头禅的重说删空：算数", "Um, I think we should,", true,
         "I think we should go with B.", true},
        {"要求 + 中文重说删空：算数", "我觉得我们应该，", true, "我觉得我们应该先上线再说。", true},
        {"要求 + 下一句不是重说：用原句", "Hope you had a great weekend.", true,
         "The report is due Friday.", false},
    };
    // Pairs that share their words and still are two statements. In some the first sentence is
    // finished by a full stop, also one inside closing quotes or brackets, so the longer next
    // sentence does not replace it. In others the words turn up later in the next sentence and not
    // at its start.
    const std::pair<QString, QString> notRestarts[] = {
        {"我不同意这个方案。", "我不同意这个方案的第二点。"},
        {"不要删这个文件。", "不要删这个文件夹。"},
        {"我不同意这个方案。", "他说我不同意这个方案。"},
        {"Send it to Anna today.", "Send it to Anna today or tomorrow?"},
        {"Please do not merge this.", "Please do not merge this until Friday."},
        {"我不同意这个方案", "他说我不同意这个方案"},
        {"send it to Anna", "Can you send it to Anna today?"},
        {"\"我不同意这个方案。\"", "我不同意这个方案的第二点。"},
        {"「我不同意这个方案。」", "我不同意这个方案的第二点。"},
        {"（不要删这个文件。）", "不要删这个文件夹。"},
    };
    // Both sentences go into the label, since the pairs have no names of their own to identify a
    // failure by.
    for (const auto& [raw, next] : notRestarts)
        cases.push_back(
            {"要求 + 不是重说（" + raw + " → " + next + "）：用原句", raw, true, next, false});
    // The counterpart to the pairs above: an ellipsis marks the sentence as broken off, so it
    // counts as a restart where a full stop would not.
    cases.push_back({"要求 + 省略号结尾的重说：算数", "So I was gonna say…", true,
                     "So I was gonna say we ship Friday.", true});
    std::vector<ToneCheckOutcome> outcomes;
    // The empty QString stands for the polished sentence in every case; raw text, note and next
    // sentence are what vary.
    for (const EmptiedCase& c : cases)
        outcomes.push_back(
            {c.label,
             yesNo(TranscriptPolisher::checkOutput(QString(), c.raw, c.noteApplied, c.next)),
             yesNo(c.expected)});
    return outcomes;
}

// A line break on either side of the seam has to be the whole separator: "Hello.\n" and "How are
// you?" give one break with no space after it, and a break that opens the second piece gets no
// space before it.
std::vector<ToneCheckOutcome> paragraphJoins()
{
    return {
        {"换行后面不加空格", SessionWriter::detectList({"Hello.\n", "How are you?"}),
         "Hello.\nHow are you?"},
        {"换行前面不留空格", SessionWriter::detectList({"Hello.", "\nHow are you?"}),
         "Hello.\nHow are you?"},
        {"中文换行照样接上", SessionWriter::detectList({"你好。\n", "在吗？"}), "你好。\n在吗？"},
    };
}

// Follows one transcript with a tone note through copying and clean-up, then one without a note.
// The copy has to lose the note and keep the tone, and removing it must leave the source alone.
std::vector<ToneCheckOutcome> shareCopy()
{
    // Stays alive until the function returns, so the files exist through all the checks; the
    // outcomes hold strings and need no file afterwards.
    const ScratchFolder folder;
    const QString source = folder.write(
        QStringLiteral("transcript.json"),
        R"({"model":"m","segments":[],"tone":"formal","toneNote":"Never use exclamation marks"})");
    const QString label = QStringLiteral("传出去的副本去掉了要求");
    std::vector<ToneCheckOutcome> outcomes;
    const std::optional<QString> copy = TranscriptOutput::shareCopy(source);
    // Without a copy there is nothing to inspect, so one outcome that cannot pass ("nil" against
    // "copy") takes the place of the two below.
    if (!copy) {
        outcomes.push_back({label, QStringLiteral("nil"), QStringLiteral("copy")});
    } else {
        // A failed read gives empty bytes, which do not contain "formal", so it shows as a failed
        // case and not as a stripped note.
        const QByteArray text =
            readRegularFile(*copy, SessionFiles::kTextFileLimitBytes).valueOr(QByteArray());
        // Four conditions in one: a different path, the same file name, no note key left, and the
        // tone still there. The last one rules out a copy that lost the note by losing everything.
        const bool stripped =
            QFileInfo(*copy).absoluteFilePath() != QFileInfo(source).absoluteFilePath() &&
            QFileInfo(*copy).fileName() == u"transcript.json" && !text.contains("toneNote") &&
            text.contains("formal");
        outcomes.push_back({label + QStringLiteral("，别的都在"), yesNo(stripped), "true"});
        // Takes the source path as well as the copy's; the check below confirms that the source is
        // still there.
        TranscriptOutput::removeShareCopy(*copy, source);
        const bool gone = !QFileInfo::exists(*copy) && QFileInfo::exists(source);
        // Stated the other way round: the outcome says whether the removal went wrong, so "false"
        // is the passing result.
        outcomes.push_back({"副本删了、原文件还在", yesNo(!gone), "false"});
    }
    const QString plain =
        folder.write(QStringLiteral("plain.json"), R"({"model":"m","segments":[]})");
    // With no note to strip, the source path itself has to come back. A missing result compares
    // unequal to the path and fails the case as well.
    outcomes.push_back(
        {"没写要求：原文件照传", yesNo(TranscriptOutput::shareCopy(plain) == plain), "true"});
    return outcomes;
}

// The full stop is replaced by an exclamation mark of the same width, while a question keeps its
// mark, as a second mark would change what it says.
std::vector<ToneCheckOutcome> excitedEnding()
{
    return {
        {"热情：句号换成感叹号", Tone::excitedEnding("恭喜你们上线了。"), "恭喜你们上线了！"},
        {"热情：问号不动", Tone::excitedEnding("Is it live?"), "Is it live?"},
    };
}

// Checks what the tone does to a text without a model: the final period and, for very casual, the
// capitals. Each row varies one thing against another, so the same text appears with different
// tones and with the period switch on and off.
std::vector<ToneCheckOutcome> localTone()
{
    struct LocalCase
    {
        QString label;
        QString text;
        // None stands for a recording stored without a tone.
        std::optional<Tone::Value> tone;
        bool dropFinalPeriod;
        QString expected; // empty: unchanged
    };
    const QString short_ = QStringLiteral("好的，我马上到。");
    const QString twoSentences = QStringLiteral("我看了一下这个页面，按钮太小了。我们下午再改。");
    const QString english = QStringLiteral("Sounds good. See you at 7.");
    // Formal wins over the switch: dropFinalPeriod is true here and the period is still expected
    // to stay.
    std::vector<LocalCase> cases = {{"正式：一小段话也留句号", short_, Tone::formal, true, ""}};
    // Endings without punctuation after a Latin word, a digit, Chinese, Thai and English text.
    // Formal keeps existing periods but must not add one, so each text is expected back unchanged.
    for (const QString text : {"帮我看一下 README", "我们周五发布 v2", "我们可以先用", "ขอบคุณครับ",
                               "I'll sign it by Friday"})
        cases.push_back(
            {"正式：结尾没标点的不自己补（" + text + "）", text, Tone::formal, true, ""});
    // The short text loses its period under casual and keeps it once the switch is off. With two
    // sentences casual leaves the end alone, while very casual drops the last period and keeps the
    // one in the middle.
    const std::vector<LocalCase> rest = {
        {"正式：问号不动", "要不要今天发？", Tone::formal, true, ""},
        {"随意：一小段话去掉句号", short_, Tone::casual, true, "好的，我马上到"},
        {"随意 + 开关关掉：留句号", short_, Tone::casual, false, ""},
        {"随意：两句话留句号", twoSentences, Tone::casual, true, ""},
        {"很随意：两句话也去掉结尾句号", twoSentences, Tone::veryCasual, true,
         "我看了一下这个页面，按钮太小了。我们下午再改"},
        {"没有语气（旧录制）：和以前一样", short_, std::nullopt, true, "好的，我马上到"},
        {"很随意：英文句首小写、去掉结尾句号", english, Tone::veryCasual, true,
         "sounds good. see you at 7"},
        {"随意：大小写不动", english, Tone::casual, true, ""},
    };
    cases.insert(cases.end(), rest.begin(), rest.end());
    std::vector<ToneCheckOutcome> outcomes;
    for (const LocalCase& c : cases) {
        // Each case goes through by itself, so no neighbouring text can influence it.
        const QStringList texts =
            SessionWriter::applyLocalTone({c.text}, {{c.text}}, c.tone, c.dropFinalPeriod);
        // value(0) gives an empty string if no text came back, which fails the case instead of
        // reading past the end. An empty expectation is replaced by the input, so unchanged rows
        // need not repeat their text.
        outcomes.push_back({c.label, texts.value(0), c.expected.isEmpty() ? c.text : c.expected});
    }
    return outcomes;
}

} // namespace quillon::diagnostics::tonecheck
