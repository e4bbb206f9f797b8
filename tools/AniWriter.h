#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>

// Writers of the cursor formats the program reads, for the cursor generator and the tests.

// A CUR file of one 32-bit frame: BITMAPINFOHEADER with the doubled height, BGRA pixels, then the AND mask
// (set where the picture is fully transparent).
QByteArray writeCurFile(const QImage& img, QPoint hotSpot);

// A RIFF "ACON" animated cursor with one CUR frame per image. `sequence` and `rateJiffies` (1/60 s) become
// "seq " and "rate" chunks when not empty; the steps are the sequence's, or one per frame without it.
QByteArray writeAniFile(const QList<QImage>& frames, const QList<QPoint>& hotSpots, const QList<int>& sequence,
                        const QList<int>& rateJiffies, int defaultRateJiffies);
