/*
 * Reads the options section into plain fields and writes it back. The constructor gives every
 * field a value, replacing missing entries, and some damaged ones, by defaults. The single stored
 * "Quality" number is unpacked into three flags, which the setters keep compatible with each other
 * and QualityValue() packs again for Save(). Save() loads the file afresh before writing, so keys
 * outside this class survive.
 */
#include "TarvelOptions.h"

#include "platform/IniDocument.h"

#include <QFileInfo>

#include <cmath>

namespace {

// A value out of range is replaced by the default, not moved to the nearest bound: an X of 2000000
// becomes 200, not 1000000. Both bounds themselves are accepted.
qint32 readBounded(const IniDocument& ini, const QString& key, qint32 def, qint32 lo, qint32 hi) {
    const qint32 v = ini.readInteger(TTarvelOptions::Section, key, def);
    return (v < lo || v > hi) ? def : v;
}

// Angles and lengths are kept as 32-bit floats; anything that is not a finite, sane float is damage.
float readSingle(const IniDocument& ini, const QString& key, float def) {
    // Kept as a double until checked, so the later narrowing to float cannot overflow. NaN needs
    // the isfinite() test, because a magnitude comparison with it is false.
    const double v = ini.readFloat(TTarvelOptions::Section, key, def);
    if (!std::isfinite(v) || std::fabs(v) > TTarvelOptions::MaxFloatMagnitude) return def;
    return float(v);
}

} // namespace

TTarvelOptions::TTarvelOptions(const QString& fileName, const QString& defaultSkinPath) : FileName(fileName) {
    const IniDocument ini(fileName);
    const QString& s = Section;
    QString defSkin = defaultSkinPath;
    if (defSkin.isEmpty()) {
        QString dir = QFileInfo(fileName).absolutePath();
        // In the root folder the path is already "/", so a second slash must not be added.
        if (!dir.endsWith('/')) dir += '/';
        defSkin = dir + QStringLiteral("default/default.ini");
    }

    FirstTime = ini.readBool(s, QStringLiteral("FirstTime"), true);
    StayOnTop = ini.readBool(s, QStringLiteral("StayOnTop"), true);
    ColorBars = ini.readBool(s, QStringLiteral("ColorBars"), true);
    ThinColorBars = ini.readBool(s, QStringLiteral("ThinColorBars"), true);
    RunAtStart = ini.readBool(s, QStringLiteral("RunAtStart"), false);
    skinPath = ini.readString(s, QStringLiteral("skinPath"), defSkin);
    MaxLength = readBounded(ini, QStringLiteral("MaxLength"), 0, 0, MaxSlideLengthLimit);
    HideSplash = ini.readBool(s, QStringLiteral("HideSplash"), false);
    // 0 sets LowQuality, 2 sets HighQuality, and 3 sets both HighQuality and SmoothEdges. Any
    // other number leaves all three clear, which the next save stores as 1.
    const qint32 quality = ini.readInteger(s, QStringLiteral("Quality"), 1);
    LowQuality = quality == 0;
    HighQuality = quality == 2 || quality == 3;
    SmoothEdges = quality == 3;
    Transparency = ini.readInteger(s, QStringLiteral("Transparency"), 0);
    StickyAngle = ini.readBool(s, QStringLiteral("StickyAngle"), true);
    LinkAngles = ini.readBool(s, QStringLiteral("LinkAngles"), false);
    SystemTrayIcon = ini.readBool(s, QStringLiteral("SystemTrayIcon"), true);
    RightClickMenu = ini.readBool(s, QStringLiteral("RightClickMenu"), true);
    Tooltips = ini.readBool(s, QStringLiteral("Tooltips"), true);
    X = readBounded(ini, QStringLiteral("X"), 200, -MaxPosition, MaxPosition);
    Y = readBounded(ini, QStringLiteral("Y"), 150, -MaxPosition, MaxPosition);
    AngleA = readSingle(ini, QStringLiteral("AngleA"), 0);
    AngleB = readSingle(ini, QStringLiteral("AngleB"), 10);
    MeasurementA = readSingle(ini, QStringLiteral("MeasurementA"), 200);
    MeasurementB = readSingle(ini, QStringLiteral("MeasurementB"), 200);
    SelectedSlideAColor = ini.readInteger(s, QStringLiteral("SelectedSlideAColor"), 0);
    SelectedSlideBColor = ini.readInteger(s, QStringLiteral("SelectedSlideBColor"), 0);
}

// SmoothEdges is tested before HighQuality because a stored 3 sets both; the other way round it
// would be saved as 2. SmoothEdges alone also gives 3, so HighQuality is set as well after a
// reload.
int TTarvelOptions::QualityValue() const {
    if (LowQuality) return 0;
    if (SmoothEdges) return 3;
    if (HighQuality) return 2;
    return 1;
}

bool TTarvelOptions::Save() {
    // Re-read first: the units write the same file, and their keys must stay as they stand.
    IniDocument ini;
    // Both conditions are needed: a failed load stops the save only when a file is there to lose.
    if (!ini.load(FileName) && QFileInfo::exists(FileName)) return false; // never clobber what we could not read
    const QString& s = Section;
    // Written as false whatever the field holds, so after one successful save later starts read
    // false.
    ini.writeBool(s, QStringLiteral("FirstTime"), false);
    ini.writeBool(s, QStringLiteral("StayOnTop"), StayOnTop);
    ini.writeBool(s, QStringLiteral("ColorBars"), ColorBars);
    ini.writeBool(s, QStringLiteral("ThinColorBars"), ThinColorBars);
    ini.writeBool(s, QStringLiteral("RunAtStart"), RunAtStart);
    ini.writeString(s, QStringLiteral("skinPath"), skinPath);
    ini.writeInteger(s, QStringLiteral("MaxLength"), MaxLength);
    ini.writeBool(s, QStringLiteral("HideSplash"), HideSplash);
    ini.writeInteger(s, QStringLiteral("Quality"), QualityValue());
    ini.writeInteger(s, QStringLiteral("Transparency"), Transparency);
    ini.writeBool(s, QStringLiteral("StickyAngle"), StickyAngle);
    ini.writeBool(s, QStringLiteral("LinkAngles"), LinkAngles);
    ini.writeBool(s, QStringLiteral("SystemTrayIcon"), SystemTrayIcon);
    ini.writeBool(s, QStringLiteral("RightClickMenu"), RightClickMenu);
    ini.writeBool(s, QStringLiteral("Tooltips"), Tooltips);
    ini.writeInteger(s, QStringLiteral("X"), X);
    ini.writeInteger(s, QStringLiteral("Y"), Y);
    ini.writeFloat(s, QStringLiteral("AngleA"), double(AngleA));
    ini.writeFloat(s, QStringLiteral("AngleB"), double(AngleB));
    ini.writeFloat(s, QStringLiteral("MeasurementA"), double(MeasurementA));
    ini.writeFloat(s, QStringLiteral("MeasurementB"), double(MeasurementB));
    ini.writeInteger(s, QStringLiteral("SelectedSlideAColor"), SelectedSlideAColor);
    ini.writeInteger(s, QStringLiteral("SelectedSlideBColor"), SelectedSlideBColor);
    return ini.save(FileName);
}

// Low quality excludes the other two flags. Passing false only clears this flag, it does not bring
// the others back.
void TTarvelOptions::SetLowQuality(bool Value) {
    LowQuality = Value;
    if (Value) {
        HighQuality = false;
        SmoothEdges = false;
    }
}

// Clearing this leaves SmoothEdges alone, so QualityValue() still gives 3 while that is set.
void TTarvelOptions::SetHighQuality(bool Value) {
    HighQuality = Value;
    if (Value) LowQuality = false;
}

void TTarvelOptions::SetSmoothEdges(bool Value) {
    SmoothEdges = Value;
    if (Value) LowQuality = false;
}
