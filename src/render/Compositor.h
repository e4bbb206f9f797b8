#pragma once

#include <QRect>
#include <QSize>

#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "Bitmap.h"
#include "FramePicture.h"
#include "LayerStack.h"
#include "PixelOps.h"
#include "core/Region.h"

// Layers painted bottom first over a background colour into a picture of the image (window pixels). The
// picture is kept in pieces along the runs of each band of rows that the layers can touch, so a frame costs
// what the instrument covers, not its bounding box and not the desktop; a piece whose layers did not change
// since the last repaint keeps its pixels, so a frame costs what moved.
class Compositor {
public:
    LayerStack& layers() { return m_layers; }
    const LayerStack& layers() const { return m_layers; }

    // Background, premultiplied ARGB; 0 paints over nothing, so each pixel's alpha is its coverage.
    quint32 background() const { return m_background; }
    void setBackground(quint32 argb) { m_background = argb; }
    // The whole image, window pixels.
    QSize size() const { return m_size; }
    void setSize(QSize s) { m_size = s; }

    // Brings the picture up to date with every visible layer: pieces whose layers changed are painted afresh,
    // the others keep their pixels and tags.
    void repaint();
    // The pixels the last repaint() put anything on (alpha not 0, before any tag's work), within `clip`.
    Region coveredRegion(const QRect& clip) const;
    // Piece i's part of it, row by row.
    std::span<const CoveredRun> coverage(size_t piece) const {
        return {m_now.runs.data() + m_now.runFirst[piece], m_now.runs.data() + m_now.runFirst[piece + 1]};
    }
    // What the picture's owner did to piece i's pixels after they were painted (0: nothing yet). A repaint
    // that keeps a piece keeps its tag.
    quint64 tag(size_t piece) const { return m_now.tags[piece]; }
    void setTag(size_t piece, quint64 tag) { m_now.tags[piece] = tag; }
    // Paints piece i afresh from its layers, as repaint() did, into pixels of its own; its tag becomes 0.
    void repaintPiece(size_t piece);
    // Paints the visible layers but `skip` over nothing into a picture of `area` alone (premultiplied).
    Bitmap paintArea(const QRect& area, const Layer* skip = nullptr) const;
    // The picture was brought up to date by hand (a step painted over it after repaint()).
    void markPainted() { m_layers.markClean(); }

    // The picture as last painted (premultiplied ARGB), and the image rectangle its pieces lie in.
    const FramePicture& picture() const { return m_picture; }
    FramePicture& picture() { return m_picture; }
    QRect pictureRect() const { return m_pictureRect; }

    // The union of the paint bounds of the visible layers that decide the paint area.
    QRect layerBounds() const;

    // Rows per band of pieces, and the widest gap between two runs of a band that still joins them.
    static constexpr int BandRows = 64;
    static constexpr int JoinGap = 24;

private:
    // A repaint's picture with what decided its pieces.
    struct Painted {
        // For each piece, the layers (stack indexes, ascending) whose runs it holds: layers from first[i] to
        // first[i + 1].
        std::vector<int> layers;
        std::vector<int> first;
        // Each piece's covered runs, row by row: runs from runFirst[i] to runFirst[i + 1].
        std::vector<CoveredRun> runs;
        std::vector<int> runFirst;
        std::vector<quint64> tags;
        // Every layer's key as painted, by stack index.
        std::vector<std::optional<PaintKey>> keys;
        quint32 background = 0;
        // The layers that fill whatever is painted, shown at the repaint (stack indexes, ascending).
        std::vector<int> covering;
    };

    void layOutPieces();
    bool keeps(size_t piece, size_t lastPiece) const;
    // Paints piece i; true when every layer said which columns it touched (in m_touched), the rest clear.
    bool paintPiece(size_t piece);
    // Pixels for a piece of `size` that nothing else holds: a spare one or new ones.
    Bitmap ownPixels(QSize size);

    LayerStack m_layers;
    quint32 m_background = 0xff000000;
    QSize m_size;
    FramePicture m_picture;
    QRect m_pictureRect;
    Painted m_now, m_last;
    FramePicture m_lastPicture;
    // Pixels of pieces the last repaint dropped, by size, for fresh pieces to paint into once the window has
    // let go of them.
    std::unordered_multimap<quint64, Bitmap> m_spare;
    TouchedColumns m_touched;
};
