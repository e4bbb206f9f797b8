#include "render/EdgeDetector.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>

namespace {

// The pictures: 900 x 900 pixels of the desktop, the pivot in the middle.
constexpr int Size = 900;
const QPointF Pivot(450, 450);
constexpr float SlideLength = 300;

QPointF along(float degrees, float r) {
    const double a = degrees * M_PI / 180;
    return Pivot + QPointF(r * std::cos(a), r * std::sin(a));
}

QImage plain(int grey) {
    QImage img(Size, Size, QImage::Format_ARGB32);
    img.fill(qRgb(grey, grey, grey));
    return img;
}

// A line from the pivot outward, anti-aliased, `width` pixels wide; QPainter's pixel (x, y) has its middle at
// (x + 0.5, y + 0.5), the detector's at (x, y).
void drawLine(QImage& img, float degrees, float width, int grey, float from = 0, float to = 420) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(grey, grey, grey), width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(along(degrees, from) + QPointF(0.5, 0.5), along(degrees, to) + QPointF(0.5, 0.5));
}

// Everything clockwise of the line through the pivot at `degrees` (a half-plane) in another grey.
void drawStep(QImage& img, float degrees, int grey) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath half;
    half.moveTo(along(degrees, -2000) + QPointF(0.5, 0.5));
    half.lineTo(along(degrees, 2000) + QPointF(0.5, 0.5));
    half.lineTo(along(degrees + 90, 2000) + QPointF(0.5, 0.5));
    half.closeSubpath();
    p.fillPath(half, QColor(grey, grey, grey));
}

void addNoise(QImage& img, double sigma, unsigned seed = 7) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> n(0, sigma);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int v = std::clamp(int(std::lround(qRed(line[x]) + n(gen))), 0, 255);
            line[x] = qRgb(v, v, v);
        }
    }
}

// Makes the pixels of a bar along `degrees` (from `from` to `to`, `width` across) unknown, as the instrument's own.
void hide(QImage& img, float degrees, float width, float from, float to) {
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::transparent, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(along(degrees, from) + QPointF(0.5, 0.5), along(degrees, to) + QPointF(0.5, 0.5));
}

// Busy desktops: lines of small text, and a picture of foliage (many small blotches).
QImage textPicture() {
    QImage img = plain(255);
    QPainter p(&img);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    for (int y = 12; y < Size; y += 16)
        p.drawText(2, y,
                   QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789, Lorem ipsum dolor "
                                  "sit amet; consectetur adipiscing elit %1")
                       .arg(y));
    return img;
}

QImage foliagePicture() {
    QImage img(Size, Size, QImage::Format_ARGB32);
    img.fill(qRgb(120, 140, 90));
    std::mt19937 gen(5);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4000; ++i) {
        p.setBrush(QColor::fromHsv(60 + int(gen() % 60), 100 + int(gen() % 100), 40 + int(gen() % 200)));
        p.drawEllipse(QPointF(gen() % Size, gen() % Size), 2 + gen() % 8, 2 + gen() % 8);
    }
    return img;
}

std::optional<float> find(const QImage& img, float slideAngle, float length = SlideLength) {
    return EdgeDetector::findEdge(img, QPoint(0, 0), SlideRay{Pivot, slideAngle, length});
}

} // namespace

TEST(EdgeDetector, LinesAtKnownAnglesAreFoundFromAnywhereWithinReach) {
    struct Case {
        float angle, width;
        int background, line;
        double noise;
    };
    const Case cases[] = {
        {0, 1, 230, 20, 0},      {30, 1, 230, 20, 0},       {45, 2, 40, 220, 0},     {117.3f, 1, 230, 20, 0},
        {-63.7f, 3, 200, 60, 4}, {200.45f, 1, 128, 160, 2}, {271.2f, 5, 230, 20, 6}, {12.34f, 1.5f, 180, 140, 3},
        {80, 2, 100, 112, 1},    {-20, 1, 230, 30, 25},
    };
    float worst = 0, sum = 0;
    int n = 0;
    for (const Case& c : cases) {
        QImage img = plain(c.background);
        drawLine(img, c.angle, c.width, c.line);
        if (c.noise > 0) addNoise(img, c.noise);
        for (float off : {-4.5f, -2.0f, 0.0f, 1.0f, 3.5f}) {
            const auto found = find(img, c.angle + off);
            ASSERT_TRUE(found) << c.angle << " from " << off;
            const float error = std::fabs(*found - c.angle);
            worst = std::max(worst, error);
            sum += error;
            ++n;
            EXPECT_LT(error, 0.1f) << c.angle << " from " << off;
        }
    }
    std::printf("[ edge angle error over %d drawn lines: max %.4f, mean %.4f degrees ]\n", n, worst, sum / float(n));
}

TEST(EdgeDetector, ALineThroughTextOrFoliageIsFound) {
    const QImage backgrounds[] = {textPicture(), foliagePicture()};
    for (const QImage& background : backgrounds)
        for (float angle : {17.0f, 30.0f, 123.0f, 200.0f, 300.0f}) {
            QImage img = background;
            drawLine(img, angle, 2, 0);
            for (float off : {-3.0f, 2.0f}) {
                const auto found = find(img, angle + off);
                ASSERT_TRUE(found) << angle << " from " << off;
                EXPECT_NEAR(*found, angle, 0.3f) << angle << " from " << off;
            }
        }
}

TEST(EdgeDetector, ABoundaryBetweenTwoAreasIsAnEdgeToo) {
    for (float angle : {0.0f, 33.3f, 100.0f, -150.7f}) {
        QImage img = plain(90);
        drawStep(img, angle, 150);
        addNoise(img, 3);
        const auto found = find(img, angle + 2.5f);
        ASSERT_TRUE(found) << angle;
        EXPECT_NEAR(*found, angle, 0.1f);
    }
}

TEST(EdgeDetector, TheSnappedAngleKeepsTheSlidesTurn) {
    QImage img = plain(230);
    drawLine(img, 30, 1, 20);
    for (float turns : {-2.0f, -1.0f, 1.0f, 3.0f}) {
        const auto found = find(img, 30 + 360 * turns - 2);
        ASSERT_TRUE(found) << turns;
        EXPECT_NEAR(*found, 30 + 360 * turns, 0.1f);
    }
}

TEST(EdgeDetector, OfTwoEdgesTheStrongerWinsAndOfEqualOnesTheOneNearerThePointer) {
    struct Case {
        float first, second;       // the lines' angles
        int firstGrey, secondGrey; // on white
        float pointer;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {20, 23, 0, 170, 21.5f, 20},           // three times the contrast, the pointer between them
        {20, 23, 170, 0, 21.5f, 23},           // the same the other way round
        {20, 24, 0, 120, 22, 20},              // twice the contrast
        {20, 23, 40, 40, 21.5f, std::nullopt}, // equal, the pointer halfway: no clear edge
        {20, 23, 40, 40, 20.3f, 20},           // equal, the pointer near one of them
        {20, 23, 40, 40, 23.5f, 23},
        {20, 21, 40, 40, 20.5f, std::nullopt}, // too close together to tell apart or call one line
    };
    for (const Case& c : cases) {
        QImage img = plain(255);
        drawLine(img, c.first, 1, c.firstGrey);
        drawLine(img, c.second, 1, c.secondGrey);
        addNoise(img, 2);
        const auto found = find(img, c.pointer);
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.first << " " << c.second << " from " << c.pointer;
        if (found) {
            EXPECT_NEAR(*found, *c.expected, 0.1f) << c.first << " " << c.second << " from " << c.pointer;
        }
    }
}

TEST(EdgeDetector, WithoutAClearEdgeWithinReachNothingSnaps) {
    struct Case {
        const char* what;
        QImage picture;
    };
    QImage noise = plain(128), heavyNoise = plain(128);
    addNoise(noise, 12);
    addNoise(heavyNoise, 40);
    QImage ramp(Size, Size, QImage::Format_ARGB32);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) ramp.setPixel(x, y, qRgb(x * 255 / Size, x * 255 / Size, x * 255 / Size));
    QImage clutter = plain(200);
    {
        std::mt19937 gen(3);
        QPainter p(&clutter);
        for (int i = 0; i < 3000; ++i)
            p.fillRect(int(gen() % Size), int(gen() % Size), 2 + int(gen() % 6), 2 + int(gen() % 6),
                       QColor::fromHsv(int(gen() % 360), 200, int(gen() % 256)));
    }
    QImage far = plain(230);
    drawLine(far, 7, 1, 20);
    QImage rim = plain(230);
    drawLine(rim, 5.6f, 2, 20);
    QImage stub = plain(230);
    drawLine(stub, 1, 2, 20, 100, 125); // a line 25 pixels long
    QImage faint = plain(128);
    drawLine(faint, 1, 2, 131); // three grey levels
    QImage offPivot = plain(230);
    {
        // A line that passes 15 pixels beside the pivot, along the slide
        QPainter p(&offPivot);
        p.setPen(QPen(QColor(20, 20, 20), 2));
        p.drawLine(along(0, 0) + QPointF(0.5, 15.5), along(0, 400) + QPointF(0.5, 15.5));
    }
    const Case cases[] = {{"noise", noise},       {"heavy noise", heavyNoise}, {"ramp", ramp},
                          {"clutter", clutter},   {"7 degrees off", far},      {"5.6 degrees off", rim},
                          {"a short line", stub}, {"too faint", faint},        {"beside the pivot", offPivot}};
    for (const Case& c : cases)
        for (float pointer = 0; pointer < 360; pointer += 15)
            for (float length : {150.0f, SlideLength})
                EXPECT_FALSE(find(c.picture, pointer, length)) << c.what << " from " << pointer << " at " << length;
}

TEST(EdgeDetector, UnknownPixelsNeitherVoteNorMakeAnEdge) {
    // The instrument's slide lies on the outer half of the line: the inner half still counts.
    QImage half = plain(230);
    drawLine(half, 60, 1, 20);
    hide(half, 61, 24, 150, 640);
    const auto found = find(half, 61);
    ASSERT_TRUE(found);
    EXPECT_NEAR(*found, 60, 0.1f);

    // The border of the instrument's own pixels is no edge, on a plain desktop or beside a weak line.
    QImage plainBorder = plain(230);
    hide(plainBorder, 62, 20, 40, 300);
    EXPECT_FALSE(find(plainBorder, 60));
    // A line hidden all along is not found.
    QImage covered = plain(230);
    drawLine(covered, 60, 1, 20);
    hide(covered, 60, 16, 0, 640);
    EXPECT_FALSE(find(covered, 61));
    // Nor is a picture where nothing is known.
    QImage unknown(Size, Size, QImage::Format_ARGB32);
    unknown.fill(0);
    EXPECT_FALSE(find(unknown, 0));
}
