#include "FramePicture.h"

#include <QPainter>

void FramePicture::recycle() {
    m_spare.clear();
    std::swap(m_spare, m_pieces);
    m_nextSpare = 0;
}

FramePicture::Piece& FramePicture::add(const QRect& rect) {
    Piece& p = m_pieces.emplace_back();
    p.rect = rect;
    // Frames in a row mostly have pieces of the same sizes in the same order.
    if (m_nextSpare < m_spare.size() && m_spare[m_nextSpare].rect.size() == rect.size())
        p.pixels = std::move(m_spare[m_nextSpare].pixels);
    ++m_nextSpare;
    p.pixels.setSize(rect.width(), rect.height());
    return p;
}

QRect FramePicture::boundingRect() const {
    QRect r;
    for (const Piece& p : m_pieces) r = r.united(p.rect);
    return r;
}

qint64 FramePicture::pixelCount() const {
    qint64 n = 0;
    for (const Piece& p : m_pieces) n += qint64(p.rect.width()) * p.rect.height();
    return n;
}

quint32 FramePicture::pixel(int x, int y) const {
    for (const Piece& p : m_pieces)
        if (p.rect.contains(x, y) && !p.pixels.isEmpty()) return p.pixels.pixel(x - p.rect.left(), y - p.rect.top());
    return 0;
}

void FramePicture::paste(const QImage& part, QPoint at) {
    const QRect area(at, part.size());
    for (Piece& p : m_pieces) {
        if (!p.rect.intersects(area) || p.pixels.isEmpty()) continue;
        QPainter painter(&p.pixels.image());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at - p.rect.topLeft(), part);
    }
}

QImage FramePicture::toImage(const QRect& area) const {
    QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(0u);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Piece& p : m_pieces)
        if (p.rect.intersects(area)) painter.drawImage(p.rect.topLeft() - area.topLeft(), p.pixels.image());
    return out;
}
