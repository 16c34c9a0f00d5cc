/*
 * Keeps directed margins current with one follower object per target, parented to the owner and
 * filtering its events. The setters go through follow(), which updates an existing follower or
 * creates one; apply() then converts the stored leading and trailing values at once and on each
 * direction change. The rectangle and alignment helpers keep no state: they read the direction at
 * the call, so a result kept across a change goes stale.
 */
#include "ui/looks/Mirroring.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <variant>

namespace quillon::ui {

namespace {

// Gives a layout or a widget its margins in the owner's direction, now and at each change of it.
class MarginsFollower : public QObject
{
public:
    using Target = std::variant<QPointer<QLayout>, QPointer<QWidget>>;

    MarginsFollower(QWidget& owner, Target target)
        : QObject(&owner)
        , m_owner(owner)
        , m_target(std::move(target))
    {
        owner.installEventFilter(this);
    }

    // Compares the kind of pointer as well as the address, so a widget's own margins and its
    // layout's get separate followers.
    bool follows(const Target& target) const { return m_target == target; }
    void apply(DirectedMargins margins)
    {
        m_margins = margins;
        const QMargins shown = visualMargins(m_owner, m_margins);
        std::visit(
            [&](const auto& target) {
                // The owner can outlive a layout it once had; the QPointer is then null and
                // nothing is set.
                if (target)
                    target->setContentsMargins(shown);
            },
            m_target);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_owner && event->type() == QEvent::LayoutDirectionChange)
            apply(m_margins);
        // The event is not consumed: the owner must still handle its own direction change.
        return false;
    }

private:
    QWidget& m_owner;
    Target m_target;
    DirectedMargins m_margins;
};

void follow(QWidget& owner, const MarginsFollower::Target& target, DirectedMargins margins)
{
    // A follower has no meta-object of its own for findChildren to tell it by.
    for (QObject* child : owner.children()) {
        auto* follower = dynamic_cast<MarginsFollower*>(child);
        if (follower && follower->follows(target)) {
            follower->apply(margins);
            return;
        }
    }
    (new MarginsFollower(owner, target))->apply(margins);
}

bool rightToLeft(const QWidget& widget)
{
    return widget.layoutDirection() == Qt::RightToLeft;
}

} // namespace

QMargins visualMargins(const QWidget& widget, DirectedMargins margins)
{
    // Leading 12 and trailing 4 give left 12, right 4 in a left-to-right widget, and left 4, right
    // 12 in a right-to-left one.
    return rightToLeft(widget)
               ? QMargins(margins.trailing, margins.top, margins.leading, margins.bottom)
               : QMargins(margins.leading, margins.top, margins.trailing, margins.bottom);
}

void setDirectedMargins(QLayout& layout, QWidget& owner, DirectedMargins margins)
{
    follow(owner, QPointer<QLayout>(&layout), margins);
}

void setDirectedMargins(QWidget& widget, DirectedMargins margins)
{
    follow(widget, QPointer<QWidget>(&widget), margins);
}

QRect visualRect(const QWidget& widget, const QRect& within, const QRect& logical)
{
    return QStyle::visualRect(widget.layoutDirection(), within, logical);
}

QRectF visualRect(const QWidget& widget, const QRectF& within, const QRectF& logical)
{
    if (!rightToLeft(widget))
        return logical;
    // Mirrored about the middle of `within`, without the pixel a QRect's right edge leaves out.
    QRectF mirrored = logical;
    // Within 0 to 100, a rectangle from 10 to 30 moves to left 0 + 100 - 30 = 70 and ends at 90.
    mirrored.moveLeft(within.left() + within.right() - logical.right());
    return mirrored;
}

Qt::Alignment visualAlignment(const QWidget& widget, Qt::Alignment alignment)
{
    return QStyle::visualAlignment(widget.layoutDirection(), alignment);
}

void paintInDirectionOf(QPainter& painter, const QWidget& widget)
{
    painter.setLayoutDirection(widget.layoutDirection());
}

} // namespace quillon::ui
