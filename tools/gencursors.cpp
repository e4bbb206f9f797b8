// Draws the program's 16 cursors and writes them as .ani files into the folder given on the command line.

#include "AniWriter.h"
#include "platform/CursorTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>

namespace {

constexpr int Side = 32;
const QColor Ink(24, 24, 24);
const QColor Paper(255, 255, 255);
const QColor PressedPaper(222, 226, 232);
const QColor BadgeInk(16, 72, 170); // apart from the black outline where a badge overlaps the hand
constexpr qreal Outline = 1.3;

// A round-ended bar from a to b: fingers and thumbs.
QPainterPath bar(QPointF a, QPointF b, qreal width) {
    QPainterPath line(a);
    line.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(line).simplified();
}

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

struct Picture {
    QPainterPath body;     // filled light with a dark outline
    QPainterPath overlay;  // a part lying in front of the body, drawn like it
    QList<QLineF> creases; // dark lines inside the body
    QPointF hotSpot;
    bool pressed = false;
};

// Palm facing the viewer, fingers spread a little, thumb out to the left.
Picture openHand() {
    Picture p;
    QPainterPath body = roundedRect(9.5, 13.5, 15.0, 13.0, 4.5);
    body = body.united(bar({11.5, 16}, {11.5, 5.0}, 4.0));
    body = body.united(bar({15.5, 16}, {15.5, 3.0}, 4.0));
    body = body.united(bar({19.5, 16}, {19.5, 4.2}, 4.0));
    body = body.united(bar({23.0, 17}, {23.0, 7.6}, 3.2));
    body = body.united(bar({12.5, 21.5}, {5.2, 14.2}, 3.6));
    p.body = body.simplified();
    p.creases = {QLineF(13.5, 5.8, 13.5, 14.5), QLineF(17.5, 4.8, 17.5, 14.5), QLineF(21.5, 7.0, 21.5, 14.8)};
    p.hotSpot = {16, 19};
    return p;
}

// A fist, palm to the viewer: the fingers are folded down into it and the thumb lies across them.
Picture fist() {
    Picture p;
    QPainterPath body = roundedRect(9.5, 11.5, 15.0, 14.5, 4.5);
    body = body.united(bar({11.5, 14.0}, {11.5, 10.2}, 4.0));
    body = body.united(bar({15.5, 14.0}, {15.5, 9.2}, 4.0));
    body = body.united(bar({19.5, 14.0}, {19.5, 9.8}, 4.0));
    body = body.united(bar({23.0, 14.0}, {23.0, 11.5}, 3.2));
    p.body = body.simplified();
    p.overlay = bar({8.2, 20.8}, {14.0, 16.6}, 3.4);
    p.creases = {QLineF(13.5, 9.8, 13.5, 14.0), QLineF(17.5, 9.2, 17.5, 14.0), QLineF(21.5, 10.5, 21.5, 14.0),
                 QLineF(15.8, 14.5, 22.5, 14.5)};
    p.hotSpot = {16, 17};
    return p;
}

// Index finger up, the others curled; the fingertip is the hot spot. `pressed` bends it down onto a button.
Picture pointingHand(bool pressed) {
    Picture p;
    const qreal dy = pressed ? 2.0 : 0.0;
    const qreal tip = pressed ? 5.0 : 3.0;
    QPainterPath body = roundedRect(9.5, 14.5 + dy, 15.0, 12.5, 4.5);
    body = body.united(bar({11.5, 17 + dy}, {11.5, tip}, 4.0));
    body = body.united(bar({15.5, 16 + dy}, {15.5, 13.0 + dy}, 4.0));
    body = body.united(bar({19.5, 16.5 + dy}, {19.5, 13.6 + dy}, 4.0));
    body = body.united(bar({23.0, 17.5 + dy}, {23.0, 15.2 + dy}, 3.2));
    body = body.united(bar({12.5, 23.5 + dy}, {6.0, 17.0 + dy}, 3.6));
    p.body = body.simplified();
    p.creases = {QLineF(13.5, 12.0 + dy, 13.5, 16.5 + dy), QLineF(17.5, 12.6 + dy, 17.5, 16.0 + dy),
                 QLineF(21.5, 13.8 + dy, 21.5, 16.6 + dy)};
    p.hotSpot = {11, tip - 1.9};
    p.pressed = pressed;
    return p;
}

void drawPicture(QPainter& painter, const Picture& p) {
    painter.setPen(QPen(Ink, Outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(p.pressed ? PressedPaper : Paper);
    painter.drawPath(p.body);
    if (!p.overlay.isEmpty()) painter.drawPath(p.overlay);
    painter.setPen(QPen(Ink, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (const QLineF& l : p.creases) painter.drawLine(l);
    if (p.pressed) {
        // Short strokes around the fingertip: it is touching something.
        painter.setPen(QPen(Paper, 2.6, Qt::SolidLine, Qt::RoundCap));
        const QList<QLineF> marks = {QLineF(5.8, 2.0, 8.0, 4.0), QLineF(17.2, 2.0, 15.0, 4.0)};
        for (const QLineF& l : marks) painter.drawLine(l);
        painter.setPen(QPen(Ink, 1.2, Qt::SolidLine, Qt::RoundCap));
        for (const QLineF& l : marks) painter.drawLine(l);
    }
}

// A corner symbol: lines and arrow heads with a light halo, so it reads over the picture and on any background.
struct Badge {
    QPainterPath lines;
    QPainterPath heads;
    qreal width = 1.4;
};

const QPointF BadgeCentre(25.6, 25.6);

QPainterPath arrowHead(QPointF tip, qreal angle, qreal size) {
    const QPointF dir(std::cos(angle), std::sin(angle));
    const QPointF side(-dir.y(), dir.x());
    QPainterPath p(tip);
    p.lineTo(tip - dir * size + side * size * 0.7);
    p.lineTo(tip - dir * size - side * size * 0.7);
    p.closeSubpath();
    return p;
}

// Arrow shaft from a to b with a head at b, stopping the shaft short of the head's tip.
void addArrow(Badge& b, QPointF from, QPointF to, qreal headSize) {
    const qreal angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const QPointF dir(std::cos(angle), std::sin(angle));
    b.lines.moveTo(from);
    b.lines.lineTo(to - dir * headSize * 0.8);
    b.heads.addPath(arrowHead(to, angle, headSize));
}

Badge extendBadge() {
    Badge b;
    const QPointF a(20.8, 30.6), c(30.6, 20.8);
    const QPointF mid = (a + c) / 2;
    addArrow(b, mid, a, 3.6);
    addArrow(b, mid, c, 3.6);
    return b;
}

// A curved arrow most of the way round; `turn` (0..3) rotates it by quarter turns for the animation.
Badge rotateBadge(int turn) {
    Badge b;
    const qreal radius = 4.3;
    const qreal start = -std::numbers::pi / 2 + turn * std::numbers::pi / 2;
    const qreal sweep = 1.25 * std::numbers::pi;
    const int segments = 24;
    for (int i = 0; i <= segments; ++i) {
        const qreal t = start + sweep * i / segments;
        const QPointF pt = BadgeCentre + QPointF(std::cos(t), std::sin(t)) * radius;
        if (i == 0)
            b.lines.moveTo(pt);
        else
            b.lines.lineTo(pt);
    }
    const qreal end = start + sweep + 0.45;
    const QPointF tip = BadgeCentre + QPointF(std::cos(end), std::sin(end)) * radius;
    b.heads.addPath(arrowHead(tip, end + std::numbers::pi / 2 + 0.25, 3.8));
    b.width = 1.5;
    return b;
}

Badge moveBadge() {
    Badge b;
    const qreal r = 5.5;
    for (int i = 0; i < 4; ++i) {
        const qreal angle = i * std::numbers::pi / 2;
        addArrow(b, BadgeCentre, BadgeCentre + QPointF(std::cos(angle), std::sin(angle)) * r, 2.6);
    }
    b.width = 1.2;
    return b;
}

Badge relativeBadge() {
    Badge b;
    const QPointF vertex(20.6, 30.6);
    const qreal angle = qDegreesToRadians(-58.0);
    b.lines.moveTo(31.4, 30.6);
    b.lines.lineTo(vertex);
    b.lines.lineTo(vertex + QPointF(std::cos(angle), std::sin(angle)) * 11.0);
    const QRectF arc(vertex.x() - 5.0, vertex.y() - 5.0, 10.0, 10.0);
    b.lines.arcMoveTo(arc, 0);
    b.lines.arcTo(arc, 0, 58.0);
    b.width = 1.3;
    return b;
}

Badge plusBadge() {
    Badge b;
    b.lines.moveTo(21.0, 25.5);
    b.lines.lineTo(30.0, 25.5);
    b.lines.moveTo(25.5, 21.0);
    b.lines.lineTo(25.5, 30.0);
    b.width = 2.2;
    return b;
}

// Two chain links, side by side along the diagonal.
Badge linkBadge() {
    Badge b;
    QTransform t;
    t.translate(BadgeCentre.x(), BadgeCentre.y());
    t.rotate(-45);
    QPainterPath links;
    links.addRoundedRect(QRectF(-7.4, -2.5, 9.0, 5.0), 2.5, 2.5);
    links.addRoundedRect(QRectF(-1.6, -2.5, 9.0, 5.0), 2.5, 2.5);
    b.lines = t.map(links);
    b.width = 1.2;
    return b;
}

void drawBadge(QPainter& painter, const Badge& b) {
    const qreal halo = b.width + 2.6;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Paper, halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(b.lines);
    painter.setBrush(Paper);
    painter.setPen(QPen(Paper, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(b.heads);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(BadgeInk, b.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(b.lines);
    painter.setBrush(BadgeInk);
    painter.setPen(QPen(BadgeInk, 0.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(b.heads);
}

QImage render(const Picture& picture, const std::optional<Badge>& badge) {
    QImage img(Side, Side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPicture(painter, picture);
    if (badge) drawBadge(painter, *badge);
    painter.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

struct CursorDesign {
    std::function<Picture()> picture;
    std::function<std::optional<Badge>(int frame)> badge;
    int frames = 1;
};

bool writeCursor(const QString& dir, const QString& fileName, const CursorDesign& design) {
    const Picture picture = design.picture();
    const QPoint hotSpot(int(picture.hotSpot.x()), int(picture.hotSpot.y()));
    QList<QImage> images;
    QList<QPoint> hotSpots;
    for (int i = 0; i < design.frames; ++i) {
        images.append(render(picture, design.badge(i)));
        hotSpots.append(hotSpot);
    }
    const QByteArray data = writeAniFile(images, hotSpots, {}, {}, design.frames > 1 ? 9 : 60);
    QFile file(QDir(dir).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        std::fprintf(stderr, "gencursors: cannot write %s: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gencursors <output folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir); // a failure shows when the first file cannot be written

    const auto none = [](int) { return std::optional<Badge>(); };
    const auto with = [](Badge (*make)()) { return [make](int) { return std::optional<Badge>(make()); }; };
    const auto rotating = [](int frame) { return std::optional<Badge>(rotateBadge(frame)); };
    const auto pointer = [] { return pointingHand(false); };
    const auto down = [] { return pointingHand(true); };

    // One design per entry of the program's cursor table, in its order.
    const QList<CursorDesign> cursors = {
        {openHand, none},
        {fist, none},
        {pointer, none},
        {down, none},
        {openHand, with(extendBadge)},
        {fist, with(extendBadge)},
        {openHand, rotating, 4},
        {fist, rotating, 4},
        {openHand, with(moveBadge)},
        {fist, with(moveBadge)},
        {openHand, with(relativeBadge)},
        {fist, with(relativeBadge)},
        {pointer, with(plusBadge)},
        {down, with(plusBadge)},
        {openHand, with(linkBadge)},
        {fist, with(linkBadge)},
    };
    for (int i = 0; i < cursors.size(); ++i) {
        const QString name = QFileInfo(CursorTable::fileName(i + 1)).fileName();
        if (!writeCursor(dir, name, cursors[i])) return 1;
    }
    return 0;
}
