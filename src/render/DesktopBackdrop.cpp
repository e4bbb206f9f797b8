/*
 * Remembers the desktop as opaque square tiles in a hash keyed by tile column and row, and
 * composes pictures over them. tilesAround() and addCovered() turn picture shapes into tile runs,
 * unseen() narrows runs to tiles not held, and take() is the one place tiles are created and
 * written. keepNear() drops old tiles and hands their bitmaps to the next take() through m_spare.
 * The reading methods go through tileAt(), which adds nothing.
 */
#include "DesktopBackdrop.h"

#include "PixelOps.h"
#include "core/OpaqueRows.h"

#include <algorithm>
#include <functional>

namespace {

// Margin around each picture kept in the backdrop, so small moves stay covered.
constexpr int Margin = 16;

// Rounds down on both sides of zero, where plain division would put pixels -1 and 1 in the same
// tile: -1 and -32 give -1, -33 gives -2, 31 gives 0.
int tileIndex(int v) {
    return v >= 0 ? v / DesktopBackdrop::TileSize : -((-v + DesktopBackdrop::TileSize - 1) / DesktopBackdrop::TileSize);
}

} // namespace

// The casts through quint32 keep a negative column from spreading its sign bits over the row's
// half of the key.
quint64 DesktopBackdrop::keyOf(int column, int row) {
    return quint64(quint32(row)) << 32 | quint32(column);
}

const DesktopBackdrop::Tile* DesktopBackdrop::tileAt(int column, int row) const {
    const auto it = m_tiles.constFind(keyOf(column, row));
    return it == m_tiles.constEnd() ? nullptr : &it.value();
}

QVector<QRect> DesktopBackdrop::tilesAround(const std::vector<QRect>& areas, QSize imageSize) {
    const QRect image(QPoint(0, 0), imageSize);
    // Each area gives a span of tile columns on each row of tiles it reaches; spans that meet or touch join.
    struct Span {
        int row, first, last;
    };
    std::vector<Span> spans;
    spans.reserve(areas.size() * 3);
    for (const QRect& a : areas) {
        const QRect r = a.adjusted(-Margin, -Margin, Margin, Margin).intersected(image);
        if (r.isEmpty()) continue;
        for (int row = tileIndex(r.top()); row <= tileIndex(r.bottom()); ++row)
            spans.push_back(Span{row, tileIndex(r.left()), tileIndex(r.right())});
    }
    // Once sorted, spans that can join are neighbours, so one pass is enough. After columns 0 to
    // 2, a span starting at 3 joins (3 <= 2 + 1); one starting at 4 opens a new run.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.row < b.row || (a.row == b.row && a.first < b.first); });
    QVector<QRect> runs;
    for (size_t k = 0; k < spans.size();) {
        const Span run = spans[k];
        int last = run.last;
        while (++k < spans.size() && spans[k].row == run.row && spans[k].first <= last + 1)
            last = std::max(last, spans[k].last);
        runs.append(QRect(run.first * TileSize, run.row * TileSize, (last - run.first + 1) * TileSize, TileSize)
                        .intersected(image));
    }
    return runs;
}

void DesktopBackdrop::addCovered(std::span<const CoveredRun> runs, std::vector<QRect>& areas) {
    // A few rows at a time: with the margin around each, a slanted line stays a thick line, not a staircase
    // of wide steps.
    constexpr int GroupRows = 8;
    const auto groupOf = [](int y) { return y >= 0 ? y / GroupRows : -((-y + GroupRows - 1) / GroupRows); };
    int left = 0, right = 0, top = 0, bottom = 0, row = 0;
    bool open = false;
    // Needs runs in ascending rows, as bottom is simply the last row read. Run ends are exclusive
    // but rows inclusive, so only the height takes + 1: [10, 14) on row 6 and [12, 18) on row 7
    // give a box at (10, 6) of 8 by 2, and row 8 opens the next.
    for (const CoveredRun& run : runs) {
        if (open && groupOf(run.y) != row) {
            areas.push_back(QRect(left, top, right - left, bottom - top + 1));
            open = false;
        }
        if (!open) {
            open = true;
            row = groupOf(run.y);
            left = run.left, right = run.right, top = run.y;
        }
        left = std::min(left, run.left);
        right = std::max(right, run.right);
        bottom = run.y;
    }
    if (open) areas.push_back(QRect(left, top, right - left, bottom - top + 1));
}

QVector<QRect> DesktopBackdrop::unseen(const QVector<QRect>& tiles) const {
    QVector<QRect> out;
    for (const QRect& run : tiles) {
        const int row = tileIndex(run.top());
        // -1 means no open stretch, so columns must not be negative, which holds for runs that
        // tilesAround() clipped to the image. The loop goes one column past the last to close a
        // stretch that reaches the end.
        int from = -1;
        const int first = tileIndex(run.left()), last = tileIndex(run.right());
        for (int column = first; column <= last + 1; ++column) {
            const bool missing = column <= last && !tileAt(column, row);
            if (missing && from < 0) from = column;
            if (!missing && from >= 0) {
                out.append(
                    QRect(from * TileSize, row * TileSize, (column - from) * TileSize, TileSize).intersected(run));
                from = -1;
            }
        }
    }
    return out;
}

void DesktopBackdrop::take(const QImage& seen, const QRect& area, const QVector<QRect>& instrument, quint32 fill) {
    if (area.isEmpty() || seen.size() != area.size()) return;
    const QImage look = seen.format() == QImage::Format_ARGB32 || seen.format() == QImage::Format_RGB32
                            ? seen
                            : seen.convertToFormat(QImage::Format_ARGB32);
    ++m_revision;
    const int firstColumn = tileIndex(area.left()), lastColumn = tileIndex(area.right());
    // The area's tiles are all made before a pointer to one is kept: inserting into a QHash can
    // move its values, and the copying further down then only finds existing keys.
    for (int row = tileIndex(area.top()); row <= tileIndex(area.bottom()); ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            Tile& t = m_tiles[keyOf(column, row)];
            if (t.pixels.isEmpty()) {
                if (!m_spare.empty()) {
                    t.pixels = std::move(m_spare.back());
                    m_spare.pop_back();
                }
                // A spare bitmap may still hold other desktop, so the whole tile is filled before
                // use; what the instrument hides in this look shows the fill until a later look
                // reaches it.
                t.pixels.setSizeUnset(TileSize, TileSize);
                t.pixels.clear(0xff000000u | (fill & 0x00ffffffu));
                t.revision = m_revision;
            }
        }
    // Row by row, what lies between the instrument's rectangles across the row goes into the tiles it crosses;
    // what the instrument covers keeps what was seen there before.
    // The tiles of the row of tiles at hand, and where their pixels start (image column 0 of their top row).
    std::vector<Tile*> tiles(size_t(lastColumn - firstColumn + 1));
    std::vector<quint32*> starts(tiles.size());
    qsizetype stride = TileSize; // pixels a line, alike for every tile
    // Rectangles of one band share top and bottom and the bands go down the image, so bottoms
    // ascend and a binary search finds the first band not wholly above the area.
    auto band = std::lower_bound(instrument.begin(), instrument.end(), area.top(),
                                 [](const QRect& a, int top) { return a.bottom() < top; });
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int row = tileIndex(y);
        if (y == area.top() || y == row * TileSize)
            for (int column = firstColumn; column <= lastColumn; ++column) {
                Tile* tile = &m_tiles[keyOf(column, row)];
                tiles[size_t(column - firstColumn)] = tile;
                // Shifted back by the tile's first column so that image columns index it directly:
                // in tile column 2, image column 70 lands on pixel 6.
                starts[size_t(column - firstColumn)] = tile->pixels.scanLine(0) - column * TileSize;
                stride = tile->pixels.image().bytesPerLine() / 4;
            }
        while (band != instrument.end() && band->bottom() < y) ++band;
        const auto* from = reinterpret_cast<const quint32*>(look.constScanLine(y - area.top())) - area.left();
        const qsizetype down = qsizetype(y - row * TileSize) * stride;
        const auto copy = [&](int left, int right) { // image columns, right exclusive
            while (left < right) {
                const int column = tileIndex(left);
                const int end = std::min(right, (column + 1) * TileSize);
                Tile& tile = *tiles[size_t(column - firstColumn)];
                quint32* to = starts[size_t(column - firstColumn)] + down;
                // Only a tile that shows something new counts as changed: pictures laid over it stay as they are.
                if (copyRowOpaqueChanging(to + left, from + left, end - left)) tile.revision = m_revision;
                left = end;
            }
        };
        // x is the first column not dealt with yet. For an area of columns 0 to 99 and a rectangle
        // over 40 to 59, copy(0, 40) and copy(60, 100) run, the first split at 32 by the tile
        // edge. A rectangle starting left of x makes an empty copy.
        int x = area.left();
        for (auto r = band; r != instrument.end() && r->top() <= y; ++r) {
            if (r->right() < x) continue;
            if (r->left() > area.right()) break;
            copy(x, std::max(x, r->left()));
            x = std::max(x, r->right() + 1);
        }
        copy(x, area.right() + 1);
    }
}

// Each call stamps the tiles it names with a new, higher m_wanted. A tile from take() that no call
// has named yet still has 0 and is among the first to go.
void DesktopBackdrop::keepNear(const QVector<QRect>& tiles) {
    ++m_wanted;
    m_spare.clear();
    qsizetype count = 0;
    for (const QRect& run : tiles)
        for (int column = tileIndex(run.left()); column <= tileIndex(run.right()); ++column) {
            ++count;
            const auto it = m_tiles.find(keyOf(column, tileIndex(run.top())));
            if (it != m_tiles.end()) it->wanted = m_wanted;
        }
    // The factor binds a small count and the fixed spare a large one: 10 named tiles allow 40, 100
    // allow 228. Named tiles not held yet count too.
    const qsizetype limit = std::min<qsizetype>(KeepFactor * count, count + KeptSpareTiles);
    if (count == 0 || m_tiles.size() <= limit) return;
    // The ones wanted last stay.
    std::vector<quint64> ages;
    ages.reserve(size_t(m_tiles.size()));
    for (const Tile& t : m_tiles) ages.push_back(t.wanted);
    const auto keep = ages.begin() + long(limit - 1);
    // With the newest first, the element at limit - 1 is the age of the last tile that fits. Ties
    // with it stay, so more than limit can remain; the tiles just named have the highest age and
    // number at most count, so they stay.
    std::nth_element(ages.begin(), keep, ages.end(), std::greater<>());
    const quint64 oldestKept = *keep;
    // The tiles let go now serve those the next look needs: a slide turning on reaches as much new desktop as
    // it leaves.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it->wanted >= oldestKept) {
            ++it;
            continue;
        }
        m_spare.push_back(std::move(it->pixels));
        it = m_tiles.erase(it);
    }
}

void DesktopBackdrop::clear() {
    m_tiles.clear();
    m_spare.clear();
    // Goes up instead of back to 0, so that tiles taken afterwards get numbers above those handed
    // out before.
    ++m_revision;
}

// Asks whether the tiles exist, not whether each pixel was seen: what take() filled under the
// instrument counts as covered.
bool DesktopBackdrop::covers(const QRect& area) const {
    if (area.isEmpty()) return true;
    for (int row = tileIndex(area.top()); row <= tileIndex(area.bottom()); ++row)
        for (int column = tileIndex(area.left()); column <= tileIndex(area.right()); ++column)
            if (!tileAt(column, row)) return false;
    return true;
}

void DesktopBackdrop::layUnder(Bitmap& picture, QPoint at, quint32 fallback) const {
    TileCursor cursor;
    for (int y = 0; y < picture.height(); ++y)
        layRowUnder(picture.scanLine(y), picture.width(), at + QPoint(0, y), fallback | 0xff000000u, cursor);
}

// Runs are not clipped here, so each must lie within the picture once `at` is taken off.
void DesktopBackdrop::layRunsUnder(Bitmap& picture, QPoint at, std::span<const CoveredRun> runs,
                                   quint32 fallback) const {
    if (runs.empty() || picture.isEmpty()) return;
    uchar* const bits = picture.image().bits();
    const qsizetype stride = picture.image().bytesPerLine();
    TileCursor cursor;
    for (const CoveredRun& run : runs)
        layRowUnder(reinterpret_cast<quint32*>(bits + (run.y - at.y()) * stride) + (run.left - at.x()),
                    run.right - run.left, QPoint(run.left, run.y), fallback | 0xff000000u, cursor);
}

void DesktopBackdrop::layRowUnder(quint32* line, int n, QPoint at, quint32 color, TileCursor& cursor) const {
    const int row = tileIndex(at.y());
    // Along the row, tile by tile. A smoothed edge's runs are a few pixels a row, row after row in the same
    // tiles: each is looked up once while they stay in it.
    for (int x = 0; x < n;) {
        // With at.x() = 30 and n = 10, the first piece ends at x = 2, where image column 32 starts
        // the next tile, and the second at 10.
        const int imageX = at.x() + x, column = tileIndex(imageX);
        const int end = std::min(n, (column + 1) * TileSize - at.x());
        // A missing tile is remembered too, as null, and leaves its pixels to `color`.
        if (keyOf(column, row) != cursor.key) {
            cursor.key = keyOf(column, row);
            cursor.tile = tileAt(column, row);
        }
        const quint32* under =
            cursor.tile ? cursor.tile->pixels.scanLine(at.y() - row * TileSize) + (imageX - column * TileSize)
                        : nullptr;
        composeRowOver(line + x, end - x, under, color);
        x = end;
    }
}

// Works in whole tiles, so a change beside the area but in one of its tiles raises the number too.
quint64 DesktopBackdrop::revision(const QRect& area) const {
    quint64 newest = 0;
    if (area.isEmpty()) return newest;
    for (int row = tileIndex(area.top()); row <= tileIndex(area.bottom()); ++row)
        for (int column = tileIndex(area.left()); column <= tileIndex(area.right()); ++column)
            if (const Tile* t = tileAt(column, row)) newest = std::max(newest, t->revision);
    return newest;
}

// Black that was seen comes back as 0xff000000, which leaves 0 free to mean no tile.
quint32 DesktopBackdrop::pixel(int x, int y) const {
    const int column = tileIndex(x), row = tileIndex(y);
    const Tile* t = tileAt(column, row);
    return t ? t->pixels.pixel(x - column * TileSize, y - row * TileSize) | 0xff000000u : 0;
}
