/*
 * Cuts the hidden pixels out of each look and paints the rest over one picture that grows to hold
 * it, whose pixel (0, 0) lies at m_rect's top left.
 */
#include "DesktopLooks.h"

#include <QPainter>

void DesktopLooks::take(const QImage& seen, const QRect& area, const Region& hidden) {
    if (area.isEmpty() || seen.size() != area.size()) return;
    QImage look = seen.convertToFormat(QImage::Format_ARGB32);
    {
        // The block ends this painter before `look` is itself drawn as an image.
        QPainter p(&look);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& r : hidden.rects()) {
            const QRect part = r.intersected(area).translated(-area.topLeft());
            if (!part.isEmpty()) p.fillRect(part, Qt::transparent);
        }
    }
    // Has to come before the painter is opened, as it may replace m_picture and move m_rect.
    growTo(area);
    QPainter p(&m_picture);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(area.topLeft() - m_rect.topLeft(), look);
}

void DesktopLooks::clear() {
    m_picture = QImage();
    m_rect = QRect();
}

void DesktopLooks::growTo(const QRect& area) {
    if (!m_picture.isNull() && m_rect.contains(area)) return;
    QRect wanted = m_picture.isNull() ? area : m_rect.united(area);
    // Looks far apart (the instrument moved on) need not be kept together: the new one alone is what matters.
    if (qint64(wanted.width()) * wanted.height() > m_maxPixels) {
        // The limit decides only whether looks are joined: a single area above it is still kept
        // whole.
        clear();
        wanted = area;
    }
    QImage grown(wanted.size(), QImage::Format_ARGB32);
    grown.fill(Qt::transparent);
    if (!m_picture.isNull()) {
        QPainter p(&grown);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(m_rect.topLeft() - wanted.topLeft(), m_picture);
    }
    m_picture = std::move(grown);
    m_rect = wanted;
}
