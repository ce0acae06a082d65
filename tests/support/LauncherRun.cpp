#include "support/LauncherRun.h"

#include <QProcess>
#include <QTest>

bool endsWithStatus0(QProcess& launcher, int timeoutMs, const std::function<void()>& eachTurn)
{
    const bool ended = QTest::qWaitFor(
        [&] {
            if (eachTurn) {
                eachTurn();
            }
            return launcher.state() == QProcess::NotRunning;
        },
        timeoutMs);
    // What it wrote to its error output, unless that goes to the test's own.
    const QByteArray errors
        = launcher.processChannelMode() == QProcess::ForwardedChannels ? QByteArray() : launcher.readAllStandardError();
    const QByteArray stillRunning = "still running after " + QByteArray::number(timeoutMs) + " ms. " + errors;
    return QTest::qVerify(ended, "launcher ended", stillRunning.constData(), __FILE__, __LINE__)
        && QTest::qCompare(launcher.exitStatus(),
                           QProcess::NormalExit,
                           "launcher.exitStatus()",
                           "QProcess::NormalExit",
                           __FILE__,
                           __LINE__)
        && QTest::qCompare(launcher.exitCode(), 0, "launcher.exitCode()", "0", __FILE__, __LINE__);
}
