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

void setPlatform(Platform* instance) {
    g_platform = instance;
}
