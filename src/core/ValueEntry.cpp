#include "ValueEntry.h"

#include "Geometry.h"
#include "InstrumentState.h"
#include "UnitTable.h"

#include <QCoreApplication>
#include <QStringView>

#include <cmath>

namespace {

constexpr double Turn = 360;

// Rests modulo 360 units' worth of degrees stay below 2^40; times a ratio part they need more than 64 bits.
__extension__ typedef unsigned __int128 Wide;

bool isOperator(QChar c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// Digits with at most one "." and at least one digit: numbers are typed with "." whatever the locale.
bool isDecimal(QStringView text) {
    int digits = 0, points = 0;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

// A ratio part of the selected unit; 0 counts as 1, as in UnitTable::toDegrees.
qint64 ratioPart(qint32 value) {
    return value == 0 ? 1 : value;
}

// The degrees of a typed number in the selected unit, in [0, 360) and exact however many digits it has. In a
// unit of P degrees per U units the integer part I is I * P / U degrees, so only I * P modulo 360 * U counts,
// and the digits give that one by one; the fraction adds its share, less than P / U degrees.
double degreesInTurn(QStringView number, const UnitTable& units) {
    const int unit = units.selectedUnit();
    const qint64 p = ratioPart(units.pixelNum(unit)), u = ratioPart(units.unitNum(unit));
    const quint64 absP = quint64(p < 0 ? -p : p), absU = quint64(u < 0 ? -u : u);
    const quint64 modulus = 360 * absU;
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    quint64 rest = 0;
    for (QChar c : point < 0 ? number : number.left(point)) rest = (rest * 10 + quint64(c.unicode() - '0')) % modulus;
    rest = quint64(Wide(rest) * absP % modulus);
    // Digits too far down for a double come back as 0, which is what they are worth here.
    const double fraction = point < 0 ? 0 : (QStringLiteral("0.") + number.mid(point + 1).toString()).toDouble();
    const double degrees = std::fmod((double(rest) + fraction * double(absP)) / double(absU), Turn);
    // A negative ratio part counts the other way round.
    return (p < 0) != (u < 0) && degrees != 0 ? Turn - degrees : degrees;
}

// Slide B at the typed factor times its clockwise angle from slide A, or the angle divided by it; "/0" lays it
// onto slide A. A factor beyond a double reads as infinity: multiplied, it gives no angle; divided, 0.
double scaledAngleB(const InstrumentState& s, QChar op, QStringView number) {
    const double factor = number.toDouble();
    const double a = normalizeAngle(s.angleA);
    if (op == '/' && factor <= 0) return a;
    const double between = s.rawAngle();
    return a + std::fmod(op == '*' ? between * factor : between / factor, Turn);
}

QString notANumber(const QString& text) {
    return QCoreApplication::translate("ValueEntry", "\"%1\" is not a number Tarvel can take as an angle.").arg(text);
}

QString tooLarge(const QString& text) {
    return QCoreApplication::translate("ValueEntry", "\"%1\" is too large for Tarvel to take as an angle.").arg(text);
}

} // namespace

bool typeIntoEntry(InstrumentState& s, QChar c) {
    QString& t = s.readoutText;
    if (c == '\b') {
        t.chop(1);
    } else if (isOperator(c)) {
        t = c;
    } else if (c.isDigit() && c.unicode() < 128) {
        if (!s.valueEntryActive)
            t = c;
        else if (t.size() < MaxEntryLength)
            t += c;
    } else if (c == '.') {
        if (!s.valueEntryActive || t.contains('.'))
            t = c;
        else if (t.size() < MaxEntryLength)
            t += c;
    } else {
        return false;
    }
    s.valueEntryActive = true;
    s.needsFrame = true;
    return true;
}

std::optional<QString> applyEntry(InstrumentState& s, const UnitTable& units) {
    const QString t = s.readoutText;
    if (t.isEmpty()) return std::nullopt;
    const QChar op = t[0];
    const QStringView number = isOperator(op) ? QStringView(t).mid(1) : QStringView(t);
    if (isOperator(op) && number.isEmpty()) return std::nullopt; // an operator alone waits for its number
    if (!isDecimal(number)) return notANumber(t);
    double b = 0;
    if (op == '*' || op == '/')
        b = scaledAngleB(s, op, number);
    else if (op == '+')
        b = double(normalizeAngle(s.angleB)) + degreesInTurn(number, units);
    else if (op == '-')
        b = double(normalizeAngle(s.angleB)) - degreesInTurn(number, units);
    else
        b = degreesInTurn(number, units) + double(normalizeAngle(s.angleA)) + double(s.zeroAngle);
    if (!std::isfinite(b)) return tooLarge(t);
    s.setTypedAngleB(b);
    s.valueEntryActive = false;
    s.needsFrame = true;
    return std::nullopt;
}

bool pasteReading(InstrumentState& s, const QString& text) {
    // Whole numbers only, and nothing that could take long to look at.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 12) return false;
    for (int i = 0; i < t.size(); ++i)
        if (!(t[i].isDigit() && t[i].unicode() < 128) && !(i == 0 && (t[i] == '+' || t[i] == '-'))) return false;
    bool ok = false;
    const qint32 v = t.toInt(&ok);
    if (!ok) return false;
    s.readoutText = QString::number(v);
    s.angleB = normalizeAngle(float(double(v) + s.angleA + s.zeroAngle));
    s.valueEntryActive = false;
    s.needsFrame = true;
    return true;
}
