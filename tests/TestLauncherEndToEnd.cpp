#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/LauncherFolder.h"

using namespace Qt::StringLiterals;

class TestLauncherEndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void directStartRunsToTheEnd();
};

void TestLauncherEndToEnd::directStartRunsToTheEnd()
{
    LauncherFolder dir;
    const QString folder = dir.dir.path() + u'/';
    QVERIFY(dir.copyExecutable(QStringLiteral(TROVENIX_LAUNCHER), u"Trovenix"_s));
    QVERIFY(dir.copyExecutable(QStringLiteral(STANDIN), u"nawigacja"_s));
    // Something of everything, so a byte the launcher should not touch would show.
    const QByteArray settings = "; zapisane przez konfigurator\r\n"
                                "[Settings]\r\nRS232Connect=0\r\nStartApplication=1\r\nInterval=1\r\nSendAfter=1\r\n"
                                "\r\n[Application]\r\nCount=1\r\nName[0]=Nawigacja \xC5\x81\xC3\xB3"
                                "d\xC5\xBA\r\nPath[0]="
        + (folder + u"nawigacja"_s).toUtf8()
        + "\r\nParameters[0]=--a \"b c\" 'd;e' $(f)\r\n"
          "[SendAfter]\r\nCount=1\r\nCommand[0]=$PMTK161,0*28\r\n"
          "[Window 640x480]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n";
    {
        QFile file(folder + u"Trovenix.ini"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }

    QProcess launcher;
    dir.start(launcher, u"Trovenix"_s);
    QVERIFY(launcher.waitForStarted());
    // It ends by itself once the stand-in is gone; the bound only keeps a broken run from hanging.
    QVERIFY2(launcher.waitForFinished(120000), launcher.readAllStandardError().constData());
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);

    QFile arguments(folder + u"standin-args"_s);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    QCOMPARE(arguments.readAll(), QByteArray("--a\0b c\0d;e\0$(f)\0", 17));

    QFile file(folder + u"Trovenix.ini"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    QVERIFY2(after.startsWith(settings), after.constData());
    const QString added = QString::fromLatin1(after.mid(settings.size()));
    QVERIFY2(QRegularExpression(u"^\\[Window \\d+x\\d+\\]\r\nLeft=0\r\nTop=0\r\nWidth=240\r\nHeight=200\r\n$"_s)
                 .match(added)
                 .hasMatch(),
             qPrintable(added));
}

QTEST_GUILESS_MAIN(TestLauncherEndToEnd)
#include "TestLauncherEndToEnd.moc"
