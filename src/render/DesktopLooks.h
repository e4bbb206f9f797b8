#pragma once

#include <QImage>
#include <QRect>

#include "core/Region.h"

// What the desktop showed where it was looked at during one gesture. Each look is laid over the earlier ones,
// so that where the instrument hides the desktop now, what was seen there before remains; pixels never seen
// are transparent.
class DesktopLooks {
public:
    // The looks together cover at most this many pixels; a look beyond starts afresh.
    explicit DesktopLooks(qint64 maxPixels) : m_maxPixels(maxPixels) {}

    // Takes `seen`, a picture of the desktop over `area`, leaving out the pixels of `hidden` (the same
    // coordinates).
    void take(const QImage& seen, const QRect& area, const Region& hidden);
    void clear();

    bool isEmpty() const { return m_picture.isNull(); }
    // The picture of all looks and where it lies.
    const QImage& picture() const { return m_picture; }
    QRect rect() const { return m_rect; }

private:
    void growTo(const QRect& area);

    qint64 m_maxPixels;
    QImage m_picture;
    QRect m_rect;
};
