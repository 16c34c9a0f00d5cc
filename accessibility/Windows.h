#pragma once
// The ordinary application windows on screen, front to back, and the one under a point.
// Floating panels, overlays and the menu bar (layer other than 0) are looked through.

#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace quillon::Windows {

struct Info
{
    qint64 pid = 0;
    qint64 id = 0;
    qint64 layer = 0;
    std::optional<QString> app;
    std::optional<QString> title;
    QRectF bounds;

    // One window-list entry; none for another layer or without owner pid or bounds.
    static std::optional<Info> parse(const QVariantMap& entry);
};

std::vector<Info> list();
std::optional<Info> windowAt(const std::vector<Info>& windows, QPointF point);
std::optional<Info> infoAt(QPointF point);
// Every difference of x, y, width and height below 2 points.
bool sameFrame(const QRectF& a, const QRectF& b);

// Whether an element of this program, whose window frame is given when it can be read, may be
// taken at the point: the ordinary window there must be ours, and the same window.
bool acceptsOwnElement(const std::vector<Info>& windows, QPointF point, qint64 ownPid,
                       const std::optional<QRectF>& elementWindowFrame);

struct CheckCase
{
    QString label;
    bool passed;
    QString value;
};
// The window-list self-check ("--window-check", diagnostics/paste/WindowCheck.h): hand-made lists,
// fifteen cases.
std::vector<CheckCase> checkCases();

} // namespace quillon::Windows
