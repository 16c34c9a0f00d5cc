#include "ui/looks/PaletteText.h"

#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/LineLimit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quillon::ui {

namespace {

// The width a line that never wraps is laid out in.
constexpr double kUnboundedWidth = 1e6;

// Lays the text out at a width (none: on one line) and gives its height.
double layOut(QTextLayout& layout, std::optional<double> width, const TextStyle& style)
{
    // A line break of the text starts a new line.
    QString text = layout.text();
    text.replace(u'\n', QChar::LineSeparator);
    layout.setText(text);
    QTextOption option;
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const double lineWidth = width.value_or(kUnboundedWidth);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        if (y > 0)
            y += style.lineSpacing;
        const bool centred = width && style.align == TextStyle::Align::centre;
        line.setPosition(QPointF(centred ? (lineWidth - line.naturalTextWidth()) / 2 : 0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// As layOut, with the text cut to the style's most lines, the last one ending in an ellipsis.
double layOutWithin(QTextLayout& layout, std::optional<double> width, const TextStyle& style)
{
    if (width)
        layout.setText(keptToLines(layout.text(), layout.font(), *width, style.maxLines,
                                   QTextOption::WrapAtWordBoundaryOrAnywhere));
    return layOut(layout, width, style);
}

} // namespace

PaletteText::PaletteText(const QString& text, TextStyle style, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(std::move(style))
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy;
    switch (m_style.lines) {
    case TextStyle::Lines::one:
        policy = QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        break;
    case TextStyle::Lines::shrinking:
        policy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        break;
    case TextStyle::Lines::wrapped:
        policy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        break;
    }
    policy.setHeightForWidth(hasHeightForWidth());
    setSizePolicy(policy);
}

void PaletteText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void PaletteText::setColour(const std::optional<DynamicColor>& colour)
{
    m_style.colour = colour;
    update();
}

void PaletteText::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

QColor PaletteText::colour() const
{
    return m_style.colour ? m_style.colour->in(*this) : palette().color(QPalette::WindowText);
}

QFont PaletteText::font() const
{
    QFont font = systemFont(m_style.size, m_style.weight);
    font.setItalic(m_style.italic);
    if (m_style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, m_style.letterSpacing);
    return font;
}

QFont PaletteText::shownFont() const
{
    if (m_style.lines != TextStyle::Lines::shrinking)
        return font();
    return fittedFont(font(), m_text, width(), m_style.leastScale);
}

int PaletteText::heightForWidth(int width) const
{
    QTextLayout layout(m_text, font());
    const bool wraps = m_style.lines == TextStyle::Lines::wrapped;
    return int(std::ceil(
        layOutWithin(layout, wraps ? std::optional<double>(width) : std::nullopt, m_style)));
}

QSize PaletteText::sizeHint() const
{
    QTextLayout layout(m_text, font());
    const double height = layOut(layout, std::nullopt, m_style);
    const double width = layout.lineCount() ? layout.lineAt(0).naturalTextWidth() : 0;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize PaletteText::minimumSizeHint() const
{
    switch (m_style.lines) {
    case TextStyle::Lines::one:
        return sizeHint();
    case TextStyle::Lines::shrinking:
        return {0, sizeHint().height()};
    case TextStyle::Lines::wrapped:
        break;
    }
    return {0, QFontMetrics(font()).height()};
}

void PaletteText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.setPen(colour());
    if (m_style.lines == TextStyle::Lines::shrinking) {
        const QFont fitted = shownFont();
        painter.setFont(fitted);
        painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter,
                         fittedText(fitted, m_text, width()));
        return;
    }
    QTextLayout layout(m_text, font());
    const bool wraps = m_style.lines == TextStyle::Lines::wrapped;
    layOutWithin(layout, wraps ? std::optional<double>(width()) : std::nullopt, m_style);
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace quillon::ui
