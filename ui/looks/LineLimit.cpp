/*
 * Wraps the text until one line past the limit shows that it overflows, then joins the untouched
 * earlier lines to an elided last one.
 */
#include "ui/looks/LineLimit.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace quillon::ui {

QString keptToLines(const QString& text, const QFont& font, double width, int maxLines,
                    QTextOption::WrapMode wrap)
{
    if (maxLines <= 0)
        return text;
    QString lines = text;
    lines.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = -1;
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++count == maxLines)
            lastStart = line.textStart();
        if (count > maxLines)
            break;
    }
    layout.endLayout();
    if (count <= maxLines)
        return text;
    QString rest = lines.mid(lastStart);
    // Elision works on a single line, so later breaks become spaces.
    rest.replace(QChar::LineSeparator, u' ');
    return lines.left(lastStart) + QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
}

} // namespace quillon::ui
