/*
 * Works on rows of 32-bit pixels to cut out pictures, key out a colour, turn pixels into window
 * regions and lay pictures over backgrounds. CaptureDesktopBackdrop joins several of these:
 * BitmapMasker clears the instrument from a screen grab, the rest is painted over the remembered
 * desktop, and CutOut copies the wanted part to the target. Pixels hold alpha in the top byte,
 * then red, green and blue, but BitmapToRegion takes its colour with red and blue the other way
 * round.
 */
#include "BmpRegionUtils.h"

#include "platform/Platform.h"

#include <QPainter>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

void CutOut(const TRect& Rect, const TBitmap32& Source, TBitmap32& Dest) {
    // The edges are widened before subtracting, since 2000000000 minus -2000000000 does not fit in
    // 32 bits.
    const qint64 w = qint64(Rect.Right) - Rect.Left, h = qint64(Rect.Bottom) - Rect.Top;
    // An empty, inverted or oversized rectangle gives an empty Dest, not an error.
    if (w <= 0 || h <= 0 || w * h > TBitmap32::MaxPixels) {
        Dest.SetSize(0, 0);
        return;
    }
    Dest.SetSize(int(w), int(h));
    if (Dest.Empty()) return;
    // Only the overlap with Source is copied below, so the rest must be cleared first. For Left -2
    // and Right 3, source column 0 lands in column 2, and columns 0 and 1 stay transparent.
    Dest.Image().fill(0u);
    const QRect src = QRect(int(Rect.Left), int(Rect.Top), int(w), int(h)).intersected(Source.BoundsRect());
    // Without an overlap, src is a null rectangle whose bottom is -1, and the loop does not run.
    for (int y = src.top(); y <= src.bottom(); ++y)
        std::memcpy(Dest.ScanLine(y - Rect.Top) + (src.left() - Rect.Left), Source.ScanLine(y) + src.left(),
                    size_t(src.width()) * 4);
    Dest.Changed();
}

void KeyColorToTransparent(TBitmap32& Bitmap, quint32 KeyColor, quint32 BleedColor) {
    // Taking the top byte off the bleed colour is what gives the replaced pixels alpha 0.
    const quint32 key = KeyColor & 0x00ffffffu, bleed = BleedColor & 0x00ffffffu;
    for (int y = 0; y < Bitmap.Height(); ++y) {
        quint32* p = Bitmap.ScanLine(y);
        for (int x = 0, n = Bitmap.Width(); x < n; ++x)
            if ((p[x] & 0x00ffffffu) == key) p[x] = bleed;
    }
    Bitmap.Changed();
}

Region BitmapToRegion(const TBitmap32& Bitmap, TRect Rect, quint32 Color, quint8 ToleranceRed, quint8 ToleranceGreen,
                      quint8 ToleranceBlue, QPoint offset) {
    // Rows are read without further checks, so the rectangle must be cut to the bitmap first. If
    // nothing is left, the loops do not run and the region is empty.
    Rect.Left = std::max(Rect.Left, 0);
    Rect.Top = std::max(Rect.Top, 0);
    Rect.Right = std::min(Rect.Right, Bitmap.Width());
    Rect.Bottom = std::min(Rect.Bottom, Bitmap.Height());
    const int r0 = int(Color & 0xff), g0 = int((Color >> 8) & 0xff), b0 = int((Color >> 16) & 0xff);
    // The tolerances reach upwards only and stop at 255: red 250 with tolerance 10 covers 250 to
    // 255.
    const int r1 = std::min(255, r0 + ToleranceRed), g1 = std::min(255, g0 + ToleranceGreen),
              b1 = std::min(255, b0 + ToleranceBlue);
    const bool exact = r0 == r1 && g0 == g1 && b0 == b1;
    // Swaps red and blue into pixel order, so that the exact case is a single comparison.
    const quint32 key = (quint32(r0) << 16) | (quint32(g0) << 8) | quint32(b0);
    auto inRange = [&](quint32 p) {
        if (exact) return (p & 0x00ffffffu) == key;
        const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
        return r >= r0 && r <= r1 && g >= g0 && g <= g1 && b >= b0 && b <= b1;
    };
    RegionRowBuilder builder;
    for (int y = Rect.Top; y < Rect.Bottom; ++y) {
        const quint32* row = Bitmap.ScanLine(y);
        int x = Rect.Left;
        // Each turn skips pixels in the range and then measures a run outside it. In a row where
        // only columns 2 and 3 are outside, the run is 2 to 4, its end being one past the last
        // pixel.
        while (x < Rect.Right) {
            while (x < Rect.Right && inRange(row[x])) ++x;
            const int start = x;
            while (x < Rect.Right && !inRange(row[x])) ++x;
            if (x > start) builder.addRun(y + offset.y(), start + offset.x(), x + offset.x());
        }
    }
    return builder.take();
}

namespace {

// Bit i set when pixel i of the four at p has alpha 0.
inline int transparentMask4(const quint32* p) {
#ifdef __SSE2__
    // An unaligned load, because a group of four can begin at any column.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i a = _mm_and_si128(v, _mm_set1_epi32(int(0xff000000u)));
    // Each lane whose alpha is 0 becomes all ones, and movemask gathers the four top bits into
    // bits 0 to 3.
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, _mm_setzero_si128())));
#else
    int m = 0;
    for (int i = 0; i < 4; ++i)
        if ((p[i] >> 24) == 0) m |= 1 << i;
    return m;
#endif
}

} // namespace

Region CoverageToRegion(const TBitmap32& Bitmap, TRect Rect, QPoint offset) {
    Rect.Left = std::max(Rect.Left, 0);
    Rect.Top = std::max(Rect.Top, 0);
    Rect.Right = std::min(Rect.Right, Bitmap.Width());
    Rect.Bottom = std::min(Rect.Bottom, Bitmap.Height());
    RegionRowBuilder builder;
    for (int y = Rect.Top; y < Rect.Bottom; ++y) {
        const quint32* row = Bitmap.ScanLine(y);
        const int end = Rect.Right;
        int x = Rect.Left;
        // A mask of 0xf means four transparent pixels and 0 means four painted ones; mixed groups
        // fall to the single steps. With ten pixels, five empty, four painted and one empty, x
        // goes to 4, then 5, then 9, which gives the run 5 to 9. The test x + 4 <= end keeps the
        // group inside the rectangle.
        while (x < end) {
            // Most of a frame's box is either empty or solid: step over those four pixels at a time.
            while (x + 4 <= end && transparentMask4(row + x) == 0xf) x += 4;
            while (x < end && (row[x] >> 24) == 0) ++x;
            const int start = x;
            while (x + 4 <= end && transparentMask4(row + x) == 0) x += 4;
            while (x < end && (row[x] >> 24) != 0) ++x;
            if (x > start) builder.addRun(y + offset.y(), start + offset.x(), x + offset.x());
        }
    }
    return builder.take();
}

void ComposeOver(TBitmap32& Picture, quint32 Background) {
    if (Picture.Empty()) return;
    // "Destination over" keeps what is painted and lets the colour show through the rest, by alpha.
    QPainter p(&Picture.Image());
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    p.fillRect(Picture.BoundsRect(), QColor::fromRgb(Background | 0xff000000u));
}

void ComposeOver(TBitmap32& Picture, QPoint at, const TBitmap32& Background, quint32 fallback) {
    if (Picture.Empty()) return;
    QPainter p(&Picture.Image());
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    // The offset is negated to bring background pixel `at` onto Picture's pixel (0, 0): for at
    // (10, 0) the background is drawn 10 pixels to the left.
    p.drawImage(-at, Background.Image());
    // Where the background has no pixels, the fallback colour (drawn last, it only fills what is still open).
    p.fillRect(Picture.BoundsRect(), QColor::fromRgb(fallback | 0xff000000u));
}

void BitmapMasker(TBitmap32& Target, const TBitmap32& Mask, quint32 Color, bool ClearWhereDifferent,
                  bool CompareColorOnly) {
    // The loops run over Target's size and read Mask at the same places, so the sizes must match.
    if (Target.Width() != Mask.Width() || Target.Height() != Mask.Height()) {
        platform().messageBox(QStringLiteral("error in BitmapMasker"), QStringLiteral("Tarvel"), MessageIcon::Error);
        return;
    }
    const quint32 rgb = Color & 0x00ffffffu;
    for (int y = 0; y < Target.Height(); ++y) {
        quint32* t = Target.ScanLine(y);
        const quint32* m = Mask.ScanLine(y);
        for (int x = 0, n = Target.Width(); x < n; ++x) {
            const bool equal = CompareColorOnly ? (m[x] & 0x00ffffffu) == rgb : m[x] == rgb;
            // One test serves both modes: with ClearWhereDifferent set, unequal pixels are
            // cleared, otherwise equal ones.
            if (equal != ClearWhereDifferent) t[x] = 0;
        }
    }
    Target.Changed();
}

void CaptureDesktopBackdrop(WindowPicture& accumulator, WindowPicture& target, const TBitmap32& frame,
                            const QRect& frameRect, quint32 TransColor, QPoint windowPos, const QRect& wanted,
                            quint32 fill) {
    if (wanted.isEmpty()) return;
    // The desktop over the wanted area, opaque.
    TBitmap32 picture;
    picture.Assign(platform().grabScreen(wanted.translated(windowPos)));
    // A grab of another size could not be matched with the mask; leaving here keeps accumulator
    // and target as they were.
    if (picture.Width() != wanted.width() || picture.Height() != wanted.height()) return;

    // The mask: the key colour, with the frame laid in where it overlaps.
    TBitmap32 mask;
    mask.SetSize(wanted.width(), wanted.height());
    const quint32 key = 0xff000000u | (TransColor & 0x00ffffffu);
    // Where the frame does not reach, the mask keeps the key colour, so the desktop there survives
    // the masking.
    mask.Clear(key);
    // A plain copy of the pixels: the frame is opaque, so straight and premultiplied pixels agree.
    mask.Draw(frameRect.left() - wanted.left(), frameRect.top() - wanted.top(), frame);
    BitmapMasker(picture, mask, key, true, true);

    // Keep what was seen before where the instrument hides the desktop now.
    if (!accumulator.rect.contains(wanted)) {
        WindowPicture grown;
        // The new picture covers exactly `wanted`; what the old one held outside that area is
        // given up.
        grown.rect = wanted;
        grown.bitmap.SetSize(wanted.width(), wanted.height());
        grown.bitmap.Clear(0xff000000u | (fill & 0x00ffffffu));
        if (!accumulator.bitmap.Empty())
            grown.bitmap.Draw(accumulator.rect.left() - wanted.left(), accumulator.rect.top() - wanted.top(),
                              accumulator.bitmap);
        accumulator = std::move(grown);
    }
    {
        // Masked pixels have alpha 0, so painting over leaves the remembered desktop in place
        // there. The block ends the painter before CutOut reads the bitmap.
        QPainter p(&accumulator.bitmap.Image());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(wanted.topLeft() - accumulator.rect.topLeft(), picture.Image());
    }
    target.rect = wanted;
    // QRect::right() is the last column inside, while TRect ends one past it, hence the + 1: left
    // 10 and width 5 give right() 14 and an edge of 15.
    CutOut(TRect{wanted.left() - accumulator.rect.left(), wanted.top() - accumulator.rect.top(),
                 wanted.right() + 1 - accumulator.rect.left(), wanted.bottom() + 1 - accumulator.rect.top()},
           accumulator.bitmap, target.bitmap);
}
