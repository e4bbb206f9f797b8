/*
 * Loads the options from the ini file into plain fields and writes back what changed. The
 * constructor reads each key, replaces damaged numbers by defaults and ends by recording a
 * snapshot in m_saved. values() turns the fields back into an ini document, which hasChanges and
 * writeChangesInto hold against that snapshot. save() merges the changes into a fresh read of the
 * file and renews the snapshot only once the write succeeded. The quality setters keep three flags
 * consistent, which quality() folds into one stored number.
 */
#include "Options.h"

#include "AppInfo.h"
#include "formats/IniDocument.h"

#include <QFileInfo>

#include <cmath>

namespace {

// A value outside lo to hi yields the default, not the nearest bound: a LoupeZoom of 20 becomes 8,
// not 16. Both bounds themselves are accepted.
qint32 readBounded(const IniDocument& ini, const QString& key, qint32 def, qint32 lo, qint32 hi) {
    const qint32 v = ini.readInteger(Options::Section, key, def);
    return (v < lo || v > hi) ? def : v;
}

// Angles and lengths are kept as 32-bit floats; anything that is not a finite, sane float is damage.
float readSingle(const IniDocument& ini, const QString& key, float def) {
    // Checked while still a double, because narrowing a number too large for a float is undefined.
    const double v = ini.readFloat(Options::Section, key, def);
    if (!std::isfinite(v) || std::fabs(v) > Options::MaxFloatMagnitude) return def;
    return float(v);
}

} // namespace

Options::Options(const QString& fileName, const QString& defaultSkin) : m_fileName(fileName) {
    const IniDocument ini(fileName);
    const QString& s = Section;
    QString defSkin = defaultSkin;
    // Without a given skin, the folder of the options file counts as the installation folder:
    // /a/Tarvel.ini leads to /a/default/default.ini. absolutePath ends in a slash only for the
    // root, hence the test before adding one.
    if (defSkin.isEmpty()) {
        QString dir = QFileInfo(fileName).absolutePath();
        if (!dir.endsWith('/')) dir += '/';
        defSkin = defaultSkinPath(dir);
    }

    firstTime = ini.readBool(s, QStringLiteral("FirstTime"), true);
    stayOnTop = ini.readBool(s, QStringLiteral("StayOnTop"), true);
    thinColorBars = ini.readBool(s, QStringLiteral("ColorBars"), true);
    showColorBars = ini.readBool(s, QStringLiteral("ThinColorBars"), true);
    runAtStart = ini.readBool(s, QStringLiteral("RunAtStart"), false);
    skinPath = ini.readString(s, QStringLiteral("skinPath"), defSkin);
    maxLength = readBounded(ini, QStringLiteral("MaxLength"), 0, 0, MaxSlideLengthLimit);
    hideSplash = ini.readBool(s, QStringLiteral("HideSplash"), false);
    // One number is spread over three flags: 3 sets highQuality and smoothEdges, 2 only
    // highQuality, 0 only lowQuality. Any other number sets none of them, which quality() reports
    // as Normal.
    const qint32 stored = ini.readInteger(s, QStringLiteral("Quality"), int(Quality::Normal));
    lowQuality = stored == int(Quality::Low);
    highQuality = stored == int(Quality::High) || stored == int(Quality::HighSmooth);
    smoothEdges = stored == int(Quality::HighSmooth);
    transparency = ini.readInteger(s, QStringLiteral("Transparency"), 0);
    stickyAngles = ini.readBool(s, QStringLiteral("StickyAngle"), true);
    linkAngles = ini.readBool(s, QStringLiteral("LinkAngles"), false);
    trayIcon = ini.readBool(s, QStringLiteral("SystemTrayIcon"), true);
    rightClickMenu = ini.readBool(s, QStringLiteral("RightClickMenu"), true);
    tooltips = ini.readBool(s, QStringLiteral("Tooltips"), true);
    // Negative positions are valid down to -MaxPosition; beyond either bound the coordinate falls
    // back to its first-start value, independently of the other one.
    x = readBounded(ini, QStringLiteral("X"), FirstStartPlace.x(), -MaxPosition, MaxPosition);
    y = readBounded(ini, QStringLiteral("Y"), FirstStartPlace.y(), -MaxPosition, MaxPosition);
    angleA = readSingle(ini, QStringLiteral("AngleA"), 0);
    angleB = readSingle(ini, QStringLiteral("AngleB"), 10);
    lengthA = readSingle(ini, QStringLiteral("MeasurementA"), 200);
    lengthB = readSingle(ini, QStringLiteral("MeasurementB"), 200);
    slideAColor = ini.readInteger(s, QStringLiteral("SelectedSlideAColor"), 0);
    slideBColor = ini.readInteger(s, QStringLiteral("SelectedSlideBColor"), 0);
    showLoupe = ini.readBool(s, QStringLiteral("ShowLoupe"), true);
    loupeZoom = readBounded(ini, QStringLiteral("LoupeZoom"), 8, 2, 16);
    loupeSize = readBounded(ini, QStringLiteral("LoupeSize"), 160, 64, 480);
    snapToEdges = ini.readBool(s, QStringLiteral("SnapToEdges"), true);
    locked = ini.readBool(s, QStringLiteral("LockInstrument"), false);
    lockShortcut = ini.readString(s, QStringLiteral("LockShortcut"), DefaultLockShortcut).trimmed();
    relatedAngles = ini.readBool(s, QStringLiteral("RelatedAngles"), true);
    // Must stay last: values() reads the fields, so an option loaded after this call would enter
    // the snapshot with its initial value.
    m_saved.remember(values(), ini);
}

// The order of the tests matters, since smoothEdges and highQuality can both be set: testing
// highQuality first would hide HighSmooth. smoothEdges alone is enough for HighSmooth.
Quality Options::quality() const {
    if (lowQuality) return Quality::Low;
    if (smoothEdges) return Quality::HighSmooth;
    if (highQuality) return Quality::High;
    return Quality::Normal;
}

SaveResult Options::save() {
    // Re-read first: the units write the same file, and their keys must stay as they stand.
    IniDocument ini;
    // Stops before anything is written, so a file that could not be read is not replaced by one
    // holding only this program's keys.
    if (!ini.loadForUpdate(m_fileName)) return SaveResult::failure(IniDocument::unreadableReason());
    writeChangesInto(ini);
    const SaveResult written = ini.save(m_fileName);
    // After a failed write the old snapshot stays, so hasChanges still reports the changes and a
    // later save tries them again.
    if (written) markSaved();
    return written;
}

// Leaves the snapshot alone, because the caller has yet to write the file and that may fail.
void Options::writeChangesInto(IniDocument& file) const {
    m_saved.writeChanges(values(), file);
}

bool Options::hasChanges() const {
    return m_saved.differ(values());
}

void Options::markSaved() {
    const IniDocument mine = values();
    // After a write the program's values and the file's are the same, so one document serves for
    // both arguments.
    m_saved.remember(mine, mine);
}

// Section, key and type must match what the constructor reads. A new option needs a line in both
// places: left out here, its changes would be neither noticed nor written.
IniDocument Options::values() const {
    IniDocument ini;
    const QString& s = Section;
    // Written as false whatever the field firstTime holds, so the running program can still see a
    // first start while the next one reads false.
    ini.writeBool(s, QStringLiteral("FirstTime"), false);
    ini.writeBool(s, QStringLiteral("StayOnTop"), stayOnTop);
    ini.writeBool(s, QStringLiteral("ColorBars"), thinColorBars);
    ini.writeBool(s, QStringLiteral("ThinColorBars"), showColorBars);
    ini.writeBool(s, QStringLiteral("RunAtStart"), runAtStart);
    ini.writeString(s, QStringLiteral("skinPath"), skinPath);
    ini.writeInteger(s, QStringLiteral("MaxLength"), maxLength);
    ini.writeBool(s, QStringLiteral("HideSplash"), hideSplash);
    // The three flags go back into the single number through quality(), so flags set by the
    // setters are stored as the level they amount to.
    ini.writeInteger(s, QStringLiteral("Quality"), int(quality()));
    ini.writeInteger(s, QStringLiteral("Transparency"), transparency);
    ini.writeBool(s, QStringLiteral("StickyAngle"), stickyAngles);
    ini.writeBool(s, QStringLiteral("LinkAngles"), linkAngles);
    ini.writeBool(s, QStringLiteral("SystemTrayIcon"), trayIcon);
    ini.writeBool(s, QStringLiteral("RightClickMenu"), rightClickMenu);
    ini.writeBool(s, QStringLiteral("Tooltips"), tooltips);
    ini.writeInteger(s, QStringLiteral("X"), x);
    ini.writeInteger(s, QStringLiteral("Y"), y);
    ini.writeFloat(s, QStringLiteral("AngleA"), double(angleA));
    ini.writeFloat(s, QStringLiteral("AngleB"), double(angleB));
    ini.writeFloat(s, QStringLiteral("MeasurementA"), double(lengthA));
    ini.writeFloat(s, QStringLiteral("MeasurementB"), double(lengthB));
    ini.writeInteger(s, QStringLiteral("SelectedSlideAColor"), slideAColor);
    ini.writeInteger(s, QStringLiteral("SelectedSlideBColor"), slideBColor);
    ini.writeBool(s, QStringLiteral("ShowLoupe"), showLoupe);
    ini.writeInteger(s, QStringLiteral("LoupeZoom"), loupeZoom);
    ini.writeInteger(s, QStringLiteral("LoupeSize"), loupeSize);
    ini.writeBool(s, QStringLiteral("SnapToEdges"), snapToEdges);
    ini.writeBool(s, QStringLiteral("LockInstrument"), locked);
    ini.writeString(s, QStringLiteral("LockShortcut"), lockShortcut);
    ini.writeBool(s, QStringLiteral("RelatedAngles"), relatedAngles);
    return ini;
}

// Low excludes the two better levels, so switching it on clears both. Switching it off restores
// neither, which leaves Normal when they were cleared before.
void Options::setLowQuality(bool on) {
    lowQuality = on;
    if (on) {
        highQuality = false;
        smoothEdges = false;
    }
}

// Switching it on leaves smoothEdges as it is, so with smooth edges already on the level stays
// HighSmooth.
void Options::setHighQuality(bool on) {
    highQuality = on;
    if (on) lowQuality = false;
}

// highQuality is not touched: from Normal, switching this on gives HighSmooth, and switching it
// off again returns to Normal.
void Options::setSmoothEdges(bool on) {
    smoothEdges = on;
    if (on) lowQuality = false;
}
