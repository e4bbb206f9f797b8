#include "LoupePlacement.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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

// What a place must keep to: on the point's monitor, off the pixels the loupe shows and off the cursor.
struct Rules {
    QRect monitor, shown, cursor;

    explicit Rules(const LoupeRequest& request, const QList<QRect>& monitors)
        : monitor(monitorFor(request.point, monitors)), shown(request.point - QPoint(request.reach, request.reach),
                                                              QSize(2 * request.reach + 1, 2 * request.reach + 1)),
          cursor(request.pointer - QPoint(CursorReachBefore, CursorReachBefore),
                 QSize(CursorReachBefore + CursorReachAfter, CursorReachBefore + CursorReachAfter)) {}

    bool allow(const QRect& r) const { return monitor.contains(r) && !r.intersects(shown) && !r.intersects(cursor); }
};

// The same place moved on past the cursor, sideways or up or down, away from the point.
std::array<QRect, 2> pastCursor(const QRect& r, const QRect& cursor, QPoint point) {
    QRect sideways = r, upOrDown = r;
    if (r.center().x() >= point.x())
        sideways.moveLeft(cursor.right() + 1);
    else
        sideways.moveRight(cursor.left() - 1);
    if (r.center().y() >= point.y())
        upOrDown.moveTop(cursor.bottom() + 1);
    else
        upOrDown.moveBottom(cursor.top() - 1);
    return {sideways, upOrDown};
}

std::optional<QRect> freshPlace(const LoupeRequest& request, const Rules& rules) {
    if (request.size <= 0 || rules.monitor.isEmpty()) return std::nullopt;
    const QPoint p = request.point;
    const int s = request.size, gap = request.reach + Margin;
    // Corners of the loupe beside the point: after it, before it, and centred on it.
    const int right = p.x() + gap + 1, left = p.x() - gap - s, midX = p.x() - s / 2;
    const int above = p.y() - gap - s, below = p.y() + gap + 1, midY = p.y() - s / 2;
    const std::array<QPoint, 8> corners = {
        QPoint(right, above), QPoint(left, above), QPoint(right, below), QPoint(left, below),
        QPoint(right, midY),  QPoint(left, midY),  QPoint(midX, above),  QPoint(midX, below),
    };
    for (const QPoint& corner : corners)
        if (const QRect r(corner, QSize(s, s)); rules.allow(r)) return r;
    for (const QPoint& corner : corners) {
        const QRect r(corner, QSize(s, s));
        if (!r.intersects(rules.cursor)) continue;
        for (const QRect& moved : pastCursor(r, rules.cursor, p))
            if (rules.allow(moved)) return moved;
    }
    return std::nullopt;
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

std::optional<QRect> placeLoupe(const LoupeRequest& request, const QList<QRect>& monitors,
                                const std::optional<QRect>& current) {
    const Rules rules(request, monitors);
    const std::optional<QRect> fresh = freshPlace(request, rules);
    if (!fresh || !current || current->size() != fresh->size() || !rules.allow(*current)) return fresh;
    const QPoint by = current->topLeft() - fresh->topLeft();
    return std::max(std::abs(by.x()), std::abs(by.y())) <= LoupeDrift ? current : fresh;
}
