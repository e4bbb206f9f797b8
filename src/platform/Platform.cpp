#include "Platform.h"

#include "QtPlatform.h"

namespace {
Platform* g_platform = nullptr;
}

Platform& platform() {
    if (!g_platform) {
        static QtPlatform real;
        g_platform = &real;
    }
    return *g_platform;
}

QList<QImage> Platform::grabScreens(const QList<QRect>& screenRects) {
    QList<QImage> out;
    for (const QRect& r : screenRects) out.append(grabScreen(r));
    return out;
}

void setPlatform(Platform* instance) {
    g_platform = instance;
}
