#include "platform/BufferDamage.h"
#include "platform/WaylandKeys.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

QRegion region(std::initializer_list<QRect> rects) {
    QRegion r;
    for (const QRect& rect : rects) r += rect;
    return r;
}

} // namespace

// Two buffers shown in turn: each copies what changed while the other was shown, and the compositor hears only
// of what changed since the frame before.
TEST(WaylandOverlay, EachBufferCatchesUpOnWhatChangedSinceItWasLastShown) {
    const QRect whole(0, 0, 200, 100);
    const QRect a(10, 10, 20, 5), b(50, 40, 30, 30), c(150, 90, 80, 20);
    BufferDamage damage(whole.size());

    const int first = damage.addBuffer();
    damage.changed(a);
    EXPECT_EQ(damage.frameDamage(), QRegion(a));
    EXPECT_EQ(damage.showIn(first), QRegion(whole)); // a new buffer holds nothing yet
    EXPECT_FALSE(damage.hasFrame());

    // The first buffer is still the compositor's: a second one.
    damage.changed(b);
    const int second = damage.addBuffer();
    EXPECT_EQ(damage.frameDamage(), QRegion(b));
    EXPECT_EQ(damage.showIn(second), QRegion(whole));

    // Back to the first: it missed b and this frame's change; c reaches past the surface and is cut to it.
    damage.changed(c);
    EXPECT_EQ(damage.frameDamage(), QRegion(c.intersected(whole)));
    EXPECT_EQ(damage.showIn(first), region({b, c.intersected(whole)}));
    // Nothing changed, no frame; the second buffer still lacks only c.
    EXPECT_FALSE(damage.hasFrame());
    damage.changed(QRect(300, 300, 5, 5));
    EXPECT_FALSE(damage.hasFrame());
    EXPECT_EQ(damage.showIn(second), QRegion(c.intersected(whole)));
    // Shown anew (the surface mapped again): everything.
    damage.changedAll();
    EXPECT_EQ(damage.frameDamage(), QRegion(whole));
    EXPECT_EQ(damage.showIn(first), QRegion(whole));
}

TEST(WaylandOverlay, KeysymsBecomeTheKeysQtGivesOnItsOwnPlatforms) {
    const struct {
        quint32 sym;
        QtKey key;
    } cases[] = {
        {XKB_KEY_a, {Qt::Key_A, false}},
        {XKB_KEY_A, {Qt::Key_A, false}},
        {XKB_KEY_4, {Qt::Key_4, false}},
        {XKB_KEY_period, {Qt::Key_Period, false}},
        {XKB_KEY_less, {Qt::Key_Less, false}},
        {XKB_KEY_adiaeresis, {Qt::Key_Adiaeresis, false}}, // Latin-1: its capital
        {XKB_KEY_Return, {Qt::Key_Return, false}},
        {XKB_KEY_KP_Enter, {Qt::Key_Enter, true}},
        {XKB_KEY_KP_4, {Qt::Key_4, true}},
        {XKB_KEY_KP_Decimal, {Qt::Key_Period, true}},
        {XKB_KEY_KP_Left, {Qt::Key_Left, true}},
        {XKB_KEY_Left, {Qt::Key_Left, false}},
        {XKB_KEY_Prior, {Qt::Key_PageUp, false}},
        {XKB_KEY_F1, {Qt::Key_F1, false}},
        {XKB_KEY_F12, {Qt::Key_F12, false}},
        {XKB_KEY_ISO_Left_Tab, {Qt::Key_Backtab, false}},
        {XKB_KEY_Shift_R, {Qt::Key_Shift, false}},
        {XKB_KEY_Alt_L, {Qt::Key_Alt, false}},
        {XKB_KEY_Super_L, {Qt::Key_Super_L, false}},
        {XKB_KEY_Cyrillic_ef, {0x0424, false}}, // beyond Latin-1: the Unicode capital
        {XKB_KEY_VoidSymbol, {Qt::Key_unknown, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sym);
        EXPECT_EQ(qtKeyFor(c.sym), c.key);
    }
}
