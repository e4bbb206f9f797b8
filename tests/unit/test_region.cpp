#include "core/Region.h"

#include <QRegion>

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

namespace {
// The same pixel set through Qt's own region arithmetic, as an independent reference.
QRegion reference(const QVector<QRect>& rects) {
    QRegion r;
    for (const QRect& q : rects) r += q;
    return r;
}
QRegion asQRegion(const Region& r) {
    QRegion q;
    q.setRects(r.rects().constData(), int(r.rects().size()));
    return q;
}
} // namespace

TEST(Region, UnionsMatchAnIndependentReferenceAndStayCanonical) {
    const QVector<QVector<QRect>> cases = {
        {QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)},
        {QRect(0, 0, 10, 1), QRect(0, 1, 10, 1), QRect(0, 2, 10, 1)},
        {QRect(0, 0, 3, 3), QRect(10, 0, 3, 3), QRect(3, 0, 7, 3)},
        {QRect(5, 5, 0, 4), QRect(-3, -2, 2, 2)},
        {QRect(0, 0, 100, 100), QRect(10, 10, 5, 5)},
        {QRect(0, 4, 4, 4), QRect(2, 0, 4, 4), QRect(1, 2, 6, 4), QRect(20, 3, 1, 1)},
    };
    for (const auto& rects : cases) {
        const Region all = Region::fromRects(rects);
        EXPECT_EQ(asQRegion(all), reference(rects));
        Region oneByOne;
        for (const QRect& q : rects) oneByOne.unite(Region::fromRect(q));
        EXPECT_EQ(oneByOne, all); // the canonical form does not depend on how the set was built
        EXPECT_EQ(asQRegion(oneByOne), reference(rects));
    }
}

TEST(Region, IntersectionsAndDifferencesMatchAnIndependentReferenceAndStayCanonical) {
    // Overlapping, touching, apart, one inside the other, bands that split and merge again, staircases.
    QVector<QPair<QVector<QRect>, QVector<QRect>>> cases = {
        {{QRect(0, 0, 10, 10)}, {QRect(5, 5, 10, 10)}},
        {{QRect(0, 0, 10, 10)}, {QRect(10, 0, 5, 10)}},
        {{QRect(0, 0, 4, 4)}, {QRect(20, 20, 4, 4)}},
        {{QRect(0, 0, 100, 100)}, {QRect(10, 10, 5, 5), QRect(50, 0, 3, 100)}},
        {{QRect(0, 0, 30, 10), QRect(0, 10, 10, 10)}, {QRect(5, 5, 20, 3), QRect(0, 8, 30, 12)}},
        {{QRect(0, 0, 3, 1), QRect(1, 1, 3, 1), QRect(2, 2, 3, 1), QRect(3, 3, 3, 1)},
         {QRect(0, 0, 4, 1), QRect(0, 1, 4, 1), QRect(10, 1, 2, 3), QRect(0, 2, 4, 2)}},
    };
    // A slanted edge, a band a row, against a few bands between, across and beyond its rows.
    QVector<QRect> edge;
    for (int y = 0; y < 40; ++y) edge.append(QRect(y, y, 6, 1));
    cases.append({edge, {QRect(14, 17, 5, 2), QRect(0, 30, 50, 1), QRect(1, 38, 3, 9), QRect(0, -5, 9, 2)}});
    // Two outlines a step apart: a base and a slanted slide alike in most bands, one row of the slide moved, and
    // rows where the intersection of bands that differ equals the bands alike below them.
    QVector<QRect> base{QRect(0, 0, 10, 30)}, outline = base, moved = base;
    for (int y = 2; y < 20; ++y) {
        outline.append(QRect(12 + y, y, 4, 1));
        moved.append(QRect(y == 9 ? 13 + y : 12 + y, y, 4, 1));
    }
    QVector<QRect> stub = base, otherStub = base;
    stub.append(QRect(20, 10, 5, 3));
    otherStub.append(QRect(30, 10, 5, 3));
    cases.append({outline, moved});
    cases.append({stub, otherStub});
    for (const auto& [a, b] : cases) {
        const Region ra = Region::fromRects(a), rb = Region::fromRects(b);
        const Region both = ra.intersected(rb);
        EXPECT_EQ(asQRegion(both), reference(a).intersected(reference(b)));
        EXPECT_EQ(both, Region::fromRects(both.rects())); // merged as any region built from its rectangles
        EXPECT_EQ(both, rb.intersected(ra));
        for (const auto& [from, away] : {std::pair{ra, rb}, std::pair{rb, ra}}) {
            const Region left = from.subtracted(away);
            EXPECT_EQ(asQRegion(left), asQRegion(from).subtracted(asQRegion(away)));
            EXPECT_EQ(left, Region::fromRects(left.rects()));
        }
    }
    EXPECT_TRUE(Region().intersected(Region::fromRect(0, 0, 5, 5)).isEmpty());
}

TEST(Region, RowsWithEqualRunsMergeIntoOneBand) {
    RegionRowBuilder b;
    for (int y = 10; y < 60; ++y) {
        b.addRun(y, 5, 20);
        b.addRun(y, 30, 40);
    }
    b.addRun(60, 5, 41);
    const Region r = b.take();
    EXPECT_EQ(r.rectCount(), 3);
    EXPECT_EQ(r.rects(), (QVector<QRect>{QRect(5, 10, 15, 50), QRect(30, 10, 10, 50), QRect(5, 60, 36, 1)}));
    EXPECT_TRUE(r.contains(5, 10));
    EXPECT_FALSE(r.contains(20, 10));
    EXPECT_TRUE(r.contains(40, 60));
    EXPECT_FALSE(r.contains(41, 60));
    EXPECT_EQ(r.boundingRect(), QRect(5, 10, 36, 51));
}

TEST(Region, EmptyAndEquality) {
    EXPECT_TRUE(Region().isEmpty());
    EXPECT_TRUE(Region::fromRect(3, 3, 3, 9).isEmpty());
    EXPECT_TRUE(RegionRowBuilder().take().isEmpty());
    EXPECT_EQ(Region(), Region::fromRects({}));
    EXPECT_NE(Region::fromRect(0, 0, 2, 2), Region::fromRect(0, 0, 2, 3));
    Region moved = Region::fromRect(0, 0, 2, 2);
    moved.translate(5, -1);
    EXPECT_EQ(moved, Region::fromRect(5, -1, 7, 1));
}

TEST(Region, TheCoreOfARegionIsWhatEveryRowOfItsGroupHolds) {
    // A slanted line, a disc, and both with a gap row.
    QVector<QRect> line, disc;
    for (int y = 0; y < 40; ++y) line.append(QRect(y * 2, y, 3, 1));
    for (int y = -20; y < 20; ++y) {
        const int half = int(std::sqrt(400.0 - (y + 0.5) * (y + 0.5)));
        disc.append(QRect(100 - half, 50 + y, 2 * half, 1));
    }
    const Region shapes[] = {Region::fromRects(line), Region::fromRects(disc), Region::fromRects(line + disc),
                             Region::fromRects(disc).subtracted(Region::fromRect(0, 52, 200, 53))};
    for (const Region& shape : shapes)
        for (const int rows : {1, 4, 7, 16}) {
            const Region core = shape.coreOf(rows);
            const QRect box = shape.boundingRect().adjusted(-rows, -rows, rows, rows);
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const int top = int(std::floor(double(y) / rows)) * rows;
                    bool everyRow = true;
                    for (int r = top; r < top + rows; ++r) everyRow = everyRow && shape.contains(x, r);
                    ASSERT_EQ(core.contains(x, y), everyRow) << x << "," << y << " rows " << rows;
                }
            EXPECT_EQ(core, Region::fromRects(core.rects()));
            // What two shapes share has for its core what both cores share: among them a shape and itself a
            // step further on.
            for (Region other : shapes)
                for (int step = 0; step < 2; ++step, other.translate(1, 3))
                    EXPECT_EQ(shape.intersected(other).coreOf(rows), core.intersected(other.coreOf(rows))) << rows;
        }
    EXPECT_TRUE(Region::fromRects(line).coreOf(4).isEmpty());
}
