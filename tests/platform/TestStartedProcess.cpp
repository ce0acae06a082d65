#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/StartedProcess.h"

using namespace Qt::StringLiterals;

namespace {

// Whether a process has become `sleep seconds`, found by its command line.
bool sleepRuns(const QByteArray& seconds)
{
    const QStringList processes = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        QFile cmdline(u"/proc/"_s + pid + u"/cmdline"_s);
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll() == QByteArray("sleep\0", 6) + seconds + '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

class TestStartedProcess final : public QObject
{
    Q_OBJECT

private slots:
    void heldThroughAnExecAndToldWhenItEnds();
    void sameFile();
};

void TestStartedProcess::heldThroughAnExecAndToldWhenItEnds()
{
    // A wrapper script that becomes another program keeps the handle alive.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString wrapper = folder.filePath(u"nav"_s);
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep \"$@\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const std::unique_ptr<StartedProcess> process = startProcess(wrapper, {u"1.37"_s});
    QVERIFY(process);
    QSignalSpy ended(process.get(), &StartedProcess::ended);
    QTRY_VERIFY(sleepRuns("1.37"));
    QVERIFY(process->isAlive());
    QVERIFY(ended.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
    QVERIFY(!process->isAlive());
}

void TestStartedProcess::sameFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(u"Trovenix"_s);
    QFile(file).open(QIODevice::WriteOnly);
    QVERIFY(QFile::link(file, folder.filePath(u"link"_s)));
    QVERIFY(isSameFile(file, folder.filePath(u"link"_s)));
    QVERIFY(isSameFile(file, folder.path() + u"/./Trovenix"_s));
    QVERIFY(isSameFile(file, folder.path() + u"//Trovenix"_s));
    QFile(folder.filePath(u"other"_s)).open(QIODevice::WriteOnly);
    QVERIFY(!isSameFile(file, folder.filePath(u"other"_s)));
    QVERIFY(!isSameFile(file, folder.filePath(u"missing"_s)));
}

QTEST_GUILESS_MAIN(TestStartedProcess)
#include "TestStartedProcess.moc"
