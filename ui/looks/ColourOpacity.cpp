/*
 * Scales the alpha a colour already has: 0.5 halved gives 0.25.
 */
#include "ui/looks/ColourOpacity.h"

namespace quillon::ui {

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace quillon::ui
