#include "Compositor.h"

#include "PixelOps.h"

#include <QPainter>

#include <algorithm>
#include <optional>

QRect Compositor::layerBounds() const {
    QRect r;
    for (const auto& l : m_layers)
        if (l->isVisible() && !l->coversPaintArea()) r = r.united(l->paintBounds());
    return r;
}

namespace {

quint64 sizeKey(QSize s) {
    return quint64(quint32(s.width())) << 32 | quint32(s.height());
}

} // namespace

void Compositor::repaint() {
    for (const auto& l : m_layers) l->prepareToPaint();
    m_pictureRect = layerBounds().intersected(QRect(QPoint(0, 0), m_size));

    std::swap(m_now, m_last);
    std::swap(m_picture, m_lastPicture);
    m_now.keys.clear();
    m_now.covering.clear();
    for (int i = 0, n = m_layers.count(); i < n; ++i) {
        const Layer& l = m_layers.at(i);
        m_now.keys.push_back(l.paintKey());
        if (l.isVisible() && l.coversPaintArea()) m_now.covering.push_back(i);
    }
    m_now.background = m_background;
    layOutPieces();

    // The last repaint's pieces came in the same order: band by band, left to right.
    auto& pieces = m_picture.pieces();
    auto& last = m_lastPicture.pieces();
    std::vector<bool> kept(last.size(), false);
    m_now.runs.clear();
    m_now.runFirst.assign(1, 0);
    m_now.tags.assign(pieces.size(), 0);
    const auto before = [](const QRect& a, const QRect& b) {
        return a.top() < b.top() || (a.top() == b.top() && a.left() < b.left());
    };
    size_t j = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        FramePicture::Piece& p = pieces[i];
        while (j < last.size() && before(last[j].rect, p.rect)) ++j;
        if (j < last.size() && last[j].rect == p.rect && keeps(i, j)) {
            p.pixels = std::move(last[j].pixels);
            kept[j] = true;
            m_now.tags[i] = m_last.tags[j];
            m_now.runs.insert(m_now.runs.end(), m_last.runs.begin() + m_last.runFirst[j],
                              m_last.runs.begin() + m_last.runFirst[j + 1]);
        } else {
            p.pixels = ownPixels(p.rect.size());
            // A piece along a turned slide is mostly clear: only what its layers touched is scanned.
            std::span<const std::pair<int, int>> touched;
            if (paintPiece(i)) touched = m_touched;
            appendCoveredRuns(p.pixels, p.rect.topLeft(), m_now.runs, touched);
        }
        m_now.runFirst.push_back(int(m_now.runs.size()));
    }

    // What this repaint dropped is spare for the next one, when the window no longer shows it; older spares go.
    m_spare.clear();
    for (size_t k = 0; k < last.size(); ++k)
        if (!kept[k] && !last[k].pixels.isEmpty())
            m_spare.emplace(sizeKey(last[k].rect.size()), std::move(last[k].pixels));
    m_lastPicture.clear();
    m_layers.markClean();
}

bool Compositor::keeps(size_t piece, size_t lastPiece) const {
    if (!m_now.covering.empty() || !m_last.covering.empty() || m_now.background != m_last.background) return false;
    const int n = m_now.first[piece + 1] - m_now.first[piece];
    if (n != m_last.first[lastPiece + 1] - m_last.first[lastPiece]) return false;
    const int* now = m_now.layers.data() + m_now.first[piece];
    const int* then = m_last.layers.data() + m_last.first[lastPiece];
    for (int k = 0; k < n; ++k) {
        const size_t layer = size_t(now[k]);
        if (now[k] != then[k] || layer >= m_last.keys.size()) return false;
        if (!m_now.keys[layer] || m_now.keys[layer] != m_last.keys[layer]) return false;
    }
    return true;
}

Bitmap Compositor::ownPixels(QSize size) {
    auto [from, to] = m_spare.equal_range(sizeKey(size));
    for (auto it = from; it != to; ++it) {
        // The window may still show them.
        if (!it->second.image().isDetached()) continue;
        Bitmap out = std::move(it->second);
        m_spare.erase(it);
        return out;
    }
    Bitmap out(QImage::Format_ARGB32_Premultiplied);
    out.setSizeUnset(size.width(), size.height()); // painted all over next
    return out;
}

void Compositor::repaintPiece(size_t piece) {
    FramePicture::Piece& p = m_picture.pieces()[piece];
    p.pixels = ownPixels(p.rect.size());
    paintPiece(piece);
    m_now.tags[piece] = 0;
}

Region Compositor::coveredRegion(const QRect& clip) const {
    RegionRowBuilder builder;
    // A band a row at most, and no more rectangles than runs: the region of a long slide grows to thousands of
    // both, and growing them step by step cost more than filling them.
    builder.reserve(size_t(std::max(0, m_pictureRect.height())), m_now.runs.size());
    const auto& pieces = m_picture.pieces();
    std::vector<int> next;
    // The pieces of a band share their rows: each row takes the runs of the band's pieces, left to right.
    for (size_t first = 0; first < pieces.size();) {
        size_t end = first;
        while (end < pieces.size() && pieces[end].rect.top() == pieces[first].rect.top()) ++end;
        next.assign(m_now.runFirst.begin() + long(first), m_now.runFirst.begin() + long(end));
        const int top = std::max(pieces[first].rect.top(), clip.top());
        const int bottom = std::min(pieces[first].rect.bottom(), clip.bottom());
        for (int y = pieces[first].rect.top(); y <= pieces[first].rect.bottom(); ++y)
            for (size_t i = first; i < end; ++i)
                for (int& k = next[i - first]; k < m_now.runFirst[i + 1] && m_now.runs[size_t(k)].y == y; ++k) {
                    const CoveredRun& r = m_now.runs[size_t(k)];
                    if (y >= top && y <= bottom)
                        builder.addRun(y, std::max(r.left, clip.left()), std::min(r.right, clip.right() + 1));
                }
        first = end;
    }
    return builder.take();
}

void Compositor::layOutPieces() {
    m_picture.clear();
    m_now.layers.clear();
    m_now.first.assign(1, 0);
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
            m_picture.add(QRect(runs[first].left, top, right - runs[first].left, bottom - top), Bitmap());
            const size_t from = m_now.layers.size();
            for (size_t j = first; j < k; ++j) m_now.layers.push_back(runs[j].layer);
            std::sort(m_now.layers.begin() + long(from), m_now.layers.end());
            m_now.first.push_back(int(m_now.layers.size()));
        }
    }
}

bool Compositor::paintPiece(size_t piece) {
    FramePicture::Piece& p = m_picture.pieces()[piece];
    Bitmap& out = p.pixels;
    if (out.isEmpty()) return false;
    out.clear(m_background);
    m_touched.assign(size_t(out.height()), {out.width(), 0});
    const int* listed = m_now.layers.data() + m_now.first[piece];
    const int* const listedEnd = m_now.layers.data() + m_now.first[piece + 1];
    auto covering = m_now.covering.begin();
    // One painter for all layers of the piece that need one: opening one per layer costs more than most
    // layers' pixels, and a piece along a turned slide needs none.
    std::optional<QPainter> painter;
    QImage& image = out.image();
    const QPoint origin = p.rect.topLeft();
    // The layers shown at the repaint, in stack order: the piece's own and those that fill everything.
    while (listed != listedEnd || covering != m_now.covering.end()) {
        const bool own = covering == m_now.covering.end() || (listed != listedEnd && *listed < *covering);
        Layer& layer = m_layers.at(own ? *listed++ : *covering++);
        if (layer.paintInto(image, origin, &m_touched)) continue;
        if (!painter) painter.emplace(&image);
        layer.paint(*painter, origin);
    }
    return !painter && (m_background >> 24) == 0;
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
