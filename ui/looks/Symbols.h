#pragma once
// The symbols the windows name beside the interface's icons (a waveform, a raised hand, a
// shield with a lock, sliders, a filled lightning bolt), drawn from code on the icons'
// 20 × 20 grid in their style, and a view that draws one at any size and colour.

#include "ui/looks/Icons.h"

namespace quillon::ui {

enum class Symbol {
    waveform,
    raisedHand,
    raisedHandFilled,
    lockShield,
    sliders,
    boltFilled,
    cursorArrowRays,
    characterCursorIBeam
};

Glyph glyph(Symbol symbol);
void drawSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& colour);

class SymbolView : public QWidget
{
public:
    // The colour is looked up when the symbol paints, in the appearance it is drawn in.
    SymbolView(Symbol symbol, double size, DynamicColor colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_symbol;
    DynamicColor m_colour;
};

} // namespace quillon::ui
