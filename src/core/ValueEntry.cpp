#include "ValueEntry.h"

#include "Geometry.h"
#include "InstrumentState.h"
#include "UnitTable.h"

#include <cmath>
#include <limits>

namespace {

bool isOperator(QChar c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// Numbers are typed with "." whatever the locale: the entry keys let no other separator through.
std::optional<double> readNumber(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString notANumber(const QString& text) {
    return QStringLiteral("\"%1\" is not a number Tarvel can take as an angle.").arg(text);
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

std::optional<qint32> toWholeDegrees(const QString& text, const UnitTable& units) {
    const auto v = readNumber(text);
    if (!v) return std::nullopt;
    const double degrees = std::round(units.toDegrees(*v)); // std::round takes halves away from zero
    if (!std::isfinite(degrees) || degrees < std::numeric_limits<qint32>::min() ||
        degrees > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(degrees);
}

std::optional<QString> applyEntry(InstrumentState& s, const UnitTable& units) {
    const QString t = s.readoutText;
    if (t.isEmpty()) return std::nullopt;
    const QChar op = t[0];
    const QString rest = t.mid(1);
    if (isOperator(op) && rest.isEmpty()) return std::nullopt; // an operator alone waits for its number
    const float between = normalizeAngle(normalizeAngle(s.angleB) - normalizeAngle(s.angleA));
    if (op == '*' || op == '/') {
        const auto f = readNumber(rest);
        if (!f) return notANumber(t);
        if (op == '*')
            s.angleB = normalizeAngle(float(s.angleA + between * *f));
        else
            s.angleB = *f > 0 ? normalizeAngle(float(s.angleA + between / *f)) : s.angleA;
    } else {
        const auto degrees = toWholeDegrees(isOperator(op) ? rest : t, units);
        if (!degrees) return notANumber(t);
        if (op == '+')
            s.angleB = normalizeAngle(float(double(s.angleB) + *degrees));
        else if (op == '-')
            s.angleB = normalizeAngle(float(double(s.angleB) - *degrees));
        else
            s.angleB = normalizeAngle(float(double(*degrees) + s.angleA + s.zeroAngle));
    }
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
