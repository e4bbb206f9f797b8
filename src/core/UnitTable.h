#pragma once

#include "formats/SafeFile.h"
#include "formats/SavedValues.h"

#include <QString>
#include <QVector>

// One unit of the reading: `pixelNum` degrees are `unitNum` units, shown with `decimals` decimals.
struct Unit {
    QString name;
    qint32 pixelNum = 1;
    qint32 unitNum = 1;
    qint32 decimals = 2;
};

// The units the reading is shown in. Indices below lockedCount() are the built-in units of the installed
// Tarvel.ini, which are never written; the rest are the user's custom units.
class UnitTable {
public:
    explicit UnitTable(const QString& fileName);

    // Writes "SelectedUnit" and the custom units' keys that changed since the file was read or last written
    // into the file as it stands on disk now, keeping what another Tarvel changed meanwhile. A file that
    // exists but cannot be read is left alone; on any failure the file stays as it was.
    SaveResult save();
    // The same into a file read for the update, which the caller saves; markSaved() once it is on the disk.
    void writeChangesInto(IniDocument& file) const;
    void markSaved();
    // Whether a key holds a value other than the file had when read or last written.
    bool hasChanges() const;
    const QString& fileName() const { return m_fileName; }

    int count() const { return int(m_units.size()); }
    int lockedCount() const { return m_lockedCount; }
    void setLockedCount(int count) { m_lockedCount = count; }
    int selectedUnit() const { return m_selected; }
    // An index outside the list is ignored.
    void selectUnit(int index);

    // Outside the list: an empty name and 0 for the numbers.
    QString name(int index) const;
    qint32 pixelNum(int index) const;
    qint32 unitNum(int index) const;
    qint32 decimals(int index) const;
    void setName(int index, const QString& name);
    void setPixelNum(int index, qint32 value);
    void setUnitNum(int index, qint32 value);
    void setDecimals(int index, qint32 value);

    // Degrees to the selected unit, divided first; a zero ratio part counts as 1.
    double toSelectedUnit(double degrees) const;
    // The selected unit back to degrees, multiplied first.
    double toDegrees(double value) const;
    // The reading text of an angle in degrees: the selected unit's value with its decimals ("0.##" style).
    QString formatReading(double degrees) const;

    // More units than this in a file is damage, not a list; the defaults are used instead.
    static constexpr qint32 MaxUnits = 1000;
    static constexpr qint32 MaxDecimals = 15;

private:
    bool isValid(int index) const { return index >= 0 && index < count(); }
    // Every key the table writes, with the value it holds.
    IniDocument values() const;

    QString m_fileName;
    QVector<Unit> m_units;
    int m_lockedCount = 0;
    int m_selected = 0;
    SavedValues m_saved;
};
