/*
 * Shifts a copy of a region between desktop and window coordinates, the two overloads moving it
 * opposite ways by the same offset.
 */
#include "WindowPlacement.h"

Region WindowPlacement::toWindow(const Region& desktopRegion) const {
    Region out = desktopRegion;
    const QPoint d = offset();
    if (!d.isNull()) out.translate(-d.x(), -d.y());
    return out;
}

Region WindowPlacement::fromWindow(const Region& windowRegion) const {
    Region out = windowRegion;
    const QPoint d = offset();
    if (!d.isNull()) out.translate(d.x(), d.y());
    return out;
}
