#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Number texts as the options file and the read-out use them.

// Integer as the INI files allow it: decimal, "$" hexadecimal or "0x"/"0X" hexadecimal, optional sign.
std::optional<qint32> parseIniInteger(QStringView text);

// Float in the current locale (QLocale()), no group separators; empty or unreadable text gives nothing.
std::optional<double> parseLocaleFloat(const QString& text);

// General format with at most `precision` significant digits: fixed notation for ordinary magnitudes,
// "1.5E20" style otherwise.
QString formatGeneral(double value, int precision = 15, QString decimalPoint = QString());

// The picture "0." followed by `decimals` characters "#": at least one integer digit, at most `decimals`
// fractional digits rounded half away from zero, trailing zeros and a bare separator dropped.
QString formatDecimals(double value, int decimals, QString decimalPoint = QString());

// The picture "0." followed by `decimals` characters "0": fixed decimals, trailing zeros kept.
QString formatFixedDecimals(double value, int decimals, QString decimalPoint = QString());

// The locale's decimal separator.
QString localeDecimalPoint();

// Nearest integer with halves to even, as positions, lengths and angles are rounded.
double roundHalfEven(double value);
