/*
 * A widget that lays out and paints a sentence with key caps, using the keytext functions for
 * splitting, wrapping and drawing. Size hints, heightForWidth and paintEvent wrap the text anew
 * from the same font, keys, cap style and content width, so the height asked for matches the lines
 * painted. No layout is stored: setters that alter the size call updateGeometry as well as update,
 * those that alter only the look call update alone.
 */
#include "ui/looks/KeyTextLabel.h"

#include "input/Shortcuts.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/KeyText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillon::ui {

namespace {

// Narrower than this the label does not get: a word or a cap per line.
constexpr int kLeastWidth = 80;

// The window is asked at each call, since its appearance may change. Light and dark caps have the
// same label weight and so the same width; accent caps are bolder and may be wider, which is why
// measuring needs the style too.
keytext::CapStyle capStyle(KeyTextLabel::Caps caps, const QWidget& widget)
{
    if (caps == KeyTextLabel::Caps::accent)
        return keytext::CapStyle::accent;
    return appearanceOf(*widget.window()) == Appearance::dark ? keytext::CapStyle::dark
                                                             : keytext::CapStyle::light;
}

} // namespace

KeyTextLabel::KeyTextLabel(const QString& text, double size, QFont::Weight weight,
                           DynamicColor ink, Caps caps, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_size(size)
    , m_ink(ink)
    , m_caps(caps)
{
    setFont(systemFont(size, weight));
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Matches hasHeightForWidth, so that layouts treat the height as depending on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void KeyTextLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Has to follow the text, or assistive technology would go on reading the old sentence.
    setAccessibleName(text);
    updateGeometry();
    update();
}

void KeyTextLabel::setInk(DynamicColor ink)
{
    m_ink = ink;
    update();
}

// An empty list is still a choice: it turns the caps off instead of returning to the current
// shortcuts.
void KeyTextLabel::setKeys(QStringList keys)
{
    m_keys = std::move(keys);
    updateGeometry();
    update();
}

void KeyTextLabel::setLineSpacing(double spacing)
{
    m_lineSpacing = spacing;
    updateGeometry();
    update();
}

void KeyTextLabel::setLines(Lines lines)
{
    m_lines = lines;
    update();
}

QStringList KeyTextLabel::keys() const
{
    return m_keys ? *m_keys : keytext::shortcutKeys(input::shortcuts());
}

// The added spacing goes into each line's height, the last one's included: three lines of 20 with
// a spacing of 4 take 72.
double KeyTextLabel::lineHeight() const
{
    // A cap may stand taller than the font's line.
    return std::max(QFontMetricsF(font()).lineSpacing(),
                    double(keytext::capMetrics(m_size).height + keytext::baselineDrop(m_size))) +
           m_lineSpacing;
}

// The width is the whole widget's, margins included. The result is at least 1, even for an empty
// text.
int KeyTextLabel::lineCount(int width) const
{
    const QMargins margins = contentsMargins();
    return int(keytext::wrappedLines(m_text, keys(), font(), capStyle(m_caps, *this), m_size,
                                     width - margins.left() - margins.right())
                   .size());
}

int KeyTextLabel::textHeight(int width) const
{
    return int(std::ceil(lineHeight() * lineCount(width)));
}

int KeyTextLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return textHeight(width) + margins.top() + margins.bottom();
}

QSize KeyTextLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const keytext::Line whole = keytext::parts(m_text, keys());
    // Rounded up so that the hint is not a fraction narrower than the sentence.
    const int width = int(std::ceil(keytext::lineWidth(whole, font(), capStyle(m_caps, *this),
                                                       m_size))) +
                      margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize KeyTextLabel::minimumSizeHint() const
{
    // A layout sums its items' least heights without asking them for their width: the least
    // height is the sentence's on one line, and the height for the width given follows.
    const QSize whole = sizeHint();
    // A sentence 300 wide may shrink to 80, while one of 50 keeps its 50.
    return {std::min(whole.width(), kLeastWidth), whole.height()};
}

void KeyTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(m_ink.in(*window()));
    // drawLine reads the direction from the painter to choose the side a line starts from.
    painter.setLayoutDirection(layoutDirection());
    const QRect area = contentsRect();
    const keytext::CapStyle style = capStyle(m_caps, *this);
    const std::vector<keytext::Line> lines =
        keytext::wrappedLines(m_text, keys(), font(), style, m_size, area.width());
    // Line by line from the top, each centred in its line's height.
    const double line = lineHeight();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QRectF band(area.left(), area.top() + line * double(i), area.width(), line);
        if (m_lines == Lines::centred) {
            const double width = keytext::lineWidth(lines[i], font(), style, m_size);
            // Narrows the band to the line's own width, so either direction starts at the right
            // place: a line of 120 in a band of 200 moves in by 40 on both sides. A line wider
            // than the band sticks out equally on both.
            band.adjust((band.width() - width) / 2, 0, -(band.width() - width) / 2, 0);
        }
        // Passed one at a time because drawComposedLines spaces lines by the font alone, without
        // the cap height and added spacing that lineHeight allows for.
        keytext::drawComposedLines(painter, band, {lines[i]}, style, m_size);
    }
}

} // namespace quillon::ui
