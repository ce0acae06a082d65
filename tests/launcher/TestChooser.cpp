#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/LauncherHarness.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;

namespace {

struct Program
{
    QString name;
    QString path;
    QString parameters;
};

} // namespace

class TestChooser final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsFollowTheWindow();
    void missingProgramStopsTheList_data();
    void missingProgramStopsTheList();
    void clickStartsTheProgramAsTheFileNowSays();
    void atMost255Rows();

private:
    QString file(const QString& name, const QByteArray& bytes = "#!/bin/sh\n");
    void writeSettings(const QList<Program>& programs);
    Launcher::TMain& createMain();
    QList<QFrame*> rows() const;
    QPushButton* button(int index) const;

    std::unique_ptr<LauncherHarness> m_launcher;
};

void TestChooser::init()
{
    m_launcher = std::make_unique<LauncherHarness>();
    QVERIFY(m_launcher->dir.isValid());
}

void TestChooser::cleanup()
{
    m_launcher.reset();
}

QString TestChooser::file(const QString& name, const QByteArray& bytes)
{
    const QString path = m_launcher->dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        qFatal("cannot write fixture");
    }
    return path;
}

void TestChooser::writeSettings(const QList<Program>& programs)
{
    QList<SettingsText::Program> list;
    for (const Program& program : programs) {
        list.append({program.name.toUtf8(), program.path.toUtf8(), program.parameters.toUtf8()});
    }
    m_launcher->writeSettings(
        SettingsText().section("Settings").set("StartApplication", 1).set("RS232Connect", 0).programs(list));
}

Launcher::TMain& TestChooser::createMain()
{
    Launcher::TMain& main = m_launcher->create();
    main.FormCreate();
    return main;
}

QList<QFrame*> TestChooser::rows() const
{
    QList<QFrame*> found;
    const auto* box = m_launcher->main->findChild<QFrame*>(u"ScrollBox"_s);
    for (QObject* child : box->children()) {
        if (child->objectName().startsWith(u"ChooserRow"_s)) {
            found.append(qobject_cast<QFrame*>(child));
        }
    }
    return found;
}

QPushButton* TestChooser::button(int index) const
{
    return m_launcher->main->findChild<QPushButton*>(u"ChooserButton%1"_s.arg(index));
}

void TestChooser::rowsFollowTheWindow()
{
    const QString navigator = file(u"navigator.exe"_s);
    const QString batch = file(u"maps.bat"_s, "@echo off\r\n");
    m_launcher->icons.colours.insert(navigator, Qt::green);
    writeSettings({{u"Nawigacja"_s, navigator, QString()}, {u"Mapy ąę"_s, batch, QString()}});

    Launcher::TMain& main = createMain();
    QVERIFY(m_launcher->prompts.shown.isEmpty());
    QVERIFY(main.showMainWindow());
    const QList<QFrame*> list = rows();
    QCOMPARE(list.size(), 2);
    const auto* box = main.findChild<QFrame*>(u"ScrollBox"_s);
    for (int i = 0; i < 2; ++i) {
        QFrame* row = list.at(i);
        QCOMPARE(row->objectName(), u"ChooserRow%1"_s.arg(i));
        QCOMPARE(row->geometry(), QRect(0, 36 * i, box->width(), 36));
        QCOMPARE(row->frameShadow(), QFrame::Raised);
        QCOMPARE(row->lineWidth(), 1);
        QVERIFY(row->autoFillBackground());
        QCOMPARE(row->backgroundRole(), QPalette::Button);
        QPushButton* b = button(i);
        QCOMPARE(b->parent(), row);
        QCOMPARE(b->geometry(), QRect(36, 2, row->width() - 38, 32));
        QCOMPARE(b->property("Tag").toInt(), i);
        QCOMPARE(b->font().pointSize(), 12);
        QCOMPARE(b->font().family(), main.font().family());
    }
    QCOMPARE(button(0)->text(), u"Nawigacja"_s);
    QCOMPARE(button(1)->text(), u"Mapy ąę"_s);

    // The icon sits left of the button; a row without one leaves that place empty.
    const auto* image = list.at(0)->findChild<QLabel*>();
    QVERIFY(image);
    QCOMPARE(image->geometry(), QRect(2, 2, 32, 32));
    QCOMPARE(image->pixmap().toImage().pixelColor(16, 16), QColor(Qt::green));
    QVERIFY(!list.at(1)->findChild<QLabel*>());

    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The offscreen platform reports the window's frame only once it is shown; the first change of
    // size after that makes the window put its stored outer geometry back once.
    main.resize(main.size() + QSize(0, 1));
    for (const QSize size : {QSize(400, 300), QSize(180, 120)}) {
        main.resize(size);
        QTRY_COMPARE(main.size(), size);
        QCOMPARE(main.findChild<QLabel*>(u"TopText"_s)->geometry(), QRect(0, 0, size.width(), 20));
        QCOMPARE(box->geometry(), QRect(0, 20, size.width(), size.height() - 20));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(list.at(i)->geometry(), QRect(0, 36 * i, size.width(), 36));
            QCOMPARE(button(i)->geometry(), QRect(36, 2, size.width() - 38, 32));
        }
    }
}

void TestChooser::missingProgramStopsTheList_data()
{
    QTest::addColumn<int>("missingAt");
    QTest::addColumn<QString>("missingPath");

    QTest::newRow("second of three missing") << 1 << u"/nonexistent/Mapy.exe"_s;
    QTest::newRow("first missing") << 0 << u"C:\\Program Files\\Nawigacja\\nav.exe"_s;
    QTest::newRow("empty path") << 1 << QString();
    QTest::newRow("a folder") << 1 << u"FOLDER"_s;
}

void TestChooser::missingProgramStopsTheList()
{
    QFETCH(int, missingAt);
    QFETCH(QString, missingPath);

    if (missingPath == u"FOLDER"_s) {
        missingPath = m_launcher->dir.filePath(u"folder"_s);
        QVERIFY(QDir().mkpath(missingPath));
    }
    QList<Program> programs;
    for (int i = 0; i < 3; ++i) {
        programs.append({u"Program %1"_s.arg(i), file(u"program%1"_s.arg(i)), u"--map %1"_s.arg(i)});
    }
    programs[missingAt].path = missingPath;
    writeSettings(programs);

    Launcher::TMain& main = createMain();
    QCOMPARE(m_launcher->prompts.shown.size(), 1);
    const Prompts::Prompt prompt = m_launcher->prompts.shown.first();
    QCOMPARE(prompt.text, u"Nie znalazłem programu: "_s + missingPath);
    QCOMPARE(prompt.caption, u"Trovenix"_s);
    QCOMPARE(prompt.icon, Prompts::Icon::Error);
    QCOMPARE(prompt.buttons, Prompts::Buttons::Ok);
    QCOMPARE(rows().size(), missingAt);
    QVERIFY(main.showMainWindow());

    // The rows built before the stop work as any others.
    if (missingAt > 0) {
        button(0)->click();
        QCOMPARE(m_launcher->shell.calls.size(), 1);
        QCOMPARE(m_launcher->shell.calls.first().file, programs.at(0).path);
        QCOMPARE(m_launcher->shell.calls.first().parameters, u"--map 0"_s);
    }
}

void TestChooser::clickStartsTheProgramAsTheFileNowSays()
{
    const QString first = file(u"first"_s);
    const QString second = file(u"second"_s);
    const QString replaced = file(u"replaced"_s);
    writeSettings({{u"Pierwszy"_s, first, u"-a"_s}, {u"Drugi"_s, second, u"-b"_s}});
    Launcher::TMain& main = createMain();
    QCOMPARE(rows().size(), 2);

    // Path and parameters are read at the click; the caption stays what it was at start-up.
    writeSettings({{u"Pierwszy"_s, first, u"-a"_s}, {u"Inny"_s, replaced, u"--full \"ą ę\""_s}});
    button(1)->click();
    QCOMPARE(m_launcher->shell.calls.size(), 1);
    QCOMPARE(m_launcher->shell.calls.first().file, replaced);
    QCOMPARE(m_launcher->shell.calls.first().parameters, u"--full \"ą ę\""_s);
    QCOMPARE(main.watchedProgramName(), u"replaced"_s);
    QCOMPARE(button(1)->text(), u"Drugi"_s);
    QVERIFY(!main.showMainWindow());
}

void TestChooser::atMost255Rows()
{
    const QString program = file(u"program"_s);
    QList<Program> programs;
    for (int i = 0; i < 300; ++i) {
        programs.append({QString::number(i), program, QString()});
    }
    writeSettings(programs);
    createMain();
    QVERIFY(m_launcher->prompts.shown.isEmpty());
    const QList<QFrame*> list = rows();
    QCOMPARE(list.size(), 255);
    QCOMPARE(list.last()->y(), 36 * 254);
    QCOMPARE(button(254)->text(), u"254"_s);
}

QTEST_MAIN(TestChooser)
#include "TestChooser.moc"
