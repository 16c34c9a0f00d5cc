/*
 * Decides whether a field's value is only its placeholder, trying cheap evidence first and the
 * walk over the field's elements last. A direct match with the reported placeholder settles it;
 * otherwise a ProseMirror rule and then a first-line rule compare the value with what the walk
 * found. Both rules share one OnceWalk, and both answer false on missing evidence or the first
 * mismatch, so doubt counts as typed text.
 */
#include "accessibility/PlaceholderDetection.h"

#include "core/Text.h"

#include <algorithm>

namespace quillon::AX {

namespace {

// Counted in UTF-16 units of the uncleaned value: at 301 units the answer is false before any
// evidence is read.
constexpr qsizetype kLongestPlaceholder = 300;
const QString kProseMirror = QStringLiteral("ProseMirror");
const QString kEditorKit = QStringLiteral("editor-kit-container");

QString cleanText(const QString& text)
{
    return text::stripZeroWidth(text).trimmed();
}

bool isBlank(const QString& text)
{
    return cleanText(text).isEmpty();
}

bool isLineBreakUnit(QChar unit)
{
    const char16_t c = unit.unicode();
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

// Line breaks are not filler, so a value that opens with one has an empty first line and is
// rejected by the first-line rule.
bool isLeadingFiller(QChar unit)
{
    const char16_t c = unit.unicode();
    return c == u'\t' || c == u' ' || zeroWidthCharacters().contains(c);
}

// Wider than isLineBreakUnit: vertical tab, form feed and next line also count here, but do not
// end the first line in the other rule.
bool hasLineBreakCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar unit) {
        const char16_t c = unit.unicode();
        return c == u'\n' || c == u'\u000B' || c == u'\u000C' || c == u'\r' || c == u'\u2028' ||
               c == u'\u2029' || c == u'\u0085';
    });
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto isSpace = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The walk, taken at most once per decision.
class OnceWalk
{
public:
    // Keeps only a reference, so the evidence must outlive this object.
    explicit OnceWalk(const PlaceholderEvidence& evidence)
        : m_evidence(evidence)
    {
    }
    bool taken() const { return m_taken; }
    const std::optional<std::vector<PlaceholderWalkEntry>>& get()
    {
        if (!m_taken) {
            // Set before the call, so a walk that gave nothing is not tried again.
            m_taken = true;
            if (m_evidence.walk)
                m_entries = m_evidence.walk();
        }
        return m_entries;
    }

private:
    const PlaceholderEvidence& m_evidence;
    bool m_taken = false;
    std::optional<std::vector<PlaceholderWalkEntry>> m_entries;
};

// Section B: a ProseMirror single-line field whose value starts with the placeholder drawn inside.
bool proseMirrorPlaceholder(const QString& value, const QString& cleanValue,
                            const PlaceholderEvidence& evidence, OnceWalk& walk)
{
    // The cleaned value has lost its outer breaks, so "Ask\n" passes and "a\nb" does not.
    if (hasLineBreakCharacter(cleanValue))
        return false;
    const std::optional<QString> description =
        evidence.description ? evidence.description() : std::nullopt;
    if (!description)
        return false;
    // Spacing may differ between the two sources, so both are compared without whitespace: "Ask
    // anything" matches a value of "Askanything\n". An empty description would be a prefix of
    // every value, hence the test for it.
    const QString compactDescription = compactText(*description);
    const QString compactValue = compactText(value);
    if (compactDescription.isEmpty() || !compactValue.startsWith(compactDescription))
        return false;
    const auto& entries = walk.get();
    if (!entries)
        return false;
    // A placeholder may be split over several entries; "Ask " and "anything" join to "Askanything"
    // before the comparison.
    QString placeholderText;
    for (const PlaceholderWalkEntry& entry : *entries) {
        if (entry.placeholder)
            placeholderText += entry.text;
    }
    placeholderText = compactText(placeholderText);
    if (placeholderText.isEmpty())
        return false;
    // Visible text outside the placeholder entries means the user has typed something.
    for (const PlaceholderWalkEntry& entry : *entries) {
        if (!entry.placeholder && !isBlank(entry.text))
            return false;
    }
    return compactValue.startsWith(placeholderText);
}

// Section C: a first line followed by an empty paragraph holding the caret.
bool firstLineOverEmptyParagraph(const QString& value, qint64 caret, const QStringList& classes,
                                 OnceWalk& walk)
{
    const qsizetype n = value.size();
    qsizetype i = 0;
    while (i < n && isLeadingFiller(value[i]))
        ++i;
    if (i == n)
        return false;
    qsizetype j = i;
    while (j < n && !isLineBreakUnit(value[j]))
        ++j;
    if (j == i)
        return false;
    // Zero-width units at the end of the line are left out of first but remembered: for "Ask", one
    // zero-width space and "\n", i is 0, j is 4 and k is 3.
    qsizetype k = j;
    while (k > i && zeroWidthCharacters().contains(value[k - 1].unicode()))
        --k;
    const bool trailingZeroWidth = k < j;
    if (j == n)
        return false;
    const QString first = value.mid(i, k - i);
    // Leading spaces and tabs were skipped above, so what fails here is a space or tab at the end
    // of the line.
    if (first != trimSpacesAndTabs(first))
        return false;
    if (first.startsWith(u'@') || first.startsWith(QChar(0xFF20)))
        return false;
    // "\r\n" is a single break: for "Ask\r\n" j is 3 and next is 5, so a caret at 3 is still on
    // the first line and the answer is false.
    qsizetype next = j + 1;
    if (value[j] == u'\r' && j + 1 < n && value[j + 1] == u'\n')
        next = j + 2;
    if (caret < next)
        return false;
    if (!isBlank(value.mid(next)))
        return false;
    const bool editorKit = classes.contains(kEditorKit);
    if (trailingZeroWidth && editorKit)
        return false;
    const auto& entries = walk.get();
    if (!entries)
        return false;
    // This also rejects an empty walk, so front() below always has an entry.
    if (std::none_of(entries->cbegin(), entries->cend(),
                     [](const PlaceholderWalkEntry& entry) { return entry.editable; }))
        return false;
    std::vector<const PlaceholderWalkEntry*> others;
    for (const PlaceholderWalkEntry& entry : *entries) {
        if (!entry.editable && !isBlank(entry.text))
            others.push_back(&entry);
    }
    // One visible text outside the editable entries must be the first line itself, with each
    // editable entry blank. The walk then shows the line is not typed, and no class is needed.
    if (others.size() == 1) {
        if (cleanText(others.front()->text) != first)
            return false;
        return std::all_of(entries->cbegin(), entries->cend(), [](const PlaceholderWalkEntry& e) {
            return !e.editable || isBlank(e.text);
        });
    }
    if (!others.empty())
        return false;
    if (trailingZeroWidth)
        return false;
    // Here the line sits in an editable entry, just as a typed line followed by Return would. It
    // must be the first entry's exact text with the rest blank, and only the editor-kit class then
    // makes it a placeholder.
    if (entries->front().text != first)
        return false;
    for (std::size_t index = 1; index < entries->size(); ++index) {
        if (!isBlank((*entries)[index].text))
            return false;
    }
    return editorKit;
}

} // namespace

// Drops zero-width characters and all whitespace, inner spaces and line breaks included, so the
// result is for comparing and not for showing.
QString compactText(const QString& text)
{
    QString compact;
    for (QChar unit : text::stripZeroWidth(text)) {
        if (!unit.isSpace())
            compact.append(unit);
    }
    return compact;
}

bool isPlaceholderOnly(const QString& value, qint64 caret,
                       const std::optional<QString>& placeholder,
                       const PlaceholderEvidence& evidence)
{
    if (value.size() > kLongestPlaceholder)
        return false;
    const QString cleanValue = cleanText(value);
    // Two texts that are both blank do not match, so an empty field with a blank placeholder is
    // not settled here.
    if (!cleanValue.isEmpty() && placeholder) {
        const QString cleanPlaceholder = cleanText(*placeholder);
        if (!cleanPlaceholder.isEmpty() && cleanValue == cleanPlaceholder)
            return true;
    }
    OnceWalk walk(evidence);
    std::optional<QStringList> classes;
    // The class list is fetched on first use and kept, since both rules need it.
    auto classList = [&]() -> const QStringList& {
        if (!classes)
            classes = evidence.classes ? evidence.classes() : QStringList{};
        return *classes;
    };
    // A failed ProseMirror rule does not end the decision; the next rule still runs and reuses any
    // walk already taken.
    if (classList().contains(kProseMirror) &&
        proseMirrorPlaceholder(value, cleanValue, evidence, walk))
        return true;
    return firstLineOverEmptyParagraph(value, caret, classList(), walk);
}

} // namespace quillon::AX
