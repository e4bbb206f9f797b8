#pragma once

#include <QString>

// The user's options and the instrument's last position, angles and lengths: section "Options" of
// Tarvel.ini. Fields are named after their keys. Note the two colour-bar keys: "ColorBars" holds thin-or-thick,
// "ThinColorBars" whether bars are shown at all; stored files rely on the names.
class TTarvelOptions {
public:
    // `defaultSkinPath` is the skin used when "skinPath" is missing; empty means "default/default.ini" in the
    // folder of the options file.
    explicit TTarvelOptions(const QString& FileName, const QString& defaultSkinPath = QString());

    // Writes every key (FirstTime always as 0) into the file as it stands on disk now, keeping what the options
    // do not own. Failures are silent; returns whether the file was written.
    bool Save();

    void SetLowQuality(bool Value);
    void SetHighQuality(bool Value);
    void SetSmoothEdges(bool Value);
    // The "Quality" value the three flags encode.
    int QualityValue() const;

    QString FileName;
    bool FirstTime = true;
    bool StayOnTop = true;
    bool ColorBars = true;
    bool ThinColorBars = true;
    bool RunAtStart = false;
    QString skinPath;
    qint32 MaxLength = 0;
    bool HideSplash = false;
    bool LowQuality = false;
    bool HighQuality = false;
    bool SmoothEdges = false;
    qint32 Transparency = 0;
    bool StickyAngle = true;
    bool LinkAngles = false;
    bool SystemTrayIcon = true;
    bool RightClickMenu = true;
    bool Tooltips = true;
    qint32 X = 200;
    qint32 Y = 150;
    float AngleA = 0;
    float AngleB = 10;
    float MeasurementA = 200;
    float MeasurementB = 200;
    qint32 SelectedSlideAColor = 0;
    qint32 SelectedSlideBColor = 0;

    static inline const QString Section = QStringLiteral("Options");
    // Sane bounds beyond which a stored value is taken as damage and replaced by its default.
    static constexpr qint32 MaxPosition = 1000000;
    static constexpr qint32 MaxSlideLengthLimit = 100000;
    static constexpr float MaxFloatMagnitude = 1.0e9f;
};
