/*
 * Loads the units from a settings file, converts degrees to and from the selected one, and writes
 * changes back. values() gathers the keys the table owns, and m_saved holds them as last read or
 * written; comparing the two tells what has changed and what to write. After a write markSaved()
 * has to renew that snapshot, or the same changes count as pending again. Readers and setters
 * check their index, so a bad one reaches no unit.
 */
#include "UnitTable.h"

#include "Options.h"
#include "formats/IniDocument.h"
#include "formats/NumberFormat.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Sections count from 1: index 0 is "Units1".
QString unitSection(int index) {
    return QStringLiteral("Units") + QString::number(index + 1);
}

// What a file without unit keys holds: nine units, the first six of them built in.
constexpr qint32 DefaultCount = 9;
constexpr qint32 DefaultLockedCount = 6;

// The built-in units as the shipped settings name them, for the translations.
[[maybe_unused]] constexpr const char* BuiltInNames[] = {
    QT_TRANSLATE_NOOP("Units", "Degrees"),     QT_TRANSLATE_NOOP("Units", "Radians"),
    QT_TRANSLATE_NOOP("Units", "Revolutions"), QT_TRANSLATE_NOOP("Units", "Grads"),
    QT_TRANSLATE_NOOP("Units", "Mils"),        QT_TRANSLATE_NOOP("Units", "Minutes"),
    QT_TRANSLATE_NOOP("Units", "Seconds")};

} // namespace

UnitTable::UnitTable(const QString& fileName) : m_fileName(fileName) {
    const IniDocument ini(fileName);
    const QString& opt = Options::Section;
    qint32 n = ini.readInteger(opt, QStringLiteral("UnitsCount"), DefaultCount);
    // The two bad directions end differently: 1001 falls back to 9 units, while -1 gives an empty
    // list.
    if (n > MaxUnits) n = DefaultCount;
    if (n < 0) n = 0;
    m_lockedCount = ini.readInteger(opt, QStringLiteral("UnitsLockedCount"), DefaultLockedCount);
    // Taken as it stands. If it lies outside the list, the accessors return 0 for its numbers, so
    // readings come out in plain degrees without decimals.
    m_selected = ini.readInteger(opt, QStringLiteral("SelectedUnit"), 0);
    m_units.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString sec = unitSection(i);
        Unit u;
        // The fallback name counts from 0, unlike the section: "Units8" without a name becomes
        // "Custom 7".
        u.name = ini.readString(sec, QStringLiteral("Name"), QStringLiteral("Custom ") + QString::number(i));
        u.pixelNum = ini.readInteger(sec, QStringLiteral("PixelNum"), 1);
        u.unitNum = ini.readInteger(sec, QStringLiteral("UnitNum"), 1);
        u.decimals = ini.readInteger(sec, QStringLiteral("DecimalNum"), 2);
        m_units.append(u);
    }
    // Has to come last, since values() reads the members filled in above.
    m_saved.remember(values(), ini);
}

SaveResult UnitTable::save() {
    IniDocument ini;
    if (!ini.loadForUpdate(m_fileName)) return SaveResult::failure(IniDocument::unreadableReason());
    writeChangesInto(ini);
    const SaveResult written = ini.save(m_fileName);
    // Only after a successful write; after a failure the changes still count as unsaved and the
    // next save tries them again.
    if (written) markSaved();
    return written;
}

IniDocument UnitTable::values() const {
    IniDocument ini;
    ini.writeInteger(Options::Section, QStringLiteral("SelectedUnit"), m_selected);
    // A count edited below zero or beyond the list must not reach outside it.
    const int first = std::clamp(m_lockedCount, 0, count());
    // With 9 units and 6 locked, this writes "Units7" to "Units9". Neither count key is among the
    // values, so the locked count decides what is written but is not itself stored.
    for (int i = first; i < count(); ++i) {
        const QString sec = unitSection(i);
        const Unit& u = m_units[i];
        ini.writeString(sec, QStringLiteral("Name"), u.name);
        ini.writeInteger(sec, QStringLiteral("PixelNum"), u.pixelNum);
        ini.writeInteger(sec, QStringLiteral("UnitNum"), u.unitNum);
        ini.writeInteger(sec, QStringLiteral("DecimalNum"), u.decimals);
    }
    return ini;
}

void UnitTable::writeChangesInto(IniDocument& file) const {
    m_saved.writeChanges(values(), file);
}

bool UnitTable::hasChanges() const {
    return m_saved.differ(values());
}

void UnitTable::markSaved() {
    // The table's own values stand in for the file's, which saves reading it again.
    const IniDocument mine = values();
    m_saved.remember(mine, mine);
}

void UnitTable::selectUnit(int i) {
    if (isValid(i)) m_selected = i;
}

QString UnitTable::name(int i) const {
    if (!isValid(i)) return {};
    // A built-in unit is never written back, so its name can show in the user's language.
    return i < m_lockedCount ? QCoreApplication::translate("Units", m_units[i].name.toUtf8().constData())
                             : m_units[i].name;
}
qint32 UnitTable::pixelNum(int i) const {
    return isValid(i) ? m_units[i].pixelNum : 0;
}
qint32 UnitTable::unitNum(int i) const {
    return isValid(i) ? m_units[i].unitNum : 0;
}
qint32 UnitTable::decimals(int i) const {
    return isValid(i) ? m_units[i].decimals : 0;
}

// The setters do not look at the locked count: a changed built-in unit takes effect in memory, but
// values() leaves it out.
void UnitTable::setName(int i, const QString& v) {
    if (isValid(i)) m_units[i].name = v;
}
void UnitTable::setPixelNum(int i, qint32 v) {
    if (isValid(i)) m_units[i].pixelNum = v;
}
void UnitTable::setUnitNum(int i, qint32 v) {
    if (isValid(i)) m_units[i].unitNum = v;
}
void UnitTable::setDecimals(int i, qint32 v) {
    if (isValid(i)) m_units[i].decimals = v;
}

// With 360 degrees to 1 unit, 90 degrees give 90 / 360 * 1 = 0.25.
double UnitTable::toSelectedUnit(double degrees) const {
    const qint32 p = pixelNum(m_selected), u = unitNum(m_selected);
    return degrees / double(p == 0 ? 1 : p) * double(u == 0 ? 1 : u);
}

double UnitTable::toDegrees(double value) const {
    const qint32 p = pixelNum(m_selected), u = unitNum(m_selected);
    return value * double(p == 0 ? 1 : p) / double(u == 0 ? 1 : u);
}

QString UnitTable::formatReading(double degrees) const {
    // Caps what is shown, not what is stored: a unit with 20 decimals keeps its 20 and shows at
    // most 15.
    const qint32 n = std::min(decimals(m_selected), MaxDecimals);
    return formatDecimals(toSelectedUnit(degrees), n);
}
