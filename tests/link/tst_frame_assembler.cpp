// The frame assembler as a table: the deliveries of the line, in any split, and what it made of
// them against the request on the line. Whose answer a frame is follows from its bytes alone, and
// the line's echo is learnt from a read, never guessed for a coil write.

#include "link/frame_assembler.h"
#include "link/frames.h"

#include <QTest>

namespace {

constexpr std::uint8_t kAddress = 9;

QByteArray withCrc(QByteArray body)
{
    const Crc crc = GetCRC(body);
    body.append(char(crc.low));
    body.append(char(crc.high));
    return body;
}

// 12.5 V, 2 A: the answer to a voltage and current read.
QByteArray readingsAnswer(std::uint8_t address = kAddress)
{
    return withCrc(QByteArray::fromHex("03084148000040000000").prepend(char(address)));
}

// A write of several registers is answered by its first six bytes.
QByteArray writeAnswer(const QByteArray &request)
{
    return withCrc(request.left(6));
}

QString kindName(FrameAssembler::Event::Kind kind)
{
    switch (kind) {
    case FrameAssembler::Event::Kind::Answer:
        return QStringLiteral("answer");
    case FrameAssembler::Event::Kind::Exception:
        return QStringLiteral("exception");
    case FrameAssembler::Event::Kind::Echo:
        return QStringLiteral("echo");
    case FrameAssembler::Event::Kind::Dropped:
        return QStringLiteral("dropped");
    }
    return {};
}

using Echo = FrameAssembler::Echo;

} // namespace

Q_DECLARE_METATYPE(FrameAssembler::Echo)

class TestFrameAssembler : public QObject
{
    Q_OBJECT

private slots:
    void deliveries_data()
    {
        QTest::addColumn<Echo>("learnt"); // what the line was known to do before
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QList<QByteArray>>("deliveries");
        QTest::addColumn<QStringList>("events"); // per delivery, joined with " "
        QTest::addColumn<Echo>("echoAfter");

        const QByteArray read = frame::readUI(kAddress);
        const QByteArray answer = readingsAnswer();
        const QByteArray coil = frame::setRemoteState(kAddress, true); // answered by its own bytes
        const QByteArray command = frame::writeCommand(kAddress, 42);
        const QByteArray commandAnswer = writeAnswer(command);
        const QByteArray exception = withCrc(QByteArray::fromHex("098302"));

        QTest::newRow("read, whole") << Echo::Unknown << read << QList<QByteArray>{answer}
                                     << QStringList{"answer"} << Echo::Absent;
        QTest::newRow("read, in pieces")
            << Echo::Unknown << read << QList<QByteArray>{answer.left(2), answer.mid(2, 7), answer.mid(9)}
            << QStringList{"", "", "answer"} << Echo::Absent;
        QTest::newRow("read, echo and answer together")
            << Echo::Unknown << read << QList<QByteArray>{read + answer} << QStringList{"echo answer"}
            << Echo::Present;
        QTest::newRow("read, echo in pieces, then answer")
            << Echo::Unknown << read
            << QList<QByteArray>{read.left(5), read.mid(5) + answer.left(4), answer.mid(4)}
            << QStringList{"", "echo", "answer"} << Echo::Present;
        QTest::newRow("read on a line known not to echo, echoed after all")
            << Echo::Absent << read << QList<QByteArray>{read, answer} << QStringList{"echo", "answer"}
            << Echo::Absent;
        QTest::newRow("coil write, line not known: its first copy is the answer")
            << Echo::Unknown << coil << QList<QByteArray>{coil} << QStringList{"answer"} << Echo::Unknown;
        QTest::newRow("coil write on an echoing line: echo and answer together")
            << Echo::Present << coil << QList<QByteArray>{coil + coil} << QStringList{"echo answer"}
            << Echo::Present;
        QTest::newRow("coil write on an echoing line: echo, then answer")
            << Echo::Present << coil << QList<QByteArray>{coil, coil} << QStringList{"echo", "answer"}
            << Echo::Present;
        QTest::newRow("coil write on a quiet line")
            << Echo::Absent << coil << QList<QByteArray>{coil} << QStringList{"answer"} << Echo::Absent;
        QTest::newRow("register write, echo learnt from it")
            << Echo::Unknown << command << QList<QByteArray>{command + commandAnswer}
            << QStringList{"echo answer"} << Echo::Present;
        QTest::newRow("register write on a quiet line")
            << Echo::Absent << command << QList<QByteArray>{commandAnswer} << QStringList{"answer"}
            << Echo::Absent;
        QTest::newRow("doubled answer in one delivery")
            << Echo::Absent << read << QList<QByteArray>{answer + answer} << QStringList{"answer dropped"}
            << Echo::Absent;
        QTest::newRow("doubled answer, the copy in a second delivery")
            << Echo::Absent << read << QList<QByteArray>{answer, answer} << QStringList{"answer", "dropped"}
            << Echo::Absent;
        QTest::newRow("another slave's answer first")
            << Echo::Absent << read << QList<QByteArray>{readingsAnswer(44) + answer}
            << QStringList{"dropped answer"} << Echo::Absent;
        QTest::newRow("a write's answer while a read is asked")
            << Echo::Absent << read << QList<QByteArray>{commandAnswer, answer}
            << QStringList{"dropped", "answer"} << Echo::Absent;
        QTest::newRow("exception") << Echo::Absent << read << QList<QByteArray>{exception}
                                   << QStringList{"exception"} << Echo::Absent;
        QTest::newRow("exception on an echoing line")
            << Echo::Present << command << QList<QByteArray>{command, withCrc(QByteArray::fromHex("099004"))}
            << QStringList{"echo", "exception"} << Echo::Present;
        QTest::newRow("garbage before the answer keeps the request waiting")
            << Echo::Absent << read << QList<QByteArray>{QByteArray::fromHex("00ff") + answer}
            << QStringList{""} << Echo::Absent;
    }
    void deliveries()
    {
        QFETCH(Echo, learnt);
        QFETCH(QByteArray, request);
        QFETCH(QList<QByteArray>, deliveries);
        QFETCH(QStringList, events);
        QFETCH(Echo, echoAfter);

        FrameAssembler assembler;
        // The line's echo as an earlier exchange taught it.
        if (learnt != Echo::Unknown) {
            const QByteArray read = frame::readUI(kAddress);
            assembler.begin(read);
            assembler.feed(learnt == Echo::Present ? read + readingsAnswer() : readingsAnswer());
            QCOMPARE(assembler.echo(), learnt);
        }
        assembler.begin(request);
        QStringList seen;
        for (const QByteArray &bytes : deliveries) {
            QStringList names;
            for (const FrameAssembler::Event &e : assembler.feed(bytes))
                names << kindName(e.kind);
            seen << names.join(QLatin1Char(' '));
        }
        QCOMPARE(seen, events);
        QCOMPARE(assembler.echo(), echoAfter);
    }

    // The frame taken is the answer's own bytes, not its echo's or a copy's neighbour.
    void theAnswerTakenIsTheLoadsFrame()
    {
        FrameAssembler assembler;
        const QByteArray command = frame::writeCommand(kAddress, 43);
        assembler.begin(command);
        const QList<FrameAssembler::Event> events = assembler.feed(command + writeAnswer(command));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).frame, command);
        QCOMPARE(events.at(1).frame, writeAnswer(command));
        QVERIFY(!assembler.expecting());
    }

    // Once the request is over, nothing is an answer any more: a late answer, even one whose bytes
    // would fit the request that went before, is dropped; a part of a frame waits to be thrown away
    // by the next request.
    void nothingAnswersAfterTheRequest()
    {
        FrameAssembler assembler;
        const QByteArray read = frame::readUI(kAddress);
        assembler.begin(read);
        assembler.end();
        const QList<FrameAssembler::Event> late = assembler.feed(readingsAnswer() + readingsAnswer().left(4));
        QCOMPARE(late.size(), 1);
        QCOMPARE(late.at(0).kind, FrameAssembler::Event::Kind::Dropped);
        QCOMPARE(assembler.gathered(), readingsAnswer().left(4));
        assembler.begin(read);
        QVERIFY(assembler.gathered().isEmpty());
        const QList<FrameAssembler::Event> answer = assembler.feed(readingsAnswer());
        QCOMPARE(answer.size(), 1);
        QCOMPARE(answer.at(0).kind, FrameAssembler::Event::Kind::Answer);
    }

    // A new connection learns the line afresh.
    void forgetStartsOver()
    {
        FrameAssembler assembler;
        const QByteArray read = frame::readUI(kAddress);
        assembler.begin(read);
        assembler.feed(read + readingsAnswer());
        QCOMPARE(assembler.echo(), Echo::Present);
        QVERIFY(assembler.echoLearnt());
        assembler.forget();
        QCOMPARE(assembler.echo(), Echo::Unknown);
        assembler.begin(read);
        assembler.feed(readingsAnswer());
        QCOMPARE(assembler.echo(), Echo::Absent);
    }
};

QTEST_GUILESS_MAIN(TestFrameAssembler)
#include "tst_frame_assembler.moc"
