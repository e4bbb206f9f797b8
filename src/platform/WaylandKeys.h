#pragma once

#include <QString>
#include <Qt>

// Qt's key for an X keysym, as Qt's own X11 and Wayland platforms give it; `keypad` tells a keypad key.
struct QtKey {
    int key = 0;
    bool keypad = false;
    bool operator==(const QtKey&) const = default;
};
QtKey qtKeyFor(quint32 keysym);
