#include "Compositor.h"

#include <QPainter>

#include <algorithm>

QRect Compositor::layerBounds() const {
    QRect r;
    for (const auto& l : m_layers)
        if (l->isVisible() && !l->coversPaintArea()) r = r.united(l->paintBounds());
    return r;
}

void Compositor::repaint() {
    for (const auto& l : m_layers) l->prepareToPaint();
    m_pictureRect = layerBounds().intersected(QRect(QPoint(0, 0), m_size));
    layOutPieces();
    auto& pieces = m_picture.pieces();
    for (size_t i = 0; i < pieces.size(); ++i)
        paintPiece(pieces[i], m_pieceLayers.data() + m_pieceFirst[i], m_pieceFirst[i + 1] - m_pieceFirst[i]);
    m_layers.markClean();
}

void Compositor::layOutPieces() {
    m_picture.recycle();
    m_pieceLayers.clear();
    m_pieceFirst.assign(1, 0);
    const QRect area = m_pictureRect;
    if (area.isEmpty()) return;
    struct Run {
        int left, right, layer;
    };
    std::vector<Run> runs;
    // Bands start at multiples of BandRows, so that pieces stay put while the instrument moves a little.
    const int firstBand = area.top() - ((area.top() % BandRows) + BandRows) % BandRows;
    for (int band = firstBand; band <= area.bottom(); band += BandRows) {
        const int top = std::max(band, area.top()), bottom = std::min(band + BandRows, area.bottom() + 1);
        runs.clear();
        for (int i = 0, n = m_layers.count(); i < n; ++i) {
            const Layer& l = m_layers.at(i);
            if (!l.isVisible() || l.coversPaintArea()) continue;
            auto [left, right] = l.rowExtent(top, bottom);
            left = std::max(left, area.left());
            right = std::min(right, area.right() + 1);
            if (left < right) runs.push_back(Run{left, right, i});
        }
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.left < b.left; });
        for (size_t k = 0; k < runs.size();) {
            int right = runs[k].right;
            const size_t first = k;
            while (++k < runs.size() && runs[k].left <= right + JoinGap) right = std::max(right, runs[k].right);
            m_picture.add(QRect(runs[first].left, top, right - runs[first].left, bottom - top));
            const size_t from = m_pieceLayers.size();
            for (size_t j = first; j < k; ++j) m_pieceLayers.push_back(runs[j].layer);
            std::sort(m_pieceLayers.begin() + long(from), m_pieceLayers.end());
            m_pieceFirst.push_back(int(m_pieceLayers.size()));
        }
    }
}

void Compositor::paintPiece(FramePicture::Piece& piece, const int* layers, int count) {
    Bitmap& out = piece.pixels;
    if (out.isEmpty()) return;
    out.clear(m_background);
    // One painter for all layers of the piece: opening one per layer costs more than most layers' pixels.
    QPainter painter(&out.image());
    const QPoint origin = piece.rect.topLeft();
    int next = 0;
    for (int i = 0, n = m_layers.count(); i < n; ++i) {
        Layer& l = m_layers.at(i);
        const bool listed = next < count && layers[next] == i;
        if (listed) ++next;
        if (l.isVisible() && (listed || l.coversPaintArea())) l.paint(painter, origin);
    }
}

Bitmap Compositor::paintArea(const QRect& area, const Layer* skip) const {
    Bitmap out(QImage::Format_ARGB32_Premultiplied);
    out.setSize(area.width(), area.height());
    if (out.isEmpty()) return out;
    out.clear(0);
    QPainter painter(&out.image());
    for (const auto& l : m_layers)
        if (l->isVisible() && l.get() != skip) l->paint(painter, area.topLeft());
    return out;
}
