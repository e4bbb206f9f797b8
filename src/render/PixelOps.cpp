#include "PixelOps.h"

#include "formats/Dib.h"

#include <QPainter>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

void cutOut(const Rect& rect, const Bitmap& source, Bitmap& dest) {
    const qint64 w = qint64(rect.right) - rect.left, h = qint64(rect.bottom) - rect.top;
    if (w <= 0 || h <= 0 || w * h > MaxImagePixels) {
        dest.setSize(0, 0);
        return;
    }
    dest.setSize(int(w), int(h));
    if (dest.isEmpty()) return;
    dest.image().fill(0u);
    const QRect src = QRect(int(rect.left), int(rect.top), int(w), int(h)).intersected(source.rect());
    for (int y = src.top(); y <= src.bottom(); ++y)
        std::memcpy(dest.scanLine(y - rect.top) + (src.left() - rect.left), source.scanLine(y) + src.left(),
                    size_t(src.width()) * 4);
}

void keyColorToTransparent(Bitmap& bitmap, quint32 keyColor, quint32 bleedColor) {
    const quint32 key = keyColor & 0x00ffffffu, bleed = bleedColor & 0x00ffffffu;
    for (int y = 0; y < bitmap.height(); ++y) {
        quint32* p = bitmap.scanLine(y);
        for (int x = 0, n = bitmap.width(); x < n; ++x)
            if ((p[x] & 0x00ffffffu) == key) p[x] = bleed;
    }
}

Region bitmapToRegion(const Bitmap& bitmap, Rect rect, quint32 color, quint8 toleranceRed, quint8 toleranceGreen,
                      quint8 toleranceBlue, QPoint offset) {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, bitmap.width());
    rect.bottom = std::min(rect.bottom, bitmap.height());
    const int r0 = int(color & 0xff), g0 = int((color >> 8) & 0xff), b0 = int((color >> 16) & 0xff);
    const int r1 = std::min(255, r0 + toleranceRed), g1 = std::min(255, g0 + toleranceGreen),
              b1 = std::min(255, b0 + toleranceBlue);
    const bool exact = r0 == r1 && g0 == g1 && b0 == b1;
    const quint32 key = (quint32(r0) << 16) | (quint32(g0) << 8) | quint32(b0);
    auto inRange = [&](quint32 p) {
        if (exact) return (p & 0x00ffffffu) == key;
        const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
        return r >= r0 && r <= r1 && g >= g0 && g <= g1 && b >= b0 && b <= b1;
    };
    RegionRowBuilder builder;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const quint32* row = bitmap.scanLine(y);
        int x = rect.left;
        while (x < rect.right) {
            while (x < rect.right && inRange(row[x])) ++x;
            const int start = x;
            while (x < rect.right && !inRange(row[x])) ++x;
            if (x > start) builder.addRun(y + offset.y(), start + offset.x(), x + offset.x());
        }
    }
    return builder.take();
}

namespace {

// Bit i set when pixel i of the sixteen at p has alpha 0.
inline unsigned transparentMask16(const quint32* p) {
#ifdef __SSE2__
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u)), zero = _mm_setzero_si128();
    __m128i empty[4];
    for (int i = 0; i < 4; ++i)
        empty[i] =
            _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i)), alpha), zero);
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(empty[0], empty[1]), _mm_packs_epi32(empty[2], empty[3]));
    return unsigned(_mm_movemask_epi8(bytes));
#else
    unsigned m = 0;
    for (int i = 0; i < 16; ++i)
        if ((p[i] >> 24) == 0) m |= 1u << i;
    return m;
#endif
}

// The first pixel from x on (before n) whose alpha is 0 (`empty`) or not; n when there is none.
inline int nextPixel(const quint32* row, int x, int n, bool empty) {
    // Most of a frame's box is either empty or solid: sixteen pixels at a time, the edge found in the mask.
    for (; x + 16 <= n; x += 16) {
        const unsigned found = empty ? transparentMask16(row + x) : ~transparentMask16(row + x) & 0xffffu;
        if (found) return x + std::countr_zero(found);
    }
    while (x < n && ((row[x] >> 24) == 0) != empty) ++x;
    return x;
}

} // namespace

namespace {

// Calls f(left, right) for the runs of painted pixels of one row of `n` pixels.
template <class F> void forEachCoveredRun(const quint32* row, int n, F f) {
    for (int x = nextPixel(row, 0, n, false); x < n;) {
        const int end = nextPixel(row, x, n, true);
        f(x, end);
        x = nextPixel(row, end, n, false);
    }
}

// Adds the runs of painted pixels of one row, `n` pixels from `row`, whose first lies at image column `x0`.
void addCoveredRuns(RegionRowBuilder& builder, int y, const quint32* row, int n, int x0) {
    forEachCoveredRun(row, n, [&](int left, int right) { builder.addRun(y, left + x0, right + x0); });
}

} // namespace

Region coverageToRegion(const Bitmap& bitmap, Rect rect, QPoint offset) {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, bitmap.width());
    rect.bottom = std::min(rect.bottom, bitmap.height());
    RegionRowBuilder builder;
    for (int y = rect.top; y < rect.bottom; ++y)
        if (rect.right > rect.left)
            addCoveredRuns(builder, y + offset.y(), bitmap.scanLine(y) + rect.left, rect.right - rect.left,
                           rect.left + offset.x());
    return builder.take();
}

Region coverageToRegion(const FramePicture& picture, const QRect& clip) {
    RegionRowBuilder builder;
    const auto& pieces = picture.pieces();
    // The pieces of a band share their rows: each row is scanned across the band's pieces, left to right.
    for (size_t first = 0; first < pieces.size();) {
        size_t end = first;
        while (end < pieces.size() && pieces[end].rect.top() == pieces[first].rect.top()) ++end;
        const int top = std::max(pieces[first].rect.top(), clip.top());
        const int bottom = std::min(pieces[first].rect.bottom(), clip.bottom());
        for (int y = top; y <= bottom; ++y)
            for (size_t i = first; i < end; ++i) {
                const FramePicture::Piece& p = pieces[i];
                const int left = std::max(p.rect.left(), clip.left()), right = std::min(p.rect.right(), clip.right());
                if (left > right || p.pixels.isEmpty()) continue;
                addCoveredRuns(builder, y, p.pixels.scanLine(y - p.rect.top()) + (left - p.rect.left()),
                               right - left + 1, left);
            }
        first = end;
    }
    return builder.take();
}

void appendCoveredRuns(const Bitmap& pixels, QPoint at, std::vector<CoveredRun>& out,
                       std::span<const std::pair<int, int>> within) {
    const int w = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        int from = 0, to = w;
        if (!within.empty()) {
            from = std::max(within[size_t(y)].first, 0);
            to = std::min(within[size_t(y)].second, w);
            if (from >= to) continue;
        }
        const int x0 = at.x() + from;
        forEachCoveredRun(pixels.scanLine(y) + from, to - from, [&](int left, int right) {
            out.push_back(CoveredRun{y + at.y(), left + x0, right + x0});
        });
    }
}

namespace {

#ifdef __SSE2__
// 255 minus each pixel's alpha, in both 16-bit halves of its lane.
inline __m128i openness(__m128i d) {
    const __m128i open = _mm_srli_epi32(_mm_xor_si128(d, _mm_set1_epi32(-1)), 24);
    return _mm_or_si128(open, _mm_slli_epi32(open, 16));
}

// byteMul() of four pixels, each by its own factor as openness() gives it.
inline __m128i byteMul4(__m128i x, __m128i factors) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
    const auto mul = [&](__m128i channels, __m128i f) {
        const __m128i t = _mm_mullo_epi16(channels, f);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    return _mm_packus_epi16(mul(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi32(factors, factors)),
                            mul(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi32(factors, factors)));
}
#endif

} // namespace

namespace {

// Lays pixel d over opaque b; false, with d left, when b is not opaque.
inline bool layOver(quint32& d, quint32 b) {
    const quint32 open = ~d >> 24;
    if (open == 0) return true;
    if (b >> 24 != 255) return false;
    d += open == 255 ? b : byteMul(b, open);
    return true;
}

} // namespace

bool composeRowOver(quint32* row, int n, const quint32* under, quint32 color) {
    bool all = true;
    int x = 0;
#ifdef __SSE2__
    // Most pixels are opaque or empty: four at a time.
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u)), fill = _mm_set1_epi32(int(color));
    for (; x + 4 <= n; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i a = _mm_and_si128(d, alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xffff) continue;
        const __m128i b = under ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + x)) : fill;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(b, alpha), alpha)) == 0xffff) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi32(d, b));
                continue;
            }
            // Smoothed edges are half-covered pixels side by side: layOver() on four at once.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi32(d, byteMul4(b, openness(d))));
            continue;
        }
        for (int k = x; k < x + 4; ++k) all &= layOver(row[k], under ? under[k] : color);
    }
#endif
    for (; x < n; ++x) all &= layOver(row[x], under ? under[x] : color);
    return all;
}

void composeOver(Bitmap& picture, quint32 background) {
    if (picture.isEmpty()) return;
    // "Destination over" keeps what is painted and lets the colour show through the rest, by alpha: the sum
    // QPainter's DestinationOver fill makes, without a painter per piece.
    for (int y = 0; y < picture.height(); ++y)
        composeRowOver(picture.scanLine(y), picture.width(), nullptr, background | 0xff000000u);
}

bool maskBitmap(Bitmap& target, const Bitmap& mask, quint32 color, bool clearWhereDifferent, bool compareColorOnly) {
    if (target.width() != mask.width() || target.height() != mask.height()) return false;
    const quint32 rgb = color & 0x00ffffffu;
    for (int y = 0; y < target.height(); ++y) {
        quint32* t = target.scanLine(y);
        const quint32* m = mask.scanLine(y);
        for (int x = 0, n = target.width(); x < n; ++x) {
            const bool equal = compareColorOnly ? (m[x] & 0x00ffffffu) == rgb : m[x] == rgb;
            if (equal != clearWhereDifferent) t[x] = 0;
        }
    }
    return true;
}
