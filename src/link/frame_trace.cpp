#include "link/frame_trace.h"

#include <QLoggingCategory>

#include <ctime>

std::unique_ptr<FrameTrace> FrameTrace::fromEnvironment()
{
    const QString path = qEnvironmentVariable("LOADMON_FRAME_TRACE");
    if (path.isEmpty())
        return nullptr;
    auto trace = std::make_unique<FrameTrace>();
    if (!trace->open(path)) {
        qWarning().noquote() << "cannot write the frame trace" << path << trace->m_file.errorString();
        return nullptr;
    }
    return trace;
}

bool FrameTrace::open(const QString &path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

qint64 FrameTrace::nowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

void FrameTrace::line(const char *word, const QByteArray &details)
{
    QByteArray text = QByteArray::number(nowUs());
    text += ' ';
    text += word;
    if (!details.isEmpty()) {
        text += ' ';
        text += details;
    }
    text += '\n';
    m_file.write(text); // unbuffered: one write per line
}
