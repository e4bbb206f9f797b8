#pragma once

#include <QString>
#include <QStringList>

#include "platform/Types.h"

// The looks of a skin element: where it sits in the skin's layout and where its resting, hover and pressed
// pictures are in the skin image, plus the part of the instrument it is fixed to.
enum TSlot { Layout = 0, Down = 1, Over = 2, Normal = 3 };
enum class TMount { Base, SlideA, SlideB };

class TRectPlus {
public:
    TRectPlus() = default;

    // Text is "x, y, width, height" and, for the Layout slot, a fifth item: "1" mounts on slide A, "2" on B.
    void ReadSlot(int Slot, const QString& Text, qint32 ImageWidth, qint32 ImageHeight);
    // The rectangle of the slot, falling back Down -> Over -> Normal -> Layout past slots that were not given.
    TRect GetSlot(int Slot) const;

    // x, y, width, height clamped from above to the image; missing or unreadable items fall back per item.
    static TRect TextToRect(const QStringList& Items, qint32 ImageWidth, qint32 ImageHeight);

    bool OnBase() const { return Mount == TMount::Base; }
    bool OnSlideA() const { return Mount == TMount::SlideA; }
    bool OnSlideB() const { return Mount == TMount::SlideB; }

    TRect Rects[4];
    TMount Mount = TMount::Base;
};

// Items of a skin value: separated by commas, and by blanks between items; blanks around items dropped.
QStringList SplitSkinItems(const QString& Text);
// Slot numbers beyond the four slots clamp to the nearest one.
int ClampSlot(int Slot);
