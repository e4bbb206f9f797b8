/*
 * Gathers bursts of changes into single writes, using one timer and the time of the last write.
 */
#include "SettingsSaver.h"

#include "platform/Platform.h"

#include <utility>

SettingsSaver::SettingsSaver(Write write, Told told) : m_write(std::move(write)), m_told(std::move(told)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SettingsSaver::saveNow);
}

void SettingsSaver::saveSoon() {
    m_pending = true;
    if (m_timer.isActive()) return;
    // The clock wraps at 32 bits; the difference does not.
    const quint32 since = m_lastWrite ? platform().milliseconds() - *m_lastWrite : quint32(MinIntervalMs);
    // With the last write 300 ms ago, the timer waits the remaining 700 ms.
    if (since >= quint32(MinIntervalMs))
        saveNow();
    else
        m_timer.start(MinIntervalMs - int(since));
}

void SettingsSaver::flush() {
    if (m_pending) saveNow();
}

void SettingsSaver::saveNow() {
    m_timer.stop();
    // Cleared before writing, so a change reported during the write stays pending.
    m_pending = false;
    m_lastWrite = platform().milliseconds();
    m_told(m_write());
}
