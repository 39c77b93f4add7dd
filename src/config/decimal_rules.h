#pragma once
// How numbers are written to and read from the parameter file so that they survive a change of the
// system's decimal separator.
//
// PreSysDecimal is the separator in force when the numbers now in the file were written (key
// PreSysDecimal of SystemPara); CurrentDecimal is the separator of the system's locale. Reading
// replaces the recorded separator by the current one, drops what trails the number, and converts with
// the current separator; writing always uses the current one. No conversion here depends on the C
// library's locale.

#include <QString>

class DecimalRules
{
public:
    // PreSysDecimal "." and the given current separator.
    explicit DecimalRules(const QString &currentDecimal = QStringLiteral("."));

    // The separator of the system's default locale: at most 2 characters, "." when it gives none.
    static QString systemDecimal();

    QString preSysDecimal() const { return m_pre; }
    // An empty value counts as ".". So does a value that cannot be a separator (longer than 2
    // characters, or holding a digit, a sign, an exponent letter or a blank): taken as recorded, it
    // would rewrite the digits of every number read from the file.
    void setPreSysDecimal(const QString &separator);

    QString currentDecimal() const { return m_current; }
    // At most 2 characters are kept; "." when empty.
    void setCurrentDecimal(const QString &separator);

    // True when the file's numbers were written with another separator than the current one; the
    // sections that hold numbers are then to be written again before PreSysDecimal is updated.
    bool decimalChanged() const { return m_pre != m_current; }

    // A number read from the file: the recorded separator becomes the current one, characters at the
    // end that are neither digits nor the current separator are dropped, and what is left is
    // converted with the current separator; anything that does not convert is 0 ("12.5V" is 12.5,
    // "V" and "" are 0).
    double IniNumber(const QString &text) const;
    // A stored number shown as text: every recorded separator replaced by the current one.
    QString IniText(const QString &text) const;
    // A number typed by the operator: no replacement; only "." stops the dropping of trailing
    // characters; converted with the current separator.
    double NumberFromText(const QString &text) const;

    // A real written to the file: general format with up to 15 significant digits, no trailing
    // zeros, the current separator; exponent form when the value is below 0.00001 or needs more than
    // 15 digits before the separator ("0.01", "120", "-2.5", "0.00005", "1E-6", "1.5E-7", "1E15").
    QString realText(double value) const;

    // The conversion both readers end with: optional blanks and sign, digits with at most one
    // separator, an optional exponent; false for anything else and for numbers out of range.
    static bool convert(const QString &text, const QString &separator, double *result);
    // The general format with a given separator (realText uses the current one).
    static QString generalFormat(double value, const QString &separator);
    // The general format with "." into `out`, which holds kGeneralFormatBuffer characters; returns
    // the length written. For writers of many numbers (plot files) that cannot afford a string each.
    static constexpr qsizetype kGeneralFormatBuffer = 32;
    static qsizetype generalFormatAscii(double value, char *out);

private:
    // Decimal exponents written without exponent form: 0.00001 up to 15 digits before the separator.
    static constexpr int kPlainExponentMin = -5;
    static constexpr int kPlainExponentMax = 14;

    static QString trimTrailing(QString text, const QString &stop);

    QString m_pre = QStringLiteral(".");
    QString m_current = QStringLiteral(".");
};
