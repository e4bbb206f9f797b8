/*
 * Set arithmetic on pixels kept as bands of rows, the spans of all bands lying in one array that
 * each band indexes by `first` and `count`. Union, intersection and subtraction walk both regions
 * from top to bottom, cut the rows into strips within which neither side changes, and combine the
 * spans of a strip with the helpers below. Results go through appendBand, which joins strips that
 * came out alike and so keeps the canonical form that equality and the walks rely on. The row
 * builder collects runs one row at a time and feeds finished rows in the same way, the last one
 * only when the region is taken.
 */
#include "Region.h"

#include <algorithm>

namespace {

// Union of two sorted, disjoint span lists into a sorted, disjoint (and touching-merged) list.
void mergeSpans(const Region::Span* a, int na, const Region::Span* b, int nb, std::vector<Region::Span>& out) {
    // `out` is cleared before the inputs are read, so it must not be the storage of either.
    out.clear();
    int i = 0, j = 0;
    while (i < na || j < nb) {
        Region::Span s;
        if (j >= nb || (i < na && a[i].x1 <= b[j].x1))
            s = a[i++];
        else
            s = b[j++];
        // Touching counts as overlapping: [0,5) and [5,9) become [0,9). As only the order of x1
        // matters here, a single list whose spans overlap is flattened too.
        if (!out.empty() && s.x1 <= out.back().x2)
            out.back().x2 = std::max(out.back().x2, s.x2);
        else
            out.push_back(s);
    }
}

// Intersection of two sorted, disjoint span lists.
void intersectSpans(const Region::Span* a, int na, const Region::Span* b, int nb, std::vector<Region::Span>& out) {
    out.clear();
    for (int i = 0, j = 0; i < na && j < nb;) {
        const int x1 = std::max(a[i].x1, b[j].x1), x2 = std::min(a[i].x2, b[j].x2);
        if (x1 < x2) out.push_back(Region::Span{x1, x2});
        // The span that ends first can meet nothing further on the other side. The one that stays
        // may still overlap the next.
        if (a[i].x2 < b[j].x2)
            ++i;
        else
            ++j;
    }
}

// The parts of a's spans that none of b's covers.
void subtractSpans(const Region::Span* a, int na, const Region::Span* b, int nb, std::vector<Region::Span>& out) {
    out.clear();
    // `j` never moves back: a's spans run left to right, so what ends before one of them ends
    // before the later ones too.
    int j = 0;
    for (int i = 0; i < na; ++i) {
        int x = a[i].x1;
        while (j < nb && b[j].x2 <= x) ++j;
        // `k` runs ahead while `j` stays, since one span of b may reach across several of a. For a
        // = [0,10) and b = [2,4), [6,12) this leaves [0,2) and [4,6), and x ends at 12, past the
        // end of a.
        for (int k = j; k < nb && b[k].x1 < a[i].x2; ++k) {
            if (b[k].x1 > x) out.push_back(Region::Span{x, b[k].x1});
            x = std::max(x, b[k].x2);
        }
        if (x < a[i].x2) out.push_back(Region::Span{x, a[i].x2});
    }
}

} // namespace

// Empty or reversed edges give the empty region, with no band at all.
Region Region::fromRect(int left, int top, int right, int bottom) {
    Region r;
    if (left < right && top < bottom) {
        Span s{left, right};
        r.appendBand(top, bottom, &s, 1);
    }
    return r;
}

Region Region::fromRects(const QVector<QRect>& rects) {
    struct R {
        int l, t, r, b;
    };
    QVector<R> list;
    list.reserve(rects.size());
    QVector<int> ys;
    ys.reserve(rects.size() * 2);
    for (const QRect& q : rects) {
        if (q.isEmpty()) continue;
        // QRect counts its right and bottom pixel as inside, hence the added one.
        R r{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        list.append(r);
        ys.append(r.t);
        ys.append(r.b);
    }
    Region out;
    if (list.isEmpty()) return out;
    // Ordered by top, so that `next` takes in each rectangle once as the sweep comes down.
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.t < b.t; });
    std::sort(ys.begin(), ys.end());
    // Between two neighbouring edges no rectangle begins or ends, so one span list serves all rows
    // of the strip. A doubled edge would only give strips of no height.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    QVector<R> active;
    QVector<Span> spans;
    std::vector<Span> merged;
    int next = 0;
    for (int i = 0; i + 1 < ys.size(); ++i) {
        const int y0 = ys[i], y1 = ys[i + 1];
        while (next < list.size() && list[next].t <= y0) active.append(list[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y0](const R& r) { return r.b <= y0; }),
                     active.end());
        // A gap between rectangles: no band is made for these rows.
        if (active.isEmpty()) continue;
        spans.clear();
        for (const R& r : active) spans.append(Span{r.l, r.r});
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x1 < b.x1; });
        // The spans are sorted but may still overlap, and merging them with an empty list joins
        // them: [0,10) and [5,20) become [0,20).
        mergeSpans(spans.constData(), int(spans.size()), nullptr, 0, merged);
        out.appendBand(y0, y1, merged.data(), int(merged.size()));
    }
    return out;
}

size_t Region::firstBandBelow(const std::vector<Band>& bands, size_t from, int y) {
    // The next few one by one, as two regions walked together mostly need; farther ones by search.
    for (const size_t near = std::min(bands.size(), from + 8); from < near; ++from)
        if (bands[from].bottom > y) return from;
    // Bottoms grow from band to band, which is what makes the search valid. The result is
    // bands.size() when no band reaches below `y`.
    return size_t(std::lower_bound(bands.begin() + long(from), bands.end(), y,
                                   [](const Band& b, int v) { return b.bottom <= v; }) -
                  bands.begin());
}

// Bands must be added top to bottom, none starting above the last one's bottom. `spans` must not
// point into this region's own array, which may move as it grows.
void Region::appendBand(int top, int bottom, const Span* spans, int count) {
    if (count <= 0 || top >= bottom) return;
    if (!m_bands.empty()) {
        Band& last = m_bands.back();
        // A strip that touches the last band and has the same spans only lengthens it. Rows 0 to 4
        // and 4 to 10 with equal spans end up as one band from 0 to 10.
        if (last.bottom == top && last.count == count && std::equal(spans, spans + count, spansOf(last))) {
            last.bottom = bottom;
            return;
        }
    }
    // The place of the spans is kept as an index, which stays valid when the array grows or the
    // region is copied.
    m_bands.push_back(Band{top, bottom, int(m_spans.size()), count});
    // A band holds a few spans: one by one costs less than a call to copy them.
    for (const Span* s = spans; s != spans + count; ++s) m_spans.push_back(*s);
}

void Region::unite(const Region& other) {
    if (other.isEmpty()) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    // Sweep over every band edge of both; between two edges each side has at most one band.
    // Each side's edges run top to bottom already: merged, not sorted.
    std::vector<int> ys;
    ys.reserve((m_bands.size() + other.m_bands.size()) * 2);
    for (const Band& b : m_bands) ys.insert(ys.end(), {b.top, b.bottom});
    // Where the second sorted half starts, as the merge needs to know.
    const auto mine = long(ys.size());
    for (const Band& b : other.m_bands) ys.insert(ys.end(), {b.top, b.bottom});
    std::inplace_merge(ys.begin(), ys.begin() + mine, ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    Region out;
    std::vector<Span> merged;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y0 = ys[i], y1 = ys[i + 1];
        while (ia < m_bands.size() && m_bands[ia].bottom <= y0) ++ia;
        while (ib < other.m_bands.size() && other.m_bands[ib].bottom <= y0) ++ib;
        // The band has its bottom below y0 and its top at or above it. Both are edges of the
        // sweep, so it covers the whole strip from y0 to y1.
        const Band* a = (ia < m_bands.size() && m_bands[ia].top <= y0) ? &m_bands[ia] : nullptr;
        const Band* b = (ib < other.m_bands.size() && other.m_bands[ib].top <= y0) ? &other.m_bands[ib] : nullptr;
        if (!a && !b) continue;
        if (a && b) {
            mergeSpans(spansOf(*a), a->count, other.spansOf(*b), b->count, merged);
            out.appendBand(y0, y1, merged.data(), int(merged.size()));
        } else if (a) {
            out.appendBand(y0, y1, spansOf(*a), a->count);
        } else {
            out.appendBand(y0, y1, other.spansOf(*b), b->count);
        }
    }
    *this = std::move(out);
}

Region Region::united(const Region& other) const {
    Region r = *this;
    r.unite(other);
    return r;
}

bool Region::sameSpans(const Band& a, const Region& other, const Band& b) const {
    // The counts are compared first, so that std::equal does not read past b's spans.
    return a.count == b.count && std::equal(spansOf(a), spansOf(a) + a.count, other.spansOf(b));
}

bool Region::sameBand(const Band& a, const Region& other, const Band& b) const {
    return a.top == b.top && a.bottom == b.bottom && sameSpans(a, other, b);
}

void Region::appendBands(const Region& from, size_t first, size_t end) {
    // Bands that follow each other in a canonical region do not merge with each other.
    for (size_t i = first; i < end; ++i) {
        const Band& b = from.m_bands[i];
        // `first` is counted anew, as the spans land at another place in this region's array.
        m_bands.push_back(Band{b.top, b.bottom, int(m_spans.size()), b.count});
        for (const Span* s = from.spansOf(b); s != from.spansOf(b) + b.count; ++s) m_spans.push_back(*s);
    }
}

Region Region::intersected(const Region& other) const {
    Region out;
    if (isEmpty() || other.isEmpty()) return out;
    // Both run top to bottom: walk them together, band against band where their rows meet. A small region
    // against a large one (a frame's changes against its outline) skips the large one's bands above each of
    // its own by search, not one by one.
    std::vector<Span> common;
    size_t ia = 0, ib = 0;
    while (ia < m_bands.size() && ib < other.m_bands.size()) {
        if (m_bands[ia].bottom <= other.m_bands[ib].top) {
            // The band at `ia` ends at or above that row, so the search moves on by at least one.
            ia = firstBandBelow(m_bands, ia, other.m_bands[ib].top);
            continue;
        }
        if (other.m_bands[ib].bottom <= m_bands[ia].top) {
            ib = firstBandBelow(other.m_bands, ib, m_bands[ia].top);
            continue;
        }
        const Band& a = m_bands[ia];
        const Band& b = other.m_bands[ib];
        // Two outlines a step apart share most of their bands: a run of bands alike on both sides is the
        // intersection there as it stands, and goes over whole.
        if (sameBand(a, other, b)) {
            size_t n = 1;
            while (ia + n < m_bands.size() && ib + n < other.m_bands.size() &&
                   sameBand(m_bands[ia + n], other, other.m_bands[ib + n]))
                ++n;
            // The first band of the run may still continue the last one in `out`, so it goes
            // through the merging append. Those after it cannot.
            out.appendBand(a.top, a.bottom, spansOf(a), a.count);
            out.appendBands(*this, ia + 1, ia + n);
            ia += n;
            ib += n;
            continue;
        }
        const int top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
        if (top < bottom) {
            intersectSpans(spansOf(a), a.count, other.spansOf(b), b.count, common);
            out.appendBand(top, bottom, common.data(), int(common.size()));
        }
        // The band that ends first is done, while the other may meet the next one. When both end
        // together, the one left behind is skipped at the next turn.
        if (a.bottom < b.bottom)
            ++ia;
        else
            ++ib;
    }
    return out;
}

Region Region::subtracted(const Region& other) const {
    if (isEmpty() || other.isEmpty()) return *this;
    Region out;
    std::vector<Span> left;
    size_t ib = 0;
    for (const Band& a : m_bands) {
        // The band split where other's bands begin and end within it.
        int y = a.top;
        // `ib` carries over from band to band, as the tops of this region only grow.
        ib = firstBandBelow(other.m_bands, ib, y);
        size_t k = ib;
        while (y < a.bottom) {
            while (k < other.m_bands.size() && other.m_bands[k].bottom <= y) ++k;
            const Band* b = k < other.m_bands.size() && other.m_bands[k].top <= y ? &other.m_bands[k] : nullptr;
            // The next row at which something changes: the end of the covering band, or the start
            // of the next one if row y is free. With a from 0 to 10 and b from 3 to 5, the strips
            // are 0 to 3, 3 to 5 and 5 to 10.
            const int next = b ? std::min(a.bottom, b->bottom)
                               : (k < other.m_bands.size() ? std::min(a.bottom, other.m_bands[k].top) : a.bottom);
            // With equal spans nothing is left of the strip, and it is passed over without
            // arithmetic.
            if (b && !sameSpans(a, other, *b)) {
                subtractSpans(spansOf(a), a.count, other.spansOf(*b), b->count, left);
                out.appendBand(y, next, left.data(), int(left.size()));
            } else if (!b) {
                out.appendBand(y, next, spansOf(a), a.count);
            }
            y = next;
        }
    }
    return out;
}

int Region::unmatchedRectCount(const Region& other) const {
    int count = 0;
    size_t ib = 0;
    for (const Band& a : m_bands) {
        ib = firstBandBelow(other.m_bands, ib, a.top);
        // Only the first band that reaches below a.top can start at a.top, so one comparison
        // settles it. A band that differs in a single row or span counts with all its rectangles.
        if (ib == other.m_bands.size() || !sameBand(a, other, other.m_bands[ib])) count += a.count;
    }
    return count;
}

Region Region::coreOf(int rows) const {
    if (rows <= 1 || isEmpty()) return *this;
    // Rounds down for negative rows too, where plain division would round towards zero: with 8
    // rows to a group, 11 gives 8 and -3 gives -8.
    const auto groupTop = [rows](int y) { return (y >= 0 ? y / rows : -((-y + rows - 1) / rows)) * rows; };
    Region out;
    std::vector<Span> common, next;
    const size_t n = m_bands.size();
    size_t i = 0;
    int top = groupTop(m_bands.front().top);
    while (true) {
        while (i < n && m_bands[i].bottom <= top) ++i;
        if (i == n) break;
        if (m_bands[i].top >= top + rows) {
            // Groups that no band touches are jumped over in one go.
            top = groupTop(m_bands[i].top);
            continue;
        }
        const int bottom = top + rows;
        // Every row of the group must lie in a band, the bands following each other without a gap.
        bool whole = m_bands[i].top <= top;
        // The row down to which the bands have been followed without a gap.
        int reached = m_bands[i].bottom;
        common.assign(spansOf(m_bands[i]), spansOf(m_bands[i]) + m_bands[i].count);
        for (size_t j = i + 1; whole && reached < bottom && !common.empty(); ++j) {
            if (j == n || m_bands[j].top != reached) {
                whole = false;
                break;
            }
            intersectSpans(common.data(), int(common.size()), spansOf(m_bands[j]), m_bands[j].count, next);
            common.swap(next);
            reached = m_bands[j].bottom;
        }
        // With groups of 8, a band 0 to 5 with [0,10) and a band 5 to 20 with [4,12) give [4,10)
        // for rows 0 to 8 and [4,12) for 8 to 16. The group from 16 is dropped, as its rows end at
        // 20.
        if (whole && reached >= bottom) out.appendBand(top, bottom, common.data(), int(common.size()));
        top = bottom;
    }
    return out;
}

void Region::translate(int dx, int dy) {
    // Moving every edge by the same amount keeps order and gaps, so the form stays canonical
    // without a rebuild.
    for (Band& b : m_bands) {
        b.top += dy;
        b.bottom += dy;
    }
    for (Span& s : m_spans) {
        s.x1 += dx;
        s.x2 += dx;
    }
}

bool Region::contains(int x, int y) const {
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), y, [](int v, const Band& b) { return v < b.bottom; });
    // The search finds the first band ending below row y. If that band starts further down, y lies
    // in a gap.
    if (it == m_bands.end() || it->top > y) return false;
    const Span* s = spansOf(*it);
    for (int i = 0; i < it->count; ++i)
        if (x >= s[i].x1 && x < s[i].x2) return true;
    return false;
}

QRect Region::boundingRect() const {
    if (isEmpty()) return {};
    int l = m_spans.front().x1, r = m_spans.front().x2;
    // The outermost x may be in any band, so all spans are looked at, while top and bottom come
    // from the first and last band.
    for (const Span& s : m_spans) {
        l = std::min(l, s.x1);
        r = std::max(r, s.x2);
    }
    return QRect(l, m_bands.front().top, r - l, m_bands.back().bottom - m_bands.front().top);
}

QVector<QRect> Region::rects() const {
    QVector<QRect> out;
    out.reserve(qsizetype(m_spans.size()));
    for (const Band& b : m_bands) {
        const Span* s = spansOf(b);
        for (int i = 0; i < b.count; ++i) out.append(QRect(s[i].x1, b.top, s[i].x2 - s[i].x1, b.bottom - b.top));
    }
    return out;
}

bool Region::operator==(const Region& other) const {
    // `first` needs no comparison: spans are stored in band order without gaps, so it follows from
    // the counts.
    if (m_bands.size() != other.m_bands.size() || m_spans != other.m_spans) return false;
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].top != other.m_bands[i].top || m_bands[i].bottom != other.m_bands[i].bottom ||
            m_bands[i].count != other.m_bands[i].count)
            return false;
    return true;
}

void RegionRowBuilder::reserve(size_t rows, size_t runs) {
    // The room goes to the region being built and leaves with it on take, so it has to be reserved
    // again for the next one.
    m_region.m_bands.reserve(rows);
    m_region.m_spans.reserve(runs);
}

void RegionRowBuilder::addRun(int y, int x1, int x2) {
    // An empty run neither starts a row nor ends the current one.
    if (x1 >= x2) return;
    if (m_haveRow && y != m_rowY) flushRow();
    if (!m_haveRow) {
        m_haveRow = true;
        m_rowY = y;
    }
    // Joins runs that touch or overlap. Only the right end is moved, which is why the runs of a
    // row must come left to right.
    if (!m_row.empty() && x1 <= m_row.back().x2)
        m_row.back().x2 = std::max(m_row.back().x2, x2);
    else
        m_row.push_back(Region::Span{x1, x2});
}

void RegionRowBuilder::flushRow() {
    if (m_haveRow && !m_row.empty()) {
        // Rows must arrive top to bottom; anything else goes through the general union.
        if (!m_region.isEmpty() && m_region.m_bands.back().bottom > m_rowY) {
            Region row;
            row.appendBand(m_rowY, m_rowY + 1, m_row.data(), int(m_row.size()));
            // Also taken when a row already stored comes up again: its new runs are added to the
            // old ones.
            m_region.unite(row);
        } else {
            m_region.appendBand(m_rowY, m_rowY + 1, m_row.data(), int(m_row.size()));
        }
    }
    m_row.clear();
    m_haveRow = false;
}

Region RegionRowBuilder::take() {
    // The last row is still waiting in m_row, as no later run has pushed it out.
    flushRow();
    Region r = std::move(m_region);
    // Leaves the builder empty and ready for another region.
    m_region = Region();
    return r;
}
