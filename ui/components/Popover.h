#pragma once
// A panel that pops up beside what opened it and points at it: a rounded card with an arrow on
// its top or bottom edge, the content inside the card. It goes when the user clicks elsewhere or
// presses Escape. It takes the appearance of what it points at each time it opens, and resolves
// its colours from its own palette when painted. Its see-through corners and arrow strip are
// shaped away while nothing composites, and it opens wholly on the screen: on the other side of
// what it points at when its own side has no room and that side has more, and shorter than its
// content where neither side has room for all of it (the content then scrolls), still pointing
// at what opened it.

#include "ui/looks/Palette.h"

#include <QWidget>

namespace quillon::ui {

class Popover : public QWidget
{
public:
    // The edge that carries the arrow: top when the panel hangs below what it points at.
    enum class ArrowEdge { top, bottom };

    static constexpr int kArrowHeight = 9;
    static constexpr int kArrowHalfWidth = 11;
    static constexpr double kRadius = 10;
    // The arrow stays this far from the card's sides, clear of the rounded corners.
    static constexpr int kArrowMargin = 18;

    struct Look
    {
        DynamicColor fill;
        DynamicColor border;
    };

    // `content` keeps the size it has where the screen has room for it; the panel grows around
    // it by the arrow.
    Popover(QWidget* content, ArrowEdge edge, Look look);

    // Opens beside the anchor, `gap` away from it, centred on it where the screen allows, the
    // arrow at the anchor's middle; on the anchor's other side when the side the edge asks for
    // has too little room and the other more; cut to the room of its side.
    void showAt(const QWidget& anchor, int gap);
    // Where the arrow's tip is, in global coordinates.
    QPoint arrowTip() const;
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect cardRect() const;
    // The panel's top when it opens on the edge's side of the target.
    int topBeside(const QRect& target, int gap, ArrowEdge edge) const;
    void setEdge(ArrowEdge edge);
    // The content at its own height, or cut to `height` where that is less; the panel with it.
    void fitContentHeight(int height);

    QWidget* m_content;
    const ArrowEdge m_askedEdge;
    ArrowEdge m_edge; // the edge it opened with
    Look m_look;
    const int m_contentHeight; // the content's own
    int m_arrowX; // the tip's x in the panel
};

} // namespace quillon::ui
