#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "configurator/ConfiguratorFixture.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;

class TestApplicationList final : public QObject
{
    Q_OBJECT

private slots:
    void deletionKeepsEachRowsIcon_data();
    void deletionKeepsEachRowsIcon();
    void addChecksEntry_data();
    void addChecksEntry();
    void editTakesNewPathAndIcon();
    void addOpensEmpty();
    void editActsOnSelectedRowWithItsValues();
    void refusesProgramBeyondLimit();
    void keysOpenWhatTheButtonsOpen_data();
    void keysOpenWhatTheButtonsOpen();
    void listMenuAddsChangesRemoves();
};

namespace {

// A window opened without a settings file, and programs added the way a user adds them.
struct Programs
{
    ConfiguratorFixture f;
    QTableWidget* list = nullptr;

    Programs()
    {
        f.open();
        list = f.find<QTableWidget>("ApplicationList");
    }

    // An empty file in the fixture's folder.
    QString file(const QString& name) const
    {
        const QString path = f.dir.filePath(name);
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly)) {
            qFatal("cannot create %s", qPrintable(path));
        }
        return path;
    }

    int row(const QString& name) const
    {
        const QList<QTableWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.constFirst()->row();
    }

    void clickRow(int row) const
    {
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }

    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row) {
            texts.append(list->item(row, column)->text());
        }
        return texts;
    }

    // The colour of the row's icon, or an invalid colour when the row shows none.
    QColor iconColour(int row) const
    {
        const QIcon icon = list->item(row, 0)->icon();
        return icon.isNull() ? QColor() : icon.pixmap(16, 16).toImage().pixelColor(8, 8);
    }
};

const QMap<QString, QColor> Colours = {{u"A"_s, Qt::red}, {u"B"_s, Qt::green}, {u"C"_s, Qt::blue}};

} // namespace

void TestApplicationList::deletionKeepsEachRowsIcon_data()
{
    QTest::addColumn<QStringList>("withIcons");
    QTest::addColumn<QStringList>("deletions");
    QTest::newRow("all with icons: B, then A") << QStringList {u"A"_s, u"B"_s, u"C"_s} << QStringList {u"B"_s, u"A"_s};
    QTest::newRow("B without icon: A") << QStringList {u"A"_s, u"C"_s} << QStringList {u"A"_s};
}

void TestApplicationList::deletionKeepsEachRowsIcon()
{
    QFETCH(QStringList, withIcons);
    QFETCH(QStringList, deletions);
    Programs p;
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s}) {
        const QString path = p.file(name + u".exe"_s);
        if (withIcons.contains(name)) {
            p.f.icons.colours.insert(path, Colours.value(name));
        }
        p.f.add({name, path, QString()});
    }
    QCOMPARE(p.column(0), (QStringList {u"A"_s, u"B"_s, u"C"_s}));

    for (const QString& deleted : deletions) {
        p.clickRow(p.row(deleted));
        QTest::mouseClick(p.f.find<QToolButton>("ApplicationDelete"), Qt::LeftButton);
        QCOMPARE(p.row(deleted), -1);
        for (int row = 0; row < p.list->rowCount(); ++row) {
            const QString name = p.list->item(row, 0)->text();
            QCOMPARE(p.iconColour(row), withIcons.contains(name) ? Colours.value(name) : QColor());
        }
    }
}

void TestApplicationList::addChecksEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pathKind");
    QTest::addColumn<QStringList>("messages");

    const QString invalidPath = u"Nieprawidłowa ścieżka aplikacji!"_s;
    QTest::newRow("text file") << u"Notatki"_s << u"text file"_s << QStringList();
    QTest::newRow("name of spaces") << u"  "_s << u"text file"_s << QStringList();
    QTest::newRow("folder") << u"Folder"_s << u"folder"_s << QStringList {invalidPath};
    QTest::newRow("missing file") << u"Brak"_s << u"missing"_s << QStringList {invalidPath};
    QTest::newRow("empty name and path") << QString() << u"empty"_s << QStringList {u"Wprowadź nazwę aplikacji!"_s};
}

void TestApplicationList::addChecksEntry()
{
    QFETCH(QString, name);
    QFETCH(QString, pathKind);
    QFETCH(QStringList, messages);
    Programs p;
    QString path;
    if (pathKind == u"text file"_s) {
        path = p.file(u"notes.txt"_s);
    } else if (pathKind == u"folder"_s) {
        path = p.f.dir.path();
    } else if (pathKind == u"missing"_s) {
        path = p.f.dir.filePath(u"gone.exe"_s);
    }
    const ConfiguratorFixture::DialogFields typed {name, path, u"-x"_s};

    bool stayedOpen = false;
    ConfiguratorFixture::DialogFields afterOk;
    p.f.withDialog("ApplicationAdd", [&] {
        p.f.fill(typed);
        p.f.pressOk();
        stayedOpen = p.f.dialog()->isVisible();
        afterOk = p.f.fields();
    });

    QStringList shown;
    for (const Prompts::Prompt& prompt : std::as_const(p.f.prompts.shown)) {
        shown.append(prompt.text);
        QCOMPARE(prompt.caption, u"Trovenix"_s);
        QCOMPARE(prompt.icon, Prompts::Icon::Error);
    }
    QCOMPARE(shown, messages);
    QCOMPARE(stayedOpen, !messages.isEmpty());
    if (messages.isEmpty()) {
        QCOMPARE(p.list->rowCount(), 1);
        QCOMPARE(p.column(0), QStringList {name});
        QCOMPARE(p.column(1), QStringList {path});
        QCOMPARE(p.column(2), QStringList {u"-x"_s});
        QVERIFY(p.list->item(0, 0)->icon().isNull());
    } else {
        QCOMPARE(p.list->rowCount(), 0);
        QCOMPARE(afterOk.name, typed.name);
        QCOMPARE(afterOk.path, typed.path);
        QCOMPARE(afterOk.parameters, typed.parameters);
    }
}

void TestApplicationList::editTakesNewPathAndIcon()
{
    Programs p;
    const QString first = p.file(u"first.exe"_s);
    const QString second = p.file(u"second.exe"_s);
    p.f.icons.colours = {{first, Qt::red}, {second, Qt::blue}};
    p.f.add({u"Nawigacja"_s, first, u"-f"_s});

    p.clickRow(0);
    p.f.files.answers = {QString(), second};
    QString pathAfterCancel;
    p.f.withDialog("ApplicationEdit", [&] {
        QToolButton* browse = p.f.dialog()->findChild<QToolButton*>(u"SelectFile"_s);
        QTest::mouseClick(browse, Qt::LeftButton);
        pathAfterCancel = p.f.fields().path;
        QTest::mouseClick(browse, Qt::LeftButton);
        p.f.pressOk();
    });

    QCOMPARE(p.f.files.opened, 2);
    QCOMPARE(pathAfterCancel, first);
    QCOMPARE(p.list->rowCount(), 1);
    QCOMPARE(p.column(0), QStringList {u"Nawigacja"_s});
    QCOMPARE(p.column(1), QStringList {second});
    QCOMPARE(p.column(2), QStringList {u"-f"_s});
    QCOMPARE(p.iconColour(0), QColor(Qt::blue));
}

void TestApplicationList::addOpensEmpty()
{
    Programs p;
    p.f.add({u"Nawigacja"_s, p.file(u"nav.exe"_s), u"-f"_s});
    p.clickRow(0);

    ConfiguratorFixture::DialogFields shown[2];
    p.f.withDialog("ApplicationAdd", [&] {
        shown[0] = p.f.fields();
        p.f.fill({u"porzucony"_s, u"/tmp/x"_s, u"-y"_s});
    });
    p.f.withDialog("ApplicationAdd", [&] { shown[1] = p.f.fields(); });

    for (const ConfiguratorFixture::DialogFields& fields : shown) {
        QCOMPARE(fields.name, QString());
        QCOMPARE(fields.path, QString());
        QCOMPARE(fields.parameters, QString());
    }
    QCOMPARE(p.list->rowCount(), 1);
}

void TestApplicationList::editActsOnSelectedRowWithItsValues()
{
    Programs p;
    const QString a = p.file(u"a.exe"_s);
    p.f.add({u"A"_s, a, u"-a"_s});
    p.f.add({u"B"_s, p.file(u"b.exe"_s), QString()});
    p.clickRow(0);
    p.f.add({u"C"_s, p.file(u"c.exe"_s), QString()});
    QCOMPARE(p.column(0), (QStringList {u"A"_s, u"B"_s, u"C"_s}));

    // A cancelled edit leaves the row as stored, and the next edit starts from the stored values.
    p.f.withDialog("ApplicationEdit", [&] { p.f.fill({u"porzucony"_s, QString(), QString()}); });
    ConfiguratorFixture::DialogFields shown;
    p.f.withDialog("ApplicationEdit", [&] {
        shown = p.f.fields();
        p.f.field("ApplicationName")->setText(u"A2"_s);
        p.f.pressOk();
    });

    QCOMPARE(shown.name, u"A"_s);
    QCOMPARE(shown.path, a);
    QCOMPARE(shown.parameters, u"-a"_s);
    QCOMPARE(p.column(0), (QStringList {u"A2"_s, u"B"_s, u"C"_s}));
}

void TestApplicationList::refusesProgramBeyondLimit()
{
    ConfiguratorFixture f;
    SettingsText settings;
    settings.section("Application").set("Count", 255);
    for (int i = 0; i < 255; ++i) {
        settings.set("Name[" + QByteArray::number(i) + ']', 'P' + QByteArray::number(i));
    }
    f.writeSettings(settings);
    f.open();
    QCOMPARE(f.find<QTableWidget>("ApplicationList")->rowCount(), 255);

    QTest::mouseClick(f.find<QToolButton>("ApplicationAdd"), Qt::LeftButton);

    QVERIFY(!f.dialog()->isVisible());
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown.at(0).text, u"Lista może zawierać najwyżej 255 pozycji."_s);
    QCOMPARE(f.find<QTableWidget>("ApplicationList")->rowCount(), 255);
}

QTEST_MAIN(TestApplicationList)
#include "TestApplicationList.moc"

// Keys that no screen reader takes for itself: Enter and F2 on a selected program open its dialog,
// and in the dialog Alt+Down and F4 in the path field open the file chooser.
void TestApplicationList::keysOpenWhatTheButtonsOpen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("chooserKey");
    QTest::addColumn<Qt::KeyboardModifiers>("chooserModifiers");
    QTest::newRow("Enter, Alt+Down") << int(Qt::Key_Return) << int(Qt::Key_Down)
                                     << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("F2, F4") << int(Qt::Key_F2) << int(Qt::Key_F4) << Qt::KeyboardModifiers();
}

void TestApplicationList::keysOpenWhatTheButtonsOpen()
{
    QFETCH(int, key);
    QFETCH(int, chooserKey);
    QFETCH(Qt::KeyboardModifiers, chooserModifiers);
    Programs p;
    p.f.add({u"A"_s, p.file(u"a.exe"_s), QString()});
    p.f.add({u"B"_s, p.file(u"b.exe"_s), QString()});
    const QString chosen = p.file(u"c.exe"_s);
    p.f.files.answers = {chosen};
    p.clickRow(1);
    p.list->setFocus();

    ConfiguratorFixture::DialogFields shown;
    QTimer::singleShot(0, p.list, [&] {
        shown = p.f.fields();
        QLineEdit* path = p.f.field("Path");
        path->setFocus();
        QTest::keyClick(path, Qt::Key(chooserKey), chooserModifiers);
        p.f.pressOk();
    });
    QTest::keyClick(p.list, Qt::Key(key));

    QCOMPARE(shown.name, u"B"_s);
    QCOMPARE(p.f.files.opened, 1);
    QCOMPARE(p.column(1), (QStringList {p.f.dir.filePath(u"a.exe"_s), chosen}));
}

// The list's own menu, opened by the keys that open a context menu, does what "+", "E" and "-" do.
void TestApplicationList::listMenuAddsChangesRemoves()
{
    Programs p;
    p.f.add({u"A"_s, p.file(u"a.exe"_s), QString()});
    p.f.add({u"B"_s, p.file(u"b.exe"_s), QString()});
    p.clickRow(0);
    QApplication::setActiveWindow(p.f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(p.f.window.get()));
    p.list->setFocus();
    const auto choose = [&](Qt::KeyboardModifiers modifiers, int key, const QString& entry) {
        QTimer::singleShot(0, p.list, [&, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QStringList texts;
            for (QAction* action : menu->actions()) {
                texts.append(action->text());
                if (action->text() == entry) {
                    menu->setActiveAction(action);
                }
            }
            QCOMPARE(texts, (QStringList {u"Dodaj…"_s, u"Edytuj…"_s, u"Usuń"_s}));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(p.list, Qt::Key(key), modifiers);
    };

    bool editShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, p.list, [&] {
        if (p.f.dialog()->isVisible()) {
            editShown = p.f.fields().name == u"A"_s;
            p.f.dialog()->reject();
        }
    });
    watch.start(10);
    choose(Qt::ShiftModifier, Qt::Key_F10, u"Edytuj…"_s);
    QVERIFY(editShown);
    watch.stop();

    QApplication::setActiveWindow(p.f.window.get());
    p.list->setFocus();
    choose({}, Qt::Key_Menu, u"Usuń"_s);
    QCOMPARE(p.column(0), (QStringList {u"B"_s}));
}
