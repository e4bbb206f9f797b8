/*
 * Parses comma-separated skin text into rectangles capped to the image, and keeps one for each
 * look of an element. ReadSlot splits the text and stores the result of TextToRect; the fallback
 * between slots happens later, in GetSlot, so slots can be read in any order.
 */
#include "RectPlus.h"

#include "platform/NumberFormat.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

std::optional<qint64> item(const QStringList& items, int i) {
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

int ClampSlot(int Slot) { return std::clamp(Slot, 0, 3); }

QStringList SplitSkinItems(const QString& Text) {
    QStringList out;
    const QStringList parts = Text.split(',');
    for (const QString& part : parts) {
        // One part can yield several items: "1 2, 3" gives three. An empty part stays as an empty
        // item, so the items after it keep their positions.
        const QStringList cleaned = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cleaned.isEmpty())
            out << QString();
        else
            out << cleaned;
    }
    // A value ending in a comma does not add an item.
    if (!out.isEmpty() && out.last().isEmpty() && Text.trimmed().endsWith(',')) out.removeLast();
    return out;
}

TRect TRectPlus::TextToRect(const QStringList& items, qint32 w, qint32 h) {
    const auto x = item(items, 0), y = item(items, 1), cw = item(items, 2), ch = item(items, 3);
    TRect r;
    r.Left = x ? capped(*x, w) : 0;
    r.Top = y ? capped(*y, h) : 0;
    // The sum uses the uncapped x: in an image 100 wide, x 90 and width 20 give 110, capped to
    // 100. Without a readable width the rectangle has no extent.
    r.Right = (x && cw) ? capped(*x + *cw, w) : r.Left;
    r.Bottom = (y && ch) ? capped(*y + *ch, h) : r.Top;
    return r;
}

void TRectPlus::ReadSlot(int Slot, const QString& Text, qint32 ImageWidth, qint32 ImageHeight) {
    Slot = ClampSlot(Slot);
    const QStringList items = SplitSkinItems(Text);
    // Only the Layout text carries the mount; reading another slot leaves Mount as it was.
    if (Slot == Layout) {
        const QString mount = items.size() > 4 ? items[4] : QString();
        Mount = mount == QLatin1String("1") ? TMount::SlideA : mount == QLatin1String("2") ? TMount::SlideB : TMount::Base;
    }
    Rects[Slot] = TextToRect(items.mid(0, 4), ImageWidth, ImageHeight);
}

// An all-zero rectangle counts as not given. The walk ends at Layout, which is returned even when
// it is all zero too.
TRect TRectPlus::GetSlot(int Slot) const {
    Slot = ClampSlot(Slot);
    while (Slot != Layout && Rects[Slot].IsAllZero()) Slot = Slot == Down ? Over : Slot == Over ? Normal : Layout;
    return Rects[Slot];
}
