/*
 * Keeps a picture as separate rectangles in image coordinates, and subtracts a piece's top-left
 * corner to reach its own pixels when reading or pasting.
 */
#include "FramePicture.h"

#include <QPainter>

FramePicture::Piece& FramePicture::add(const QRect& rect) {
    Bitmap pixels(QImage::Format_ARGB32_Premultiplied);
    pixels.setSize(rect.width(), rect.height());
    return add(rect, std::move(pixels));
}

// The returned reference holds only until the next add or clear, since a growing vector moves its
// pieces.
FramePicture::Piece& FramePicture::add(const QRect& rect, Bitmap pixels) {
    return m_pieces.emplace_back(Piece{rect, std::move(pixels)});
}

QRect FramePicture::boundingRect() const {
    QRect r;
    for (const Piece& p : m_pieces) r = r.united(p.rect);
    return r;
}

qint64 FramePicture::pixelCount() const {
    qint64 n = 0;
    // Widened before multiplying, so a large area can't overflow int.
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
        // Source replaces pixels, alpha included, so clear parts of `part` erase what was there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at - p.rect.topLeft(), part);
    }
}

QImage FramePicture::toImage(const QRect& area) const {
    QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(0u);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // With `area` at (90, 30), a piece at (100, 40) is drawn at (10, 10); the painter clips any
    // overhang.
    for (const Piece& p : m_pieces)
        if (p.rect.intersects(area)) painter.drawImage(p.rect.topLeft() - area.topLeft(), p.pixels.image());
    return out;
}
