#pragma once

#include "formats/SafeFile.h"
#include "formats/SavedValues.h"

#include <QPoint>
#include <QString>

// How well the instrument is drawn, as the "Quality" key stores it (0 to 3).
enum class Quality { Low, Normal, High, HighSmooth };

// The user's options and the instrument's last position, angles and lengths: section "Options" of
// Tarvel.ini. Each field says what its key means; the keys themselves never change. Note the two colour-bar
// keys: "ColorBars" holds thin-or-thick, "ThinColorBars" whether bars are shown at all.
class Options {
public:
    // `defaultSkin` is the skin used when "skinPath" is missing; empty means the default skin of the folder
    // that holds the options file.
    explicit Options(const QString& fileName, const QString& defaultSkin = QString());

    // Writes the keys changed since the file was read or last written (FirstTime always as 0) into the file as it
    // stands on disk now, keeping everything else: the units' keys, and what another Tarvel on the same file
    // changed meanwhile. A file that exists but cannot be read is left alone; on any failure the file stays as
    // it was.
    SaveResult save();
    // The same into a file read for the update, which the caller saves; markSaved() once it is on the disk.
    void writeChangesInto(IniDocument& file) const;
    void markSaved();
    // Whether a key holds a value other than the file had when read or last written.
    bool hasChanges() const;
    const QString& fileName() const { return m_fileName; }

    void setLowQuality(bool on);
    void setHighQuality(bool on);
    void setSmoothEdges(bool on);
    Quality quality() const;

    bool firstTime = true;          // FirstTime
    bool stayOnTop = true;          // StayOnTop
    bool thinColorBars = true;      // ColorBars
    bool showColorBars = true;      // ThinColorBars
    bool runAtStart = false;        // RunAtStart
    QString skinPath;               // skinPath
    qint32 maxLength = 0;           // MaxLength: the user's bound on slide lengths, 0 for the desktop's
    bool hideSplash = false;        // HideSplash
    bool lowQuality = false;        // Quality 0
    bool highQuality = false;       // Quality 2 or 3
    bool smoothEdges = false;       // Quality 3
    qint32 transparency = 0;        // Transparency
    bool stickyAngles = true;       // StickyAngle
    bool linkAngles = false;        // LinkAngles
    bool trayIcon = true;           // SystemTrayIcon
    bool rightClickMenu = true;     // RightClickMenu: the popup menu and the tray's menus
    bool tooltips = true;           // Tooltips
    qint32 x = FirstStartPlace.x(); // X: the base's corner, window pixels
    qint32 y = FirstStartPlace.y(); // Y
    float angleA = 0;               // AngleA
    float angleB = 10;              // AngleB
    float lengthA = 200;            // MeasurementA
    float lengthB = 200;            // MeasurementB
    qint32 slideAColor = 0;         // SelectedSlideAColor: index into the skin's colour list
    qint32 slideBColor = 0;         // SelectedSlideBColor

    // Newer keys, which older files lack.
    bool showLoupe = true;     // ShowLoupe: a magnifier beside the point being placed
    qint32 loupeZoom = 8;      // LoupeZoom: 2 to 16 times
    qint32 loupeSize = 160;    // LoupeSize: pixels across, 64 to 480
    bool snapToEdges = true;   // SnapToEdges: a slide dragged with Super held lies down on an edge
    bool locked = false;       // LockInstrument: clicks pass through the instrument
    bool relatedAngles = true; // RelatedAngles: the tray tip and the read-out's hint show them
    // LockShortcut: locks and unlocks from any window.
    QString lockShortcut = DefaultLockShortcut;

    static inline const QString Section = QStringLiteral("Options");
    // Where the base starts on a first run, from the first monitor's top-left corner.
    static constexpr QPoint FirstStartPlace{200, 150};
    // Sane bounds beyond which a stored value is taken as damage and replaced by its default.
    static constexpr qint32 MaxPosition = 1000000;
    static constexpr qint32 MaxSlideLengthLimit = 100000;
    static constexpr float MaxFloatMagnitude = 1.0e9f;
    // Free on the common desktops, unlike Ctrl+Alt+T (a terminal) or Ctrl+Alt+L (the screen lock).
    static inline const QString DefaultLockShortcut = QStringLiteral("Ctrl+Alt+Shift+U");

private:
    // Every key with the value this program holds for it.
    IniDocument values() const;

    QString m_fileName;
    SavedValues m_saved;
};
