/*
 * Turns an input event into a short localized phrase. captionText picks the wording by the event's
 * kind through bareCaption, and clicks add their own choice of verb. Names and selections pass
 * through quotedForCaption, whose missing value makes the caller fall back to a plainer phrase, so
 * a blank element name reads the same as none at all.
 */
#include "pill/CaptureCaption.h"

#include "core/Text.h"
#include "services/L.h"

#include <QStringList>

namespace quillon::pill {

namespace {

using Kind = InputEvent::Kind;

// The text's lines, ended by any kind of line break.
QStringList lines(const QString& text)
{
    // Starts with one empty line, so back() is valid from the first character. Two breaks in a row
    // give an empty line, which quotedForCaption drops.
    QStringList lines{QString()};
    for (const QChar c : text) {
        if (text::isLineBreak(c.unicode()))
            lines.append(QString());
        else
            lines.back().append(c);
    }
    return lines;
}

QString clickVerb(const InputEvent& event)
{
    const QString button = event.button.value_or(QStringLiteral("left"));
    if (button == u"right")
        return L(QStringLiteral("act.rightClick"));
    if (button == u"middle")
        return L(QStringLiteral("act.middleClick"));
    const std::int64_t count = event.clickCount.value_or(1);
    if (count <= 1)
        return L(QStringLiteral("act.click"));
    // Three clicks or more share the triple-click wording; a missing count was taken as 1 above.
    return L(count == 2 ? QStringLiteral("act.doubleClick") : QStringLiteral("act.tripleClick"));
}

QString clickCaption(const InputEvent& event)
{
    const QString verb = clickVerb(event);
    // From two clicks on, selected text takes precedence over the element's name, which is used
    // when the selection is absent or blank.
    if (event.clickCount.value_or(1) >= 2) {
        if (const std::optional<QString> selection = quotedForCaption(event.selectedText))
            return L(QStringLiteral("act.clickSelect"), {verb, *selection});
    }
    if (const std::optional<QString> name = quotedForCaption(elementLabel(event.element)))
        return verb + u' ' + *name;
    return verb;
}

QString bareCaption(const InputEvent& event)
{
    switch (event.kind) {
    case Kind::click:
        return clickCaption(event);
    case Kind::drag:
        if (const std::optional<QString> selection = quotedForCaption(event.selectedText))
            return L(QStringLiteral("act.select"), {*selection});
        return L(QStringLiteral("act.drag"));
    case Kind::hover:
    case Kind::point:
        if (const std::optional<QString> name = quotedForCaption(elementLabel(event.element)))
            return L(QStringLiteral("act.point"), {*name});
        return L(QStringLiteral("act.pointPlain"));
    case Kind::scroll:
    case Kind::move:
        return {};
    }
    return {};
}

} // namespace

std::optional<QString> quotedForCaption(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QStringList kept;
    for (const QString& line : lines(*text)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    QString joined = kept.join(u' ');
    if (joined.isEmpty())
        return std::nullopt;
    // Counted in graphemes, so an emoji of several code points is one character and is not split.
    // A text of 30 characters becomes its first 24 and "…"; spaces left at the cut are removed
    // first, so none stands before the ellipsis.
    if (text::graphemeCount(joined) > kCaptionNameLimit) {
        QString cut = text::cutGraphemes(joined, kCaptionNameLimit);
        while (!cut.isEmpty() && cut.back().isSpace())
            cut.chop(1);
        joined = cut + u'…';
    }
    return L(QStringLiteral("capture.quote"), {joined});
}

QString captionText(const InputEvent& event)
{
    // Corner brackets carry their own spacing: no space before 「 or after 」.
    return bareCaption(event)
        .replace(QStringLiteral(" 「"), QStringLiteral("「"))
        .replace(QStringLiteral("」 "), QStringLiteral("」"));
}

} // namespace quillon::pill
