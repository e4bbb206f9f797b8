#pragma once

#include <QRect>
#include <QtGlobal>

// A rectangle as the skins and the renderer count it: right and bottom exclusive.
struct TRect {
    qint32 Left = 0, Top = 0, Right = 0, Bottom = 0;
    qint32 Width() const { return Right - Left; }
    qint32 Height() const { return Bottom - Top; }
    bool IsAllZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRect&) const = default;
};

struct TPoint {
    qint32 X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};
