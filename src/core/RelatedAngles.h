#pragma once

#include <QString>

#include <optional>

class UnitTable;

// The angles a reading brings with it, in degrees: what it lacks to a straight and a right angle, to a full
// turn, and where each slide points from the screen's horizontal, turning the way the reading does.
struct RelatedAngles {
    std::optional<double> supplement; // up to a straight angle; a reading beyond has none
    std::optional<double> complement; // up to a right angle
    double reflex = 360;
    double slideA = 0, slideB = 0;

    // From the measured reading and the stored slide angles (any turn count).
    static RelatedAngles of(double reading, double angleA, double angleB);

    // Two lines in the selected unit, e.g. "Supplement 150, complement 60, reflex 330 Degrees" and
    // "Slide A at 0, slide B at 30 Degrees from the horizontal".
    QString describe(const UnitTable& units) const;
};
