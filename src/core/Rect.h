#pragma once

#include <QRect>
#include <QtGlobal>

// A rectangle as skins and frames count it: right and bottom exclusive, so an empty rectangle has equal edges.
struct Rect {
    qint32 left = 0, top = 0, right = 0, bottom = 0;

    qint32 width() const { return right - left; }
    qint32 height() const { return bottom - top; }
    bool isAllZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static Rect fromQRect(const QRect& r) { return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
    bool operator==(const Rect&) const = default;
};
