#include <memory>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/ProcessTable.h"

using namespace Qt::StringLiterals;

namespace {

// Child processes of a case, ended and collected when the case ends, pass or fail.
class Children
{
public:
    ~Children()
    {
        for (const auto& child : m_children) {
            child->kill();
            child->waitForFinished();
        }
    }

    // Runs program under the given argv[0] (bash's exec -a), so comm, argv[0] and the executable's
    // link are what a case needs. The returned process is the program itself once exec has run.
    QProcess*
    start(const QString& program, const QString& argv0, const QString& script = u"exec -a \"$0\" \"$1\" 600"_s)
    {
        auto child = std::make_unique<QProcess>();
        child->start(u"/bin/bash"_s, {u"-c"_s, script, argv0, program});
        if (!child->waitForStarted()) {
            return nullptr;
        }
        m_children.push_back(std::move(child));
        return m_children.back().get();
    }

    static void end(QProcess* child)
    {
        child->kill();
        child->waitForFinished();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_children;
};

QByteArray procEntry(qint64 pid, const char* leaf)
{
    QFile file(u"/proc/%1/%2"_s.arg(pid).arg(QString::fromLatin1(leaf)));
    if (qstrcmp(leaf, "exe") == 0) {
        return file.symLinkTarget().toUtf8();
    }
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names carry this run's process id, so parallel runs and other tests' children never meet.
QString unique()
{
    return QString::number(QCoreApplication::applicationPid() % 100000).rightJustified(5, u'0');
}

} // namespace

class TestProcessTable final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void namesSeenWhileRunning_data();
    void namesSeenWhileRunning();
    void twoInstancesKeepItRunning();
    void zombieIsNotRunning();

private:
    // A copy of sleep under the given file name: the kernel takes comm from it.
    QString program(const QString& fileName);

    std::unique_ptr<QTemporaryDir> m_dir;
    SystemProcessTable m_table;
};

void TestProcessTable::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestProcessTable::program(const QString& fileName)
{
    const QString path = m_dir->filePath(fileName);
    if (!QFile::exists(path) && !QFile::copy(u"/bin/sleep"_s, path)) {
        return {};
    }
    return path;
}

void TestProcessTable::namesSeenWhileRunning_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("argv0"); // empty: the program's path
    QTest::addColumn<QString>("asked"); // "<path>" stands for the program's whole path
    QTest::addColumn<bool>("seen");

    const QString id = unique();
    const QString longName = id + u"-trovenix-navigator"_s; // comm keeps its first 15 bytes
    const QString wineName = u"Nav"_s + id + u"System.exe"_s;

    QTest::newRow("own name") << u"nav"_s + id << QString() << u"nav"_s + id << true;
    QTest::newRow("case of a to z") << u"Nav"_s + id + u".exe"_s << QString() << u"NAV"_s + id + u".EXE"_s << true;
    QTest::newRow("Polish letter, same case") << u"Łódź"_s + id << QString() << u"Łódź"_s + id << true;
    QTest::newRow("Polish letter, other case") << u"Łódź"_s + id << QString() << u"łódź"_s + id << false;
    QTest::newRow("another name") << u"nav"_s + id << QString() << u"navi"_s + id << false;
    QTest::newRow("long name") << longName << QString() << longName.toUpper() << true;
    QTest::newRow("long name, other end") << longName << QString() << longName + u"2"_s << false;
    QTest::newRow("long name run under another argv[0]") << longName << u"x"_s << longName << true;
    QTest::newRow("15-byte look-alike of a long name") << longName.left(15) << QString() << longName << false;
    QTest::newRow("15-byte prefix of a running long name") << longName << QString() << longName.left(15) << false;
    QTest::newRow("Windows argv[0]") << u"NAVI"_s + id + u".EXE"_s << u"C:\\Nav\\NAVI"_s + id + u".EXE"_s
                                     << u"navi"_s + id + u".exe"_s << true;
    // Wine: comm is the Windows file name cut to 15 bytes, the executable is the loader.
    QTest::newRow("Wine program with a long name")
        << wineName.left(15) << u"C:\\Nav\\"_s + wineName << wineName.toLower() << true;
    QTest::newRow("whole path") << u"nav"_s + id << QString() << u"<path>"_s << true;
    QTest::newRow("whole path elsewhere") << u"nav"_s + id << QString() << u"/elsewhere/nav"_s + id << false;
}

void TestProcessTable::namesSeenWhileRunning()
{
    QFETCH(QString, fileName);
    QFETCH(QString, argv0);
    QFETCH(QString, asked);
    QFETCH(bool, seen);

    const QString path = program(fileName);
    QVERIFY(!path.isEmpty());
    if (asked == u"<path>"_s) {
        asked = path;
    }
    QVERIFY(!m_table.isRunning(asked));

    Children children;
    QProcess* child = children.start(path, argv0.isEmpty() ? path : argv0);
    QVERIFY(child);
    // The answer counts only once bash has become the program.
    QTRY_COMPARE(procEntry(child->processId(), "exe"), path.toUtf8());
    QCOMPARE(m_table.isRunning(asked), seen);

    Children::end(child);
    QTRY_VERIFY(!m_table.isRunning(asked));
}

void TestProcessTable::twoInstancesKeepItRunning()
{
    const QString name = u"twice"_s + unique();
    const QString path = program(name);
    QVERIFY(!path.isEmpty());

    Children children;
    QProcess* first = children.start(path, path);
    QProcess* second = children.start(path, path);
    QVERIFY(first && second);
    QTRY_COMPARE(procEntry(first->processId(), "exe"), path.toUtf8());
    QTRY_COMPARE(procEntry(second->processId(), "exe"), path.toUtf8());
    QVERIFY(m_table.isRunning(name));

    Children::end(first);
    QTRY_COMPARE(procEntry(first->processId(), "comm"), QByteArray());
    QVERIFY(m_table.isRunning(name));

    Children::end(second);
    QTRY_VERIFY(!m_table.isRunning(name));
}

void TestProcessTable::zombieIsNotRunning()
{
    const QString name = u"zombie"_s + unique();
    const QString path = program(name);
    QVERIFY(!path.isEmpty());

    // The program ends at once; its parent turns into sleep, which never collects it.
    Children children;
    QProcess* parent = children.start(path, path, u"\"$1\" 0 & echo $!; exec /bin/sleep 600"_s);
    QVERIFY(parent);
    QTRY_VERIFY(parent->canReadLine());
    const qint64 zombie = parent->readLine().trimmed().toLongLong();
    QVERIFY(zombie > 0);
    QTRY_VERIFY(procEntry(zombie, "stat").contains(") Z "));
    QCOMPARE(procEntry(zombie, "comm"), name.toUtf8() + '\n');

    QVERIFY(!m_table.isRunning(name));
}

QTEST_GUILESS_MAIN(TestProcessTable)
#include "TestProcessTable.moc"
