#pragma once

#include <QHash>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QVector>

#include <span>
#include <vector>

#include "Bitmap.h"
#include "PixelOps.h"
#include "core/Region.h"

// What the desktop behind the instrument looked like when last seen, for edges smoothed against it, kept in
// tiles near the instrument's pictures only: a long slide across the desktop needs a strip along it, not its
// bounding box. Every look is laid over the earlier ones, so that where the instrument hides the desktop now,
// the desktop seen there before remains.
class DesktopBackdrop {
public:
    static constexpr int TileSize = 32;

    // The tiles worth looking at for pictures lying in `areas` (image rectangles): a margin around each, so that
    // small moves stay covered, within an image of `imageSize`; as runs of whole tiles along each row of tiles.
    static QVector<QRect> tilesAround(const std::vector<QRect>& areas, QSize imageSize);
    // Adds to `areas` what `runs` (a picture's covered runs, row by row) reach, a few rows at a time: for a thin
    // slanted slide far less than the box of its picture.
    static void addCovered(std::span<const CoveredRun> runs, std::vector<QRect>& areas);
    // The runs of `tiles` not seen yet.
    QVector<QRect> unseen(const QVector<QRect>& tiles) const;

    // Takes `seen`, a picture of the desktop over `area` (window coordinates), leaving out the pixels of
    // `instrument` (what the screen showed of the instrument itself, banded rectangles as Region::rects()
    // gives them). Where nothing was ever seen, `fill`.
    void take(const QImage& seen, const QRect& area, const QVector<QRect>& instrument, quint32 fill);
    // Marks `tiles` (runs as tilesAround() gives them) as wanted now, and lets go of the tiles wanted longest
    // ago once there are KeepFactor times as many as these, or KeptSpareTiles more: a slide turned back and
    // forth over a few degrees, as when its angle is set by hand, sweeps two or three times the tiles along it,
    // and finds what it passed without looking at the screen again. Along slides as long as a large desktop,
    // memory goes first: two megabytes of tiles more at most.
    static constexpr int KeepFactor = 4;
    static constexpr int KeptSpareTiles = 128;
    void keepNear(const QVector<QRect>& tiles);
    void clear();

    bool covers(const QRect& area) const;
    // Lays `picture`, whose pixel (0, 0) lies at image point `at`, over what was seen, and over `fallback`
    // (an opaque colour) where nothing was.
    void layUnder(Bitmap& picture, QPoint at, quint32 fallback) const;
    // The same for the `runs` of `picture` only (image coordinates, row by row).
    void layRunsUnder(Bitmap& picture, QPoint at, std::span<const CoveredRun> runs, quint32 fallback) const;
    // A number that grows whenever what was seen in `area` changes.
    quint64 revision(const QRect& area) const;
    // The desktop seen at image point (x, y), opaque; 0 where nothing was.
    quint32 pixel(int x, int y) const;
    int tileCount() const { return int(m_tiles.size()); }

private:
    struct Tile {
        Bitmap pixels;
        quint64 revision = 0;
        quint64 wanted = 0; // when keepNear() last named it
    };
    static quint64 keyOf(int column, int row);
    const Tile* tileAt(int column, int row) const;
    // The tile last looked up, so that rows laid one after another in the same tile look it up once.
    struct TileCursor {
        quint64 key = ~quint64(0);
        const Tile* tile = nullptr;
    };
    // Lays `n` pixels of a row, the first of them at image point `at`, over what was seen, or the opaque `color`.
    void layRowUnder(quint32* row, int n, QPoint at, quint32 color, TileCursor& cursor) const;

    QHash<quint64, Tile> m_tiles;
    std::vector<Bitmap> m_spare;
    quint64 m_revision = 0;
    quint64 m_wanted = 0;
};
