/*
 * Checks what a paste would add before and after itself, using constructed fields in place of a
 * live application. Builder functions produce Field values, group functions wrap them in cases
 * with a deferred result, and the two functions at the end evaluate and report them. A field goes
 * through isEmptyField, which offers its data to the placeholder rule through callbacks, then
 * contextOf, which splits the text at the caret, then affixFor, which asks Clipboard for the two
 * additions. Results and expectations are both held as printed text, so they have to come from the
 * same formatting helpers.
 */
#include "diagnostics/paste/PasteContextCheck.h"

#include "accessibility/AX.h"
#include "accessibility/PlaceholderDetection.h"
#include "core/StandardOutput.h"
#include "core/Text.h"
#include "diagnostics/support/CaseLines.h"
#include "paste/ClipText.h"
#include "services/L.h"

namespace quillon::diagnostics {

namespace {

using AX::PlaceholderWalkEntry;
using Paragraphs = std::optional<std::vector<PlaceholderWalkEntry>>;

const QString kZeroWidth = QStringLiteral("\u200B");
// Holds line breaks, so affixFor pastes it as a block; kSentence has none and goes in inline.
const QString kBlock = QStringLiteral("第一段\n\n第二段");
const QString kSentence = QStringLiteral("好的");

// The class lists of the two kinds of rich chat editors.
const QStringList& editorKitClasses()
{
    static const QStringList classes{QStringLiteral("editor-kit-container")};
    return classes;
}
const QStringList& proseMirrorClasses()
{
    static const QStringList classes{QStringLiteral("ProseMirror"),
                                     QStringLiteral("ProseMirror-focused")};
    return classes;
}

// A focused field as accessibility reports it; no paragraphs means their read timed out.
struct Field
{
    QString value;
    // Counted in UTF-16 units of the raw value, zero-width characters and both halves of "\r\n"
    // included.
    qint64 caret = 0;
    // An empty optional is a failed read, which is not the same as a list without entries; the
    // cases that call reset() depend on the difference.
    Paragraphs paragraphs;
    QStringList classes;
    std::optional<QString> description;
    std::optional<QString> placeholder;
};

// The three builders differ in two flags: hint sets neither, editable marks text inside the
// editable part, and placeholderRun marks text inside a placeholder paragraph. A rule that looks
// at the wrong flag therefore shows up as a failed case.
PlaceholderWalkEntry hint(const QString& text)
{
    return {text, false, false};
}
PlaceholderWalkEntry editable(const QString& text)
{
    return {text, true, false};
}
PlaceholderWalkEntry placeholderRun(const QString& text)
{
    return {text, false, true};
}

// Whether the field holds only its hint; counts the paragraph reads.
bool isEmptyField(const Field& field, int* reads = nullptr)
{
    // The evidence is handed over as callbacks, so the rule can decide from value and caret alone
    // and leave the paragraphs unread. The counter sits in the walk callback because the read
    // cases check exactly that; the other two callbacks are not counted. All of them refer to the
    // caller's field and are used within this call.
    AX::PlaceholderEvidence evidence;
    evidence.walk = [&field, reads] {
        if (reads)
            ++*reads;
        return field.paragraphs;
    };
    evidence.classes = [&field] { return field.classes; };
    evidence.description = [&field] { return field.description; };
    return AX::isPlaceholderOnly(field.value, field.caret, field.placeholder, evidence);
}

struct Context
{
    QString before;
    QString after;
    // Keeps the zero-width characters that before loses, and is not cleared for an empty field.
    QString rawBefore;
};

// The insertion context: zero-width characters removed, both sides empty for an empty field.
Context contextOf(const Field& field)
{
    // Split first, strip afterwards: the caret counts units of the raw value. With "a", a
    // zero-width space and "b" and the caret at 2, this gives "a" and "b"; stripping first would
    // leave "ab" and put the caret behind the "b".
    const QString rawBefore = field.value.left(field.caret);
    Context context{text::stripZeroWidth(rawBefore), text::stripZeroWidth(field.value.mid(field.caret)),
                    rawBefore};
    // The hint is part of the value, so without this step it would count as text beside the caret
    // and the paste would be set apart from it.
    if (isEmptyField(field)) {
        context.before.clear();
        context.after.clear();
    }
    return context;
}

std::pair<QString, QString> affixFor(const Field& field, const QString& pasted)
{
    // For typed "Hello" and the pasted word "world", the context is "Hello" and nothing, the shape
    // is inline, and the expected pair is a space and nothing. The same field with kBlock is a
    // block and calls for an empty line in front.
    const Context context = contextOf(field);
    const auto [before, after] = Clipboard::caretNeighbours(context.before, context.after);
    const auto shape =
        pasted.contains(u'\n') ? Clipboard::PasteShape::block : Clipboard::PasteShape::inline_;
    return Clipboard::affix(pasted, before, after, shape);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

template<typename T, typename Print> QString listText(const std::vector<T>& items, Print print)
{
    QStringList printed;
    // For a vector of bool the elements are proxies; binding to const T& turns each into a real
    // bool that lives for the whole pass, which is what boolText takes.
    for (const T& item : items)
        printed << print(item);
    return u'[' + printed.join(QStringLiteral(", ")) + u']';
}

// Makes line breaks visible in the one-line report. The backslash is escaped too, so a real line
// break prints as \n and a typed backslash followed by n as \\n. Zero-width characters pass
// through unchanged and stay invisible in the output.
QString escaped(const QString& text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        default:
            out += c;
        }
    }
    return u'"' + out + u'"';
}

QString pairOf(const char* prefix, const char* suffix)
{
    // Expectations go through the same pairText as the results, so a change to the printed form
    // cannot make the two disagree.
    return pairText({QString::fromUtf8(prefix), QString::fromUtf8(suffix)});
}

// ---- the fields ----

const QString kGroupHint = QStringLiteral("发送给 产品讨论群");
const QString kSelfHint = QStringLiteral("Message yourself to keep a memo");
const QString kAskHint = QStringLiteral("Ask ChatGPT");

// A group chat's empty box: the hint, then editable lines holding only a zero-width space,
// the caret on the first of them.
Field groupChatBox(const QString& hintText = kGroupHint, int emptyLines = 3,
                   const QString& lineBreak = QStringLiteral("\n"))
{
    // With the default hint of 9 units and three lines, the value has 15 units: the hint, then
    // three times a line break and a zero-width space. The caret is 10, behind the first break and
    // before the first zero-width space. With "\r\n" and one line the value has 12 units and the
    // caret is 11. At least one line is needed, since the caret counts the break even when none
    // was added.
    Field field;
    field.value = hintText;
    std::vector<PlaceholderWalkEntry> paragraphs{hint(hintText)};
    for (int line = 0; line < emptyLines; ++line) {
        field.value += (line == 0 ? lineBreak : QStringLiteral("\n")) + kZeroWidth;
        paragraphs.push_back(editable(kZeroWidth));
    }
    field.caret = hintText.size() + lineBreak.size();
    field.paragraphs = paragraphs;
    return field;
}

// A chat with oneself: the hint is reported as an editable paragraph.
Field selfChatBox(QStringList classes = editorKitClasses())
{
    // The hint has 31 units, so the caret is 32, at the start of the second line. Because both
    // paragraphs are editable, the flags cannot tell this hint from typed text, and the class list
    // has to settle it. Passing {} gives an empty class list, not the default one.
    Field field;
    field.value = kSelfHint + u'\n' + kZeroWidth;
    field.caret = kSelfHint.size() + 1;
    field.paragraphs = std::vector{editable(kSelfHint), editable(kZeroWidth)};
    field.classes = std::move(classes);
    return field;
}

// The chat assistant's empty box: the hint is the description and a placeholder paragraph.
Field askBox(qint64 caret = 0, QStringList classes = proseMirrorClasses())
{
    // Value, description and the one paragraph all hold the same text, and the cases break this
    // agreement one part at a time. Here too {} means no classes at all, which is how a case
    // describes a different kind of editor.
    Field field;
    field.value = kAskHint;
    field.caret = caret;
    field.paragraphs = std::vector{placeholderRun(kAskHint)};
    field.classes = std::move(classes);
    field.description = kAskHint;
    return field;
}

// A field with typed text, the caret at the given place (its end by default).
Field typed(const QString& value, std::optional<qint64> caret = std::nullopt,
            QStringList classes = {})
{
    Field field;
    field.value = value;
    // Passing {} for the caret means no value and so the end of the text; a caret at the start has
    // to be written as 0.
    field.caret = caret.value_or(value.size());
    field.paragraphs = std::vector{editable(value)};
    field.classes = std::move(classes);
    return field;
}

// Works on its own copy, so the boxes shared by a group stay as they were built. The change runs
// before this returns, which is why the lambdas passed in may capture by reference.
Field with(Field field, const std::function<void(Field&)>& change)
{
    change(field);
    return field;
}

// ---- the cases ----

struct Case
{
    QString label;
    // Called after the function that built the case has returned, so it has to own what it uses:
    // fields and strings are captured by value.
    std::function<QString()> result;
    QString expected;
};

Case pairCase(const char* label, Field field, QString pasted, const char* prefix,
              const char* suffix)
{
    return {QString::fromUtf8(label), [field, pasted] { return pairText(affixFor(field, pasted)); },
            pairOf(prefix, suffix)};
}

Case emptyCase(const char* label, Field field, bool expected)
{
    return {QString::fromUtf8(label), [field] { return boolText(isEmptyField(field)); },
            boolText(expected)};
}

std::vector<Case> chatEditorCases()
{
    // The base for most cases here: each changes one or a few properties, so a failure points to
    // the condition that broke. This box carries no class list, which means its hint has to be
    // recognised by the first paragraph being the one that is not editable.
    const Field box = groupChatBox();
    return {
        pairCase("飞书空输入框（只有提示文字）：整块前后什么都不补", box, kBlock, "", ""),
        pairCase("飞书空输入框：一句话前后什么都不补", box, kSentence, "", ""),
        emptyCase("飞书空输入框：算只有提示文字", box, true),
        emptyCase("中文提示文字、单独一行：算空的",
                  groupChatBox(QStringLiteral("给 小组 发消息"), 1), true),
        emptyCase("提示文字后面是 \\r\\n：算空的",
                  groupChatBox(kGroupHint, 1, QStringLiteral("\r\n")), true),
        pairCase("读不到各段字（读超时）：不当成空的，前面补一个换行（零宽字符不算，后面不补）",
                 with(box, [](Field& f) { f.paragraphs.reset(); }), kBlock, "\n", ""),
        emptyCase("光标在提示文字前面：不算空的", with(box, [](Field& f) { f.caret = 0; }), false),
        emptyCase("光标在提示文字那一行末尾（换行前面）：不算空的",
                  with(box, [](Field& f) { f.caret = kGroupHint.size(); }), false),
        pairCase(
            "开头一段不可编辑的字（不带 @ 的人名、文档链接）、光标紧跟在它后面：不算空的，"
            "照常空一行",
            with(Field{},
                 [](Field& f) {
                     // The name takes 2 units and the caret sits right behind it, with no line
                     // break between. Once the zero-width space is stripped, the context is the
                     // name and nothing, so the block gets an empty line in front.
                     f.value = QStringLiteral("张三") + kZeroWidth;
                     f.caret = 2;
                     f.paragraphs = std::vector{hint(QStringLiteral("张三")), editable(kZeroWidth)};
                 }),
            kBlock, "\n\n", ""),
        emptyCase("没有一段是可编辑的（从不报 AXEditableAncestor 的 App）：不算空的",
                  with(box,
                       [](Field& f) {
                           // The value and the caret still look like an empty box. The flags alone
                           // differ, so the case proves that a paragraph that is not editable says
                           // nothing unless another one is.
                           for (PlaceholderWalkEntry& entry : *f.paragraphs)
                               entry.editable = false;
                       }),
                  false),
        emptyCase("提示文字后面跟着空格再换行：不算空的",
                  with(box,
                       [](Field& f) {
                           // The caret moves by one with the added space, to 11, so that it still
                           // stands right behind the line break and the space is the one thing
                           // that differs.
                           f.value = kGroupHint + QStringLiteral(" \n") + kZeroWidth;
                           f.caret = kGroupHint.size() + 2;
                       }),
                  false),
        emptyCase(
            "全文超过 300 个单位：不算空的（各段字都不读）",
            with(box, [](Field& f) { f.value = kGroupHint + u'\n' + QString(300, kZeroWidth[0]); }),
            false),
        emptyCase(
            "只有一个 @ 某人：不算空的",
            with(
                Field{},
                [](Field& f) {
                    f.value = QStringLiteral("@张三") + kZeroWidth;
                    f.caret = f.value.size();
                    f.paragraphs = std::vector{hint(QStringLiteral("@张三")), editable(kZeroWidth)};
                }),
            false),
        emptyCase(
            "只有一个 @ 某人、后面换了行：也不算空的",
            with(
                Field{},
                [](Field& f) {
                    // Shaped like the empty group box: one paragraph that is not editable, a line
                    // break, then an empty editable line. What sets it apart is the leading @, so
                    // the sign has to be looked at as well as the structure.
                    f.value = QStringLiteral("@张三\n") + kZeroWidth;
                    f.caret = f.value.size();
                    f.paragraphs = std::vector{hint(QStringLiteral("@张三")), editable(kZeroWidth)};
                }),
            false),
        emptyCase("全角＠开头：不算空的",
                  with(Field{},
                       [](Field& f) {
                           f.value = QStringLiteral("＠张三\n") + kZeroWidth;
                           f.caret = f.value.size();
                           f.paragraphs =
                               std::vector{hint(QStringLiteral("＠张三")), editable(kZeroWidth)};
                       }),
                  false),
        emptyCase("不可编辑的字后面没换行：不算空的",
                  with(box,
                       [](Field& f) {
                           f.value = kGroupHint + kZeroWidth;
                           f.caret = f.value.size();
                       }),
                  false),
        emptyCase("两段不可编辑的字：不算空的",
                  with(box,
                       [](Field& f) {
                           // The value is left alone, so this case can be decided by the number of
                           // such paragraphs and by nothing else.
                           f.paragraphs->insert(f.paragraphs->begin() + 1,
                                                hint(QStringLiteral("置顶消息")));
                       }),
                  false),
        emptyCase("有字、也有一段不可编辑的字：不算空的",
                  with(box,
                       [](Field& f) {
                           f.value = QStringLiteral("@张三 看一下\n") + kZeroWidth;
                           f.caret = f.value.size();
                           f.paragraphs = std::vector{hint(QStringLiteral("@张三")),
                                                      editable(QStringLiteral(" 看一下")),
                                                      editable(kZeroWidth)};
                       }),
                  false),
        emptyCase("飞书里已经打了字（可编辑的那段有字）：不算空的",
                  with(box,
                       [](Field& f) {
                           // Value and paragraph are changed together, as a real editor would
                           // report typed text; the hint is still in front.
                           f.value = kGroupHint + QStringLiteral("\n已经打的字");
                           f.caret = f.value.size();
                           (*f.paragraphs)[1] = editable(QStringLiteral("已经打的字"));
                       }),
                  false),
    };
}

std::vector<Case> selfChatCases()
{
    const Field box = selfChatBox();
    // Places the caret behind the first line break, or at the end when there is none: in "abc", a
    // zero-width space and a break, the break is at 4 and the caret at 5, while plain "abc" gives
    // 3. The inner lambda may refer to the parameters because with() runs it right away.
    auto editorKitTyped = [](const QString& value, std::vector<PlaceholderWalkEntry> paragraphs) {
        return with(Field{}, [&](Field& f) {
            f.value = value;
            f.caret = value.indexOf(u'\n') < 0 ? value.size() : value.indexOf(u'\n') + 1;
            f.paragraphs = std::move(paragraphs);
            f.classes = editorKitClasses();
        });
    };
    // The hint and a typed line are both editable here, and the typed one may even use the same
    // words. The difference the cases rely on is the zero-width space that follows typed text
    // before the line break and is absent after the hint.
    return {
        pairCase("飞书和自己的会话、空输入框：整块前后什么都不补（以前当成有字，前面多一个换行）",
                 box, kBlock, "", ""),
        pairCase("飞书和自己的会话、空输入框：一句话前后什么都不补", box, kSentence, "", ""),
        emptyCase("飞书和自己的会话、空输入框（飞书编辑器）：算空的", box, true),
        emptyCase(
            "同样的样子、不是飞书编辑器（别的网页编辑器里打了一行字再换行也是这样）：不算空的",
            selfChatBox({}), false),
        emptyCase("飞书编辑器里打了一行字再 Shift+Enter（字后面有零宽空格）：不算空的",
                  editorKitTyped(QStringLiteral("abc") + kZeroWidth + u'\n' + kZeroWidth + u'\n' +
                                     kZeroWidth,
                                 {editable(QStringLiteral("abc") + kZeroWidth),
                                  editable(kZeroWidth), editable(kZeroWidth)}),
                  false),
        emptyCase("飞书编辑器里打的正好是提示文字那几个字、再换行：不算空的",
                  editorKitTyped(kSelfHint + kZeroWidth + u'\n' + kZeroWidth,
                                 {editable(kSelfHint + kZeroWidth), editable(kZeroWidth)}),
                  false),
        emptyCase("飞书编辑器里打了“abc”（光标在字后面）：不算空的",
                  editorKitTyped(QStringLiteral("abc"), {editable(QStringLiteral("abc"))}), false),
        emptyCase("飞书编辑器里只插了一个 @：不算空的",
                  editorKitTyped(QStringLiteral("@张三\n") + kZeroWidth,
                                 {editable(QStringLiteral("@张三")), editable(kZeroWidth)}),
                  false),
        emptyCase(
            "飞书编辑器、可编辑的后几段里有字：不算空的",
            with(box, [](Field& f) { f.paragraphs->push_back(editable(QStringLiteral("abc"))); }),
            false),
    };
}

std::vector<Case> proseMirrorCases()
{
    // An empty box of this kind needs several signs together: the class list, a description that
    // the value begins with, and a placeholder paragraph. The caret is not one of them, since 0
    // and 11, before and after the hint, both count as empty.
    const Field box = askBox();
    const QString longHint = QStringLiteral("Where should we start today?");
    return {
        pairCase(
            "ChatGPT 空输入框（提示文字在 placeholder 段落里、光标在前面）：整块前后什么都不补",
            box, kBlock, "", ""),
        pairCase("ChatGPT 空输入框：一句英文前后什么都不补", box, QStringLiteral("hello"), "", ""),
        pairCase("ChatGPT 空输入框：光标在提示文字后面也一样", askBox(kAskHint.size()), kBlock, "",
                 ""),
        pairCase("同样的样子、输入框不是 ProseMirror：照旧当有字（整块后面空一行）", askBox(0, {}),
                 kBlock, "", "\n\n"),
        emptyCase("ChatGPT 里自己打了“Ask ChatGPT”（不在 placeholder 段落里）：不算空的",
                  with(box, [](Field& f) { f.paragraphs = std::vector{hint(kAskHint)}; }), false),
        pairCase("ChatGPT 里打了 hello：不算空的，一句话前面补空格",
                 with(box,
                      [](Field& f) {
                          // The description still holds the hint, but the value no longer begins
                          // with it. The context is "hello" and a line break, so "world" gets a
                          // space in front and nothing behind.
                          f.value = QStringLiteral("hello\n");
                          f.caret = 5;
                          f.paragraphs = std::vector{hint(QStringLiteral("hello"))};
                      }),
                 QStringLiteral("world"), " ", ""),
        emptyCase("ProseMirror 里提示段落之外还有字：不算空的",
                  with(box,
                       [](Field& f) {
                           // The value still begins with the description, so that check alone
                           // would pass; the second paragraph shows that there is more than the
                           // hint.
                           f.value = kAskHint + QStringLiteral(" hi");
                           f.paragraphs->push_back(hint(QStringLiteral("hi")));
                       }),
                  false),
        emptyCase("placeholder 段落的字和全文开头就对不上：不算空的",
                  with(box,
                       [](Field& f) {
                           f.paragraphs = std::vector{placeholderRun(QStringLiteral("Message"))};
                       }),
                  false),
        emptyCase("placeholder 段落只报了提示文字的开头（描述也一样）：算空的",
                  with(box,
                       [&longHint](Field& f) {
                           // Description and paragraph are both cut to 14 units, "Where should w",
                           // while the value keeps the full sentence. A matching beginning
                           // therefore has to be enough, and a test for equal texts would fail
                           // here.
                           f.value = longHint;
                           f.description = longHint.left(14);
                           f.paragraphs = std::vector{placeholderRun(longHint.left(14))};
                       }),
                  true),
        {QStringLiteral("输入框没有描述、或者全文不以描述开头：不往下读，照旧当有字"),
         [box] {
             // One counter serves both descriptions. If a paragraph is read for either, the number
             // of reads is returned in place of the list, so the case fails and shows why.
             std::vector<bool> results;
             int reads = 0;
             for (const std::optional<QString>& description :
                  {std::optional<QString>(), std::optional<QString>("Message ChatGPT")}) {
                 Field field = box;
                 field.description = description;
                 results.push_back(isEmptyField(field, &reads));
             }
             return reads == 0 ? listText(results, boolText)
                               : QStringLiteral("读了 %1 次").arg(reads);
         },
         QStringLiteral("[false, false]")},
        emptyCase("全文有两段（中间换行）：不算空的",
                  with(box, [](Field& f) { f.value = kAskHint + QStringLiteral("\nmore"); }),
                  false),
        emptyCase("读不到各段字（超时）：不算空的",
                  with(box, [](Field& f) { f.paragraphs.reset(); }), false),
    };
}

QString readCounts(const std::vector<Field>& fields)
{
    std::vector<int> counts;
    for (const Field& field : fields) {
        // A fresh counter for each field, so the list shows which field caused a read, not just
        // the total.
        int reads = 0;
        isEmptyField(field, &reads);
        counts.push_back(reads);
    }
    return listText(counts, [](int count) { return QString::number(count); });
}

std::vector<Case> readCases()
{
    const Field group = groupChatBox();
    return {
        {QStringLiteral("要不要往下读各段字：飞书空输入框读，超长、光标在前面、第一行后面没换行、@ "
                        "开头、已经有字的都不读"),
         [group] {
             // The first field is the untouched box and has to be read. Each of the others can be
             // ruled out from value and caret alone: the second has 9 + 1 + 300 = 310 units, above
             // the limit of 300. The paragraphs are left as they were, since they are not supposed
             // to be looked at.
             const std::vector<Field> fields{
                 group,
                 with(group,
                      [](Field& f) { f.value = kGroupHint + u'\n' + QString(300, kZeroWidth[0]); }),
                 with(group, [](Field& f) { f.caret = 0; }),
                 with(group, [](Field& f) { f.value = kGroupHint + kZeroWidth; }),
                 with(group,
                      [](Field& f) {
                          f.value = QStringLiteral("@张三\n") + kZeroWidth;
                          f.caret = f.value.size();
                      }),
                 with(group,
                      [](Field& f) {
                          f.value = kGroupHint + QStringLiteral("\n已经打的字");
                          f.caret = f.value.size();
                      }),
             };
             std::vector<bool> read;
             for (const Field& field : fields) {
                 int reads = 0;
                 isEmptyField(field, &reads);
                 read.push_back(reads > 0);
             }
             return listText(read, boolText);
         },
         QStringLiteral("[true, false, false, false, false, false]")},
        {QStringLiteral("要不要往下读各段字：ChatGPT 空输入框读一次；ChatGPT "
                        "打了字（一行、几行）、空的、别的输入框一行字都不读"),
         [] {
             // The single read belongs to the untouched box. The next four have a description that
             // their value does not begin with, for instance "hello" against the hint, and the
             // last has no description. Text that is already typed thus costs no paragraph read.
             return readCounts({
                 askBox(),
                 with(askBox(), [](Field& f) { f.value = QStringLiteral("hello"); }),
                 with(askBox(), [](Field& f) { f.value = QStringLiteral("hello\nworld"); }),
                 with(askBox(), [](Field& f) { f.value.clear(); }),
                 with(askBox(0, {QStringLiteral("tiptap"), QStringLiteral("ProseMirror")}),
                      [](Field& f) {
                          f.value = QStringLiteral("hello");
                          f.description = QStringLiteral("Write something");
                      }),
                 typed(QStringLiteral("hello")),
             });
         },
         QStringLiteral("[1, 0, 0, 0, 0, 0]")},
        {QStringLiteral("要不要往下读各段字：飞书空输入框（群聊、和自己的会话）读一次，"
                        "打了字再换行的（字后面有零宽空格）不读"),
         [group] {
             // The third field has the classes of the editor and a caret behind a line break, yet
             // the zero-width space after "abc" already marks the line as typed, so a count of 0
             // is expected.
             return readCounts({group, selfChatBox(), with(selfChatBox(), [](Field& f) {
                                    f.value =
                                        QStringLiteral("abc") + kZeroWidth + u'\n' + kZeroWidth;
                                    f.caret = f.value.size();
                                })});
         },
         QStringLiteral("[1, 1, 0]")},
    };
}

std::vector<Case> affixCases()
{
    const QString chinese = QStringLiteral("已经打的字");
    // Mostly typed text, where the additions depend on the nearest visible characters. A block
    // wants an empty line between itself and other text and gets what is missing: two breaks after
    // "abc", one after "abc" and a break, none at the edge of an empty field. "\r\n" counts as one
    // break, not two. When a break already follows the caret, as in "abc\r\ndef" at 3, nothing is
    // added behind.
    return {
        pairCase("飞书里已经有字：整块照常空一行", typed(chinese, {}, editorKitClasses()), kBlock,
                 "\n\n", ""),
        pairCase("飞书里已经有中文：一句话不补空格", typed(chinese, {}, editorKitClasses()),
                 kSentence, "", ""),
        pairCase("飞书里已经有英文：一句话补一个空格",
                 typed(QStringLiteral("Hello"), {}, editorKitClasses()), QStringLiteral("world"),
                 " ", ""),
        pairCase("只有零宽空格：前后都不补", typed(kZeroWidth), kBlock, "", ""),
        pairCase("BOM、词连接符：前后都不补", typed(QStringLiteral("\uFEFF\u2060")), kBlock, "",
                 ""),
        pairCase("光标后面是零宽空格加换行：后面不补", typed(kZeroWidth + u'\n', 0), kBlock, "",
                 ""),
        pairCase("光标后面是零宽空格加字：后面空一行", typed(kZeroWidth + QStringLiteral("abc"), 0),
                 kBlock, "", "\n\n"),
        pairCase("光标前面是字加零宽空格：前面空一行", typed(QStringLiteral("abc") + kZeroWidth),
                 kBlock, "\n\n", ""),
        pairCase("一句话：零宽空格不挡着补空格", typed(QStringLiteral("Hello") + kZeroWidth),
                 QStringLiteral("world"), " ", ""),
        pairCase("光标前面是字加 \\n：补一个换行", typed(QStringLiteral("abc\n")), kBlock, "\n",
                 ""),
        pairCase("光标前面是字加 \\r\\n：一样补一个换行", typed(QStringLiteral("abc\r\n")), kBlock,
                 "\n", ""),
        pairCase("光标后面是 \\r\\n：后面不补", typed(QStringLiteral("abc\r\ndef"), 3), kBlock,
                 "\n\n", ""),
        pairCase("提示文字就是全文（iMessage）：当成空的",
                 with(typed(QStringLiteral("iMessage")),
                      [](Field& f) { f.placeholder = QStringLiteral("iMessage"); }),
                 kBlock, "", ""),
        pairCase("有提示文字、全文是别的：照常",
                 with(typed(QStringLiteral("在吗")),
                      [](Field& f) { f.placeholder = QStringLiteral("iMessage"); }),
                 kBlock, "\n\n", ""),
        pairCase("空的输入框（全文是空的）：前后都不补", typed(QString()), kBlock, "", ""),
    };
}

// Whether the note right before the caret is recognised as an earlier paste's note line.
bool noteRecognised(const QString& beforeCaret, const QString& note)
{
    // Two steps, because noteLine may find no line at all; that counts as not recognised, just
    // like a line that isNoteLine turns down.
    const std::optional<QString> line = Clipboard::noteLine(beforeCaret, note);
    return line && Clipboard::isNoteLine(*line);
}

std::vector<Case> noteCases()
{
    // Taken from the localised strings, so the cases follow the language in use; they need a note
    // of more than 2 units for the broken variant to be split inside.
    const QString note = L(QStringLiteral("clip.aiNote"));
    const QString spoken = QStringLiteral("上一段说的话\n\n");
    // Reads like the note but differs from it by one invisible character, which has to be enough
    // to keep it from being recognised.
    const QString broken = note.left(2) + kZeroWidth + note.mid(2);
    auto count = [](qsizetype deletes) { return QString::number(deletes); };
    return {
        {QStringLiteral("读法说明在光标前面：认得出"),
         [=] { return boolText(noteRecognised(spoken + note, note)); }, boolText(true)},
        {QStringLiteral("读法说明后面夹着零宽空格：不删"),
         [=] { return boolText(noteRecognised(spoken + note + kZeroWidth, note)); },
         boolText(false)},
        {QStringLiteral("读法说明中间夹着零宽空格：不删"),
         [=] { return boolText(noteRecognised(spoken + broken, note)); }, boolText(false)},
        {QStringLiteral("退格后还剩说明开头两个字：补删 2 个"),
         [=] { return count(Clipboard::remainingDeletes(spoken + note.left(2), note)); }, count(2)},
        {QStringLiteral("剩下的字后面夹着零宽空格：不补删"),
         [=] {
             return count(Clipboard::remainingDeletes(spoken + note.left(2) + kZeroWidth, note));
         },
         count(0)},
        {QStringLiteral("光标前面原样的字留着零宽字符（数退格用）、判断补什么时去掉"),
         [] {
             // One context, two views of the text "abc" and a zero-width space: the raw side still
             // ends with the space, so counted backspaces match what the field holds, and the
             // cleaned side ends with "c".
             const Context context = contextOf(typed(QStringLiteral("abc") + kZeroWidth));
             return listText(std::vector<bool>{context.rawBefore.endsWith(kZeroWidth),
                                               context.before.endsWith(kZeroWidth)},
                             boolText);
         },
         QStringLiteral("[true, false]")},
    };
}

} // namespace

QString pairText(const std::pair<QString, QString>& pair)
{
    return u'(' + escaped(pair.first) + QStringLiteral(", ") + escaped(pair.second) + u')';
}

std::vector<PasteContextOutcome> runPasteContextCases()
{
    std::vector<PasteContextOutcome> outcomes;
    // The order of the groups is the order of the report. Each result is computed in this loop,
    // not while the groups are built.
    for (const auto& group : {chatEditorCases(), selfChatCases(), proseMirrorCases(), readCases(),
                              affixCases(), noteCases()}) {
        for (const Case& each : group)
            outcomes.push_back({each.label, each.result(), each.expected});
    }
    return outcomes;
}

// The flag is handed to every reportCase and read after the last one, so a failing case does not
// keep the later ones from being printed. An empty list gives status 0.
int printPasteContextCheck(const std::vector<PasteContextOutcome>& outcomes)
{
    bool failed = false;
    for (const PasteContextOutcome& outcome : outcomes)
        reportCase(outcome.passed(), outcome.label + QStringLiteral(" → ") + outcome.result,
                   failed);
    return failed ? 1 : 0;
}

} // namespace quillon::diagnostics
