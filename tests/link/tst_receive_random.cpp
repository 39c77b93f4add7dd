// The receive-path check of the fuzz target, run on seeded random inputs in every test run:
// real answers split at random points, with and without a flipped byte, and pure noise.

#include "link/frames.h"
#include "link/fuzz/receive_case.h"

#include <QRandomGenerator>
#include <QTest>

class TestReceiveRandom : public QObject
{
    Q_OBJECT

private slots:
    void splitAnswersAndNoise()
    {
        QRandomGenerator rng(20261212);
        for (int round = 0; round < 20000; ++round) {
            QByteArray input;
            input.append(char(rng.bounded(256)));
            input.append(char(rng.bounded(4)));
            // A well-formed answer of a random kind and length, sometimes with one byte flipped.
            QByteArray answer;
            answer.append(char(rng.bounded(256)));
            answer.append(char(QList<int>{0x01, 0x03, 0x05, 0x10, 0x83}.at(rng.bounded(5))));
            const int body = rng.bounded(20);
            for (int i = 0; i < body; ++i)
                answer.append(char(rng.bounded(256)));
            const Crc crc = GetCRC(answer);
            answer.append(char(crc.low));
            answer.append(char(crc.high));
            if (rng.bounded(3) == 0)
                answer[rng.bounded(int(answer.size()))] ^= char(1 << rng.bounded(8));
            if (rng.bounded(4) == 0)
                answer.prepend(QByteArray(rng.bounded(1, 4), char(rng.bounded(256))));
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
        }
    }
};

QTEST_GUILESS_MAIN(TestReceiveRandom)
#include "tst_receive_random.moc"
