// The operator's set-point against the load's model in the same process: each mode's maximum and
// unit, the write of an entry bounded to the maximum with the frames the load took, and a write the
// load does not answer putting the setting back to what it last took.

#include "common/language.h"
#include "common/session.h"
#include "link/address_map.h"
#include "link/frames.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "model_transport.h"
#include "setpoint/operator_set_point.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

constexpr int kAddress = 1;
// CV_MAX .. CW_MAX of the operator.
constexpr double kMaxima[4] = {150, 30, 7500, 300};

} // namespace

class TstOperatorSetPoint : public QObject
{
    Q_OBJECT

    LoadState m_load;
    Session m_session;
    ModelTransport *m_model = nullptr; // the engine's
    std::unique_ptr<RequestEngine> m_engine;
    std::unique_ptr<SetValueWriter> m_writer;
    std::unique_ptr<OperatorSetPoint> m_setPoint;

private slots:
    void init()
    {
        m_load = LoadState();
        auto model = std::make_unique<ModelTransport>(kAddress, 12);
        m_model = model.get();
        m_engine = std::make_unique<RequestEngine>(m_load, std::move(model));
        m_engine->setAddress(kAddress);
        QVERIFY(m_engine->openPort(QStringLiteral("model"), 115200, 0));
        m_writer =
            std::make_unique<SetValueWriter>(*m_engine, m_load, [](int mode) { return kMaxima[mode - 1]; });
        m_setPoint = std::make_unique<OperatorSetPoint>(m_load, *m_engine, *m_writer, m_session);
    }

    void cleanup()
    {
        m_setPoint.reset();
        m_writer.reset();
        m_model = nullptr;
        m_engine.reset();
    }

    void maximaAndUnits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("language");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("unit");
        QTest::newRow("CV") << 1 << 1 << 150.0 << "V";
        QTest::newRow("CC") << 2 << 0 << 30.0 << "A";
        QTest::newRow("CR english") << 3 << 1 << 7500.0 << ResistanceUnitText(1);
        QTest::newRow("CR chinese") << 3 << 0 << 7500.0 << ResistanceUnitText(0);
        QTest::newRow("CW") << 4 << 0 << 300.0 << "W";
        QTest::newRow("no mode 0") << 0 << 1 << 0.0 << "";
        QTest::newRow("no mode 5") << 5 << 1 << 0.0 << "";
    }
    void maximaAndUnits()
    {
        QFETCH(int, mode);
        QFETCH(int, language);
        QFETCH(double, maximum);
        QFETCH(QString, unit);
        m_session.ResistanceUnitText = ResistanceUnitText(language);
        QCOMPARE(m_setPoint->maximum(mode), maximum);
        QCOMPARE(m_setPoint->unitText(mode), unit);
    }

    // A mode made current, an entry applied: the load takes the entry within the mode's maximum
    // with the mode's command, the stored value is what was sent, and both changes are told.
    void applyWritesBoundedValue_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("sent");
        QTest::newRow("CV within") << 1 << 12.5 << 12.5;
        QTest::newRow("CC above its maximum") << 2 << 50.0 << 30.0;
        QTest::newRow("CR above its maximum") << 3 << 9000.0 << 7500.0;
        QTest::newRow("CW at its maximum") << 4 << 300.0 << 300.0;
    }
    void applyWritesBoundedValue()
    {
        QFETCH(int, mode);
        QFETCH(double, entered);
        QFETCH(double, sent);
        QSignalSpy modes(m_setPoint.get(), &OperatorSetPoint::modeChanged);
        QSignalSpy values(m_setPoint.get(), &OperatorSetPoint::valueChanged);
        m_setPoint->setMode(mode);
        m_setPoint->setMode(9); // not a mode: nothing changes
        QCOMPARE(modes.count(), 1);
        QCOMPARE(modes.at(0).at(0).toInt(), mode);
        QCOMPARE(m_setPoint->mode(), mode);

        m_setPoint->apply(entered);
        QTRY_COMPARE(values.count(), 1);
        QCOMPARE(values.at(0).at(0).toInt(), mode);
        QCOMPARE(values.at(0).at(1).toDouble(), sent);
        QCOMPARE(m_setPoint->value(mode), sent);
        const modes::Mode &m = *modes::of(mode);
        QTRY_COMPARE(m_model->requests(),
                     (QList<QByteArray>{frame::writeFloat(kAddress, m.setRegister, float(sent)),
                                        frame::writeCommand(kAddress, m.command)}));
    }

    // The load stops answering: the stored value goes back to what it last took, and the window
    // is told which mode the load has.
    void unansweredWriteGoesBack()
    {
        m_setPoint->setMode(ModeCC);
        QSignalSpy values(m_setPoint.get(), &OperatorSetPoint::valueChanged);
        QSignalSpy refused(m_setPoint.get(), &OperatorSetPoint::writeRefused);
        m_setPoint->apply(1.25);
        QTRY_COMPARE(values.count(), 1);
        m_model->setSilent(true);
        m_setPoint->apply(4.0);
        QTRY_COMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toInt(), int(ModeCC));
        QCOMPARE(m_setPoint->value(ModeCC), 1.25);
        QCOMPARE(values.last().at(1).toDouble(), 1.25);
    }
};

QTEST_GUILESS_MAIN(TstOperatorSetPoint)
#include "tst_operator_set_point.moc"
