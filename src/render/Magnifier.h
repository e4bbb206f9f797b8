#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

#include "FramePicture.h"
#include "core/Region.h"

// What the loupe looks at: the screen as grabbed around the point, and the instrument's present frame, which
// the screen may not show yet. All rectangles in desktop pixels.
struct LoupeSources {
    const QImage& screen; // the screen over `area`, opaque
    QRect area;
    const FramePicture& frame; // the pieces the instrument's window shows, inside `outline`
    const Region& outline;
    QRect unseen; // where the loupe's own window lay when the screen was grabbed
};

// The loupe's picture: the pixels around a point, each a square of `zoom` pixels a side with grid lines between
// them from GridFromZoom on, a ring around the point's own pixel, in a round frame `size` pixels across. Outside
// the frame the picture is transparent; shape() is the same circle as a window outline.
class Magnifier {
public:
    Magnifier(int size, int zoom);

    int size() const { return m_size; }
    int zoom() const { return m_zoom; }
    // How many pixels the picture shows on each side of the point's own pixel (partly, at its rim).
    int reach() const { return m_reach; }
    bool hasGrid() const { return m_zoom >= GridFromZoom; }
    // The pixels the picture shows when `pixel` is the point's: a square of 2 reach() + 1 a side around it.
    QRect sampleRect(QPoint pixel) const;
    // Where the point's own pixel lies in the picture, its grid lines left out.
    QRect pointCell() const;
    const Region& shape() const { return m_shape; }

    // The picture of `sample`, the pixels of sampleRect() (opaque ARGB32); premultiplied ARGB32.
    QImage picture(const QImage& sample) const;

    // The pixels of `sources.area` as the user sees them now: the instrument's frame inside its outline, the
    // grabbed screen elsewhere, and a neutral grey where the loupe itself hid the screen.
    static QImage sample(const LoupeSources& sources);

    static constexpr int GridFromZoom = 4;
    static constexpr quint32 FrameColor = 0xff303030u, FrameLightColor = 0xffe8e8e8u;
    static constexpr quint32 UnseenColor = 0xff808080u;

private:
    // One row of the round picture: the frame's outer span, and inside it the picture's.
    struct Row {
        int outerLeft = 0, outerRight = 0; // right exclusive; empty above and below the circle
        int innerLeft = 0, innerRight = 0;
        int lightLeft = 0, lightRight = 0; // the frame's light inner line lies between light and inner
    };
    void buildRows();
    void paintFrameRow(quint32* line, const Row& row) const;
    void paintMarker(QImage& out, quint32 pointPixel) const;

    int m_size;
    int m_zoom;
    int m_reach;
    int m_cellOrigin; // where the point's pixel starts in the picture, on both axes
    std::vector<Row> m_rows;
    std::vector<int> m_sampleIndex; // per picture column (and row): the sample pixel it shows
    std::vector<bool> m_gridLine;   // per picture column (and row): whether it is a grid line
    Region m_shape;
};
