#pragma once

#include <QRect>
#include <QSize>

#include <utility>
#include <vector>

#include "Bitmap.h"
#include "FramePicture.h"
#include "LayerStack.h"

// Layers painted bottom first over a background colour into a picture of the image (window pixels). The
// picture is kept in pieces along the runs of each band of rows that the layers can touch, so a frame costs
// what the instrument covers, not its bounding box and not the desktop.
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

    // Paints every visible layer now.
    void repaint();
    // Paints the visible layers but `skip` over nothing into a picture of `area` alone (premultiplied).
    Bitmap paintArea(const QRect& area, const Layer* skip = nullptr) const;
    // The picture was brought up to date by hand (a step painted over it after repaint()).
    void markPainted() { m_layers.markClean(); }

    // The picture as last painted (premultiplied ARGB), and the image rectangle its pieces lie in.
    const FramePicture& picture() const { return m_picture; }
    FramePicture& picture() { return m_picture; }
    QRect pictureRect() const { return m_pictureRect; }

    // Trades the picture for `other`, whose pieces the next repaint() reuses.
    void swapPicture(FramePicture& other) { std::swap(m_picture, other); }

    // The union of the paint bounds of the visible layers that decide the paint area.
    QRect layerBounds() const;

    // Rows per band of pieces, and the widest gap between two runs of a band that still joins them.
    static constexpr int BandRows = 64;
    static constexpr int JoinGap = 24;

private:
    void layOutPieces();
    void paintPiece(FramePicture::Piece& piece, const int* layers, int count);

    LayerStack m_layers;
    quint32 m_background = 0xff000000;
    QSize m_size;
    FramePicture m_picture;
    QRect m_pictureRect;
    // For each piece, the layers (stack indexes, ascending) whose runs it holds: m_pieceLayers from
    // m_pieceFirst[i] to m_pieceFirst[i + 1].
    std::vector<int> m_pieceLayers;
    std::vector<int> m_pieceFirst;
};
