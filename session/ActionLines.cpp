// The action lines of the session file.

#include "session/SessionWriter.h"

#include "core/Text.h"
#include "services/L.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace quillon {

namespace {

constexpr qsizetype kSelectionLimit = 200;

bool startsWithListMarker(const QString& line)
{
    static const text::Regex marker(QStringLiteral("^([•◦▪‣·*\\-]\\s|\\d{1,3}[.)、．](?!\\d))"));
    return marker.contains(line);
}

QString pointingText(const InputEvent& event)
{
    if (event.shape &&
        (*event.shape == u"check" || *event.shape == u"cross" || *event.shape == u"arrow")) {
        const QString key = QStringLiteral("act.") + *event.shape;
        return event.element ? L(key, {*event.element}) : L(key + QStringLiteral("Plain"));
    }
    return event.element ? L(QStringLiteral("act.point"), {*event.element})
                         : L(QStringLiteral("act.pointPlain"));
}

QString clickText(const InputEvent& event, const std::optional<KeyFrame>& keyFrame)
{
    const std::int64_t count = event.clickCount.value_or(1);
    QString text;
    if (event.button == u"right")
        text = L(QStringLiteral("act.rightClick"));
    else if (event.button == u"middle")
        text = L(QStringLiteral("act.middleClick"));
    else if (count < 2)
        text = L(QStringLiteral("act.click"));
    else if (count == 2)
        text = L(QStringLiteral("act.doubleClick"));
    else
        text = L(QStringLiteral("act.tripleClick"));
    if (count >= 2 && keyFrame && keyFrame->selectedText)
        return L(QStringLiteral("act.clickSelect"),
                 {text, SessionWriter::quoteSelection(*keyFrame->selectedText)});
    if (event.element)
        return text + u' ' + *event.element;
    return text;
}

QString dragText(const std::optional<KeyFrame>& keyFrame)
{
    if (keyFrame && keyFrame->selectedText) {
        const QString quoted = SessionWriter::quoteSelection(*keyFrame->selectedText);
        return L(keyFrame->selectionFromOCR ? QStringLiteral("act.selectOCR")
                                            : QStringLiteral("act.select"),
                 {quoted});
    }
    return L(QStringLiteral("act.drag"));
}

QString scrollText(const InputEvent& event)
{
    const double dx = event.scrollDX.value_or(0);
    const double dy = event.scrollDY.value_or(0);
    if (std::abs(dy) >= std::abs(dx))
        return L(dy >= 0 ? QStringLiteral("act.scrollUp") : QStringLiteral("act.scrollDown"));
    return L(dx >= 0 ? QStringLiteral("act.scrollLeft") : QStringLiteral("act.scrollRight"));
}

QString eventStamp(const InputEvent& event)
{
    const QString stamp = SessionWriter::timestamp(event.t);
    if (event.endT && *event.endT - event.t >= 0.5) {
        const QString end = SessionWriter::timestamp(*event.endT);
        if (end != stamp)
            return stamp + u'-' + end;
    }
    return stamp;
}

} // namespace

QString SessionWriter::timestamp(double seconds)
{
    // Far beyond any recording, yet a time a file may hold: it stops there rather than being
    // cast out of range.
    constexpr double kLatest = 1e12;
    const double rounded = std::isfinite(seconds) ? std::round(seconds) : 0;
    const long long n = static_cast<long long>(std::clamp(rounded, 0.0, kLatest));
    return QString::asprintf("%02lld:%02lld", n / 60, n % 60);
}

QString SessionWriter::quoteSelection(const QString& selected)
{
    QString source = selected;
    source.replace(QStringLiteral("⏎"), QStringLiteral("\n"));
    QStringList lines;
    QString current;
    const auto endLine = [&] {
        const QString trimmed = text::trimSpacesAndTabs(current);
        if (!trimmed.isEmpty())
            lines.append(trimmed);
        current.clear();
    };
    for (const QChar c : source) {
        if (text::isLineBreak(c.unicode()))
            endLine();
        else
            current.append(c);
    }
    endLine();

    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += startsWithListMarker(lines[i]) ? QStringLiteral(" ") : QStringLiteral(" ⏎ ");
        joined += lines[i];
    }
    if (text::graphemeCount(joined) > kSelectionLimit)
        joined = text::cutGraphemes(joined, kSelectionLimit) + QStringLiteral("……");
    return u'"' + joined + u'"';
}

QString SessionWriter::actionLine(const InputEvent& event, const std::optional<KeyFrame>& keyFrame)
{
    switch (event.kind) {
    case InputEvent::Kind::click:
        return clickText(event, keyFrame);
    case InputEvent::Kind::drag:
        return dragText(keyFrame);
    case InputEvent::Kind::scroll:
        return scrollText(event);
    case InputEvent::Kind::hover:
        return event.element ? L(QStringLiteral("act.point"), {*event.element})
                             : L(QStringLiteral("act.pointPlain"));
    case InputEvent::Kind::point:
        return pointingText(event);
    case InputEvent::Kind::move:
        return {};
    }
    return {};
}

QString SessionWriter::shotLine(const QString& eventStamp, const std::optional<QString>& app,
                                const std::optional<QString>& screen,
                                const std::optional<QString>& shotPath)
{
    QStringList items{eventStamp};
    if (app)
        items.append(*app);
    if (screen)
        items.append(L(QStringLiteral("act.screen"), {*screen}));
    if (shotPath)
        items.append(L(QStringLiteral("act.shot"), {QString(u'`' + *shotPath + u'`')}));
    return QStringLiteral(" (") + items.join(QStringLiteral(", ")) + u')';
}

QString SessionWriter::eventMeta(int index, const std::vector<InputEvent>& events,
                                 const QHash<int, KeyFrame>& keyFrames)
{
    const InputEvent& event = events.at(static_cast<size_t>(index));
    std::optional<QString> path;
    if (const auto frame = keyFrames.constFind(index); frame != keyFrames.constEnd())
        path = frame->file.toLocalFile();
    return shotLine(eventStamp(event), event.app, event.screen, path);
}

} // namespace quillon
