// The receive-path check of the fuzz target, run on seeded random inputs in every test run:
// answers that fit the request in flight and frames that do not, split at random points, with
// and without a flipped byte, bytes or the line's echo of the request before them; through the
// answer gathering and the frame assembler.

#include "link/frames.h"
#include "link/fuzz/receive_case.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The request of each kind (1 .. 9) at `address`, as the fuzz case numbers them.
QByteArray requestFor(int kind, quint8 address)
{
    const QList<QByteArray> requests = {frame::readModeAndModel(address),
                                        frame::readUI(address),
                                        frame::readVCPMax(address),
                                        frame::readPreSetVCRP(address),
                                        frame::readRemoteRWLockSenseState(address),
                                        frame::readFaultState(address),
                                        frame::readOutputState(address),
                                        frame::readBatteryCapacity(address),
                                        frame::writeCommand(address, 42)};
    return requests.at(kind - 1);
}

} // namespace

class TestReceiveRandom : public QObject
{
    Q_OBJECT

private slots:
    void splitAnswersAndNoise()
    {
        QRandomGenerator rng(20261212);
        for (int round = 0; round < 20000; ++round) {
            QByteArray input;
            const int kind = rng.bounded(10);
            const quint8 address = quint8(rng.bounded(256));
            input.append(char(kind));
            input.append(char(address));
            QByteArray answer;
            if (kind != 0 && rng.bounded(2) == 0) {
                // The answer the request in flight asks for: its address, function and byte count.
                const QByteArray request = requestFor(kind, address);
                const int length = frame::expectedAnswerLength(request);
                if (kind == 9) {
                    answer = request.left(6);
                } else {
                    answer = request.left(2);
                    answer.append(char(length - 5));
                    while (answer.size() < length - 2)
                        answer.append(char(rng.bounded(256)));
                }
            } else {
                // A well-formed frame of a random kind and length.
                answer.append(char(rng.bounded(4) == 0 ? rng.bounded(256) : address));
                answer.append(char(QList<int>{0x01, 0x03, 0x05, 0x10, 0x83}.at(rng.bounded(5))));
                const int body = rng.bounded(20);
                for (int i = 0; i < body; ++i)
                    answer.append(char(rng.bounded(256)));
            }
            const Crc crc = GetCRC(answer);
            answer.append(char(crc.low));
            answer.append(char(crc.high));
            if (rng.bounded(3) == 0)
                answer[rng.bounded(int(answer.size()))] ^= char(1 << rng.bounded(8));
            if (rng.bounded(4) == 0)
                answer.prepend(QByteArray(rng.bounded(1, 4), char(rng.bounded(256))));
            // The line's echo of the request before the answer.
            if (kind != 0 && rng.bounded(4) == 0)
                answer.prepend(requestFor(kind, address));
            // Delivered in random pieces, now and then with a new request in between.
            qsizetype at = 0;
            while (at < answer.size()) {
                if (rng.bounded(10) == 0)
                    input.append(char(0x80 | rng.bounded(10)));
                const int n = int(std::min<qsizetype>(rng.bounded(1, 8), answer.size() - at));
                input.append(char(n));
                input.append(answer.mid(at, n));
                at += n;
            }
            runReceiveCase(reinterpret_cast<const std::uint8_t *>(input.constData()),
                           std::size_t(input.size()));
            // The same bytes through the frame assembler, half the time on a line known to echo.
            if (rng.bounded(2) == 0)
                input[0] = char(quint8(input.at(0)) | 0x80);
            runAssemblerCase(reinterpret_cast<const std::uint8_t *>(input.constData()),
                             std::size_t(input.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestReceiveRandom)
#include "tst_receive_random.moc"
