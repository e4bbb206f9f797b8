/*
 * Turns the text of a skin entry into rectangles and a mount, and looks rectangles up by slot.
 * readSlot splits the text, stores the clamped rectangle from textToRect and returns what
 * rectFault finds in the unclamped numbers.
 */
#include "SkinElement.h"

#include "formats/NumberFormat.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

std::optional<qint64> item(const QStringList& items, int i) {
    // A missing item and an unreadable one both give no value, and 64 bits leave room to add two
    // items before capped() narrows the sum.
    if (i >= items.size()) return std::nullopt;
    const auto v = parseIniInteger(items[i]);
    return v ? std::optional<qint64>(*v) : std::nullopt;
}

// Sums of two stored values can leave the 32-bit range; the lower side has no limit of its own.
qint32 capped(qint64 v, qint32 limit) {
    v = std::min<qint64>(v, limit);
    return qint32(std::max<qint64>(v, std::numeric_limits<qint32>::min()));
}

} // namespace

QStringList splitSkinItems(const QString& text) {
    QStringList out;
    const QStringList parts = text.split(',');
    for (const QString& part : parts) {
        // Blanks separate items as well, so "10 20, 30" gives three; the empty part in "1,,3"
        // stays as an empty item, so the 3 keeps its place.
        const QStringList cleaned = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cleaned.isEmpty())
            out << QString();
        else
            out << cleaned;
    }
    // A value ending in a comma does not add an item.
    if (!out.isEmpty() && out.last().isEmpty() && text.trimmed().endsWith(',')) out.removeLast();
    return out;
}

Rect SkinElement::textToRect(const QStringList& items, qint32 w, qint32 h) {
    const auto x = item(items, 0), y = item(items, 1), cw = item(items, 2), ch = item(items, 3);
    Rect r;
    r.left = x ? capped(*x, w) : 0;
    r.top = y ? capped(*y, h) : 0;
    // The sum uses the unclamped x: with w 100, x 90 and width 20, 110 becomes 100. Without a
    // width the right edge equals the left.
    r.right = (x && cw) ? capped(*x + *cw, w) : r.left;
    r.bottom = (y && ch) ? capped(*y + *ch, h) : r.top;
    return r;
}

RectFault SkinElement::rectFault(const QStringList& items, qint32 w, qint32 h) {
    const auto x = item(items, 0), y = item(items, 1), cw = item(items, 2), ch = item(items, 3);
    if (!x || !y || !cw || !ch) return RectFault::None;
    // This comes before the test for zero, so width -5 with height 0 is still a fault.
    if (*cw < 0 || *ch < 0) return RectFault::NegativeSize;
    if (*cw == 0 || *ch == 0) return RectFault::None;
    const qint64 right = *x + *cw, bottom = *y + *ch;
    // One pixel inside is enough: x -5 with width 6 reaches column 0, while width 5 ends at 0 and
    // is outside.
    const bool within = *x < w && *y < h && right > 0 && bottom > 0;
    return within ? RectFault::None : RectFault::Outside;
}

RectFault SkinElement::readSlot(Slot which, const QString& text, qint32 imageWidth, qint32 imageHeight) {
    const QStringList items = splitSkinItems(text);
    if (which == Slot::Layout) {
        const QString m = items.size() > 4 ? items[4] : QString();
        mount = m == QLatin1String("1") ? Mount::SlideA : m == QLatin1String("2") ? Mount::SlideB : Mount::Base;
    }
    const QStringList rectItems = items.mid(0, 4);
    rect(which) = textToRect(rectItems, imageWidth, imageHeight);
    return rectFault(rectItems, imageWidth, imageHeight);
}

Rect SkinElement::slot(Slot which) const {
    // Only a rectangle of four zeros is passed over; an empty one at left 5, right 5 is returned
    // as it is. Layout ends the search even when it is all zero.
    while (which != Slot::Layout && rects[size_t(which)].isAllZero())
        which = which == Slot::Down ? Slot::Over : which == Slot::Over ? Slot::Normal : Slot::Layout;
    return rects[size_t(which)];
}
