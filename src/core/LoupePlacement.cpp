#include "LoupePlacement.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Space between the pixels the loupe shows and its edge.
constexpr int Margin = 12;
// The cursor's picture reaches this far from its hot spot, mostly down and to the right.
constexpr int CursorReachBefore = 4, CursorReachAfter = 32;

qint64 distanceSquared(QPoint p, const QRect& r) {
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

} // namespace

QRect monitorFor(QPoint point, const QList<QRect>& monitors) {
    QRect best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& m : monitors) {
        const qint64 d = distanceSquared(point, m);
        if (d < bestDistance) {
            best = m;
            bestDistance = d;
        }
    }
    return best;
}

std::optional<QRect> placeLoupe(const LoupeRequest& request, const QList<QRect>& monitors) {
    const QRect monitor = monitorFor(request.point, monitors);
    if (request.size <= 0 || monitor.isEmpty()) return std::nullopt;
    const QPoint p = request.point;
    const int s = request.size, gap = request.reach + Margin;
    const QRect shown(p - QPoint(request.reach, request.reach), QSize(2 * request.reach + 1, 2 * request.reach + 1));
    const QRect cursor(request.pointer - QPoint(CursorReachBefore, CursorReachBefore),
                       QSize(CursorReachBefore + CursorReachAfter, CursorReachBefore + CursorReachAfter));
    // Left edges and top edges of the loupe beside the point: after it, before it, and centred on it.
    const int right = p.x() + gap + 1, left = p.x() - gap - s, midX = p.x() - s / 2;
    const int above = p.y() - gap - s, below = p.y() + gap + 1, midY = p.y() - s / 2;
    const std::array<QPoint, 8> corners = {
        QPoint(right, above), QPoint(left, above), QPoint(right, below), QPoint(left, below),
        QPoint(right, midY),  QPoint(left, midY),  QPoint(midX, above),  QPoint(midX, below),
    };
    const auto fits = [&](const QRect& r) {
        return monitor.contains(r) && !r.intersects(shown) && !r.intersects(cursor);
    };
    for (const QPoint& corner : corners)
        if (const QRect r(corner, QSize(s, s)); fits(r)) return r;
    // The cursor in the way: the same places moved on past it, away from the point.
    for (const QPoint& corner : corners) {
        const QRect r(corner, QSize(s, s));
        if (!r.intersects(cursor)) continue;
        QRect sideways = r, upOrDown = r;
        if (r.center().x() >= p.x())
            sideways.moveLeft(cursor.right() + 1);
        else
            sideways.moveRight(cursor.left() - 1);
        if (r.center().y() >= p.y())
            upOrDown.moveTop(cursor.bottom() + 1);
        else
            upOrDown.moveBottom(cursor.top() - 1);
        if (fits(sideways)) return sideways;
        if (fits(upOrDown)) return upOrDown;
    }
    return std::nullopt;
}
