#pragma once

#include <QPointF>
#include <QRect>
#include <QString>

#include "platform/Types.h"

class TTarvelOptions;

// Where the instrument is and what it shows. Input changes these values and raises RedrawPending;
// only the renderer draws. Positions are window pixels; angles are degrees, 0 pointing right and growing
// clockwise on the screen; stored angles are not normalised.
struct InstrumentState {
    qint32 BaseX = 0, BaseY = 0; // top-left corner of the base picture
    float AngleA = 0, AngleB = 10;
    float MeasurementA = 200, MeasurementB = 200; // pivot to slide point
    float ZeroAngle = 0;
    qint32 MaxSlideLength = 0;
    bool RedrawPending = false;
    bool BlitPending = false;
    bool AxisAligned = false;
    bool ValueEntryActive = false;
    QString ReadoutText;
    TRect FrameBounds; // what the visible layers of the last frame cover

    // Takes position, angles and lengths from the options; the zero point starts at 0.
    void LoadFrom(const TTarvelOptions& options);
    // Copies what a frame settled on back into the options.
    void StoreTo(TTarvelOptions& options) const;

    // How far slide B lies clockwise from slide A, less the zero point, in [0, 360).
    float MeasuredAngle() const;
    // The same without the zero point.
    float RawAngle() const;

    // The instrument back at its defaults near the middle of the primary screen.
    void CenterOnScreen(int primaryWidth, int primaryHeight);
    void SwapAngles();
    // Sets AngleB so that the measured angle becomes `value` modulo 360.
    void EnterValue(float value);
};

// The same direction in [0, 360).
float NormalizeAngle(float Degrees);
// Limited to [-1, 1], for the arguments of arc cosine and arc sine.
float ClampUnit(float Value);
// Direction from the pivot to (X, Y) in radians, clockwise on the screen, in (-pi/2, 3pi/2].
// `pivot` is the pivot in window coordinates.
float PivotAngle(float X, float Y, QPointF pivot);
// The desktop diagonal plus 200, or the option when larger.
qint32 ComputeMaxSlideLength(qint32 maxLengthOption, int desktopWidth, int desktopHeight);
