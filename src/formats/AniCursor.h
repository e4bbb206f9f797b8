#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

// One picture of a cursor with its hot spot.
struct CursorFrame {
    QImage image; // ARGB32
    QPoint hotSpot;
};

// An animated cursor: its frames, and the steps that play them (frame index and duration of each step).
struct AnimatedCursor {
    QList<CursorFrame> frames;
    QList<int> sequence; // frame index of each step
    QList<int> rateMs;   // duration of each step, milliseconds
    int stepCount() const { return int(sequence.size()); }
};

// Reads a Windows animated cursor (RIFF "ACON": "anih", optional "rate" and "seq ", LIST "fram" of "icon"
// chunks, each a CUR or ICO file). Damaged or hostile data gives nothing, never a crash.
std::optional<AnimatedCursor> readAniCursor(const QByteArray& data);
std::optional<AnimatedCursor> readAniCursorFile(const QString& path);
// Reads the first image of a CUR or ICO file; an ICO's hot spot is its centre.
std::optional<CursorFrame> readCursorImage(const QByteArray& data);
