#include "Magnifier.h"

#include <QVector>

#include <algorithm>

namespace {

// The frame: a dark ring with a light line inside it, so it shows on light and dark desktops alike.
constexpr int FrameWidth = 3, FrameLightWidth = 1;

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Grid lines darken light pixels and lighten dark ones, so the pixel's colour still shows through them.
quint32 gridShade(quint32 c) {
    const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    const bool light = r * 299 + g * 587 + b * 114 >= 128 * 1000;
    const auto shade = [light](int v) { return light ? v * 3 / 4 : v + (255 - v) / 3; };
    return 0xff000000u | quint32(shade(r)) << 16 | quint32(shade(g)) << 8 | quint32(shade(b));
}

void fill(quint32* line, int from, int to, quint32 pixel) {
    if (to > from) std::fill(line + from, line + to, pixel);
}

} // namespace

Magnifier::Magnifier(int size, int zoom)
    : m_size(std::max(size, 2 * FrameWidth + 2)), m_zoom(std::max(zoom, 1)), m_cellOrigin(m_size / 2 - m_zoom / 2) {
    // Cells that show at least one picture pixel, on the side of the point's cell with more of them.
    const int before = (m_cellOrigin + m_zoom - 1) / m_zoom;
    const int after = (m_size - m_cellOrigin - m_zoom + m_zoom - 1) / m_zoom;
    m_reach = std::max({before, after, 0});
    m_sampleIndex.resize(size_t(m_size));
    m_gridLine.resize(size_t(m_size));
    for (int i = 0; i < m_size; ++i) {
        const int offset = i - m_cellOrigin;
        m_sampleIndex[size_t(i)] = std::clamp(floorDiv(offset, m_zoom) + m_reach, 0, 2 * m_reach);
        m_gridLine[size_t(i)] = hasGrid() && offset - floorDiv(offset, m_zoom) * m_zoom == 0;
    }
    buildRows();
}

void Magnifier::buildRows() {
    // A pixel lies inside a circle of diameter d about the picture's centre when its own centre does.
    const auto span = [this](int y, int diameter, int& left, int& right) {
        const qint64 dy = 2 * y + 1 - m_size;
        left = right = m_size / 2;
        for (int x = 0; x < m_size / 2; ++x) {
            const qint64 dx = 2 * x + 1 - m_size;
            if (dx * dx + dy * dy <= qint64(diameter) * diameter) {
                left = x;
                right = m_size - x;
                return;
            }
        }
    };
    m_rows.assign(size_t(m_size), Row{});
    RegionRowBuilder shape;
    for (int y = 0; y < m_size; ++y) {
        Row& r = m_rows[size_t(y)];
        span(y, m_size, r.outerLeft, r.outerRight);
        span(y, m_size - 2 * (FrameWidth - FrameLightWidth), r.lightLeft, r.lightRight);
        span(y, m_size - 2 * FrameWidth, r.innerLeft, r.innerRight);
        shape.addRun(y, r.outerLeft, r.outerRight);
    }
    m_shape = shape.take();
}

QRect Magnifier::sampleRect(QPoint pixel) const {
    return QRect(pixel - QPoint(m_reach, m_reach), QSize(2 * m_reach + 1, 2 * m_reach + 1));
}

QRect Magnifier::pointCell() const {
    const int line = hasGrid() ? 1 : 0;
    return QRect(m_cellOrigin + line, m_cellOrigin + line, m_zoom - line, m_zoom - line);
}

void Magnifier::paintFrameRow(quint32* line, const Row& r) const {
    fill(line, 0, r.outerLeft, 0);
    fill(line, r.outerLeft, r.lightLeft, FrameColor);
    fill(line, r.lightLeft, r.innerLeft, FrameLightColor);
    fill(line, r.innerRight, r.lightRight, FrameLightColor);
    fill(line, r.lightRight, r.outerRight, FrameColor);
    fill(line, r.outerRight, m_size, 0);
}

QImage Magnifier::picture(const QImage& given) const {
    const QSize wanted(2 * m_reach + 1, 2 * m_reach + 1);
    QImage sample = given.size() == wanted ? given.convertToFormat(QImage::Format_ARGB32) : QImage();
    if (sample.isNull()) {
        sample = QImage(wanted, QImage::Format_ARGB32);
        sample.fill(0xff000000u);
    }
    QImage out(m_size, m_size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < m_size; ++y) {
        const Row& r = m_rows[size_t(y)];
        auto* line = reinterpret_cast<quint32*>(out.scanLine(y));
        paintFrameRow(line, r);
        const auto* src = reinterpret_cast<const quint32*>(sample.constScanLine(m_sampleIndex[size_t(y)]));
        const bool gridRow = m_gridLine[size_t(y)];
        for (int x = r.innerLeft; x < r.innerRight; ++x) {
            const quint32 c = src[m_sampleIndex[size_t(x)]] | 0xff000000u;
            line[x] = gridRow || m_gridLine[size_t(x)] ? gridShade(c) : c;
        }
    }
    paintMarker(out, sample.pixel(m_reach, m_reach));
    return out;
}

void Magnifier::paintMarker(QImage& out, quint32 pointPixel) const {
    // A ring on the lines around the point's pixel (just outside it without a grid), black or white, whichever
    // stands out from the pixel.
    const int r = (pointPixel >> 16) & 0xff, g = (pointPixel >> 8) & 0xff, b = pointPixel & 0xff;
    const quint32 ink = r * 299 + g * 587 + b * 114 >= 128 * 1000 ? 0xff000000u : 0xffffffffu;
    const int first = m_cellOrigin - (hasGrid() ? 0 : 1), last = m_cellOrigin + m_zoom;
    if (first < 0 || last >= m_size) return;
    for (int i = first; i <= last; ++i) {
        for (const QPoint p : {QPoint(i, first), QPoint(i, last), QPoint(first, i), QPoint(last, i)})
            reinterpret_cast<quint32*>(out.scanLine(p.y()))[p.x()] = ink;
    }
}

QImage Magnifier::sample(const LoupeSources& s) {
    QImage out = s.screen.size() == s.area.size() ? s.screen.convertToFormat(QImage::Format_ARGB32) : QImage();
    if (out.isNull() || out.size() != s.area.size()) {
        out = QImage(s.area.size(), QImage::Format_ARGB32);
        out.fill(0xff000000u);
    }
    const QRect unseen = s.unseen.intersected(s.area).translated(-s.area.topLeft());
    for (int y = unseen.top(); y <= unseen.bottom(); ++y)
        fill(reinterpret_cast<quint32*>(out.scanLine(y)), unseen.left(), unseen.right() + 1, UnseenColor);
    // The outline's rectangles near the point, taken once: a long slide's outline has thousands, its frame
    // hundreds of pieces, of which only a few lie near.
    QVector<QRect> nearOutline;
    for (const QRect& r : s.outline.rects())
        if (const QRect part = r.intersected(s.area); !part.isEmpty()) nearOutline.append(part);
    for (const FramePicture::Piece& piece : s.frame.pieces()) {
        if (!piece.rect.intersects(s.area) || piece.pixels.isEmpty()) continue;
        const QImage& pixels = piece.pixels.image();
        for (const QRect& r : nearOutline) {
            const QRect part = r.intersected(piece.rect);
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const auto* src = reinterpret_cast<const quint32*>(pixels.constScanLine(y - piece.rect.top()));
                auto* dst = reinterpret_cast<quint32*>(out.scanLine(y - s.area.top()));
                for (int x = part.left(); x <= part.right(); ++x)
                    dst[x - s.area.left()] = src[x - piece.rect.left()] | 0xff000000u;
            }
        }
    }
    return out;
}
