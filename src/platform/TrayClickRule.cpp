/*
 * Holds one waiting click and the memory of one finished double click; with no timer here, the
 * caller must call poll() once msUntilDue() has run out.
 */
#include "TrayClickRule.h"

TrayClickRule::Outcome TrayClickRule::click(quint32 now) {
    if (m_pending && within(m_pendingSince, now)) {
        m_pending = false;
        m_doubled = true;
        m_doubledAt = now;
        return Outcome::Double;
    }
    m_pending = true;
    m_pendingSince = now;
    return Outcome::Pending;
}

TrayClickRule::Outcome TrayClickRule::doubleClick(quint32 now) {
    const bool counted = m_doubled && within(m_doubledAt, now);
    // Forgotten after one report, so the next one counts by itself.
    m_doubled = false;
    if (counted) return Outcome::None;
    m_pending = false;
    return Outcome::Double;
}

TrayClickRule::Outcome TrayClickRule::poll(quint32 now) {
    if (!m_pending || quint32(now - m_pendingSince) < quint32(m_intervalMs)) return Outcome::None;
    m_pending = false;
    return Outcome::Single;
}

int TrayClickRule::msUntilDue(quint32 now) const {
    if (!m_pending) return -1;
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const quint32 waited = now - m_pendingSince;
    return waited >= quint32(m_intervalMs) ? 0 : int(quint32(m_intervalMs) - waited);
}
