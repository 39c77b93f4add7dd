// DecimalRules: the number rules of the parameter file (IniNumber, IniText, NumberFromText), the
// general format of written reals, and the recorded and current separators.

#include "config/decimal_rules.h"

#include <QTest>
#include <cmath>
#include <limits>

class TestDecimalRules : public QObject
{
    Q_OBJECT

private slots:
    void iniNumber_data();
    void iniNumber();
    void numberFromText_data();
    void numberFromText();
    void iniText_data();
    void iniText();
    void realText_data();
    void realText();
    void realTextReadsBack_data();
    void realTextReadsBack();
    void separators_data();
    void separators();
};

namespace {

DecimalRules rules(const QString &pre, const QString &current)
{
    DecimalRules r(current);
    r.setPreSysDecimal(pre);
    return r;
}

} // namespace

void TestDecimalRules::iniNumber_data()
{
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("unit after the number") << "."
                                           << "."
                                           << "12.5V" << 12.5;
    QTest::newRow("unit alone") << "."
                                << "."
                                << "V" << 0.0;
    QTest::newRow("empty") << "."
                           << "."
                           << "" << 0.0;
    QTest::newRow("blank and unit after") << "."
                                          << "."
                                          << "3.25 A" << 3.25;
    QTest::newRow("leading blanks") << "."
                                    << "."
                                    << "  2.5" << 2.5;
    QTest::newRow("negative") << "."
                              << "."
                              << "-2.5" << -2.5;
    QTest::newRow("exponent") << "."
                              << "."
                              << "1E-6" << 1e-6;
    QTest::newRow("bare exponent letter dropped") << "."
                                                  << "."
                                                  << "1.5E" << 1.5;
    QTest::newRow("separator last") << "."
                                    << "."
                                    << "7." << 7.0;
    QTest::newRow("garbage inside") << "."
                                    << "."
                                    << "12.5V3" << 0.0;
    QTest::newRow("two separators") << "."
                                    << "."
                                    << "1.2.3" << 0.0;
    QTest::newRow("hexadecimal") << "."
                                 << "."
                                 << "0x10" << 0.0;
    QTest::newRow("double sign") << "."
                                 << "."
                                 << "--1" << 0.0;
    QTest::newRow("out of range") << "."
                                  << "."
                                  << "1E999" << 0.0;
    QTest::newRow("INF") << "."
                         << "."
                         << "INF" << 0.0;
    QTest::newRow("comma on a point system") << "."
                                             << "."
                                             << "1,5" << 0.0;
    QTest::newRow("point file, comma system") << "."
                                              << ","
                                              << "0.01" << 0.01;
    QTest::newRow("point file, comma system, unit") << "."
                                                    << ","
                                                    << "1.5V" << 1.5;
    QTest::newRow("already rewritten with a comma") << "."
                                                    << ","
                                                    << "1,5" << 1.5;
    QTest::newRow("comma file, point system") << ","
                                              << "."
                                              << "1,5" << 1.5;
    QTest::newRow("comma file, point system, point number") << ","
                                                            << "."
                                                            << "2.5" << 2.5;
    QTest::newRow("comma everywhere") << ","
                                      << ","
                                      << "0,01" << 0.01;
    QTest::newRow("point number on a comma system") << ","
                                                    << ","
                                                    << "0.01" << 0.0;
}

void TestDecimalRules::iniNumber()
{
    QFETCH(QString, pre);
    QFETCH(QString, current);
    QFETCH(QString, text);
    QFETCH(double, expected);

    QCOMPARE(rules(pre, current).IniNumber(text), expected);
}

void TestDecimalRules::numberFromText_data()
{
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("unit after the number") << "."
                                           << "."
                                           << "2.5V" << 2.5;
    QTest::newRow("negative") << "."
                              << "."
                              << "-3" << -3.0;
    QTest::newRow("text") << "."
                          << "."
                          << "abc" << 0.0;
    QTest::newRow("empty") << "."
                           << "."
                           << "" << 0.0;
    QTest::newRow("three decimals") << "."
                                    << "."
                                    << "0.050" << 0.05;
    QTest::newRow("recorded separator not replaced") << ","
                                                     << "."
                                                     << "1,5" << 0.0;
    QTest::newRow("comma system") << "."
                                  << ","
                                  << "2,5" << 2.5;
    QTest::newRow("comma system, unit") << "."
                                        << ","
                                        << "2,5V" << 2.5;
    QTest::newRow("comma system, comma last dropped") << "."
                                                      << ","
                                                      << "2,V" << 2.0;
    QTest::newRow("comma system, point number") << "."
                                                << ","
                                                << "2.5" << 0.0;
}

void TestDecimalRules::numberFromText()
{
    QFETCH(QString, pre);
    QFETCH(QString, current);
    QFETCH(QString, text);
    QFETCH(double, expected);

    QCOMPARE(rules(pre, current).NumberFromText(text), expected);
}

void TestDecimalRules::iniText_data()
{
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("point to comma") << "."
                                    << ","
                                    << "1.500"
                                    << "1,500";
    QTest::newRow("comma to point") << ","
                                    << "."
                                    << "1,500"
                                    << "1.500";
    QTest::newRow("every occurrence") << "."
                                      << ","
                                      << "a.b.c"
                                      << "a,b,c";
    QTest::newRow("same separator") << "."
                                    << "."
                                    << "1,5"
                                    << "1,5";
}

void TestDecimalRules::iniText()
{
    QFETCH(QString, pre);
    QFETCH(QString, current);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(rules(pre, current).IniText(text), expected);
}

void TestDecimalRules::realText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.01") << 0.01 << "."
                          << "0.01";
    QTest::newRow("120") << 120.0 << "."
                         << "120";
    QTest::newRow("1E-6") << 1e-6 << "."
                          << "1E-6";
    QTest::newRow("1.5E-7") << 1.5e-7 << "."
                            << "1.5E-7";
    QTest::newRow("negative") << -2.5 << "."
                              << "-2.5";
    QTest::newRow("negative exponent form") << -1.5e-7 << "."
                                            << "-1.5E-7";
    QTest::newRow("zero") << 0.0 << "."
                          << "0";
    QTest::newRow("negative zero") << -0.0 << "."
                                   << "0";
    QTest::newRow("rounded to 15 digits") << 0.1 + 0.2 << "."
                                          << "0.3";
    QTest::newRow("15 digits") << 1.0 / 3.0 << "."
                               << "0.333333333333333";
    QTest::newRow("0.0001 fixed") << 0.0001 << "."
                                  << "0.0001";
    QTest::newRow("0.00001 fixed") << 0.00001 << "."
                                   << "0.00001";
    QTest::newRow("0.00005 fixed") << 0.00005 << "."
                                   << "0.00005";
    QTest::newRow("15 digits below 0.0001") << 0.0000123456789012345 << "."
                                            << "0.0000123456789012345";
    QTest::newRow("just below 0.00001") << 0.0000099 << "."
                                        << "9.9E-6";
    QTest::newRow("rounds up to 0.00001") << 9.999999999999997e-6 << "."
                                          << "0.00001";
    QTest::newRow("smallest normal") << 2.2250738585072014e-308 << "."
                                     << "2.2250738585072E-308";
    QTest::newRow("largest") << -1.7976931348623157e308 << ","
                             << "-1,79769313486232E308";
    QTest::newRow("0.005") << 0.005 << "."
                           << "0.005";
    QTest::newRow("15 integer digits") << 123456789012345.0 << "."
                                       << "123456789012345";
    QTest::newRow("16 integer digits") << 1e15 << "."
                                       << "1E15";
    QTest::newRow("16 digits rounded") << 1234567890123456.0 << "."
                                       << "1.23456789012346E15";
    QTest::newRow("large") << 2.5e20 << "."
                           << "2.5E20";
    QTest::newRow("fraction") << 1234.5 << "."
                              << "1234.5";
    QTest::newRow("comma") << 0.01 << ","
                           << "0,01";
    QTest::newRow("comma, exponent form") << 1.5e-7 << ","
                                          << "1,5E-7";
    QTest::newRow("comma, whole number") << 150.0 << ","
                                         << "150";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "."
                                  << "NAN";
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << "."
                              << "-INF";
}

void TestDecimalRules::realText()
{
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);

    QCOMPARE(DecimalRules(separator).realText(value), expected);
}

void TestDecimalRules::realTextReadsBack_data()
{
    QTest::addColumn<QString>("separator");
    QTest::newRow("point") << ".";
    QTest::newRow("comma") << ",";
    QTest::newRow("two characters") << ",.";
}

void TestDecimalRules::realTextReadsBack()
{
    QFETCH(QString, separator);

    const DecimalRules r = rules(separator, separator);
    for (const double value :
         {0.01, 1.0, 120.0, 0.0001, 0.00001, 1.5e-7, -30.25, 1.0 / 3.0, 299.999, 1e15, 6.02e23}) {
        const double back = r.IniNumber(r.realText(value));
        QVERIFY2(std::abs(back - value) <= std::abs(value) * 1e-14, qPrintable(r.realText(value)));
    }
}

void TestDecimalRules::separators_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("current");

    QTest::newRow("point") << "."
                           << "."
                           << "."
                           << ".";
    QTest::newRow("comma") << ","
                           << ","
                           << ","
                           << ",";
    QTest::newRow("empty") << ""
                           << ""
                           << "."
                           << ".";
    QTest::newRow("long system separator cut to 2") << "."
                                                    << "abc"
                                                    << "."
                                                    << "ab";
    QTest::newRow("recorded digit") << "1"
                                    << ","
                                    << "."
                                    << ",";
    QTest::newRow("recorded sign") << "-"
                                   << ","
                                   << "."
                                   << ",";
    QTest::newRow("recorded blank") << " "
                                    << ","
                                    << "."
                                    << ",";
    QTest::newRow("recorded text") << "abc"
                                   << ","
                                   << "."
                                   << ",";
}

void TestDecimalRules::separators()
{
    QFETCH(QString, recorded);
    QFETCH(QString, system);
    QFETCH(QString, pre);
    QFETCH(QString, current);

    const DecimalRules r = rules(recorded, system);
    QCOMPARE(r.preSysDecimal(), pre);
    QCOMPARE(r.currentDecimal(), current);
    QCOMPARE(r.decimalChanged(), pre != current);
}

QTEST_GUILESS_MAIN(TestDecimalRules)
#include "tst_decimal_rules.moc"
