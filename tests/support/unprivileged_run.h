#pragma once
// For a test of what a user may not do, which root may do anyway: as root, the current test
// function (with its current data row) runs again in a child process of this test executable as
// the unprivileged user nobody (setpriv).
//
//     if (::geteuid() == 0) {
//         const UnprivilegedRun run = runAgainAsNobody();
//         if (!run.possible)
//             QSKIP("running as root, and setpriv is missing to run as another user");
//         QVERIFY2(run.passed, run.output.constData());
//         return;
//     }

#include <QByteArrayList>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

struct UnprivilegedRun
{
    bool possible = false;
    bool passed = false; // the child ended normally with status 0 and passed this very function and row
    QByteArray output;
};

inline UnprivilegedRun runAgainAsNobody()
{
    UnprivilegedRun run;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return run;
    run.possible = true;
    const QByteArray function = QTest::currentTestFunction();
    const QByteArray tag = QTest::currentDataTag();
    const QByteArray name = tag.isEmpty() ? function : function + ':' + tag;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), QStringLiteral("--"),
                          QCoreApplication::applicationFilePath(), QString::fromUtf8(name)});
    const bool finished = child.waitForFinished(120000);
    run.output = child.readAll();
    const QByteArray passLineEnd = "::" + function + (tag.isEmpty() ? QByteArray("()") : '(' + tag + ')');
    bool passLine = false;
    for (const QByteArray &line : run.output.split('\n'))
        passLine = passLine || (line.startsWith("PASS   : ") && line.trimmed().endsWith(passLineEnd));
    run.passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && passLine;
    return run;
}
