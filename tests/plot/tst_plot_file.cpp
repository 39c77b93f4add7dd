// Plot files: the exact text written, the round trip, and what the reader tolerates or refuses.

#include "config/decimal_rules.h"
#include "plot/plot_file.h"

#include <QDir>
#include <cmath>
#include <cstdint>

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using PlotFile::Point;
using PlotFile::PointKind;

namespace {

// The helpers fix y at 0 for Null and Empty points, so expected vectors built from them always
// carry a definite y and differ only in kind.
Point value(double x, double y)
{
    return {x, y, PointKind::Value};
}
Point null(double x)
{
    return {x, 0, PointKind::Null};
}
Point empty(double x)
{
    return {x, 0, PointKind::Empty};
}

// Pairs channels[c] with titles[c], so titles needs at least as many entries as channels. Writing
// into an in-memory QBuffer lets a test compare the exact bytes without touching the disk. A
// failed write returns a marker text, so QCOMPARE prints that marker instead of an empty array.
QByteArray written(const QList<QVector<Point>> &channels, const QStringList &titles, const QString &decimal)
{
    QList<PlotFile::ChannelSource> sources;
    for (int c = 0; c < channels.size(); ++c)
        sources.append(PlotFile::sourceOf(titles[c], channels[c]));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!PlotFile::write(buffer, sources, decimal))
        return "<write failed>";
    return bytes;
}

} // namespace

// Qt Test runs each private slot as one test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestPlotFile : public QObject
{
    Q_OBJECT

private slots:
    void writesTheLayoutOfAPlotFile();
    void writesNumbersWithTheDecimalSeparator_data();
    void writesNumbersWithTheDecimalSeparator();
    void quickNumbersAreTheGeneralForm();
    void stoppedSaveLeavesThePreviousFile();
    void roundTripsThroughAFile();
    void readerTolerates_data();
    void readerTolerates();
    void readerRefusesWholeFile_data();
    void readerRefusesWholeFile();
    void readerReportsAMissingFile();
};

void TestPlotFile::writesTheLayoutOfAPlotFile()
{
    // Channels of unequal length: the shorter one leaves two empty fields; gaps are named.
    const QByteArray text =
        written({{value(0, 1.5), null(1), empty(2)}, {value(0, -2)}},
                {QStringLiteral("Voltage(V)"), QStringLiteral("电流(A)")}, QStringLiteral("."));
    // Each channel gives a title(X) and a title(Y) column, separated by tabs, and every line ends
    // with CRLF. Channel B has no second or third point, so both of its fields are empty there,
    // which gives the trailing "\t\t". Null and Empty keep their x and write their word in the Y
    // field.
    const QByteArray expected = "Voltage(V)(X)\tVoltage(V)(Y)\t电流(A)(X)\t电流(A)(Y)\r\n"
                                "0\t1.5\t0\t-2\r\n"
                                "1\tNull\t\t\r\n"
                                "2\tEmpty\t\t\r\n";
    QCOMPARE(text, expected);
    // No channel at all still gives a (bare) header line.
    QCOMPARE(written({}, {}, QStringLiteral(".")), QByteArray("\r\n"));
}

void TestPlotFile::writesNumbersWithTheDecimalSeparator_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QByteArray>("text");
    // Worked cases: 1/3 is cut to 15 significant digits. 0.00001 stays plain, but 0.000001 turns
    // into "1E-6". The exponent uses a capital E, with no plus sign and no leading zeros.
    QTest::newRow("fraction") << 12.3456 << "." << QByteArray("12.3456");
    QTest::newRow("comma system") << 12.3456 << "," << QByteArray("12,3456");
    QTest::newRow("15 digits") << 1.0 / 3.0 << "." << QByteArray("0.333333333333333");
    QTest::newRow("whole") << 150.0 << "," << QByteArray("150");
    QTest::newRow("large") << 1.5e20 << "." << QByteArray("1.5E20");
    QTest::newRow("small") << 1.5e-7 << "," << QByteArray("1,5E-7");
    QTest::newRow("0.00001 plain") << 0.00001 << "." << QByteArray("0.00001");
    QTest::newRow("below 0.00001") << 0.000001 << "," << QByteArray("1E-6");
    QTest::newRow("largest") << 1e308 << "." << QByteArray("1E308");
    QTest::newRow("negative") << -0.0005 << "." << QByteArray("-0.0005");
}

void TestPlotFile::writesNumbersWithTheDecimalSeparator()
{
    QFETCH(double, number);
    QFETCH(QString, decimal);
    QFETCH(QByteArray, text);
    QCOMPARE(PlotFile::formatNumber(number, decimal), text);
}

// The writer's quick way must write exactly the general form's text for every number: readings
// as the load sends them (single precision), times, and every order of magnitude near the borders
// between plain and exponent form.
void TestPlotFile::quickNumbersAreTheGeneralForm()
{
    // These fixed cases cover both signed zeros, the plain/exponent borders near 1e-5 and 1e15,
    // and values whose 15-digit rounding carries, such as 0.1 + 0.2. They also include the
    // smallest subnormal and the largest double.
    QList<double> numbers = {0.0,
                             -0.0,
                             1e-5,
                             9.99999999999999e-5,
                             0.0001,
                             1e14,
                             99999999999999.9,
                             999999999999999.0,
                             1e15,
                             123456789012345.6,
                             0.1 + 0.2,
                             5e-324,
                             1.7976931348623157e308};
    // A fixed-seed xorshift64 makes every run check the same numbers, so a failure repeats. Its
    // state must never become zero, or it stays zero.
    std::uint64_t state = 88172645463325252ULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        // The exponent lies in [-22, 21]. ldexp scales by 2^int(e*3.33), so e = -22 gives 2^-73
        // (about 1e-22) and e = 21 gives 2^69 (about 5.9e20). Together with a mantissa in [1, 2),
        // this spans both format borders.
        const int exponent = int(next() % 44) - 22;
        const double mantissa = double(next() % 1000000007) / 1000000007.0 + 1.0;
        double number = std::ldexp(mantissa, int(exponent * 3.33));
        // Even i are rounded through float, like a reading. Every fifth i is then replaced by a
        // time in milliseconds below 86400 s, and every third i is negated.
        if (i % 2 == 0)
            number = double(float(number)); // a reading of the load
        if (i % 5 == 0)
            number = double(next() % 86400000) / 1000.0; // a time in seconds
        numbers.append((i % 3 == 0) ? -number : number);
    }
    for (const double number : std::as_const(numbers)) {
        // generalFormatAscii returns the number of bytes it wrote into the buffer, and that count
        // sizes longWay.
        char expected[DecimalRules::kGeneralFormatBuffer];
        const QByteArray longWay(expected, DecimalRules::generalFormatAscii(number, expected));
        QByteArray quick;
        // The quick array starts empty, so after appending it holds just this number's text.
        PlotFile::appendNumber(quick, number, ".");
        // 17 significant digits identify any double exactly. QFAIL leaves the test, so only the
        // first mismatch is reported.
        if (quick != longWay)
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                 .arg(number, 0, 'g', 17)
                                 .arg(QString::fromLatin1(quick), QString::fromLatin1(longWay))));
    }
}

// A save stopped part way (Cancel) or refused by the disk leaves the file that was there, byte for
// byte, and nothing beside it.
void TestPlotFile::stoppedSaveLeavesThePreviousFile()
{
    // A small file is written first, and its bytes are kept as the reference that both failed
    // saves must leave untouched.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("day.plt"));
    const QVector<Point> before{value(0, 1), value(1, 2)};
    QVERIFY(PlotFile::write(path, {PlotFile::sourceOf(QStringLiteral("V"), before)}, QStringLiteral(".")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray earlier = file.readAll();
    file.close();

    // 300000 rows let the progress callback be reached well past 100000 rows.
    QVector<Point> many;
    for (int i = 0; i < 300000; ++i)
        many.append(value(i * 0.01, 12.0 + i * 1e-6));
    qsizetype told = 0;
    QString error;
    // The callback receives the rows written so far and stops the save by returning false. Here
    // that happens once 100000 rows are reached. The test only requires told >= 100000, since the
    // exact count at the stop is not fixed.
    QVERIFY(!PlotFile::write(path, {PlotFile::sourceOf(QStringLiteral("V"), many)}, QStringLiteral("."),
                             &error, [&told](qsizetype rows) {
                                 told = rows;
                                 return rows < 100000;
                             }));
    QVERIFY(told >= 100000);
    QVERIFY(error.contains(QLatin1String("cancelled")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    // Only day.plt is listed, so the stopped save left no other file in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("day.plt")});

    // The new file cannot be made (a folder holds its part file's name): the old one stays as well.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("day.plt.part")));
    // This call passes no progress callback, and the error must begin with the path being saved.
    QVERIFY(
        !PlotFile::write(path, {PlotFile::sourceOf(QStringLiteral("V"), many)}, QStringLiteral("."), &error));
    QVERIFY2(error.startsWith(path), qPrintable(error));
    // The file is still open from the earlier check, so it must be closed before it can be opened
    // again.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
}

void TestPlotFile::roundTripsThroughAFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.plt"));
    // 1/3 needs more than 15 digits, so it cannot come back exact. voltage only holds short
    // values, which lets it be compared whole. nothing checks that an empty channel keeps its
    // place in the header and order.
    const QVector<Point> current{value(0, 0.12345), value(0.5, 1.0 / 3.0), null(1), empty(1.5),
                                 value(2, -7e-9)};
    const QVector<Point> voltage{value(0, 12.5), value(0.5, 1e12)};
    const QVector<Point> nothing;
    // Each pass rewrites the same path with a different separator, so the reader must accept both.
    for (const QString &decimal : {QStringLiteral("."), QStringLiteral(",")}) {
        const QList<PlotFile::ChannelSource> sources{PlotFile::sourceOf(QStringLiteral("I"), current),
                                                     PlotFile::sourceOf(QStringLiteral("V"), nothing),
                                                     PlotFile::sourceOf(QStringLiteral("P"), voltage)};
        QString error;
        QVERIFY2(PlotFile::write(path, sources, decimal, &error), qPrintable(error));
        const PlotFile::ReadResult result = PlotFile::read(path, 3);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.contents.header, QStringList({"I(X)", "I(Y)", "V(X)", "V(Y)", "P(X)", "P(Y)"}));
        QCOMPARE(result.contents.channels.size(), 3);
        QCOMPARE(result.contents.channels[1].size(), 0);
        QCOMPARE(result.contents.channels[2], voltage);
        // Values come back to 15 significant digits.
        const QVector<Point> &back = result.contents.channels[0];
        QCOMPARE(back.size(), current.size());
        for (int i = 0; i < back.size(); ++i) {
            QCOMPARE(back[i].kind, current[i].kind);
            QCOMPARE(back[i].x, current[i].x);
            // Only Value points have a meaningful y. 1/3 written as 0.333333333333333 is off by
            // about 3.3e-16, a relative error near 1e-15, which is inside the 1e-14 bound.
            if (back[i].kind == PointKind::Value)
                QVERIFY(qAbs(back[i].y - current[i].y) <= qAbs(current[i].y) * 1e-14);
        }
    }
}

void TestPlotFile::readerTolerates_data()
{
    QTest::addColumn<QByteArray>("text");
    // Each row gives the points expected for the two channels that parse is asked for.
    QTest::addColumn<QList<QVector<Point>>>("channels"); // what the two channels receive

    // B's empty fields on the last line give it no point, so B is shorter than A.
    QTest::newRow("tab file") << QByteArray("A(X)\tA(Y)\tB(X)\tB(Y)\r\n1\t2\t3\t4\r\n5\t6\t\t\r\n")
                              << QList<QVector<Point>>{{value(1, 2), value(5, 6)}, {value(3, 4)}};
    // With comma-separated fields, the point is the decimal mark.
    QTest::newRow("comma file, comma header") << QByteArray("A(X),A(Y),B(X),B(Y)\r\n1.5,2,3,4\r\n")
                                              << QList<QVector<Point>>{{value(1.5, 2)}, {value(3, 4)}};
    QTest::newRow("decimal comma in a tab file")
        << QByteArray("A(X)\tA(Y)\r\n1,5\t-2,25\r\n") << QList<QVector<Point>>{{value(1.5, -2.25)}, {}};
    // A whitespace-only field counts as blank, and spaces around a number are trimmed, so " 7 "
    // reads as 7.
    QTest::newRow("blank X or Y skips only that pair")
        << QByteArray("h\th\th\th\r\n\t7\t1\t2\r\n3\t\t4\t5\r\n   \t8\t6\t 7 \r\n")
        << QList<QVector<Point>>{{}, {value(1, 2), value(4, 5), value(6, 7)}};
    // A pair with either field blank is skipped without checking the other field, so the junk
    // there raises no error.
    QTest::newRow("a blank X hides junk in Y, a blank Y hides junk in X")
        << QByteArray("h\th\r\n\tjunk\r\njunk\t\r\n") << QList<QVector<Point>>{{}, {}};
    QTest::newRow("null and empty in any case")
        << QByteArray("h\th\th\th\r\n1\tNULL\t2\tempty\r\n3\tnull\t4\tEmPtY\r\n5\tNull\t6\tEmpty\r\n")
        << QList<QVector<Point>>{{null(1), null(3), null(5)}, {empty(2), empty(4), empty(6)}};
    // Only the first two pairs are read, because parse is asked for two channels.
    QTest::newRow("extra column pairs ignored, junk in them too")
        << QByteArray("a\tb\tc\td\te\tf\r\n1\t2\t3\t4\tjunk\tjunk\r\n")
        << QList<QVector<Point>>{{value(1, 2)}, {value(3, 4)}};
    // Missing columns leave the channel empty rather than failing the file.
    QTest::newRow("fewer columns than channels")
        << QByteArray("A(X)\tA(Y)\r\n1\t2\r\n") << QList<QVector<Point>>{{value(1, 2)}, {}};
    QTest::newRow("odd field count: the last X has no Y")
        << QByteArray("h\th\th\r\n1\t2\t3\r\n") << QList<QVector<Point>>{{value(1, 2)}, {}};
    // Both empty lines and a bare CRLF are skipped, and a last line without a line end is still
    // read.
    QTest::newRow("LF line ends, blank lines, no final line end")
        << QByteArray("h\th\n1\t2\n\n\r\n3\t4") << QList<QVector<Point>>{{value(1, 2), value(3, 4)}, {}};
    QTest::newRow("signs and exponents") << QByteArray("h\th\r\n+1\t-1e3\r\n1E-2\t+2.5E+1\r\n")
                                         << QList<QVector<Point>>{{value(1, -1000), value(0.01, 25)}, {}};
    QTest::newRow("header only") << QByteArray("A(X)\tA(Y)\r\n") << QList<QVector<Point>>{{}, {}};
    // Both header-only and empty input succeed with two empty channels.
    QTest::newRow("nothing at all") << QByteArray() << QList<QVector<Point>>{{}, {}};
}

void TestPlotFile::readerTolerates()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QVector<Point>>, channels);
    // parse reads bytes from memory and must succeed for every row. Each channel is then compared
    // whole.
    const PlotFile::ReadResult result = PlotFile::parse(text, 2);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.contents.channels.size(), 2);
    QCOMPARE(result.contents.channels[0], channels[0]);
    QCOMPARE(result.contents.channels[1], channels[1]);
}

void TestPlotFile::readerRefusesWholeFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    // Good rows before and after the bad one: none of them may come back.
    QTest::newRow("a line of garbage") << QByteArray("h\th\r\n1\t2\r\nthis is\tnot a plot\r\n3\t4\r\n")
                                       << "line 3: 'this is' is not a valid number";
    QTest::newRow("garbage value") << QByteArray("h\th\r\n1\t2\r\n3\t4V\r\n")
                                   << "line 3: '4V' is not a valid number";
    // Null and Empty are accepted only as Y. A Null in the X field is rejected.
    QTest::newRow("null needs a time")
        << QByteArray("h\th\r\nNull\tNull\r\n") << "line 2: 'Null' is not a valid number";
    // Infinity, NaN and an out-of-range exponent are all refused.
    QTest::newRow("not finite") << QByteArray("h\th\r\n1\tinf\r\n") << "line 2: 'inf' is not a valid number";
    QTest::newRow("nan") << QByteArray("h\th\r\nnan\t1\r\n") << "line 2: 'nan' is not a valid number";
    QTest::newRow("overflow") << QByteArray("h\th\r\n1\t1e999\r\n")
                              << "line 2: '1e999' is not a valid number";
    QTest::newRow("two decimal marks")
        << QByteArray("h\th\r\n1.000,5\t1\r\n") << "line 2: '1.000,5' is not a valid number";
    // Each control byte is shown as '?' in the message.
    QTest::newRow("control bytes are shown safely")
        << QByteArray("h\th\r\n1\t\x01\x02x\r\n") << "line 2: '??x' is not a valid number";
}

void TestPlotFile::readerRefusesWholeFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const PlotFile::ReadResult result = PlotFile::parse(text, 2);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error);
    // No point survives the failure, not even from the lines before the bad one.
    QCOMPARE(result.contents.pointCount(), 0);
}

void TestPlotFile::readerReportsAMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.plt"));
    // The path lies in a fresh temporary folder, so no file exists there. The error must start
    // with the path followed by ": ".
    const PlotFile::ReadResult result = PlotFile::read(path, 4);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith(path + QStringLiteral(": ")), qPrintable(result.error));
}

// Builds main without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestPlotFile)
#include "tst_plot_file.moc"
