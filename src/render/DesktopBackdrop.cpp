#include "DesktopBackdrop.h"

#include <QPainter>

namespace {
// Margin around the instrument's box kept in the backdrop, so small moves stay covered.
constexpr int Margin = 48;
} // namespace

QRect DesktopBackdrop::areaAround(const QRect& box, QSize imageSize) {
    return box.adjusted(-Margin, -Margin, Margin, Margin).intersected(QRect(QPoint(0, 0), imageSize));
}

void DesktopBackdrop::take(const QImage& seen, const QRect& area, const Region& instrument, quint32 fill) {
    if (area.isEmpty() || seen.size() != area.size()) return;
    Bitmap look;
    look.assign(seen);
    if (look.isEmpty()) return;
    for (const QRect& r : instrument.rects()) {
        const QRect part = r.intersected(area).translated(-area.topLeft());
        if (!part.isEmpty()) look.fillRect(part.left(), part.top(), part.right() + 1, part.bottom() + 1, 0u);
    }
    growTo(area, fill);
    QPainter p(&m_picture.image());
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(area.topLeft() - m_rect.topLeft(), look.image());
}

void DesktopBackdrop::clear() {
    m_picture = Bitmap();
    m_rect = QRect();
}

void DesktopBackdrop::growTo(const QRect& area, quint32 fill) {
    if (m_rect.contains(area)) return;
    // The new area alone: what lay outside it is too far from the instrument to matter any more.
    Bitmap grown;
    grown.setSize(area.width(), area.height());
    grown.clear(0xff000000u | (fill & 0x00ffffffu));
    if (!m_picture.isEmpty()) grown.draw(m_rect.left() - area.left(), m_rect.top() - area.top(), m_picture);
    m_picture = std::move(grown);
    m_rect = area;
}
