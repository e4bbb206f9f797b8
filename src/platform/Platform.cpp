/*
 * Holds the one Platform pointer the program works through. The first platform() call chooses by
 * the flag and keeps its choice; setPlatform() replaces it without taking ownership, and a null
 * pointer makes the next call choose again.
 */
#include "Platform.h"

#include "LayerShellPlatform.h"
#include "QtPlatform.h"

namespace {
Platform* g_platform = nullptr;
bool g_waylandOverlay = false;
} // namespace

Platform& platform() {
    if (!g_platform) {
        if (g_waylandOverlay) {
            static LayerShellPlatform overlaid;
            g_platform = &overlaid;
        } else {
            static QtPlatform real;
            g_platform = &real;
        }
    }
    return *g_platform;
}

void useWaylandOverlay() {
    g_waylandOverlay = true;
}

QList<QImage> Platform::grabScreens(const QList<QRect>& screenRects) {
    QList<QImage> out;
    for (const QRect& r : screenRects) out.append(grabScreen(r));
    return out;
}

void setPlatform(Platform* instance) {
    g_platform = instance;
}
