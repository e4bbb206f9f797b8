#pragma once

#include <QPoint>

#include <span>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "FramePicture.h"
#include "core/Rect.h"
#include "core/Region.h"

// Pixel helpers behind the see-through instrument: cutting pictures out of the skin image, keying out the
// transparent colour, the window region of a frame and laying a frame over what shows behind it.

// Copies `rect` of `source` into `dest` (resized to it) pixel for pixel; what lies outside `source` is
// transparent.
void cutOut(const Rect& rect, const Bitmap& source, Bitmap& dest);

// Pixels whose red, green and blue equal the key's become the bleed colour's red, green and blue with alpha 0.
// Both colours are ARGB; alpha is not compared.
void keyColorToTransparent(Bitmap& bitmap, quint32 keyColor, quint32 bleedColor);

// The region of the pixels inside `rect` (bitmap coordinates) whose colour lies outside the range from `color`
// (0x00BBGGRR) up to `color` plus the tolerances; it is moved by `offset` into window coordinates.
Region bitmapToRegion(const Bitmap& bitmap, Rect rect, quint32 color, quint8 toleranceRed, quint8 toleranceGreen,
                      quint8 toleranceBlue, QPoint offset = QPoint());

// The region of the pixels inside `rect` that anything was painted on (alpha not 0), moved by `offset`.
Region coverageToRegion(const Bitmap& bitmap, Rect rect, QPoint offset = QPoint());
// The same for a picture in pieces, within `clip` (image coordinates).
Region coverageToRegion(const FramePicture& picture, const QRect& clip);
// A run of painted pixels in one row; right is exclusive.
struct CoveredRun {
    int y, left, right;
};
// Adds the runs of painted pixels of `pixels`, whose pixel (0, 0) lies at `at`, row by row, left to right;
// given `within` (a row each), only those of each row's columns [first, second), the rest being clear.
void appendCoveredRuns(const Bitmap& pixels, QPoint at, std::vector<CoveredRun>& out,
                       std::span<const std::pair<int, int>> within = {});

// Each channel of premultiplied pixel x times a / 255, rounded as Qt's raster engine does.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Each channel of premultiplied x times a plus y times b, over 255, rounded as Qt's raster engine does.
inline quint32 interpolate255(quint32 x, quint32 a, quint32 y, quint32 b) {
    quint32 t = (x & 0xff00ffu) * a + (y & 0xff00ffu) * b;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a + ((y >> 8) & 0xff00ffu) * b;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Lays the premultiplied `color` over the `n` pixels of a row only as far as each is painted, as QPainter's
// SourceAtop fill does.
inline void veilRow(quint32* row, int n, quint32 color) {
    const quint32 keep = 255 - (color >> 24);
    for (int i = 0; i < n; ++i) row[i] = interpolate255(color, row[i] >> 24, row[i], keep);
}

// Lays `n` premultiplied pixels of a row over `under` (as many opaque pixels), or over the opaque `color` where
// that is null, as QPainter's DestinationOver does; false if a pixel of `under` was not opaque (it is left).
bool composeRowOver(quint32* row, int n, const quint32* under, quint32 color);
// Lays a premultiplied picture over an opaque background colour (ARGB), pixel by pixel, in place.
void composeOver(Bitmap& picture, quint32 background);

// Clears pixels of `target` to 0x00000000 where `mask` differs from `color` (clearWhereDifferent) or equals it.
// compareColorOnly compares red, green and blue; otherwise the whole pixel against `color` with alpha 0.
// Bitmaps of different sizes are refused: false, and nothing changes.
bool maskBitmap(Bitmap& target, const Bitmap& mask, quint32 color, bool clearWhereDifferent, bool compareColorOnly);
// What the user is told when maskBitmap() refuses.
inline constexpr const char* MaskSizeMessage = "error in BitmapMasker";
