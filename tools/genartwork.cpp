// Draws the program's artwork into the app folder given on the command line: the splash picture and the help
// box's illustration into img/, and the program's icon for the desktop's icon theme into icons/.

#include "ui/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
const QColor Ink(40, 60, 90), SlideA(200, 30, 30), SlideB(30, 90, 200), Paper(235, 240, 248);

// Screen y grows downwards, so angles turn clockwise: 0 points right, 90 down and -90 up.
QPointF polar(QPointF centre, double degrees, double radius) {
    const double a = degrees * Pi / 180;
    return centre + QPointF(std::cos(a) * radius, std::sin(a) * radius);
}

// A protractor face: a ring with degree ticks running clockwise from the right, 0 to 180 above the pivot.
void drawProtractor(QPainter& p, QPointF centre, double radius, const QColor& face, const QColor& ink) {
    // Qt's arc angles count counter-clockwise, so starting at 180 and sweeping -180 runs from the
    // left end over the top to the right end. Closing the path adds the flat base through the
    // centre.
    QPainterPath half;
    half.moveTo(centre + QPointF(-radius, 0));
    half.arcTo(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), 180, -180);
    half.closeSubpath();
    p.setPen(QPen(ink, radius / 60));
    p.setBrush(face);
    p.drawPath(half);
    for (int d = 0; d <= 180; d += 5) {
        // The test for 30 comes first because its multiples are also multiples of 10. With radius
        // 130 the three tick lengths are 20.8, 13 and 7.8.
        const double len = d % 30 == 0 ? radius * 0.16 : d % 10 == 0 ? radius * 0.1 : radius * 0.06;
        p.setPen(QPen(ink, d % 10 == 0 ? radius / 80 : radius / 140));
        // Adding 180 puts the ticks on the upper half: d = 0 is at the left, d = 90 straight above
        // the pivot, d = 180 at the right.
        p.drawLine(polar(centre, 180 + d, radius * 0.98), polar(centre, 180 + d, radius * 0.98 - len));
    }
}

// Arm B is painted over arm A, and the disc comes last so that it covers the place where both
// start.
void drawArms(QPainter& p, QPointF pivot, double degA, double degB, double length, double width) {
    p.setPen(QPen(SlideA, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pivot, polar(pivot, degA, length));
    p.setPen(QPen(SlideB, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pivot, polar(pivot, degB, length));
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawEllipse(pivot, width * 1.2, width * 1.2);
}

// The reading's sweep from slide A to slide B, clockwise on the screen as the program measures, with an
// arrowhead where it ends.
void drawReading(QPainter& p, QPointF pivot, double degA, double degB, double radius, const QColor& colour,
                 double width) {
    // For -58 to -12 the arc below starts at 928 sixteenths of a degree, which is 58 degrees above
    // the right, and spans -736, which is 46 degrees clockwise.
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    // Qt's arcs count counter-clockwise from the right; screen degrees count clockwise.
    p.drawArc(QRectF(pivot - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), int(-degA * 16),
              int(-(degB - degA) * 16));
    const double head = width * 3.5;
    const QPointF tip = polar(pivot, degB, radius);
    // `along` is the clockwise tangent at the arc's end and `out` points away from the pivot. The
    // head reaches 0.6 of its size past the arc's end and as far behind it, so it points the right
    // way only when degB is the larger angle.
    const QPointF along = polar(QPointF(), degB + 90, 1), out = polar(QPointF(), degB, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF{tip + along * head * 0.6, tip - along * head * 0.6 + out * head * 0.5,
                            tip - along * head * 0.6 - out * head * 0.5});
}

QImage splash() {
    // A new QImage has undefined pixels. The opaque gradient is filled over the whole rectangle
    // before anything else is drawn, so no separate fill is needed.
    QImage img(494, 300, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(18, 28, 48));
    sky.setColorAt(1, QColor(6, 10, 20));
    p.fillRect(img.rect(), sky);
    const QPointF pivot(150, 230);
    drawProtractor(p, pivot, 130, QColor(235, 240, 248, 235), Ink);
    drawArms(p, pivot, -58, -12, 150, 4);
    drawReading(p, pivot, -58, -12, 48, QColor(250, 200, 60), 2);
    p.setPen(QColor(240, 244, 250));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(290, 70, 200, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarvel"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(15);
    p.setFont(sub);
    p.setPen(QColor(170, 185, 210));
    p.drawText(QRectF(292, 130, 200, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Angles on your screen,\nto the pixel."));
    return img;
}

QImage helpPicture() {
    QImage img(178, 129, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF pivot(89, 110);
    drawProtractor(p, pivot, 80, Paper, Ink);
    drawArms(p, pivot, -75, -20, 88, 2.5);
    drawReading(p, pivot, -75, -20, 30, QColor(230, 150, 20), 1.5);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(SlideA);
    // The arms are 88 long: A sits just past its arm's end at 92, while B sits at 80 and is lifted
    // clear of its arm.
    p.drawText(polar(pivot, -75, 92) + QPointF(-4, 0), QStringLiteral("A"));
    p.setPen(SlideB);
    p.drawText(polar(pivot, -20, 80) + QPointF(-4, -4), QStringLiteral("B"));
    return img;
}

// The icon as a scalable picture: the same half-round protractor with its two arms as the drawn one.
const char* const IconSvg = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <path d="M2 26 A14 20 0 0 1 30 26 Z" fill="#ebf0f8" stroke="#283c5a" stroke-width="1.2"/>
  <line x1="16" y1="26" x2="30" y2="26" stroke="#c81e1e" stroke-width="2" stroke-linecap="round"/>
  <line x1="16" y1="26" x2="25" y2="12" stroke="#1e5ac8" stroke-width="2" stroke-linecap="round"/>
  <circle cx="16" cy="26" r="1.8" fill="#283c5a"/>
</svg>
)";

// QImage::save does not create folders, so the path is made first. The result of mkpath is not
// looked at, because a missing folder makes the save fail and be reported.
bool save(const QImage& img, const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    if (img.save(path, "PNG")) return true;
    std::fprintf(stderr, "genartwork: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before fonts and pixmaps can be used.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: genartwork <app folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + '/';
    bool ok = save(splash(), dir + QStringLiteral("img/splash.png")) &&
              save(helpPicture(), dir + QStringLiteral("img/help.png"));
    // One arg() call fills both %1 marks, so 16 gives the folder 16x16. Once `ok` is false, the &&
    // skips the remaining sizes.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = ok &&
             save(appIconPixmap(size).toImage(), dir + QStringLiteral("icons/hicolor/%1x%1/apps/tarvel.png").arg(size));
    const QString svg = dir + QStringLiteral("icons/hicolor/scalable/apps/tarvel.svg");
    QDir().mkpath(QFileInfo(svg).path());
    QFile f(svg);
    // The scalable icon is opened only if every picture before it was saved. The exit code is 1
    // for a failed write and 2 for wrong usage.
    ok = ok && f.open(QIODevice::WriteOnly) && f.write(IconSvg) > 0;
    return ok ? 0 : 1;
}
