#pragma once

#include <QPoint>
#include <QRect>

#include "platform/Bitmap32.h"
#include "platform/Region.h"
#include "platform/Types.h"

// Pixel helpers behind the see-through instrument: cutting pictures out of the skin image, keying out the
// transparent colour, the window region of a frame and the picture of the desktop behind the instrument.

// Copies Rect of Source into Dest (resized to Rect) pixel for pixel; what lies outside Source is transparent.
void CutOut(const TRect& Rect, const TBitmap32& Source, TBitmap32& Dest);

// Pixels whose red, green and blue equal KeyColor's become BleedColor's red, green and blue with alpha 0.
// Both colours are ARGB; alpha is not compared.
void KeyColorToTransparent(TBitmap32& Bitmap, quint32 KeyColor, quint32 BleedColor);

// The region of the pixels inside Rect (bitmap coordinates) whose colour lies outside the range from Color
// (0x00BBGGRR) up to Color plus the tolerances; it is moved by `offset` into window coordinates.
Region BitmapToRegion(const TBitmap32& Bitmap, TRect Rect, quint32 Color, quint8 ToleranceRed,
                      quint8 ToleranceGreen, quint8 ToleranceBlue, QPoint offset = QPoint());

// The region of the pixels inside Rect that anything was painted on (alpha not 0), moved by `offset`.
Region CoverageToRegion(const TBitmap32& Bitmap, TRect Rect, QPoint offset = QPoint());

// Lays a premultiplied picture over an opaque background colour (ARGB), pixel by pixel, in place.
void ComposeOver(TBitmap32& Picture, quint32 Background);
// The same over a background picture; `at` is where Picture's pixel (0, 0) lies in the background's
// coordinates. Where the background has no pixel, `fallback` is used.
void ComposeOver(TBitmap32& Picture, QPoint at, const TBitmap32& Background, quint32 fallback);

// Clears pixels of Target to 0x00000000 where Mask differs from Color (ClearWhereDifferent) or equals it.
// CompareColorOnly compares red, green and blue; otherwise the whole pixel against Color with alpha 0.
// Bitmaps of different sizes: the message "error in BitmapMasker" and no change.
void BitmapMasker(TBitmap32& Target, const TBitmap32& Mask, quint32 Color, bool ClearWhereDifferent,
                  bool CompareColorOnly);

// A picture of part of the window's area: `bitmap` covers `rect` (window coordinates).
struct WindowPicture {
    TBitmap32 bitmap;
    QRect rect;
};

// Takes a fresh picture of the desktop over `wanted` (window coordinates), removes the instrument's own pixels
// (wherever `frame`, covering `frameRect`, is not TransColor), lays it over what `accumulator` remembers, and
// copies the result into `target`. Under the instrument the accumulator keeps the last desktop seen there, or
// `fill` where nothing was seen yet. `windowPos` is the window's top-left corner on the screen.
void CaptureDesktopBackdrop(WindowPicture& accumulator, WindowPicture& target, const TBitmap32& frame,
                            const QRect& frameRect, quint32 TransColor, QPoint windowPos, const QRect& wanted,
                            quint32 fill);
