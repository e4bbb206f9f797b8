/*
 * Edits the custom units in a private table loaded from the options file, so the caller's table
 * changes only through storeInto. The fields show one unit at a time: storeFields puts them back
 * into the private table before another unit is shown, and showFields loads the next. What is kept
 * is the ratio of two whole numbers; the number of units for the current angle is derived from it,
 * and typing that number recomputes the ratio. Ok closes the dialog only when findProblem has no
 * objection.
 */
#include "CustomUnitsDialog.h"

#include "DialogCursors.h"
#include "DialogPanel.h"
#include "core/UnitTable.h"
#include "formats/NumberFormat.h"
#include "platform/Platform.h"
#include "ui/AppIcon.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// A calibration by the angle keeps five decimal places of the ratio in its whole numbers.
constexpr double RatioScale = 100000;
constexpr int MaxNameLength = 40, MaxUnitsLength = 7;
// A ratio part is a 32-bit number: as many digits as its largest value has.
constexpr int MaxCountLength = 10;

QLineEdit* field(int maxLength, const QString& allowed) {
    auto* f = new QLineEdit;
    f->setMaxLength(maxLength);
    f->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), f));
    f->setMaximumWidth(f->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (maxLength + 3));
    return f;
}

// A ratio part as typed; nothing when it does not fit in 32 bits.
std::optional<qint32> typedCount(const QLineEdit* f) {
    // The fields take at most ten digits, which always fit in 64 bits, so only the 32-bit limit
    // needs checking. An empty field reads as 0.
    const qint64 v = f->text().toLongLong();
    if (v > std::numeric_limits<qint32>::max()) return std::nullopt;
    return qint32(v);
}

// For calculating only: an empty, zero or too large part counts as 1, so the division in
// showCurrentUnits never meets a zero.
qint32 countOf(const QLineEdit* f) {
    const qint32 v = typedCount(f).value_or(0);
    return v == 0 ? 1 : v;
}

QString tooLarge(const QString& text) {
    return CustomUnitsDialog::tr(
               "%1 is more than a part of the ratio can hold (%2). Use smaller numbers in the same ratio.")
        .arg(text)
        .arg(std::numeric_limits<qint32>::max());
}

} // namespace

// A negative angle is taken as 0.
CustomUnitsDialog::CustomUnitsDialog(CursorTable* cursors, const QString& optionsFile, float angle, QWidget* parent)
    : QDialog(parent), m_units(std::make_unique<UnitTable>(optionsFile)), m_angle(angle < 0 ? 0 : angle) {
    setWindowTitle(tr("Configure Custom Units"));
    setWindowIcon(appIcon());
    setAttribute(Qt::WA_DeleteOnClose);

    QFrame* panel = whitePanel();
    QHBoxLayout* heading = dialogHeading(tr("Calibrate Units"));

    m_unitLabel = new QLabel(tr("Select the Custom Unit to calibrate"));
    m_unit = new QComboBox;
    // Only the units after the locked ones are listed, so a position in the list plus lockedCount
    // is the index in the table, as current() computes it.
    for (int i = m_units->lockedCount(); i < m_units->count(); ++i) m_unit->addItem(m_units->name(i));
    m_unit->setVisible(m_unit->count() > 1);
    m_unitLabel->setVisible(m_unit->count() > 1);

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(heading);
    panelLayout->addWidget(m_unitLabel);
    panelLayout->addWidget(m_unit, 0, Qt::AlignLeft);
    panelLayout->addWidget(makeCalibrationBox());

    auto* ok = new QPushButton(tr("&Ok"));
    auto* cancel = new QPushButton(tr("&Cancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CustomUnitsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    // Connected only after the list is filled: adding the first item changes the index, and the
    // handler would then store fields that hold nothing yet.
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int position) {
        storeFields(); // what was typed belongs to the unit shown so far
        m_shown = position;
        showFields();
    });
    connect(m_decimals, &QComboBox::currentIndexChanged, this, [this] {
        // Stored first, because showFields reloads every field from the table and would otherwise
        // discard what was typed.
        storeFields();
        showFields();
    });
    // Without a custom unit, current() would point past the end of the table.
    if (hasCustomUnits()) showFields();
    ok->setFocus();

    auto* cursorRule = new DialogCursors(cursors, this);
    for (QWidget* w : std::initializer_list<QWidget*>{ok, cancel, m_byAngle, m_byRatio}) cursorRule->addClickable(w);
}

CustomUnitsDialog::~CustomUnitsDialog() = default;

QWidget* CustomUnitsDialog::makeCalibrationBox() {
    auto* box = new QGroupBox(tr("Calibrate Unit"));
    m_name = new QLineEdit;
    m_name->setMaxLength(MaxNameLength);
    m_decimals = new QComboBox;
    // The position in this list is itself the number of decimal places, 0 to 4, and is stored and
    // used as such.
    m_decimals->addItems({tr("No Decimal Places"), tr("1 Decimal Place"), tr("2 Decimal Places"),
                          tr("3 Decimal Places"), tr("4 Decimal Places")});
    m_byAngle = new QRadioButton(tr("Set the current angle to be"));
    m_byRatio = new QRadioButton(tr("One custom unit equals"));
    // This pattern also lets through text such as "1.2.3"; calibrateFromAngle ignores what does
    // not parse as a number.
    m_currentUnits = field(MaxUnitsLength, QStringLiteral("[0-9.]*"));
    m_pixelNum = field(MaxCountLength, QStringLiteral("[0-9]*"));
    m_unitNum = field(MaxCountLength, QStringLiteral("[0-9]*"));
    m_problem = new QLabel;
    QPalette red = m_problem->palette();
    red.setColor(QPalette::WindowText, Qt::darkRed);
    m_problem->setPalette(red);
    m_problem->setWordWrap(true);

    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(tr("Name")), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Display")), 0, 3);
    grid->addWidget(m_decimals, 0, 4, 1, 2);
    grid->addWidget(m_byAngle, 1, 0, 1, 2);
    grid->addWidget(m_currentUnits, 1, 2);
    grid->addWidget(new QLabel(tr("custom units")), 1, 3, 1, 3);
    grid->addWidget(m_byRatio, 2, 0, 1, 2);
    grid->addWidget(m_pixelNum, 2, 2);
    grid->addWidget(new QLabel(tr("degrees divided by")), 2, 3, 1, 2);
    grid->addWidget(m_unitNum, 2, 5);
    grid->addWidget(m_problem, 3, 0, 1, 6);

    // One connection serves both buttons: they share a parent and exclude each other, so choosing
    // the ratio turns this one off and passes false.
    connect(m_byAngle, &QRadioButton::toggled, this, [this](bool on) { setMode(on); });
    m_byAngle->setChecked(true);
    setMode(true);
    // textEdited fires for the user's typing but not for setText, so the angle field and the ratio
    // fields can fill each other without looping.
    connect(m_currentUnits, &QLineEdit::textEdited, this, &CustomUnitsDialog::calibrateFromAngle);
    // On leaving the field its text is derived again from the ratio, so an unusable entry gives
    // way to the last ratio that was accepted.
    connect(m_currentUnits, &QLineEdit::editingFinished, this, &CustomUnitsDialog::showCurrentUnits);
    for (QLineEdit* count : {m_pixelNum, m_unitNum}) {
        connect(count, &QLineEdit::textEdited, this, &CustomUnitsDialog::showCurrentUnits);
        connect(count, &QLineEdit::editingFinished, this, [this, count] {
            validateCount(count);
            showCurrentUnits();
        });
    }
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // A name of spaces alone passes here and is caught by findProblem.
        if (!m_name->text().isEmpty()) return;
        platform().beep();
        m_name->setFocus();
    });
    return box;
}

bool CustomUnitsDialog::hasCustomUnits() const {
    return m_units->lockedCount() < m_units->count();
}

int CustomUnitsDialog::current() const {
    return m_units->lockedCount() + m_shown;
}

void CustomUnitsDialog::showFields() {
    const int k = current();
    // Setting the decimals would otherwise run their handler, which stores and shows the fields
    // again in the middle of this load.
    const QSignalBlocker block(m_decimals);
    m_name->setText(m_units->name(k));
    m_pixelNum->setText(QString::number(m_units->pixelNum(k)));
    m_unitNum->setText(QString::number(m_units->unitNum(k)));
    // A stored value outside the list, such as 7, shows as the nearest choice, here 4.
    m_decimals->setCurrentIndex(std::clamp(m_units->decimals(k), 0, m_decimals->count() - 1));
    showCurrentUnits();
}

void CustomUnitsDialog::storeFields() {
    const int k = current();
    m_units->setName(k, m_name->text());
    // A part too large to keep is not stored as some other number; Ok refuses it until it is mended.
    if (const auto p = typedCount(m_pixelNum)) m_units->setPixelNum(k, *p);
    if (const auto u = typedCount(m_unitNum)) m_units->setUnitNum(k, *u);
    m_units->setDecimals(k, m_decimals->currentIndex());
}

void CustomUnitsDialog::accept() {
    // Stored before the check, because findProblem reads the names from the table and not from the
    // field.
    storeFields();
    if (const auto problem = findProblem()) {
        m_problem->setText(*problem);
        platform().beep();
        return;
    }
    QDialog::accept();
}

// Also leads the user to the problem by moving the focus. The ratio is checked in the fields,
// since storeFields leaves a part that is too large out of the table.
std::optional<QString> CustomUnitsDialog::findProblem() {
    for (QLineEdit* count : {m_pixelNum, m_unitNum})
        if (!typedCount(count)) {
            count->setFocus();
            return tooLarge(count->text());
        }
    // Every custom unit is named, also those edited before another was chosen.
    for (int k = m_units->lockedCount(); k < m_units->count(); ++k)
        if (m_units->name(k).trimmed().isEmpty()) {
            // Changing the index runs the handler above, which stores the present fields and loads
            // the unnamed unit, so the focus lands on the right name.
            m_unit->setCurrentIndex(k - m_units->lockedCount());
            m_name->setFocus();
            return tr("Give the unit a name: it stands in the Units menu and after the reading.");
        }
    return std::nullopt;
}

void CustomUnitsDialog::showCurrentUnits() {
    // An angle of 90 with 4500000 over 100000, that is 45 degrees a unit, gives 2. Starting from a
    // double keeps the product from overflowing 32 bits.
    const double value = double(m_angle) * countOf(m_unitNum) / countOf(m_pixelNum);
    // Written with "." as the field's keys are: the number goes back in as it is shown.
    m_currentUnits->setText(formatFixedDecimals(value, m_decimals->currentIndex(), QStringLiteral(".")));
}

void CustomUnitsDialog::calibrateFromAngle() {
    m_problem->clear();
    bool ok = false;
    const double n = m_currentUnits->text().toDouble(&ok);
    // Half-typed input such as "." or "0" leaves the ratio as it was.
    if (m_currentUnits->text().isEmpty() || !ok || !(n > 0)) return;
    // Calling 90 degrees 7 units gives 1285714 over 100000, about 12.85714 degrees a unit. Calling
    // it 0.004 units would need 2250000000, which is over the limit of 2147483647.
    const double pixels = std::round(double(m_angle) * RatioScale / n);
    if (pixels > std::numeric_limits<qint32>::max()) {
        // The ratio is kept in whole 32-bit numbers; a unit this small does not fit.
        m_problem->setText(tr("With the present angle as %1 units, one unit would be %2 degrees, more "
                              "than a custom unit can hold. Use a larger number of units.")
                               .arg(m_currentUnits->text(), formatDecimals(double(m_angle) / n, 0)));
        return;
    }
    // Only the ratio fields are written, so the text being typed keeps its form and the cursor its
    // place.
    m_pixelNum->setText(formatDecimals(pixels, 0));
    m_unitNum->setText(QString::number(qint64(RatioScale)));
}

void CustomUnitsDialog::setMode(bool byAngle) {
    m_currentUnits->setEnabled(byAngle);
    m_pixelNum->setEnabled(!byAngle);
    m_unitNum->setEnabled(!byAngle);
}

void CustomUnitsDialog::validateCount(QLineEdit* field) {
    // Whole numbers without leading zeros, never 0: a ratio part of 0 would mean nothing. One too large stays as
    // typed, with a word why, rather than become another number.
    const auto v = typedCount(field);
    if (!v) {
        m_problem->setText(tooLarge(field->text()));
        return;
    }
    // "007" becomes 7, and an empty field or 0 becomes 1.
    field->setText(QString::number(*v == 0 ? 1 : *v));
}

// Copies by index, so the given table must hold the same units in the same order as the private
// one. Locked units are left alone, and the unit shown last becomes the selected one.
void CustomUnitsDialog::storeInto(UnitTable& units) {
    storeFields();
    for (int k = m_units->lockedCount(); k < m_units->count(); ++k) {
        units.setName(k, m_units->name(k));
        units.setPixelNum(k, m_units->pixelNum(k));
        units.setUnitNum(k, m_units->unitNum(k));
        units.setDecimals(k, m_units->decimals(k));
    }
    units.selectUnit(current());
}
