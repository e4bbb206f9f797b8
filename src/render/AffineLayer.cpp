#include "AffineLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

bool AffineLayer::hitTest(int x, int y) const {
    if (m_bitmap.isEmpty()) return false;
    const QPoint p = m_transform.inverseMapFixed(x, y);
    if (p.x() < 0 || p.y() < 0 || p.x() >= m_bitmap.width() || p.y() >= m_bitmap.height()) return false;
    return !m_opaqueHitsOnly || (m_bitmap.pixel(p.x(), p.y()) >> 24) != 0;
}

Rect AffineLayer::screenBounds() const {
    if (m_bitmap.isEmpty()) return Rect{};
    const double w = m_bitmap.width() - 1, h = m_bitmap.height() - 1;
    const QPointF c[4] = {m_transform.map({0, 0}), m_transform.map({w, 0}), m_transform.map({0, h}),
                          m_transform.map({w, h})};
    double minX = c[0].x(), maxX = c[0].x(), minY = c[0].y(), maxY = c[0].y();
    for (const QPointF& p : c) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    auto r = [](double v) { return qint32(std::clamp(std::nearbyint(v), -1e9, 1e9)); };
    return Rect{r(minX - 0.5), r(minY - 0.5), r(maxX + 0.5), r(maxY + 0.5)};
}

QRect AffineLayer::paintBounds() const {
    // screenBounds() rounds half-way values to even, which can leave the last column or row of a picture
    // outside; what is painted takes a pixel more on every side.
    const Rect b = screenBounds();
    return b.isEmpty() ? QRect() : QRect(b.left - 1, b.top - 1, b.width() + 2, b.height() + 2);
}

void AffineLayer::paint(QPainter& p, QPoint origin) {
    if (m_bitmap.isEmpty()) return;
    p.setTransform(m_transform.painterTransform() * QTransform::fromTranslate(-origin.x(), -origin.y()));
    // Linear pictures also get smooth outer edges, not only smooth insides, when they turn.
    const bool linear = m_bitmap.filter == Filter::Linear;
    p.setRenderHint(QPainter::SmoothPixmapTransform, linear);
    p.setRenderHint(QPainter::Antialiasing, linear);
    p.setCompositionMode(m_bitmap.drawMode == DrawMode::Opaque ? QPainter::CompositionMode_Source
                                                               : QPainter::CompositionMode_SourceOver);
    p.setOpacity(m_bitmap.masterAlpha / 255.0);
    p.drawImage(QPointF(0, 0), m_bitmap.image());
}
