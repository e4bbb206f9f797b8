/*
 * Works out the angles that go with a reading and puts them into two translated lines, with the
 * numbers and the unit name supplied by the unit table.
 */
#include "RelatedAngles.h"

#include "UnitTable.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

double inTurn(double degrees) {
    // fmod keeps the sign of its argument, so -30 stays -30 and needs a full turn added to become
    // 330.
    const double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360 : a;
}

} // namespace

RelatedAngles RelatedAngles::of(double reading, double angleA, double angleB) {
    RelatedAngles r;
    // A reading of 120 gets supplement 60, no complement and reflex 240. At exactly 180 or 90 the
    // value is present and 0.
    if (reading <= 180) r.supplement = 180 - reading;
    if (reading <= 90) r.complement = 90 - reading;
    r.reflex = 360 - reading;
    r.slideA = inTurn(angleA);
    r.slideB = inTurn(angleB);
    return r;
}

QString RelatedAngles::describe(const UnitTable& units) const {
    const QString unit = units.name(units.selectedUnit());
    // Each part is a phrase of its own; the first one found starts the line with a capital.
    QStringList parts;
    if (supplement)
        parts << QCoreApplication::translate("RelatedAngles", "supplement %1").arg(units.formatReading(*supplement));
    if (complement)
        parts << QCoreApplication::translate("RelatedAngles", "complement %1").arg(units.formatReading(*complement));
    parts << QCoreApplication::translate("RelatedAngles", "reflex %1").arg(units.formatReading(reflex));
    QString first = parts.join(QStringLiteral(", ")) + QLatin1Char(' ') + unit;
    // Done after joining, since either supplement or reflex may come first.
    first[0] = first[0].toUpper();
    return first + QLatin1Char('\n') +
           QCoreApplication::translate("RelatedAngles", "Slide A at %1, slide B at %2 %3 from the horizontal")
               .arg(units.formatReading(slideA), units.formatReading(slideB), unit);
}
