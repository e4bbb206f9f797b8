#include "AffineLayer.h"

#include "PixelOps.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

bool AffineLayer::hitTest(int x, int y) const {
    if (m_bitmap.isEmpty()) return false;
    const QPoint p = m_transform.inverseMapFixed(x, y);
    if (p.x() < 0 || p.y() < 0 || p.x() >= m_bitmap.width() || p.y() >= m_bitmap.height()) return false;
    return !m_opaqueHitsOnly || (m_bitmap.pixel(p.x(), p.y()) >> 24) != 0;
}

const AffineLayer::Placement& AffineLayer::placement() const {
    Placement& out = m_placement;
    const QSize size(m_bitmap.width(), m_bitmap.height());
    if (out.known && out.map == m_transform && out.size == size) return out;
    out.map = m_transform;
    out.size = size;
    out.known = true;
    out.screen = Rect{};
    if (m_bitmap.isEmpty()) return out;
    const double w = m_bitmap.width() - 1, h = m_bitmap.height() - 1;
    const QPointF c[4] = {m_transform.map({0, 0}), m_transform.map({w, 0}), m_transform.map({0, h}),
                          m_transform.map({w, h})};
    double minX = c[0].x(), maxX = c[0].x(), minY = c[0].y(), maxY = c[0].y();
    for (const QPointF& p : c) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    auto r = [](double v) { return qint32(std::clamp(std::nearbyint(v), -1e9, 1e9)); };
    out.screen = Rect{r(minX - 0.5), r(minY - 0.5), r(maxX + 0.5), r(maxY + 0.5)};
    const QTransform t = m_transform.painterTransform();
    const QRectF r0(m_bitmap.rect());
    const QPointF corners[4] = {r0.topLeft(), r0.topRight(), r0.bottomRight(), r0.bottomLeft()};
    for (int i = 0; i < 4; ++i) out.corners[i] = t.map(corners[i]);
    return out;
}

Rect AffineLayer::screenBounds() const {
    return placement().screen;
}

QRect AffineLayer::paintBounds() const {
    // screenBounds() rounds half-way values to even, which can leave the last column or row of a picture
    // outside; what is painted takes a pixel more on every side.
    const Rect b = screenBounds();
    return b.isEmpty() ? QRect() : QRect(b.left - 1, b.top - 1, b.width() + 2, b.height() + 2);
}

std::pair<int, int> AffineLayer::rowExtent(int top, int bottom) const {
    const QRect b = paintBounds();
    if (b.isEmpty() || b.bottom() < top || b.top() >= bottom) return {0, 0};
    // The picture's outline as QPainter fills it, cut to the rows with a pixel to spare on every side for
    // smoothed edges: a turned picture covers only a short run of each row, however large its bounds.
    const QPointF* quad = placement().corners;
    const double y0 = top - 1.0, y1 = bottom + 1.0;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    const auto take = [&](double x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    for (int i = 0; i < 4; ++i) {
        const QPointF p = quad[i], q = quad[(i + 1) % 4];
        if (p.y() >= y0 && p.y() <= y1) take(p.x());
        for (double y : {y0, y1})
            if ((p.y() < y) != (q.y() < y)) take(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()));
    }
    if (lo > hi) return {0, 0};
    const int left = std::max(b.left(), int(std::clamp(std::floor(lo), -1e9, 1e9)) - 2);
    const int right = std::min(b.right() + 1, int(std::clamp(std::ceil(hi), -1e9, 1e9)) + 2);
    return {left, right};
}

std::optional<PaintKey> AffineLayer::paintKey() const {
    const QTransform t = m_transform.painterTransform();
    return PaintKey{m_bitmap.image().cacheKey(),
                    {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()},
                    quint32(m_bitmap.filter) | quint32(m_bitmap.drawMode) << 1 | quint32(m_bitmap.masterAlpha) << 8};
}

const QImage& AffineLayer::premultiplied() const {
    const Source& src = source();
    if (src.premultiplied.isNull())
        m_source.premultiplied = m_bitmap.image().format() == QImage::Format_ARGB32_Premultiplied
                                     ? m_bitmap.image()
                                     : m_bitmap.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return m_source.premultiplied;
}

const AffineLayer::Source& AffineLayer::source() const {
    const QImage& img = m_bitmap.image();
    if (m_source.key == img.cacheKey()) return m_source;
    const int w = img.width(), h = img.height();
    bool clear = w > 0 && h > 0;
    const auto clearAt = [&](int x, int y) { return (m_bitmap.pixel(x, y) >> 24) == 0; };
    for (int x = 0; clear && x < w; ++x) clear = clearAt(x, 0) && clearAt(x, h - 1);
    for (int y = 0; clear && y < h; ++y) clear = clearAt(0, y) && clearAt(w - 1, y);
    m_source.key = img.cacheKey();
    m_source.clearRim = clear;
    m_source.premultiplied = QImage();
    return m_source;
}

namespace {

// x weighted by a, y by b, a + b = 256.
inline quint32 mix256(quint32 x, quint32 a, quint32 y, quint32 b) {
    quint32 t = (x & 0xff00ffu) * a + (y & 0xff00ffu) * b;
    t = (t >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a + ((y >> 8) & 0xff00ffu) * b;
    return (x & 0xff00ff00u) | t;
}

// The four pixels from `r1` and `r2` (the row below) weighed as mix256() weighs them, horizontally first:
// bilinear in 1/256 steps, as Qt resamples.
inline quint32 bilinear(const quint32* r1, const quint32* r2, quint32 distx, quint32 disty) {
#ifdef __SSE2__
    // The same sums, four channels at a time.
    const __m128i zero = _mm_setzero_si128();
    const __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - distx)), _mm_set1_epi16(short(distx)));
    const auto across = [&](const quint32* r) {
        const __m128i m =
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r)), zero), wx);
        return _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8);
    };
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(across(r1), _mm_set1_epi16(short(256 - disty))),
                                    _mm_mullo_epi16(across(r2), _mm_set1_epi16(short(disty))));
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(v, 8), zero)));
#else
    const quint32 top = mix256(r1[0], 256 - distx, r1[1], distx);
    const quint32 bottom = mix256(r2[0], 256 - distx, r2[1], distx);
    return mix256(top, 256 - disty, bottom, disty);
#endif
}

// floor(v) for |v| < 2^39, without a call: the offset makes it positive, where conversion truncates.
inline qint64 floorOf(double v) {
    constexpr double Offset = 0x1p40;
    return qint64(v + Offset) - qint64(Offset);
}

inline void blendOver(quint32& d, quint32 s) {
    const quint32 a = s >> 24;
    if (a == 255)
        d = s;
    else if (s != 0)
        d = s + byteMul(d, 255 - a);
}

} // namespace

bool AffineLayer::paintInto(QImage& device, QPoint origin, TouchedColumns* touched) {
    if (m_bitmap.isEmpty() || m_bitmap.drawMode != DrawMode::Blend ||
        device.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = m_transform.painterTransform();
    // Unturned pictures go through Qt, whose straight copies are exact; smoothed ones need a clear rim, so
    // that they have no outer edge for antialiasing to smooth (resampled, they fade out inside it).
    if (t.type() <= QTransform::TxScale) return false;
    const bool linear = m_bitmap.filter == Filter::Linear;
    if (linear && !source().clearRim) return false;
    bool invertible = false;
    const QTransform inv = t.inverted(&invertible);
    if (!invertible || inv.type() == QTransform::TxProject) return false;
    const QImage& picture = premultiplied();

    const int w = picture.width(), h = picture.height();
    const quint32 opacity = m_bitmap.masterAlpha;
    const quint32* const pixels = reinterpret_cast<const quint32*>(picture.constBits());
    const qsizetype stride = picture.bytesPerLine() / 4;
    uchar* const out = device.bits();
    const qsizetype outStride = device.bytesPerLine();
    const int left = origin.x(), right = origin.x() + device.width();
    // Each pixel's centre, in screen coordinates, maps to a point of the picture: the same point whichever
    // buffer the pixel lies in, so that pieces and whole pictures come out alike.
    const double a = inv.m11(), b = inv.m21(), c = inv.m12(), d = inv.m22(), e = inv.dx(), f = inv.dy();
    // Where a pixel takes anything: its centre within the picture, or, resampled, between the centres of
    // pixels inside the clear rim.
    const double margin = linear ? 0.5 : 0.0;
    constexpr double Fixed = 65536;
    for (int y = 0; y < device.height(); ++y) {
        const double cy = origin.y() + y + 0.5;
        const double u0 = b * cy + e, v0 = d * cy + f; // u and v where the centre's x is 0
        // The columns whose centres map there, by a hair more: each pixel is still tried.
        double lo = left, hi = right - 1;
        for (const auto& [start, step, limit] : {std::tuple{u0, a, double(w)}, std::tuple{v0, c, double(h)}}) {
            if (std::abs(step) < 1e-12) {
                if (start < margin || start > limit - margin) hi = lo;
                continue;
            }
            const double x0 = (margin - start) / step - 0.5, x1 = (limit - margin - start) / step - 0.5;
            lo = std::max(lo, std::min(x0, x1) - 1e-6);
            hi = std::min(hi, std::max(x0, x1) + 1e-6);
        }
        if (lo > hi) continue;
        quint32* line = reinterpret_cast<quint32*>(out + y * outStride) - left;
        const int first = int(floorOf(lo)) + (floorOf(lo) < lo), last = int(floorOf(hi));
        if (touched && first <= last) {
            auto& [from, to] = (*touched)[size_t(y)];
            from = std::min(from, first - left);
            to = std::max(to, last + 1 - left);
        }
        if (!linear) {
            for (int x = first; x <= last; ++x) {
                const double u = a * (x + 0.5) + u0, v = c * (x + 0.5) + v0;
                if (u < 0 || v < 0 || u >= w || v >= h) continue;
                quint32 s = pixels[qsizetype(v) * stride + qsizetype(u)];
                if (opacity != 255) s = byteMul(s, opacity);
                blendOver(line[x], s);
            }
            continue;
        }
        // Bilinear in 1/256 steps, as Qt resamples; samples reaching the rim or past it are clear.
        const double du = a * Fixed, dv = c * Fixed, uRow = (u0 - 0.5) * Fixed, vRow = (v0 - 0.5) * Fixed;
        const qint64 uEnd = qint64(w - 1) << 16, vEnd = qint64(h - 1) << 16;
        for (int x = first; x <= last; ++x) {
            const qint64 fx = floorOf(du * (x + 0.5) + uRow), fy = floorOf(dv * (x + 0.5) + vRow);
            if (fx < 0 || fy < 0 || fx >= uEnd || fy >= vEnd) continue;
            const quint32 distx = quint32(fx & 0xffff) >> 8, disty = quint32(fy & 0xffff) >> 8;
            const quint32* r1 = pixels + (fy >> 16) * stride + (fx >> 16);
            quint32 s = bilinear(r1, r1 + stride, distx, disty);
            if (opacity != 255) s = byteMul(s, opacity);
            blendOver(line[x], s);
        }
    }
    return true;
}

void AffineLayer::paint(QPainter& p, QPoint origin) {
    if (m_bitmap.isEmpty()) return;
    if (!p.hasClipping() && p.device()->devType() == QInternal::Image &&
        paintInto(*static_cast<QImage*>(p.device()), origin, nullptr))
        return;
    p.setTransform(m_transform.painterTransform() * QTransform::fromTranslate(-origin.x(), -origin.y()));
    // Linear pictures also get smooth outer edges, not only smooth insides, when they turn. A picture whose
    // rim is clear has no outer edge to smooth: resampled, it fades out inside the rim, and what antialiasing
    // would weigh there is clear either way (within a level). Drawn without, it costs half as much.
    const bool linear = m_bitmap.filter == Filter::Linear;
    const bool antialiased = linear && !source().clearRim;
    p.setRenderHint(QPainter::SmoothPixmapTransform, linear);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
    p.setCompositionMode(m_bitmap.drawMode == DrawMode::Opaque ? QPainter::CompositionMode_Source
                                                               : QPainter::CompositionMode_SourceOver);
    p.setOpacity(m_bitmap.masterAlpha / 255.0);
    // QPainter hands a smoothed draw of more than about a hundred spans to its thread pool; for a turned slide
    // that costs several times the painting in waking threads. Drawn in bands of the device short enough to
    // stay under that, it stays on this thread (a few edge pixels come out a level or two apart).
    const QTransform t = p.transform();
    const QRect device(0, 0, p.device()->width(), p.device()->height());
    const SmoothBands bands = p.hasClipping() ? SmoothBands{device.height(), device.width()}
                              : antialiased   ? smoothBands(t, device.width())
                              : linear        ? SmoothBands{PlainBandRows, device.width()}
                                              : SmoothBands{device.height(), device.width()};
    if (bands.rows >= device.height() && bands.columns >= device.width()) {
        // Qt blends a premultiplied picture onto a premultiplied device in its fastest loop; any other format it
        // converts pixel by pixel on each draw, to the same values.
        p.drawImage(QPointF(0, 0), premultiplied());
        return;
    }
    // Only the bands the picture reaches (its antialiased edge a pixel beyond its box): a small picture on a
    // piece would otherwise pay a clipped draw for every band of it.
    const QRect reach = t.mapRect(QRectF(m_bitmap.image().rect())).toAlignedRect().adjusted(-2, -2, 2, 2) & device;
    if (reach.isEmpty()) return;
    for (int y = reach.top() - reach.top() % bands.rows; y <= reach.bottom(); y += bands.rows)
        for (int x = reach.left() - reach.left() % bands.columns; x <= reach.right(); x += bands.columns) {
            p.resetTransform();
            p.setClipRect(QRect(x, y, bands.columns, bands.rows) & device);
            p.setTransform(t);
            p.drawImage(QPointF(0, 0), m_bitmap.image());
        }
    p.setClipping(false);
}

AffineLayer::SmoothBands AffineLayer::smoothBands(const QTransform& t, int width) {
    // Each row of a smoothed edge gives a span per pixel it crosses, so the flatter the picture's flattest
    // edge, the fewer rows a band may hold. Neighbours of the same coverage share a span: an edge that drifts
    // less than one of the 256 levels across the device gives one span a row.
    constexpr double MaxSpans = 80;
    constexpr double Levels = 256;
    const auto crossing = [width](double dx, double dy) {
        dx = std::abs(dx);
        dy = std::abs(dy);
        if (dy * width * Levels <= dx) return 0.0;
        return dy * Levels > dx ? dx / dy : Levels;
    };
    const double run = std::max(crossing(t.m11(), t.m12()), crossing(t.m21(), t.m22()));
    const double spansPerRow = 2 * (run + 2) + 1;
    if (spansPerRow <= MaxSpans) return {int(MaxSpans / spansPerRow), std::numeric_limits<int>::max() / 2};
    return {1, 64};
}
