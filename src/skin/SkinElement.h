#pragma once

#include <QString>
#include <QStringList>

#include <array>

#include "core/Rect.h"

// Where a skin element sits in the skin's layout, and where its pressed, hover and resting pictures are in
// the skin image (in that order, as the skin's sections list them).
enum class Slot { Layout, Down, Over, Normal };
// The part of the instrument an element is fixed to.
enum class Mount { Base, SlideA, SlideB };
// What keeps a rectangle, as the skin writes it, from being drawn out of the skin's image.
enum class RectFault { None, NegativeSize, Outside };

// One element of a skin: its rectangles per slot and its mount.
struct SkinElement {
    std::array<Rect, 4> rects;
    Mount mount = Mount::Base;

    // Text is "x, y, width, height" and, for the Layout slot, a fifth item: "1" mounts on slide A, "2" on B.
    // Returns what is wrong with the rectangle as written (see rectFault); it is stored as clamped all the same.
    RectFault readSlot(Slot slot, const QString& text, qint32 imageWidth, qint32 imageHeight);
    // The rectangle of the slot, falling back Down -> Over -> Normal -> Layout past slots that were not given.
    Rect slot(Slot slot) const;
    Rect& rect(Slot slot) { return rects[size_t(slot)]; }

    bool onBase() const { return mount == Mount::Base; }
    bool onSlideA() const { return mount == Mount::SlideA; }
    bool onSlideB() const { return mount == Mount::SlideB; }

    // x, y, width, height clamped from above to the image; missing or unreadable items fall back per item.
    static Rect textToRect(const QStringList& items, qint32 imageWidth, qint32 imageHeight);
    // A negative width or height, or no pixel within the image. Empty rectangles, and those with items missing
    // (which textToRect makes empty), draw nothing wherever they are, as the skin asks: no fault.
    static RectFault rectFault(const QStringList& items, qint32 imageWidth, qint32 imageHeight);
};

// Items of a skin value: separated by commas, and by blanks between items; blanks around items dropped.
QStringList splitSkinItems(const QString& text);
