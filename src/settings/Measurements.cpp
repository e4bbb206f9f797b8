/*
 * Loads the reading units from the options file, lets callers edit them by index, and converts
 * angles between degrees and the selected unit. The constructor fills four parallel lists with
 * UnitsCount entries each, and the accessors check an index against UnitsCount alone, so count and
 * lists must stay in step. Save() writes back the selection and the units from UnitsLockedCount
 * on.
 */
#include "Measurements.h"

#include "TarvelOptions.h"
#include "platform/IniDocument.h"
#include "platform/NumberFormat.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// Sections count from one while indices count from zero: index 6 is stored in "Units7".
QString unitSection(int index) { return QStringLiteral("Units") + QString::number(index + 1); }
} // namespace

TMeasurements::TMeasurements(const QString& fileName) : FileName(fileName) {
    const IniDocument ini(fileName);
    const QString& opt = TTarvelOptions::Section;
    UnitsCount = ini.readInteger(opt, QStringLiteral("UnitsCount"), 9);
    // An excessive count falls back to 9, while a negative one becomes 0 and leaves the lists
    // empty.
    if (UnitsCount > MaxUnits) UnitsCount = 9;
    if (UnitsCount < 0) UnitsCount = 0;
    UnitsLockedCount = ini.readInteger(opt, QStringLiteral("UnitsLockedCount"), 6);
    SelectedUnit = ini.readInteger(opt, QStringLiteral("SelectedUnit"), 0);
    for (int i = 0; i < UnitsCount; ++i) {
        const QString sec = unitSection(i);
        Names << ini.readString(sec, QStringLiteral("Name"), QStringLiteral("Custom ") + QString::number(i));
        PixelNums << ini.readInteger(sec, QStringLiteral("PixelNum"), 1);
        UnitNums << ini.readInteger(sec, QStringLiteral("UnitNum"), 1);
        DecimalNums << ini.readInteger(sec, QStringLiteral("DecimalNum"), 2);
    }
}

bool TMeasurements::Save() {
    IniDocument ini;
    // A file that does not exist yet passes this check, so a first save can create it.
    if (!ini.load(FileName) && QFileInfo::exists(FileName)) return false; // never clobber what we could not read
    ini.writeInteger(TTarvelOptions::Section, QStringLiteral("SelectedUnit"), SelectedUnit);
    // A count edited below zero or beyond the list must not reach outside it.
    const int first = std::clamp<qint32>(UnitsLockedCount, 0, UnitsCount);
    for (int i = first; i < UnitsCount; ++i) {
        const QString sec = unitSection(i);
        ini.writeString(sec, QStringLiteral("Name"), Names[i]);
        ini.writeInteger(sec, QStringLiteral("PixelNum"), PixelNums[i]);
        ini.writeInteger(sec, QStringLiteral("UnitNum"), UnitNums[i]);
        ini.writeInteger(sec, QStringLiteral("DecimalNum"), DecimalNums[i]);
    }
    return ini.save(FileName);
}

QString TMeasurements::GetName(int i) const { return valid(i) ? Names[i] : QString(); }
qint32 TMeasurements::GetPixelNum(int i) const { return valid(i) ? PixelNums[i] : 0; }
qint32 TMeasurements::GetUnitNum(int i) const { return valid(i) ? UnitNums[i] : 0; }
qint32 TMeasurements::GetDecimalNum(int i) const { return valid(i) ? DecimalNums[i] : 0; }

void TMeasurements::SetName(int i, const QString& v) {
    if (valid(i)) Names[i] = v;
}
void TMeasurements::SetPixelNum(int i, qint32 v) {
    if (valid(i)) PixelNums[i] = v;
}
void TMeasurements::SetUnitNum(int i, qint32 v) {
    if (valid(i)) UnitNums[i] = v;
}
void TMeasurements::SetDecimalNum(int i, qint32 v) {
    if (valid(i)) DecimalNums[i] = v;
}

void TMeasurements::SelectUnit(int i) {
    if (valid(i)) SelectedUnit = i;
}

// With PixelNum 90 and UnitNum 100, 45 degrees give 45 / 90 * 100 = 50. An invalid selection
// yields 0 for both parts, each then counted as 1, so the value stays in degrees.
double TMeasurements::ToSelectedUnit(double degrees) const {
    const qint32 p = GetPixelNum(SelectedUnit), u = GetUnitNum(SelectedUnit);
    return degrees / double(p == 0 ? 1 : p) * double(u == 0 ? 1 : u);
}

// Inverse of ToSelectedUnit() with the same zero rule: 50 * 90 / 100 = 45 degrees.
double TMeasurements::ToDegrees(double value) const {
    const qint32 p = GetPixelNum(SelectedUnit), u = GetUnitNum(SelectedUnit);
    return value * double(p == 0 ? 1 : p) / double(u == 0 ? 1 : u);
}

QString TMeasurements::FormatReading(double degrees) const {
    const qint32 n = std::min(GetDecimalNum(SelectedUnit), MaxDecimals);
    return formatDecimals(ToSelectedUnit(degrees), n);
}
