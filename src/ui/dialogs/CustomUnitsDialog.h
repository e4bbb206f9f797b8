#pragma once

#include <QDialog>

#include <memory>
#include <optional>

class CursorTable;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class UnitTable;

// Naming and calibrating the custom units: by declaring that the present angle is N units, or by the ratio
// itself. The dialog edits its own copy of the units as the options file holds them; only Ok hands the custom
// units to the program's table.
class CustomUnitsDialog : public QDialog {
    Q_OBJECT
public:
    // `optionsFile` is the Tarvel.ini the program uses; `angle` the present angle in degrees (below 0 is 0).
    CustomUnitsDialog(CursorTable* cursors, const QString& optionsFile, float angle, QWidget* parent = nullptr);
    ~CustomUnitsDialog() override;

    // Whether there is a custom unit to calibrate; without one the dialog has nothing to show.
    bool hasCustomUnits() const;
    float angle() const { return m_angle; }
    // Copies the custom units into `units` and selects the one last edited.
    void storeInto(UnitTable& units);
    // Ok: closes only when every unit has a name and every ratio part fits.
    void accept() override;

    QComboBox* unitList() const { return m_unit; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* decimalsList() const { return m_decimals; }
    QLineEdit* unitsField() const { return m_currentUnits; }
    QLineEdit* pixelField() const { return m_pixelNum; }
    QLineEdit* unitField() const { return m_unitNum; }
    QRadioButton* byAngle() const { return m_byAngle; }
    QRadioButton* byRatio() const { return m_byRatio; }
    QLabel* problem() const { return m_problem; }

    static QString noCustomUnitsMessage() { return tr("You have no custom units to calibrate!"); }

private:
    QWidget* makeCalibrationBox();
    int current() const; // the unit the fields hold, as an index of the table
    void showFields();
    void storeFields();
    void showCurrentUnits();
    void calibrateFromAngle();
    void setMode(bool byAngle);
    void validateCount(QLineEdit* field);
    // What keeps the units from being stored, with the field to mend given the focus.
    std::optional<QString> findProblem();

    std::unique_ptr<UnitTable> m_units;
    float m_angle;
    int m_shown = 0; // position among the custom units of the unit the fields hold
    QComboBox* m_unit = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_decimals = nullptr;
    QRadioButton* m_byAngle = nullptr;
    QRadioButton* m_byRatio = nullptr;
    QLineEdit* m_currentUnits = nullptr;
    QLineEdit* m_pixelNum = nullptr;
    QLineEdit* m_unitNum = nullptr;
    QLabel* m_problem = nullptr;
};
