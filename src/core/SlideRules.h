#pragma once

#include <QPoint>
#include <QPointF>

#include "InstrumentState.h"

// What a slide drag keeps: the slide's angle (it only grows or shrinks along itself) or its length (it only
// turns).
struct DragLocks {
    bool angle = false;
    bool length = false;
};

// Turns and extends `slide` so that the point of it the pointer holds stays under the pointer as the pointer
// moves from `from` to `to` (window pixels; `pivot` likewise). With `linkAngles` the other slide turns by the
// same amount. Neither clamps nor rounds: the next frame does.
void dragSlide(InstrumentState& state, QPointF pivot, Slide slide, QPoint from, QPoint to, DragLocks locks,
               bool linkAngles);

// Whether two directions (degrees) lie less than `limit` degrees apart around the circle.
bool directionsWithin(float a, float b, float limit);

// The angle a dragged slide settles on: a multiple of 45 degrees (90 for short slides) when `angle` lies within
// a few pixels' worth of it at the slide's point, else `angle` itself. `pointerDirection` (degrees) widens the
// catch of short slides. A snapped angle keeps the turn it was stored in.
float stickyAngle(float angle, float length, float pointerDirection);
// Both slides snapped, as every frame of a drag does while sticky angles are on.
void applyStickyAngles(InstrumentState& state, float pointerDirection);
