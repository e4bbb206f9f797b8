#pragma once

#include <QString>

#include <optional>

class Options;

enum class Slide { A, B };

// Where the instrument is and what it shows. Input changes these values and raises needsFrame (or only
// needsBlit when just a button's look changed); only the renderer draws. Positions are window pixels; angles
// are degrees, 0 pointing right and growing clockwise on the screen; stored angles are not normalised.
struct InstrumentState {
    qint32 baseX = 0, baseY = 0; // top-left corner of the base picture
    float angleA = 0, angleB = 10;
    float lengthA = 200, lengthB = 200; // pivot to slide point
    float zeroAngle = 0;
    qint32 maxSlideLength = 0;
    bool needsFrame = false;
    bool needsBlit = false;
    bool valueEntryActive = false;
    QString readoutText;
    QString relatedText; // the related angles of the reading, for the read-out's hint; empty when not shown
    // The angles as they were typed or loaded, which roundAngles leaves alone: thousandths would undo a value
    // typed in a fine unit (a second of arc is 0.000278 degrees). Whatever moves a slide changes its angle, and
    // so ends the exemption by itself.
    std::optional<float> exactAngleA, exactAngleB;

    float& angle(Slide s) { return s == Slide::A ? angleA : angleB; }
    float angle(Slide s) const { return s == Slide::A ? angleA : angleB; }
    float& length(Slide s) { return s == Slide::A ? lengthA : lengthB; }
    float length(Slide s) const { return s == Slide::A ? lengthA : lengthB; }

    // Takes position, angles and lengths from the options, the angles as exact ones; the zero point starts at 0.
    void loadFrom(const Options& options);
    // Copies what a frame settled on back into the options; whether that changed them.
    bool storeTo(Options& options) const;

    // How far slide B lies clockwise from slide A, less the zero point, in [0, 360).
    float measuredAngle() const;
    // The same without the zero point.
    float rawAngle() const;

    // Lengths below one pixel become 0, beyond the bound the bound, then whole pixels.
    void clampLengths();
    // Angles to thousandths of a degree, as they are stored, but for exact ones.
    void roundAngles();

    // The instrument back at its defaults near the middle of the primary screen.
    void centerOnScreen(int primaryWidth, int primaryHeight);
    void swapAngles();
    // A value being typed is thrown away; the read-out shows the reading again.
    void endValueEntry();
    // Lengthens the slide by `delta` (the next frame clamps it) and ends a value entry.
    void changeLength(Slide slide, float delta);
    // Sets angleB so that the measured angle becomes `value` modulo 360.
    void enterValue(float value);
    // Lays slide B at `degrees` (finite, any size) as typed: the float nearest it in [0, 360), kept exact.
    void setTypedAngleB(double degrees);
};
