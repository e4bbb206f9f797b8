/*
 * Adds each change both to the current frame and to every buffer's backlog, so a buffer that sat
 * out several frames still gets all it missed from showIn().
 */
#include "BufferDamage.h"

int BufferDamage::addBuffer() {
    m_behind.emplace_back(QRect(QPoint(0, 0), m_size));
    return int(m_behind.size()) - 1;
}

void BufferDamage::changed(const QRegion& area) {
    const QRegion clipped = area.intersected(QRect(QPoint(0, 0), m_size));
    if (clipped.isEmpty()) return;
    m_frame += clipped;
    for (QRegion& b : m_behind) b += clipped;
}

QRegion BufferDamage::showIn(int buffer) {
    QRegion copy;
    if (buffer >= 0 && buffer < bufferCount()) copy = std::exchange(m_behind[size_t(buffer)], QRegion());
    m_frame = QRegion();
    return copy;
}
