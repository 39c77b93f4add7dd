// The instrument widgets: the knob's clamping, keys, wheel notch rule, drag and finished changes;
// seven-segment formatting; the numeric and integer inputs' ranges and typed entry; switch and
// button clicks that report without changing state; properties by name.

#include "widgets/image_button.h"
#include "widgets/integer_input.h"
#include "widgets/knob.h"
#include "widgets/led.h"
#include "widgets/numeric_input.h"
#include "widgets/seven_segment_display.h"
#include "widgets/switch_image.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Used by the rows that check what each widget makes of a not-a-number value.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A knob dressed as the CV mode with the default steps: 0.005 per key and notch, 0.5 per page.
void dress(Knob &knob, double maximum, double position)
{
    // A fixed size gives the drag test known points on the dial; every setter runs before
    // setPosition, so the position is clamped against the final maximum.
    knob.resize(160, 180);
    knob.setMaximum(maximum);
    knob.setArrowStep(0.005);
    knob.setPageStep(0.5);
    knob.setWheelStep(0.005);
    knob.setPosition(position);
}

// Builds the key event by hand so the autoRepeat flag can be set, which lets a held key be
// imitated as release/press pairs marked as repeats.
void sendKey(QWidget &widget, QEvent::Type type, int key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(&widget, &event);
}

// Sends a vertical angle delta at the widget's centre with an explicit timestamp, because the
// knob's notch rule measures the time between wheel events.
void sendWheel(QWidget &widget, int delta, quint64 timestamp)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(&widget, &event);
}

// The left button counts as held for presses and moves and no button as held for the release, as
// during a real drag.
void sendMouse(QWidget &widget, QEvent::Type type, QPointF at, Qt::MouseButton button)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The spin box's own line editor: the first QLineEdit child found.
QLineEdit *editOf(QWidget &input)
{
    return input.findChild<QLineEdit *>();
}

// Types `text` over the field's contents; Enter or leaving the field commits it.
void type(QAbstractSpinBox &input, const QString &text, bool commitByLeaving)
{
    // The text is written into the editor as a whole, not typed key by key, and only Enter or
    // focus-out makes the input read it.
    editOf(input)->setText(text);
    if (commitByLeaving) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&input, &out);
    } else {
        QTest::keyClick(&input, Qt::Key_Return);
    }
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    // A C default locale makes the decimal separator '.', which every expected text such as
    // "12.500 V" relies on.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void knobClampsEveryPosition_data();
    void knobClampsEveryPosition();
    void knobMaximumBelowPositionClamps();
    void knobKeys_data();
    void knobKeys();
    void knobHeldKeyFinishesOnce();
    void knobWheelNotchRule_data();
    void knobWheelNotchRule();
    void knobDragFinishesOnRelease();
    void knobModelSetMovesBaseline();
    void knobTakesFocusOnClick();
    void knobPositionText();

    void sevenSegmentFormat_data();
    void sevenSegmentFormat();
    void sevenSegmentStale();

    void numericInputRange_data();
    void numericInputRange();
    void numericInputTypedEntry_data();
    void numericInputTypedEntry();
    void numericInputArrows_data();
    void numericInputArrows();
    void numericInputProgrammaticIsNotUserChange();

    void integerInputTypedEntry_data();
    void integerInputTypedEntry();

    void switchClickDoesNotFlip();
    void imageButtonClicks();
    void propertiesByName();
};

void TestWidgets::knobClampsEveryPosition_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("expected");
    QTest::newRow("inside") << 30.0 << 12.5 << 12.5;
    QTest::newRow("above maximum") << 30.0 << 45.0 << 30.0;
    QTest::newRow("below zero") << 30.0 << -1.0 << 0.0;
    // Not a number is clamped to 0, while positive infinity goes to the maximum.
    QTest::newRow("not a number") << 30.0 << notANumber << 0.0;
    QTest::newRow("infinite") << 30.0 << std::numeric_limits<double>::infinity() << 30.0;
    QTest::newRow("maximum zero") << 0.0 << 5.0 << 0.0;
    // A negative maximum behaves like 0, so every position clamps to 0.
    QTest::newRow("negative maximum counts as zero") << -3.0 << 5.0 << 0.0;
}

void TestWidgets::knobClampsEveryPosition()
{
    QFETCH(double, maximum);
    QFETCH(double, given);
    QFETCH(double, expected);
    Knob knob;
    knob.setMaximum(maximum);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    knob.setPosition(given);
    QCOMPARE(knob.position(), expected);
    // Setting the value property must clamp exactly as setPosition does.
    knob.setProperty("value", given);
    QCOMPARE(knob.property("value").toDouble(), expected);
    // Programmatic sets never report a finished change; only the operator's moves do.
    QCOMPARE(finished.count(), 0);
}

void TestWidgets::knobMaximumBelowPositionClamps()
{
    Knob knob;
    dress(knob, 30.0, 20.0);
    QSignalSpy changed(&knob, &Knob::positionChanged);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    // Lowering the maximum below the position moves the knob down to it and reports one
    // positionChanged.
    knob.setMaximum(10.0);
    QCOMPARE(knob.position(), 10.0);
    QCOMPARE(changed.count(), 1);
    // The clamped position is the program's, like a set: End at the new maximum writes nothing.
    QTest::keyClick(&knob, Qt::Key_End);
    QCOMPARE(finished.count(), 0);
    // Raising the maximum again leaves the clamped 10 where it is; the earlier 20 is not restored.
    knob.setMaximum(40.0);
    QCOMPARE(knob.position(), 10.0);
}

void TestWidgets::knobKeys_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("finishedCount");
    // With an arrow step of 0.005, five presses move 0 to 0.025, and each press-and-release
    // finishes once.
    QTest::newRow("up five times from 0") << 30.0 << 0.0 << int(Qt::Key_Up) << 5 << 0.025 << 5;
    QTest::newRow("right five times from 10") << 30.0 << 10.0 << int(Qt::Key_Right) << 5 << 10.025 << 5;
    QTest::newRow("left") << 30.0 << 1.0 << int(Qt::Key_Left) << 1 << 0.995 << 1;
    QTest::newRow("down at 0") << 30.0 << 0.0 << int(Qt::Key_Down) << 1 << 0.0 << 0;
    QTest::newRow("page up") << 30.0 << 0.0 << int(Qt::Key_PageUp) << 1 << 0.5 << 1;
    // From 0.2 a page step of 0.5 would give -0.3; it clamps to 0, and since the position did
    // change it still finishes once.
    QTest::newRow("page down clamps at 0") << 30.0 << 0.2 << int(Qt::Key_PageDown) << 1 << 0.0 << 1;
    QTest::newRow("home") << 30.0 << 7.5 << int(Qt::Key_Home) << 1 << 0.0 << 1;
    QTest::newRow("end") << 30.0 << 7.5 << int(Qt::Key_End) << 1 << 30.0 << 1;
    // A key that leaves the position where it is, such as End at the maximum or Up at the top,
    // finishes nothing.
    QTest::newRow("end at maximum") << 30.0 << 30.0 << int(Qt::Key_End) << 1 << 30.0 << 0;
    QTest::newRow("up at maximum") << 30.0 << 30.0 << int(Qt::Key_Up) << 3 << 30.0 << 0;
    QTest::newRow("other key") << 30.0 << 7.5 << int(Qt::Key_A) << 1 << 7.5 << 0;
}

void TestWidgets::knobKeys()
{
    QFETCH(double, maximum);
    QFETCH(double, start);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(double, expected);
    QFETCH(int, finishedCount);
    Knob knob;
    dress(knob, maximum, start);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    // keyClick is a press followed by a release, so each click that moves the knob finishes one
    // change.
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(&knob, Qt::Key(key));
    QCOMPARE(knob.position(), expected);
    QCOMPARE(finished.count(), finishedCount);
    // positionChangeFinished carries the final position as its first argument.
    if (finishedCount > 0)
        QCOMPARE(finished.last().at(0).toDouble(), expected);
}

void TestWidgets::knobHeldKeyFinishesOnce()
{
    Knob knob;
    dress(knob, 30.0, 0.0);
    QSignalSpy changed(&knob, &Knob::positionChanged);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    // One real press and three auto-repeat release/press pairs move the knob four steps, 4 × 0.005
    // = 0.02, with a positionChanged for each step.
    sendKey(knob, QEvent::KeyPress, Qt::Key_Up, false);
    for (int i = 0; i < 3; ++i) {
        sendKey(knob, QEvent::KeyRelease, Qt::Key_Up, true);
        sendKey(knob, QEvent::KeyPress, Qt::Key_Up, true);
    }
    QCOMPARE(changed.count(), 4);
    QCOMPARE(finished.count(), 0);
    // Only the final non-repeat release ends the hold and finishes once, with 0.02.
    sendKey(knob, QEvent::KeyRelease, Qt::Key_Up, false);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toDouble(), 0.02);
}

void TestWidgets::knobWheelNotchRule_data()
{
    // Events as (time stamp in ms, wheel delta) from a knob at 5 of 10; 120 is one notch.
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("finishedCount");
    QTest::newRow("one notch up") << QList<int>{1000} << QList<int>{120} << 5.005 << 1;
    QTest::newRow("one notch down") << QList<int>{1000} << QList<int>{-120} << 4.995 << 1;
    QTest::newRow("40 ms apart: both") << QList<int>{1000, 1040} << QList<int>{120, 120} << 5.01 << 2;
    // A notch that comes less than 30 ms after the last accepted one is ignored: 10 ms and 29 ms
    // are dropped, 30 ms is taken.
    QTest::newRow("10 ms apart: second ignored")
        << QList<int>{1000, 1010} << QList<int>{120, 120} << 5.005 << 1;
    QTest::newRow("29 ms apart: ignored") << QList<int>{1000, 1029} << QList<int>{120, 120} << 5.005 << 1;
    QTest::newRow("30 ms apart: accepted") << QList<int>{1000, 1030} << QList<int>{120, 120} << 5.01 << 2;
    // The gap counts from the accepted notch, not from the ignored one.
    QTest::newRow("gap from the accepted notch")
        << QList<int>{1000, 1020, 1035} << QList<int>{120, 120, 120} << 5.01 << 2;
    // A delta of 240 still moves just one step of 0.005.
    QTest::newRow("two notches in one event") << QList<int>{1000} << QList<int>{240} << 5.005 << 1;
    // Deltas smaller than a notch add up: 4 × 30 = 120 makes one notch and one finished change.
    QTest::newRow("fine wheel adds up to a notch")
        << QList<int>{1000, 1050, 1100, 1150} << QList<int>{30, 30, 30, 30} << 5.005 << 1;
    // +60 is dropped when the wheel turns back; the two -60 then make one notch down, 5 - 0.005 =
    // 4.995.
    QTest::newRow("turning back drops the partial notch")
        << QList<int>{1000, 1050, 1100} << QList<int>{60, -60, -60} << 4.995 << 1;
    QTest::newRow("up then down") << QList<int>{1000, 1100} << QList<int>{120, -120} << 5.0 << 2;
}

void TestWidgets::knobWheelNotchRule()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, deltas);
    QFETCH(double, expected);
    QFETCH(int, finishedCount);
    Knob knob;
    dress(knob, 10.0, 5.0);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    // Events go in order with their own timestamps, so the knob sees the gaps listed in the row.
    for (qsizetype i = 0; i < times.size(); ++i)
        sendWheel(knob, deltas[i], static_cast<quint64>(times[i]));
    QCOMPARE(knob.position(), expected);
    QCOMPARE(finished.count(), finishedCount);
}

void TestWidgets::knobDragFinishesOnRelease()
{
    Knob knob;
    dress(knob, 30.0, 0.0);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);

    // A press and release without turning changes nothing.
    const QPointF left(knob.width() * 0.1, knob.width() * 0.47);
    sendMouse(knob, QEvent::MouseButtonPress, left, Qt::LeftButton);
    sendMouse(knob, QEvent::MouseButtonRelease, left, Qt::LeftButton);
    QCOMPARE(finished.count(), 0);

    // A quarter turn clockwise, from 9 o'clock to 12, is a third of the 270 degree sweep.
    const QPointF upperLeft(knob.width() * 0.22, knob.width() * 0.2);
    const QPointF top(knob.width() * 0.5, knob.width() * 0.08);
    sendMouse(knob, QEvent::MouseButtonPress, left, Qt::LeftButton);
    sendMouse(knob, QEvent::MouseMove, upperLeft, Qt::NoButton);
    sendMouse(knob, QEvent::MouseMove, top, Qt::NoButton);
    // During the drag the position follows the mouse but nothing is finished until the button is
    // released.
    QCOMPARE(finished.count(), 0);
    // 90 of 270 degrees over 0..30 gives 10; the tolerance of 1.5 covers the approximate points on
    // the dial.
    QVERIFY2(std::abs(knob.position() - 10.0) < 1.5, qPrintable(QString::number(knob.position())));
    sendMouse(knob, QEvent::MouseButtonRelease, top, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toDouble(), knob.position());

    // Turning on past the end stops at the maximum.
    sendMouse(knob, QEvent::MouseButtonPress, left, Qt::LeftButton);
    const double w = knob.width();
    // Goes on clockwise past 3 o'clock, the bottom and the lower left, which lies beyond the
    // sweep's end, so the position stops at 30.
    for (const QPointF &at : {upperLeft, top, QPointF(w * 0.9, w * 0.47), QPointF(w * 0.78, w * 0.8),
                              QPointF(w * 0.5, w * 0.93), QPointF(w * 0.2, w * 0.8)})
        sendMouse(knob, QEvent::MouseMove, at, Qt::NoButton);
    sendMouse(knob, QEvent::MouseButtonRelease, left, Qt::LeftButton);
    QCOMPARE(knob.position(), 30.0);
    // The second drag finishes once more on release, giving two in all.
    QCOMPARE(finished.count(), 2);
}

void TestWidgets::knobModelSetMovesBaseline()
{
    Knob knob;
    dress(knob, 30.0, 10.0);
    QSignalSpy changed(&knob, &Knob::positionChanged);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);

    // A programmatic set moves the knob and reports positionChanged but no finished change.
    knob.setPosition(12.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(finished.count(), 0);

    // The model sets the knob while the operator holds a key: the release writes nothing stale.
    sendKey(knob, QEvent::KeyPress, Qt::Key_Up, false);
    // The set during the held key becomes the new baseline, so the release compares against 20 and
    // finds nothing of the operator's to finish.
    knob.setPosition(20.0);
    sendKey(knob, QEvent::KeyRelease, Qt::Key_Up, false);
    QCOMPARE(finished.count(), 0);

    // A move after the set is the operator's and is finished with the present position.
    QTest::keyClick(&knob, Qt::Key_Down);
    QCOMPARE(finished.count(), 1);
    // Down from the set value: 20 - 0.005 = 19.995.
    QCOMPARE(finished.at(0).at(0).toDouble(), 19.995);

    // Back by hand to a position the model had set earlier still counts: it differs from the baseline.
    knob.setPosition(5.0);
    QTest::keyClick(&knob, Qt::Key_Up);
    QTest::keyClick(&knob, Qt::Key_Down);
    // Up to 5.005 and Down to 5.0 each finish; the Down press started from 5.005, so the 5.0 it
    // reaches counts even though the model set 5.0 before.
    QCOMPARE(finished.count(), 3);
    QCOMPARE(finished.last().at(0).toDouble(), 5.0);
}

void TestWidgets::knobTakesFocusOnClick()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *knob = new Knob(&window);
    knob->setGeometry(0, 30, 160, 180);
    window.resize(200, 220);
    window.show();
    // Focus can move only within an active window, so the test waits until the window is active
    // before clicking.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QVERIFY(other->hasFocus());
    // (80, 75) lies inside the 160 × 180 knob, so the click lands on it and takes focus from the
    // line edit.
    QTest::mouseClick(knob, Qt::LeftButton, Qt::NoModifier, QPoint(80, 75));
    QVERIFY(knob->hasFocus());
}

void TestWidgets::knobPositionText()
{
    Knob knob;
    dress(knob, 30.0, 12.345);
    // The position text always shows four decimals; the unit is appended after a space.
    QCOMPARE(knob.positionText(), QStringLiteral("12.3450"));
    knob.setUnitText(QStringLiteral("V"));
    QCOMPARE(knob.property("positionText").toString(), QStringLiteral("12.3450 V"));
}

void TestWidgets::sevenSegmentFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << 4 << 9 << "0.0000";
    QTest::newRow("four decimals") << 12.5 << 4 << 9 << "12.5000";
    QTest::newRow("five decimals") << 1.234567 << 5 << 9 << "1.23457";
    QTest::newRow("negative") << -3.25 << 4 << 9 << "-3.2500";
    // -0.00001 rounds to zero at four decimals and is shown without a minus sign.
    QTest::newRow("negative rounding to zero") << -0.00001 << 4 << 9 << "0.0000";
    // 12 × 0.00005 is not exactly 0.0006 in binary floating point, yet it must round to "0.0006".
    QTest::newRow("power 0.0006") << 12.0 * 0.00005 << 4 << 9 << "0.0006";
    QTest::newRow("no decimals") << 123456789.0 << 0 << 9 << "123456789";
    // The minus sign fills one of the nine cells, leaving eight for the digits.
    QTest::newRow("minus takes a cell") << -12345678.0 << 0 << 9 << "-12345678";
    // Six integer digits and four decimals need ten cells; the decimals shrink to three so the
    // value fits in nine, and the point takes no cell.
    QTest::newRow("long value gives up decimals") << 200000.0 << 4 << 9 << "200000.000";
    // Ten integer digits cannot fit in nine cells at all, so every cell shows a dash.
    QTest::newRow("integer part too long") << 1e9 << 4 << 9 << "---------";
    QTest::newRow("negative too long") << -123456789.0 << 0 << 9 << "---------";
    QTest::newRow("not a number") << notANumber << 4 << 4 << "----";
}

void TestWidgets::sevenSegmentFormat()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    SevenSegmentDisplay display;
    display.setDigitCount(digits);
    // The digit count and the decimals are set before the value, which is written through its
    // property.
    display.setDecimals(decimals);
    display.setProperty("value", value);
    QCOMPARE(display.text(), expected);
}

// A stale display keeps its number but draws it grey and dim: no pixel keeps the lit colour.
void TestWidgets::sevenSegmentStale()
{
    SevenSegmentDisplay display;
    display.resize(164, 28);
    display.setValue(88.8888);
    // Counts the pixels of a rendering that exactly match the lit segment colour.
    const auto litPixels = [&] {
        const QImage image = display.grab().toImage();
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                lit += image.pixelColor(x, y) == display.segmentColor() ? 1 : 0;
        return lit;
    };
    QVERIFY(litPixels() > 0);
    QSignalSpy changed(&display, &SevenSegmentDisplay::staleChanged);
    display.setProperty("stale", true);
    // staleChanged fires once for each real change of the flag.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(litPixels(), 0);
    QCOMPARE(display.text(), QStringLiteral("88.8888"));
    display.setStale(false);
    QVERIFY(litPixels() > 0);
    QCOMPARE(changed.size(), 2);
}

void TestWidgets::numericInputRange_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("expected");
    // When both ends are 0 the input has no bounds at all.
    QTest::newRow("both ends 0: no upper bound") << 0.0 << 0.0 << 1e6 << 1e6;
    QTest::newRow("both ends 0: no lower bound") << 0.0 << 0.0 << -5.0 << -5.0;
    QTest::newRow("above") << 0.0 << 10.0 << 15.0 << 10.0;
    QTest::newRow("below") << 0.0 << 10.0 << -1.0 << 0.0;
    QTest::newRow("lower end not 0") << 0.1 << 86400.0 << 0.0 << 0.1;
    // With ends given as (10, 0), 15 comes out as 10.
    QTest::newRow("ends swapped") << 10.0 << 0.0 << 15.0 << 10.0;
    // Not a number falls back to the minimum.
    QTest::newRow("not a number") << 1.0 << 10.0 << notANumber << 1.0;
}

void TestWidgets::numericInputRange()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, given);
    QFETCH(double, expected);
    NumericInput input;
    input.setRange(minimum, maximum);
    input.setValue(given);
    QCOMPARE(input.value(), expected);
}

void TestWidgets::numericInputTypedEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("commitByLeaving");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("shown");
    // The field: 3 decimals, 0..30, unit " V", showing 5.
    QTest::newRow("number") << "12.5" << false << 12.5 << "12.500 V";
    QTest::newRow("leaving the field") << "12.5" << true << 12.5 << "12.500 V";
    QTest::newRow("with the unit") << "7.25 V" << false << 7.25 << "7.250 V";
    // Typed values outside 0..30 are clamped to the nearest end, and that counts as a change by
    // the operator.
    QTest::newRow("above the range") << "45" << false << 30.0 << "30.000 V";
    QTest::newRow("below the range") << "-3" << false << 0.0 << "0.000 V";
    // Typed text is rounded to three decimals: 1.23456 becomes 1.235.
    QTest::newRow("rounded to the decimals") << "1.23456" << false << 1.235 << "1.235 V";
    QTest::newRow("exponent") << "1.5e1" << false << 15.0 << "15.000 V";
    // Text that is not a finite number is rejected: the value stays 5 and the field shows it
    // again.
    QTest::newRow("letters") << "abc" << false << 5.0 << "5.000 V";
    QTest::newRow("letters, leaving") << "12x" << true << 5.0 << "5.000 V";
    QTest::newRow("empty") << "" << false << 5.0 << "5.000 V";
    QTest::newRow("separator alone") << "." << false << 5.0 << "5.000 V";
    QTest::newRow("infinite") << "inf" << false << 5.0 << "5.000 V";
}

void TestWidgets::numericInputTypedEntry()
{
    QFETCH(QString, typed);
    QFETCH(bool, commitByLeaving);
    QFETCH(double, expected);
    QFETCH(QString, shown);
    NumericInput input;
    input.setDecimals(3);
    input.setRange(0.0, 30.0);
    input.setUnitText(QStringLiteral(" V"));
    input.setValue(5.0);
    QSignalSpy byUser(&input, &NumericInput::valueChangedByUser);
    type(input, typed, commitByLeaving);
    QCOMPARE(input.value(), expected);
    QCOMPARE(editOf(input)->text(), shown);
    // valueChangedByUser fires once when the committed value differs from 5 and not at all when
    // the entry was rejected.
    QCOMPARE(byUser.count(), expected == 5.0 ? 0 : 1);
}

void TestWidgets::numericInputArrows_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("expected");
    // With a step of 0 an arrow moves by one unit of the last decimal: 0.001 at three decimals,
    // 0.01 at two.
    QTest::newRow("up by the last decimal") << 3 << 0.0 << 1.0 << int(Qt::Key_Up) << 1.001;
    QTest::newRow("down by the last decimal") << 2 << 0.0 << 1.0 << int(Qt::Key_Down) << 0.99;
    QTest::newRow("given step") << 3 << 0.5 << 1.0 << int(Qt::Key_Up) << 1.5;
    // 9.8 + 0.5 = 10.3 clamps to the upper end 10.
    QTest::newRow("given step clamps") << 3 << 0.5 << 9.8 << int(Qt::Key_Up) << 10.0;
    QTest::newRow("at the upper end") << 3 << 0.0 << 10.0 << int(Qt::Key_Up) << 10.0;
}

void TestWidgets::numericInputArrows()
{
    QFETCH(int, decimals);
    QFETCH(double, step);
    QFETCH(double, start);
    QFETCH(int, key);
    QFETCH(double, expected);
    NumericInput input;
    input.setDecimals(decimals);
    input.setSingleStep(step);
    input.setRange(0.0, 10.0);
    input.setValue(start);
    QSignalSpy byUser(&input, &NumericInput::valueChangedByUser);
    QTest::keyClick(&input, Qt::Key(key));
    QCOMPARE(input.value(), expected);
    // An arrow that leaves the value as it was, at the upper end, is no change by the operator.
    QCOMPARE(byUser.count(), expected == start ? 0 : 1);
}

void TestWidgets::numericInputProgrammaticIsNotUserChange()
{
    NumericInput input;
    input.setDecimals(4);
    input.setRange(0.0, 30.0);
    QSignalSpy changed(&input, &NumericInput::valueChanged);
    QSignalSpy byUser(&input, &NumericInput::valueChangedByUser);
    input.setValue(1.23456);
    input.setProperty("value", 20.0);
    input.setMaximum(10.0); // clamps 20 to 10
    QCOMPARE(input.value(), 10.0);
    // setValue, the value property and the clamp by setMaximum each emit valueChanged, three in
    // all, and none of them is the operator's.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(byUser.count(), 0);

    // A programmatic value finer than the decimals stays as given, and leaving the field that
    // shows it rounded is no edit.
    input.setValue(1.23456);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&input, &out);
    // The value keeps all five decimals, although the field shows only four.
    QCOMPARE(input.value(), 1.23456);
    QCOMPARE(byUser.count(), 0);
}

void TestWidgets::integerInputTypedEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("shown");
    // The field: 0..59, 2 digits, showing 7.
    QTest::newRow("number") << "42" << 42 << "42";
    QTest::newRow("above the range") << "75" << 59 << "59";
    // -4 clamps to 0, which is shown padded to two digits as "00".
    QTest::newRow("below the range") << "-4" << 0 << "00";
    QTest::newRow("letters") << "ab" << 7 << "07";
    QTest::newRow("empty") << "" << 7 << "07";
}

void TestWidgets::integerInputTypedEntry()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QFETCH(QString, shown);
    IntegerInput input;
    input.setRange(0, 59);
    input.setDigits(2);
    input.setValue(7);
    QCOMPARE(editOf(input)->text(), QStringLiteral("07"));
    QSignalSpy byUser(&input, &IntegerInput::valueChangedByUser);
    type(input, typed, false);
    QCOMPARE(input.value(), expected);
    QCOMPARE(editOf(input)->text(), shown);
    QCOMPARE(byUser.count(), expected == 7 ? 0 : 1);

    // setValue is not the operator's; the arrows are.
    byUser.clear();
    // Programmatic sets, also through the property, never count as the operator's.
    input.setProperty("value", 30);
    QCOMPARE(byUser.count(), 0);
    // Up moves by one, 30 to 31, and counts as the operator's change.
    QTest::keyClick(&input, Qt::Key_Up);
    QCOMPARE(input.value(), 31);
    QCOMPARE(byUser.count(), 1);
}

void TestWidgets::switchClickDoesNotFlip()
{
    SwitchImage image;
    image.resize(image.sizeHint());
    QSignalSpy clicked(&image, &SwitchImage::clicked);
    QSignalSpy down(&image, &SwitchImage::mouseDown);
    QSignalSpy onChanged(&image, &SwitchImage::onChanged);

    // A left click emits clicked and mouseDown with the button, yet the switch stays off: the
    // click only reports and leaves the state to whoever listens.
    QTest::mouseClick(&image, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    QVERIFY(!image.isOn());

    // The right button emits mouseDown only, no clicked, and onChanged fires for neither button.
    QTest::mouseClick(&image, Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(down.count(), 2);
    QCOMPARE(down.at(1).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(onChanged.count(), 0);
}

void TestWidgets::imageButtonClicks()
{
    ImageButton button;
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &ImageButton::clicked);
    QSignalSpy down(&button, &ImageButton::mouseDown);

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!button.isLit());
    // The pointing hand cursor shows only while the button is not lit.
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);

    // Released off the button: no click.
    QTest::mousePress(&button, Qt::LeftButton);
    // Releasing at (-5, -5), outside the button, ends the press without a click.
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    QCOMPARE(clicked.count(), 1);

    // The right button reports its press and clicks nothing (the help button's About box).
    QTest::mouseClick(&button, Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(down.last().at(0).value<Qt::MouseButton>(), Qt::RightButton);

    button.setLit(true);
    QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
    // Text that is not SVG leaves the button without a picture; the valid 10 × 10 SVG below gives
    // it one.
    button.setPictureSvg("not svg");
    QVERIFY(!button.hasPicture());
    button.setPictureSvg(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)");
    QVERIFY(button.hasPicture());
}

void TestWidgets::propertiesByName()
{
    Knob knob;
    SevenSegmentDisplay display;
    Led led;
    SwitchImage image;
    NumericInput numeric;
    IntegerInput integer;
    ImageButton button;
    struct Case
    {
        QWidget *widget;
        const char *name;
        QVariant written;
    };
    // One property of each widget, each with a value that differs from that widget's starting
    // state.
    const Case cases[] = {
        {&knob, "value", 42.5},   {&display, "value", -1.5}, {&led, "active", true}, {&image, "on", true},
        {&numeric, "value", 3.5}, {&integer, "value", 12},   {&button, "lit", true},
    };
    for (const Case &c : cases) {
        const QString what = QString::fromLatin1(c.widget->metaObject()->className()) + QLatin1Char('.') +
                             QLatin1String(c.name);
        // Each widget must also be unnamed, which the test checks.
        QVERIFY2(c.widget->objectName().isEmpty(), qPrintable(what));
        // Each property must be writable by name, must read back the same value and must have a
        // notify signal.
        QVERIFY2(c.widget->setProperty(c.name, c.written), qPrintable(what));
        QVERIFY2(c.widget->property(c.name) == c.written, qPrintable(what));
        QVERIFY2(c.widget->metaObject()
                     ->property(c.widget->metaObject()->indexOfProperty(c.name))
                     .hasNotifySignal(),
                 qPrintable(what));
    }
}

// QTEST_MAIN creates the QApplication that these widget tests need and runs every private slot.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
