#pragma once

#include <QRect>

#include <optional>

#include "core/Region.h"
#include "render/DesktopLooks.h"
#include "render/EdgeDetector.h"

class WindowPlacement;

// Finds the edge on screen that a slide dragged with Super held lies down on. It looks at the desktop around the
// slide, leaving out what the program itself shows there: at a drag's first look everything the slide can
// reach, then at every frame the band along the slide, laid over what was seen before, since a slide that lies
// on an edge hides it.
class EdgeSnapper {
public:
    // The angle for `slide`, or nothing. `shown` is what the program shows on the screen now, in desktop
    // coordinates like the slide; `placement` puts them on the screen.
    std::optional<float> find(const SlideRay& slide, const Region& shown, const WindowPlacement& placement);
    // A new drag: what was seen belongs to the last one.
    void forget();

private:
    Region hiddenNow(const Region& shown);
    void look(const QRect& area, const Region& hidden, const WindowPlacement& placement);

    DesktopLooks m_looks{LooksMaxPixels};
    // The outlines shown lately, in two stretches of time: where they lay, the windows below may still be
    // drawing themselves again.
    Region m_shownLately, m_shownBefore;
    quint32 m_lateSince = 0;

    // Everything the slide can reach, and a half again for the looks of a pivot that moved.
    static constexpr qint64 LooksMaxPixels =
        qint64(2 * EdgeDetector::MaxRadius + 8) * qint64(2 * EdgeDetector::MaxRadius + 8) * 3 / 2;
};
