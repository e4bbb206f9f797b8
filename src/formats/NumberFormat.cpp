/*
 * Turns number text into integers and doubles, and doubles into text. Parsing gives an empty
 * optional for text it rejects, so the caller picks the fallback. Formatting first reduces the
 * double to a short string of decimal digits plus a power of ten, then does the rounding, zero
 * padding and separator placement on those digits instead of on binary fractions. An empty
 * separator argument means the current locale's, and infinities and NaN become fixed words before
 * any digits are taken.
 */
#include "NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace {

struct Decimal {
    QByteArray digits; // significant digits, no leading zeros unless the value is zero
    int exponent = 0;  // value = 0.d1d2d3... * 10^(exponent + 1), i.e. d1 is at 10^exponent
    bool negative = false;
};

// The value's shortest decimal form within `precision` significant digits.
Decimal toDecimal(double v, int precision) {
    Decimal d;
    // Negative zero counts as unsigned.
    d.negative = std::signbit(v) && v != 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    const char* p = buf;
    // Skipping whatever is not a digit drops the decimal separator, whichever character the C
    // locale prints.
    while (*p && *p != 'e') {
        if (*p >= '0' && *p <= '9') d.digits.append(*p);
        ++p;
    }
    d.exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    while (d.digits.size() > 1 && d.digits.endsWith('0')) d.digits.chop(1);
    if (d.digits == "0") d.exponent = 0;
    return d;
}

QString nonFinite(double v) {
    // NaN has to be tested first: its comparison with 0 is false, so it would come out as INF.
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Rounds the decimal half up (on the magnitude) to `decimals` fractional digits and writes it out.
QString writeRounded(double value, int decimals, const QString& dp, bool keepZeros) {
    if (!std::isfinite(value)) return nonFinite(value);
    if (decimals < 0) decimals = 0;
    if (decimals > 20) decimals = 20; // beyond what a double holds
    // Fifteen digits hide the binary error: 1.005 is stored slightly below that, but gives digits
    // 1005, so two decimals yield 1.01.
    Decimal d = toDecimal(value, 15);
    // digit index i has weight 10^(exponent - i); keep the indices with weight >= 10^-decimals.
    int keep = d.exponent + 1 + decimals;
    QByteArray digits = d.digits;
    int exponent = d.exponent;
    // The first digit lies at least two places below the last one kept, so the value is under half
    // a unit. When keep is 0 that digit itself decides: 0.05 to one decimal becomes 0.1.
    if (keep < 0) {
        digits = "0";
        exponent = 0;
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0)
                digits[i] = char(digits[i] + 1);
            else {
                // The carry ran off the front: 9.99 to one decimal goes from 99 to 00 to 100, with
                // the exponent raised to 1, giving 10.
                digits.prepend('1');
                ++exponent;
            }
        }
        if (digits.isEmpty() || digits.count('0') == digits.size()) {
            digits = "0";
            exponent = 0;
        }
    }
    // Integer part: digits with weight >= 1.
    QString intPart, fracPart;
    for (int w = exponent; w >= 0; --w) {
        const int i = exponent - w;
        intPart.append(i < digits.size() ? QChar(digits[i]) : QChar('0'));
    }
    if (intPart.isEmpty()) intPart = QStringLiteral("0");
    for (int f = 1; f <= decimals; ++f) {
        const int i = exponent + f;
        // A negative index is a zero between the separator and the first digit, as in 0.05.
        fracPart.append(i >= 0 && i < digits.size() ? QChar(digits[i]) : QChar('0'));
    }
    if (!keepZeros)
        while (fracPart.endsWith('0')) fracPart.chop(1);
    // Tested after rounding, so -0.004 to two decimals loses its sign.
    const bool zero = digits == "0";
    QString out = (d.negative && !zero) ? QStringLiteral("-") : QString();
    out += intPart;
    if (!fracPart.isEmpty()) out += dp + fracPart;
    return out;
}

} // namespace

QString localeDecimalPoint() {
    return QLocale().decimalPoint();
}

std::optional<qint32> parseIniInteger(QStringView s) {
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return std::nullopt;
    quint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * (hex ? 16 : 10) + quint64(digit);
        // Checking after each digit keeps the 64-bit accumulator from overflowing on long input.
        if (v > 0xffffffffull) return std::nullopt;
    }
    if (hex) {
        // Hexadecimal covers all 32 bits and wraps into the signed range: $FFFFFFFF is -1. Decimal
        // text outside that range is rejected instead.
        const auto u = quint32(v);
        const auto r = qint32(u);
        return negative ? qint32(0u - u) : r;
    }
    if (negative) {
        if (v > 2147483648ull) return std::nullopt;
        return qint32(-qint64(v));
    }
    if (v > 2147483647ull) return std::nullopt;
    return qint32(v);
}

std::optional<double> parseLocaleFloat(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QLocale loc;
    // Otherwise "1,234" would be read as 1234 in an English locale.
    loc.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = loc.toDouble(t, &ok);
    if (!ok) return std::nullopt;
    return v;
}

QString formatGeneral(double value, int precision, QString dp) {
    if (dp.isEmpty()) dp = localeDecimalPoint();
    if (!std::isfinite(value)) return nonFinite(value);
    if (value == 0) return QStringLiteral("0");
    if (precision < 1) precision = 1;
    if (precision > 17) precision = 17;
    const Decimal d = toDecimal(value, precision);
    QString out = d.negative ? QStringLiteral("-") : QString();
    // The exponent is the one after rounding: 999.9 at precision 3 becomes 1E3, not 1000.
    if (d.exponent >= precision || d.exponent < -4) {
        out += QChar(d.digits[0]);
        if (d.digits.size() > 1) out += dp + QString::fromLatin1(d.digits.mid(1));
        out += QStringLiteral("E") + QString::number(d.exponent);
        return out;
    }
    if (d.exponent < 0) {
        out += QStringLiteral("0") + dp + QString(-d.exponent - 1, QChar('0')) + QString::fromLatin1(d.digits);
        return out;
    }
    const int intDigits = d.exponent + 1;
    const QString all = QString::fromLatin1(d.digits);
    // Restores the trailing zeros that toDecimal stripped: 1500 arrives as digits 15 with four
    // integer places.
    if (all.size() <= intDigits) return out + all + QString(intDigits - all.size(), QChar('0'));
    return out + all.left(intDigits) + dp + all.mid(intDigits);
}

QString formatDecimals(double value, int decimals, QString dp) {
    if (dp.isEmpty()) dp = localeDecimalPoint();
    return writeRounded(value, decimals, dp, false);
}

QString formatFixedDecimals(double value, int decimals, QString dp) {
    if (dp.isEmpty()) dp = localeDecimalPoint();
    return writeRounded(value, decimals, dp, true);
}

double roundHalfEven(double value) {
    // Relies on the default floating-point rounding mode, under which 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}
