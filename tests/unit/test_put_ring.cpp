// The ring that pictures go through to the X server: a byte the server may still read, or one a request not
// yet sent points at, is never handed out again.
#include "platform/SharedPixels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Span {
    size_t from, to;
    bool sent;
};

bool overlaps(const Span& a, size_t from, size_t to) {
    return from < a.to && a.from < to;
}

} // namespace

TEST(PutRing, NothingTheServerMayStillReadIsTakenAgain) {
    constexpr size_t Bytes = 64 * 1000;
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        RingRoom ring(Bytes);
        std::vector<Span> live; // taken, and either held (not sent) or sent but not yet read for sure
        bool holding = false;
        int waits = 0, refused = 0;
        for (int op = 0; op < 400; ++op) {
            const int what = int(random() % 10);
            if (what == 0 && !holding) {
                ring.hold();
                holding = true;
            } else if (what == 1 && holding) {
                ring.release();
                for (Span& s : live) s.sent = true;
                holding = false;
            } else {
                // Mostly small puts, now and then one of most of the ring.
                const size_t bytes = random() % 8 == 0 ? random() % Bytes + 1 : random() % (Bytes / 20) + 1;
                size_t heldBytes = 0;
                for (const Span& s : live)
                    if (!s.sent) heldBytes += s.to - s.from;
                const size_t at = ring.take(bytes, [&] {
                    ++waits;
                    std::erase_if(live, [](const Span& s) { return s.sent; });
                });
                if (at == RingRoom::None) {
                    ++refused;
                    // Refused only while holding, and only when the held part leaves too little.
                    ASSERT_TRUE(holding);
                    ASSERT_GT(heldBytes + bytes, Bytes / 2);
                    continue;
                }
                const size_t end = at + ((bytes + 63) & ~size_t(63));
                ASSERT_LE(end, Bytes);
                ASSERT_EQ(at % 64, 0u);
                for (const Span& s : live) ASSERT_FALSE(overlaps(s, at, end)) << "trial " << trial << " op " << op;
                live.push_back({at, end, !holding});
            }
        }
        EXPECT_GT(waits, 0) << trial;
    }
}
