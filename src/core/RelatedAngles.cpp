#include "RelatedAngles.h"

#include "UnitTable.h"

#include <QStringList>

#include <cmath>

namespace {

double inTurn(double degrees) {
    const double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360 : a;
}

} // namespace

RelatedAngles RelatedAngles::of(double reading, double angleA, double angleB) {
    RelatedAngles r;
    if (reading <= 180) r.supplement = 180 - reading;
    if (reading <= 90) r.complement = 90 - reading;
    r.reflex = 360 - reading;
    r.slideA = inTurn(angleA);
    r.slideB = inTurn(angleB);
    return r;
}

QString RelatedAngles::describe(const UnitTable& units) const {
    const QString unit = QLatin1Char(' ') + units.name(units.selectedUnit());
    QStringList parts;
    if (supplement) parts << QStringLiteral("Supplement ") + units.formatReading(*supplement);
    if (complement) parts << QStringLiteral("complement ") + units.formatReading(*complement);
    parts << QStringLiteral("reflex ") + units.formatReading(reflex);
    QString first = parts.join(QStringLiteral(", ")) + unit;
    first[0] = first[0].toUpper();
    return first + QStringLiteral("\nSlide A at ") + units.formatReading(slideA) + QStringLiteral(", slide B at ") +
           units.formatReading(slideB) + unit + QStringLiteral(" from the horizontal");
}
