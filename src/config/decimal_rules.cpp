#include "config/decimal_rules.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString normalizedCurrent(const QString &separator)
{
    const QString kept = separator.left(2);
    return kept.isEmpty() ? QStringLiteral(".") : kept;
}

} // namespace

DecimalRules::DecimalRules(const QString &currentDecimal) : m_current(normalizedCurrent(currentDecimal)) {}

QString DecimalRules::systemDecimal()
{
    return normalizedCurrent(QLocale::system().decimalPoint());
}

void DecimalRules::setPreSysDecimal(const QString &separator)
{
    bool usable = !separator.isEmpty() && separator.size() <= 2;
    for (const QChar c : separator) {
        if (isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'e' || c == u'E' || c.isSpace())
            usable = false;
    }
    m_pre = usable ? separator : QStringLiteral(".");
}

void DecimalRules::setCurrentDecimal(const QString &separator)
{
    m_current = normalizedCurrent(separator);
}

QString DecimalRules::trimTrailing(QString text, const QString &stop)
{
    while (!text.isEmpty() && !isAsciiDigit(text.back()) && !text.endsWith(stop))
        text.chop(1);
    return text;
}

double DecimalRules::IniNumber(const QString &text) const
{
    const QString trimmed = trimTrailing(IniText(text), m_current);
    double value = 0;
    return !trimmed.isEmpty() && convert(trimmed, m_current, &value) ? value : 0.0;
}

QString DecimalRules::IniText(const QString &text) const
{
    if (m_pre == m_current || m_current.isEmpty())
        return text;
    return QString(text).replace(m_pre, m_current);
}

double DecimalRules::NumberFromText(const QString &text) const
{
    const QString trimmed = trimTrailing(text, QStringLiteral("."));
    double value = 0;
    return !trimmed.isEmpty() && convert(trimmed, m_current, &value) ? value : 0.0;
}

QString DecimalRules::realText(double value) const
{
    return generalFormat(value, m_current);
}

bool DecimalRules::convert(const QString &text, const QString &separator, double *result)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text.at(i)))
        ++i;

    std::string ascii;
    ascii.reserve(static_cast<size_t>(n) + 2);
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        if (text.at(i) == u'-')
            ascii += '-';
        ++i;
    }
    const auto appendDigits = [&] {
        qsizetype count = 0;
        for (; i < n && isAsciiDigit(text.at(i)); ++i, ++count)
            ascii += static_cast<char>(text.at(i).unicode());
        return count;
    };

    const size_t integerStart = ascii.size();
    qsizetype digits = appendDigits();
    if (digits == 0)
        ascii.insert(integerStart, 1, '0');
    if (!separator.isEmpty() && QStringView(text).sliced(i).startsWith(separator)) {
        i += separator.size();
        ascii += '.';
        digits += appendDigits();
    }
    if (digits == 0)
        return false;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        ascii += 'e';
        if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
            ascii += static_cast<char>(text.at(i).unicode());
            ++i;
        }
        if (appendDigits() == 0)
            return false;
    }
    while (i < n && isBlank(text.at(i)))
        ++i;
    if (i != n)
        return false;

    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return false;
    *result = value;
    return true;
}

QString DecimalRules::generalFormat(double value, const QString &separator)
{
    char buffer[kGeneralFormatBuffer];
    const qsizetype length = generalFormatAscii(value, buffer);
    QString out;
    out.reserve(length + separator.size());
    for (qsizetype i = 0; i < length; ++i) {
        if (buffer[i] == '.')
            out += separator;
        else
            out += QLatin1Char(buffer[i]);
    }
    return out;
}

qsizetype DecimalRules::generalFormatAscii(double value, char *out)
{
    const auto put = [out](const std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        return qsizetype(text.size());
    };
    if (std::isnan(value))
        return put("NAN");
    if (std::isinf(value))
        return put(value > 0 ? "INF" : "-INF");
    if (value == 0)
        return put("0");

    // 15 significant digits, rounded once: "-d.dddddddddddddde-dd".
    char buffer[48];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
    const bool negative = text.front() == '-';
    const size_t e = text.find('e');
    char digits[16];
    int count = 0;
    for (size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.')
            digits[count++] = text[i];
    }
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;

    qsizetype n = 0;
    const auto append = [out, &n](char c, int times = 1) {
        for (int i = 0; i < times; ++i)
            out[n++] = c;
    };
    if (negative)
        append('-');
    if (exponent < kPlainExponentMin || exponent > kPlainExponentMax) {
        append(digits[0]);
        if (count > 1) {
            append('.');
            for (int i = 1; i < count; ++i)
                append(digits[i]);
        }
        append('E');
        n = std::to_chars(out + n, out + kGeneralFormatBuffer, exponent).ptr - out;
    } else if (exponent < 0) {
        append('0');
        append('.');
        append('0', -exponent - 1);
        for (int i = 0; i < count; ++i)
            append(digits[i]);
    } else if (count <= exponent + 1) {
        for (int i = 0; i < count; ++i)
            append(digits[i]);
        append('0', exponent + 1 - count);
    } else {
        for (int i = 0; i < count; ++i) {
            if (i == exponent + 1)
                append('.');
            append(digits[i]);
        }
    }
    return n;
}
