#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The units the reading is shown in. A unit's ratio says that PixelNum degrees are UnitNum units. Indices
// below UnitsLockedCount are the built-in units of the installed Tarvel.ini, which are never written;
// the rest are the user's custom units.
class TMeasurements {
public:
    explicit TMeasurements(const QString& FileName);

    // Writes "SelectedUnit" and the custom units' sections into the file as it stands on disk now.
    // Failures are silent; returns whether the file was written.
    bool Save();

    QString GetName(int Index) const;
    qint32 GetPixelNum(int Index) const;
    qint32 GetUnitNum(int Index) const;
    qint32 GetDecimalNum(int Index) const;
    void SetName(int Index, const QString& Value);
    void SetPixelNum(int Index, qint32 Value);
    void SetUnitNum(int Index, qint32 Value);
    void SetDecimalNum(int Index, qint32 Value);
    void SelectUnit(int Index);

    // Degrees to the selected unit, divided first; a zero ratio part counts as 1.
    double ToSelectedUnit(double degrees) const;
    // The selected unit back to degrees, multiplied first.
    double ToDegrees(double value) const;
    // The reading text of an angle in degrees: the selected unit's value with its decimals ("0.##" style).
    QString FormatReading(double degrees) const;

    QString FileName;
    qint32 UnitsCount = 0;
    qint32 UnitsLockedCount = 0;
    QStringList Names;
    QVector<qint32> PixelNums;
    QVector<qint32> UnitNums;
    QVector<qint32> DecimalNums;
    qint32 SelectedUnit = 0;

    // More units than this in a file is damage, not a list; the defaults are used instead.
    static constexpr qint32 MaxUnits = 1000;
    static constexpr qint32 MaxDecimals = 15;

private:
    bool valid(int Index) const { return Index >= 0 && Index < UnitsCount; }
};
