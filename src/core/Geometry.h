#pragma once

#include <QPointF>
#include <QtGlobal>

// Angles are degrees, 0 pointing right and growing clockwise on the screen (y points down).

// The same direction in [0, 360).
float normalizeAngle(float degrees);
// Limited to [-1, 1], for the arguments of arc cosine and arc sine.
float clampUnit(float value);
// Direction from `pivot` to (x, y) in radians, clockwise on the screen, in (-pi/2, 3pi/2]; all in window pixels.
float pivotAngle(float x, float y, QPointF pivot);
// How long a slide may grow: the desktop's diagonal plus a margin, or the user's own bound when larger.
qint32 maxSlideLength(qint32 maxLengthOption, int desktopWidth, int desktopHeight);
// The point of a slide `length` pixels long at `degrees` from `pivot`.
QPointF slidePoint(QPointF pivot, float length, float degrees);
