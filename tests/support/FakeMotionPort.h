#pragma once

#include "core/StepActions.h"

#include <QList>

// The pointer and the repeat as plain values: where the pointer is, where it was put, what was armed.
struct FakeMotionPort : MotionPort {
    QPoint at{0, 0};
    QList<QPoint> placed;
    int armedInterval = -1; // -1 while nothing repeats
    QPoint pointer() override { return at; }
    void placePointer(QPoint p) override {
        at = p;
        placed.append(p);
    }
    void armRepeat(int minIntervalMs) override { armedInterval = minIntervalMs; }
    void stopRepeat() override { armedInterval = -1; }
};
