#pragma once

#include <QtGlobal>

// Tells a tray icon's single left click from a double click. A click is held back for the double-click
// interval: a second click within it makes a double click, and only a click that stays alone counts as a
// single click (which opens the left-click menu). Tray hosts report clicks differently: an embedded icon sees
// each press and then a double click of its own; a status-notifier host sends one activation per click, or
// one for the double click. Both forms give one double click here. Times are milliseconds of a clock that
// wraps at 32 bits.
class TrayClickRule {
public:
    enum class Outcome { None, Pending, Single, Double };

    explicit TrayClickRule(int intervalMs) : m_intervalMs(intervalMs > 0 ? intervalMs : 0) {}

    // A left click at `now`: Double when it follows a waiting click within the interval, else Pending.
    Outcome click(quint32 now);
    // The host reported a double click at `now`. None when its clicks already made that double click.
    Outcome doubleClick(quint32 now);
    // Single once a waiting click has stood alone for the whole interval, else None.
    Outcome poll(quint32 now);
    // Milliseconds until poll() can give Single; -1 when no click waits.
    int msUntilDue(quint32 now) const;
    bool isPending() const { return m_pending; }
    int intervalMs() const { return m_intervalMs; }

private:
    bool within(quint32 since, quint32 now) const { return quint32(now - since) <= quint32(m_intervalMs); }

    int m_intervalMs;
    bool m_pending = false;
    quint32 m_pendingSince = 0;
    bool m_doubled = false; // a double click was made of clicks; the host's own report of it is still to come
    quint32 m_doubledAt = 0;
};
