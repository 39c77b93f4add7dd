/*
 * Plays both the serial line and the load. write checks a request's CRC, logs it, advances the
 * model by the elapsed time and lets the ModbusSlave built at open produce the answer, which a
 * single-shot timer delivers after its wire time. Each open and close bumps a session counter that
 * pending timers compare against, and command applies console load commands straight to the model.
 */
#include "model_transport.h"

#include "console_command.h"
#include "rtu_frame_reader.h"

#include <QTimer>

#include <vector>

ModelTransport::ModelTransport(int address, int modelCode, QObject *parent)
    : Transport(parent), m_address(address), m_model(modelCode)
{
    // Model time counts from construction, so the first request advances the model by everything
    // since then.
    m_clock.start();
}

ModelTransport::~ModelTransport() = default;

bool ModelTransport::open(const QString &name, qint64 baud, int parity)
{
    m_name = name;
    m_baud = baud;
    // A parity outside 0 to 2 keeps the previous one; 0 means 10 bits per character and anything
    // else means 11.
    if (parity >= 0 && parity <= 2)
        m_parity = parity;
    // The stack takes the baud rate only for its own timing, which the line here does not use.
    m_slave = std::make_unique<loadsim::ModbusSlave>(m_address, int(baud));
    // A slave that reports an error leaves the transport closed.
    if (!m_slave->error().empty())
        return false;
    m_open = true;
    ++m_session;
    return true;
}

void ModelTransport::close()
{
    m_open = false;
    ++m_session;
}

void ModelTransport::fail(const QString &errorText)
{
    // Closing comes first, so handlers of failed already see isOpen() return false.
    close();
    emit failed(errorText);
}

void ModelTransport::clearLog()
{
    m_requests.clear();
    m_answers.clear();
}

qint64 ModelTransport::wireUs(qsizetype characters) const
{
    // Eight characters at 9600 baud and 10 bits each give 8*10*1000000/9600 = 8333 us. A baud rate
    // of zero is treated as one.
    return qint64(characters) * bitsPerCharacter() * 1'000'000 / std::max<qint64>(1, m_baud);
}

void ModelTransport::write(const QByteArray &bytes)
{
    if (!m_open || m_silent || bytes.size() < 4)
        return;
    const std::vector<std::uint8_t> frame(bytes.begin(), bytes.end());
    if (!loadsim::crcOk(frame.data(), frame.size()))
        return;
    // Requests are logged before the address check, so good frames for other addresses also appear
    // in requests().
    m_requests.append(bytes);
    const int address = frame[0];
    if (address != m_address && address != 0)
        return;
    // The model lives in the engine's time: what passed since the last request, passes now.
    const qint64 now = m_clock.nsecsElapsed();
    m_model.advance(double(now - m_modelNs) / 1e9);
    m_modelNs = now;
    std::string problem;
    const std::vector<std::uint8_t> answer = m_slave->answer(frame, m_model, problem);
    if (address == 0 || answer.empty())
        return;
    const QByteArray out(reinterpret_cast<const char *>(answer.data()), qsizetype(answer.size()));
    m_answers.append(out);
    // The silence of 3.5 characters ends the request before the load answers.
    const qint64 us = wireUs(bytes.size() + out.size()) + wireUs(4);
    const quint64 session = m_session;
    // A close or reopen before the timer fires changes m_session, so the answer is dropped.
    QTimer::singleShot(int((us + 999) / 1000), Qt::PreciseTimer, this, [this, out, session] {
        if (m_open && session == m_session)
            emit bytesReceived(out);
    });
}

bool ModelTransport::command(const QString &line)
{
    using namespace loadsim::console;
    const Parsed parsed = parse(line.toStdString());
    if (!parsed.command)
        return false;
    const Command &c = *parsed.command;
    // Coil and register commands return the model's result, and the other load commands return
    // true. Any other parsed command is refused.
    if (const auto *r = std::get_if<ForceReadings>(&c))
        m_model.forceReadings(r->reading);
    else if (const auto *m = std::get_if<SetModel>(&c))
        m_model.setModelCode(m->code);
    else if (const auto *o = std::get_if<SetMode>(&c))
        m_model.setModeCode(o->code);
    else if (const auto *f = std::get_if<SetFlag>(&c))
        m_model.setFlag(f->flag, f->on);
    else if (const auto *k = std::get_if<SetCoil>(&c))
        return m_model.setCoil(k->address, k->on);
    else if (const auto *g = std::get_if<SetReg>(&c))
        return m_model.setFloat(g->address, g->value);
    else if (const auto *s = std::get_if<SetSilent>(&c))
        m_silent = s->on;
    else
        return false;
    return true;
}
