#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

// What the loupe's place depends on, all in screen pixels.
struct LoupeRequest {
    QPoint point;   // the pixel the loupe magnifies
    QPoint pointer; // the mouse pointer's hot spot
    int size = 0;   // the loupe's width and height
    int reach = 0;  // how many pixels the loupe shows on each side of the point: they must stay uncovered
};

// Where the loupe goes: up and to the right of the point, a margin clear of the pixels it shows, or flipped to
// the left and/or below where the monitor's edge is in the way, else beside the point straight on. Always wholly
// on the monitor that holds the point (the nearest one when none does), never over the pixels it shows, and
// never under the pointer or the cursor's picture beside it. Nothing when no such place exists.
// Where the loupe lies now, `current`, stays while it still keeps to all that and lies within Drift pixels of
// the fresh place: a point moved a little leaves the loupe still, which spares the user a jittering loupe and
// the desktop a window moved over the instrument on every frame.
std::optional<QRect> placeLoupe(const LoupeRequest& request, const QList<QRect>& monitors,
                                const std::optional<QRect>& current = std::nullopt);
inline constexpr int LoupeDrift = 24;

// The monitor that holds `point`, or the nearest one; an empty rectangle when there are none.
QRect monitorFor(QPoint point, const QList<QRect>& monitors);
