/*
 * Paints the program's icon from vector shapes laid out on a 32 by 32 grid and scaled to whatever
 * size is asked for, then gathers five such drawings into one icon.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

QPixmap appIconPixmap(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 32.0;
    p.scale(s, s);
    // A half-round protractor with two arms from its pivot.
    QPainterPath half;
    half.moveTo(2, 26);
    // The box centres the ellipse on the pivot (16, 26) with radii 14 and 20, so the sweep runs
    // clockwise from (2, 26) over (16, 6) to (30, 26).
    half.arcTo(QRectF(2, 6, 28, 40), 180, -180);
    half.closeSubpath();
    p.setPen(QPen(QColor(40, 60, 90), 1.2));
    p.setBrush(QColor(235, 240, 248));
    p.drawPath(half);
    p.setPen(QPen(QColor(40, 60, 90), 0.8));
    // Eleven marks 15 degrees apart; k = 6 gives the upright one, from (16, 7) to (16, 9.7).
    for (int k = 1; k < 12; ++k) {
        const double a = M_PI * k / 12;
        const double c = std::cos(a), d = std::sin(a);
        p.drawLine(QPointF(16 - 13 * c, 26 - 19 * d), QPointF(16 - 11 * c, 26 - 16.3 * d));
    }
    p.setPen(QPen(QColor(200, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 26), QPointF(30, 26));
    p.setPen(QPen(QColor(30, 90, 200), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 26), QPointF(25, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 90));
    p.drawEllipse(QPointF(16, 26), 1.8, 1.8);
    return pm;
}

QIcon appIcon() {
    QIcon icon;
    for (int s : {16, 22, 32, 48, 64}) icon.addPixmap(appIconPixmap(s));
    return icon;
}
