#include "RepeatTimer.h"

#include <algorithm>

namespace {
// Differences on the wrapping clock: a later time minus an earlier one, as a signed count.
qint32 since(quint32 now, quint32 then) {
    return qint32(now - then);
}
} // namespace

void RepeatTimer::arm(int minIntervalMs, quint32 now) {
    m_active = true;
    m_minInterval = minIntervalMs;
    m_firstAt = now + FirstDelayMs;
}

bool RepeatTimer::takeStep(quint32 now) {
    if (!m_active || since(now, m_firstAt) < 0) return false;
    if (now - m_lastStep <= quint32(m_minInterval)) return false;
    m_lastStep = now;
    return true;
}

int RepeatTimer::msUntilNextStep(quint32 now) const {
    const qint32 untilFirst = -since(now, m_firstAt);
    const qint32 untilInterval = qint32(m_minInterval + 1) - qint32(std::min<quint32>(now - m_lastStep, 1u << 30));
    return std::max({0, untilFirst, untilInterval});
}
