#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "Bitmap.h"
#include "core/Region.h"

// What the desktop behind the instrument looked like when last seen, for edges smoothed against it. Every
// look is laid over the earlier ones, so that where the instrument hides the desktop now, the desktop seen
// there before remains.
class DesktopBackdrop {
public:
    // The part of the desktop worth looking at for a frame covering `box`: a margin around it, so that small
    // moves stay covered, within the image of `imageSize`.
    static QRect areaAround(const QRect& box, QSize imageSize);

    // Takes `seen`, a picture of the desktop over `area` (window coordinates), leaving out the pixels of
    // `instrument` (what the screen showed of the instrument itself). Where nothing was ever seen, `fill`.
    void take(const QImage& seen, const QRect& area, const Region& instrument, quint32 fill);
    void clear();

    bool covers(const QRect& area) const { return m_rect.contains(area); }
    // The remembered picture and the window rectangle it covers.
    const Bitmap& picture() const { return m_picture; }
    QRect rect() const { return m_rect; }

private:
    void growTo(const QRect& area, quint32 fill);

    Bitmap m_picture;
    QRect m_rect;
};
