#pragma once

#include <QList>
#include <QRect>
#include <QVector>

#include <vector>

// A set of pixels as Y-X banded rectangles: bands sorted by y, each with sorted, disjoint x spans,
// and vertically adjacent bands with equal spans merged. The form is canonical, so equal sets compare equal.
// Coordinates are (left, top, right, bottom) with right and bottom exclusive.
class Region {
public:
    Region() = default;
    static Region fromRect(int left, int top, int right, int bottom);
    static Region fromRect(const QRect& r) { return fromRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }
    // Any rectangles in any order; empty ones are skipped.
    static Region fromRects(const QVector<QRect>& rects);

    void unite(const Region& other);
    Region united(const Region& other) const;
    Region intersected(const Region& other) const;
    Region subtracted(const Region& other) const;
    // The rectangles of the bands of this region that `other` does not hold alike, row for row: how much of
    // this region another differs in, counted in one walk with no arithmetic.
    int unmatchedRectCount(const Region& other) const;
    void translate(int dx, int dy);
    // The pixels that every row of their group of `rows` rows holds, the groups starting at multiples of
    // `rows`: a region of few bands inside this one, where a thin slanted line leaves nothing.
    Region coreOf(int rows) const;

    bool isEmpty() const { return m_bands.empty(); }
    bool contains(int x, int y) const;
    QRect boundingRect() const;
    // The banded rectangles, top to bottom, left to right.
    QVector<QRect> rects() const;
    // Calls f(left, top, right, bottom) for each of them, in that order (right and bottom exclusive).
    template <class F> void forEachRect(F f) const {
        for (const Band& b : m_bands)
            for (const Span* s = spansOf(b); s != spansOf(b) + b.count; ++s) f(s->x1, b.top, s->x2, b.bottom);
    }
    int rectCount() const { return int(m_spans.size()); }

    bool operator==(const Region& other) const;
    bool operator!=(const Region& other) const { return !(*this == other); }

    struct Span {
        int x1, x2;
        bool operator==(const Span& o) const { return x1 == o.x1 && x2 == o.x2; }
    };

private:
    struct Band {
        int top, bottom;
        int first, count; // into m_spans
    };
    void appendBand(int top, int bottom, const Span* spans, int count);
    // Appends bands [first, end) of `from` as they stand: they must follow this region's last band without
    // merging with it, as the bands after one already taken from `from` do.
    void appendBands(const Region& from, size_t first, size_t end);
    bool sameSpans(const Band& a, const Region& other, const Band& b) const;
    bool sameBand(const Band& a, const Region& other, const Band& b) const;
    // The first of `bands` from `from` on that reaches below row `y`.
    static size_t firstBandBelow(const std::vector<Band>& bands, size_t from, int y);
    const Span* spansOf(const Band& b) const { return m_spans.data() + b.first; }

    std::vector<Band> m_bands;
    std::vector<Span> m_spans;
    friend class RegionRowBuilder;
};

// Builds a region from runs that arrive row by row, top to bottom and left to right within a row
// (the order of a frame scan). Rows with equal runs are merged as they arrive.
class RegionRowBuilder {
public:
    // Room for a region of up to `rows` rows and `runs` runs in all, made once rather than grown row by row.
    void reserve(size_t rows, size_t runs);
    void addRun(int y, int x1, int x2);
    Region take();

private:
    void flushRow();
    Region m_region;
    int m_rowY = 0;
    bool m_haveRow = false;
    std::vector<Region::Span> m_row;
};
