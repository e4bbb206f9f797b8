#pragma once

#include <QImage>
#include <QRect>

#include <vector>

#include "Bitmap.h"

// A frame's picture kept in pieces: disjoint rectangles (image pixels), each with pixels of its own, that
// together hold every pixel the layers can touch and little else. A long slide across the desktop makes a few
// hundred small pieces along it, not one picture of its bounding box. Pieces run top to bottom in bands of
// equal rows, left to right within a band. A copy shares the pieces' pixels until either side paints on them.
class FramePicture {
public:
    struct Piece {
        QRect rect;
        Bitmap pixels{QImage::Format_ARGB32_Premultiplied};
    };

    bool isEmpty() const { return m_pieces.empty(); }
    void clear() { m_pieces.clear(); }
    std::vector<Piece>& pieces() { return m_pieces; }
    const std::vector<Piece>& pieces() const { return m_pieces; }
    // Adds a piece of `rect` with pixels of its size (not yet set), or with `pixels`; pieces must come in band
    // order.
    Piece& add(const QRect& rect);
    Piece& add(const QRect& rect, Bitmap pixels);

    QRect boundingRect() const;
    qint64 pixelCount() const;
    // The pixel at image point (x, y); 0 where no piece lies.
    quint32 pixel(int x, int y) const;
    // Copies `part`, whose pixel (0, 0) lies at `at`, into the pieces it overlaps.
    void paste(const QImage& part, QPoint at);
    // The pixels of `area`, transparent where no piece lies.
    QImage toImage(const QRect& area) const;

private:
    std::vector<Piece> m_pieces;
};
