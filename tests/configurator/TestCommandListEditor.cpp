#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QToolButton>

#include "configurator/ConfiguratorFixture.h"
#include "receiver/CommandCatalogue.h"
#include "receiver/CommandForm.h"
#include "support/SettingsText.h"

using namespace Qt::StringLiterals;

// Both editors behave alike; every case runs on each of them.
class TestCommandListEditor final : public QObject
{
    Q_OBJECT

private slots:
    void enterAppendsCommands_data() { editors(); }
    void enterAppendsCommands();
    void selectChangeAndEdit_data() { editors(); }
    void selectChangeAndEdit();
    void deleteKeepsButtonsAndText_data() { editors(); }
    void deleteKeepsButtonsAndText();
    void clickOnEmptyPartClearsText_data() { editors(); }
    void clickOnEmptyPartClearsText();
    void uncheckedEditorKeepsEditAndDelete_data() { editors(); }
    void uncheckedEditorKeepsEditAndDelete();
    void refusesCommandBeyondLimit_data() { editors(); }
    void refusesCommandBeyondLimit();
    void boxTakesNoMoreThanAReadGivesWhole_data() { editors(); }
    void boxTakesNoMoreThanAReadGivesWhole();
    void marksRowsWithTheirReason_data();
    void marksRowsWithTheirReason();
    void markFollowsTheRowsText_data() { editors(); }
    void markFollowsTheRowsText();
    void okAsksAboutUnreadableCommands();
    void okAskNamesAtMostTenCommands();
    void okAsksAboutAWrongChecksum();
    void insertingACommandThePortCannotUndoWarns();
    void checksumPutRightInTheListOnly_data();
    void checksumPutRightInTheListOnly();
    void insertMenuHoldsTheListsCatalogue_data() { editors(); }
    void insertMenuHoldsTheListsCatalogue();
    void insertGoesAfterTheSelection_data() { editors(); }
    void insertGoesAfterTheSelection();
    void insertMenuByKeyboard_data();
    void insertMenuByKeyboard();
    void insertButtonsCoverNoCaption();

private:
    static void editors()
    {
        QTest::addColumn<QByteArray>("editor");
        QTest::newRow("SendBefore") << QByteArray("SendBefore");
        QTest::newRow("SendAfter") << QByteArray("SendAfter");
    }
};

namespace {

// The controls of one editor, in a window opened without a settings file.
struct Editor
{
    ConfiguratorFixture f;
    QLineEdit* text = nullptr;
    QToolButton* add = nullptr;
    QToolButton* edit = nullptr;
    QToolButton* remove = nullptr;
    QTableWidget* commands = nullptr;
    QCheckBox* box = nullptr;

    // Entered through the text box, as a user would.
    Editor(const QByteArray& listName, const QByteArrayList& entered, const QByteArray& settings = QByteArray())
        : name(listName)
    {
        if (!settings.isEmpty()) {
            f.writeSettings(settings);
        }
        f.open();
        text = f.find<QLineEdit>(name + "Text");
        add = f.find<QToolButton>(name + "Add");
        edit = f.find<QToolButton>(name + "Edit");
        remove = f.find<QToolButton>(name + "Delete");
        commands = f.find<QTableWidget>(name + "Commands");
        box = f.find<QCheckBox>(name);
        for (const QByteArray& command : entered) {
            text->setText(QString::fromUtf8(command));
            QTest::keyClick(text, Qt::Key_Return);
        }
    }

    QStringList rows() const
    {
        QStringList result;
        for (int row = 0; row < commands->rowCount(); ++row) {
            result.append(commands->item(row, 0)->text());
        }
        return result;
    }

    int selectedRow() const
    {
        const QModelIndexList selected = commands->selectionModel()->selectedRows();
        return selected.isEmpty() ? -1 : selected.constFirst().row();
    }

    void clickRow(int row) const
    {
        QTest::mouseClick(
            commands->viewport(), Qt::LeftButton, {}, commands->visualRect(commands->model()->index(row, 0)).center());
    }

    void clickEmptyPart() const
    {
        QTest::mouseClick(commands->viewport(), Qt::LeftButton, {}, QPoint(10, commands->viewport()->height() - 3));
    }

    void type(const QString& command) const
    {
        text->clear();
        QTest::keyClicks(text, command);
    }

    QToolButton* insert() const { return f.find<QToolButton>(name + "Insert"); }
    QMenu* catalogue() const { return f.find<QMenu>(name + "Catalogue"); }
    QAction* fixChecksum() const { return f.find<QAction>(name + "FixChecksum"); }

    // The catalogue's entry of that title, as the menu offers it.
    QAction* entry(const QString& title) const
    {
        for (const QAction* family : catalogue()->actions()) {
            for (QAction* action : family->menu()->actions()) {
                if (action->text() == title) {
                    return action;
                }
            }
        }
        qFatal("no entry %s", qPrintable(title));
    }

    void activate() const
    {
        f.window->activateWindow();
        if (!QTest::qWaitForWindowActive(f.window.get())) {
            qFatal("the configurator window was not activated");
        }
    }

    QByteArray name;
};

// Runs inMenu with the menu that opens while opening runs (a menu's exec returns once it closes);
// false if none opened.
bool withPopup(const std::function<void()>& opening, const std::function<void(QMenu*)>& inMenu)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        shown = true;
        inMenu(menu);
        while (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            open->close();
        }
    });
    opening();
    return shown;
}

// The catalogue's entries for one list.
QList<CatalogueEntry> catalogueFor(const QByteArray& editor)
{
    QList<CatalogueEntry> entries;
    for (const CatalogueEntry& entry : builtInCatalogue()) {
        if (commandListSection(entry.list) == editor) {
            entries.append(entry);
        }
    }
    return entries;
}

} // namespace

void TestCommandListEditor::enterAppendsCommands()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {"AT"});
    e.text->setFocus();

    e.type(u"AT+ON"_s);
    QTest::keyClick(e.text, Qt::Key_Return);
    QCOMPARE(e.rows(), (QStringList {u"AT"_s, u"AT+ON"_s}));
    QCOMPARE(e.text->text(), QString());
    QVERIFY(e.text->hasFocus());

    QTest::keyClick(e.text, Qt::Key_Enter);
    e.type(u"  spaced  "_s);
    QTest::mouseClick(e.add, Qt::LeftButton);
    e.type(u" "_s);
    QTest::keyClick(e.text, Qt::Key_Enter);
    QCOMPARE(e.rows(), (QStringList {u"AT"_s, u"AT+ON"_s, u"  spaced  "_s, u" "_s}));
    QCOMPARE(e.selectedRow(), -1);

    QTest::mouseClick(e.f.find<QPushButton>("OK"), Qt::LeftButton);
    QVERIFY(e.f.settings().contains(SettingsText().commands(editor, {"AT", "AT+ON", "  spaced  ", " "}).bytes()));
}

void TestCommandListEditor::selectChangeAndEdit()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {"one", "two", "three"});

    e.clickRow(0);
    e.clickRow(1);
    QCOMPARE(e.selectedRow(), 1);
    QCOMPARE(e.text->text(), u"two"_s);
    QVERIFY(e.edit->isEnabled());
    QVERIFY(e.remove->isEnabled());

    e.type(u"TWO"_s);
    e.clickRow(1);
    QCOMPARE(e.text->text(), u"TWO"_s);
    QTest::mouseClick(e.edit, Qt::LeftButton);
    QCOMPARE(e.rows(), (QStringList {u"one"_s, u"TWO"_s, u"three"_s}));
    QCOMPARE(e.text->text(), u"TWO"_s);
    QCOMPARE(e.selectedRow(), 1);

    QTest::mouseClick(e.add, Qt::LeftButton);
    QCOMPARE(e.rows(), (QStringList {u"one"_s, u"TWO"_s, u"three"_s, u"TWO"_s}));

    // An empty text changes nothing.
    QTest::mouseClick(e.edit, Qt::LeftButton);
    QCOMPARE(e.rows().at(1), u"TWO"_s);
}

void TestCommandListEditor::deleteKeepsButtonsAndText()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {"one", "two", "three"});

    e.clickRow(1);
    e.type(u"typed"_s);
    QTest::mouseClick(e.remove, Qt::LeftButton);
    QCOMPARE(e.rows(), (QStringList {u"one"_s, u"three"_s}));
    QCOMPARE(e.selectedRow(), -1);
    QVERIFY(e.edit->isEnabled());
    QVERIFY(e.remove->isEnabled());
    QCOMPARE(e.text->text(), u"typed"_s);

    e.clickRow(0);
    QTest::mouseClick(e.remove, Qt::LeftButton);
    QCOMPARE(e.text->text(), u"one"_s);
    QTest::mouseClick(e.edit, Qt::LeftButton);
    QTest::mouseClick(e.remove, Qt::LeftButton);
    QCOMPARE(e.rows(), QStringList {u"three"_s});
    QTest::mouseClick(e.add, Qt::LeftButton);
    QCOMPARE(e.rows(), (QStringList {u"three"_s, u"one"_s}));
}

void TestCommandListEditor::clickOnEmptyPartClearsText()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {"one"});

    e.clickRow(0);
    e.type(u"half-typed"_s);
    e.clickRow(0);
    QCOMPARE(e.text->text(), u"half-typed"_s);

    e.clickEmptyPart();
    QCOMPARE(e.selectedRow(), -1);
    QVERIFY(!e.edit->isEnabled());
    QVERIFY(!e.remove->isEnabled());
    QCOMPARE(e.text->text(), QString());
}

void TestCommandListEditor::uncheckedEditorKeepsEditAndDelete()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {"one", "two"});

    e.clickRow(0);
    QTest::mouseClick(e.box, Qt::LeftButton);
    QVERIFY(!e.text->isEnabled());
    QVERIFY(!e.add->isEnabled());
    QVERIFY(!e.commands->isEnabled());
    QVERIFY(!e.insert()->isEnabled());
    QVERIFY(e.edit->isEnabled());
    QVERIFY(e.remove->isEnabled());

    QTest::mouseClick(e.remove, Qt::LeftButton);
    QCOMPARE(e.rows(), QStringList {u"two"_s});
}

void TestCommandListEditor::refusesCommandBeyondLimit()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, QByteArrayList(255, "AT"));
    QCOMPARE(e.commands->rowCount(), 255);

    e.type(u"one too many"_s);
    QTest::keyClick(e.text, Qt::Key_Return);
    QCOMPARE(e.commands->rowCount(), 255);
    QCOMPARE(e.text->text(), u"one too many"_s);
    QCOMPARE(e.f.prompts.shown.size(), 1);
    QCOMPARE(e.f.prompts.shown.at(0).text, u"Lista może zawierać najwyżej 255 pozycji."_s);
    QCOMPARE(e.f.prompts.shown.at(0).caption, u"Trovenix"_s);

    // Nor does the catalogue add one.
    e.clickRow(1);
    e.entry(catalogueFor(editor).constFirst().title)->trigger();
    QCOMPARE(e.commands->rowCount(), 255);
    QCOMPARE(e.f.prompts.shown.size(), 2);
    QCOMPARE(e.f.prompts.shown.at(1).text, e.f.prompts.shown.at(0).text);
}

void TestCommandListEditor::boxTakesNoMoreThanAReadGivesWhole()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {});

    // Counted in the bytes stored: "ł" takes two.
    e.text->setText(QString(MaxCommandLength, u'A'));
    QTest::keyClick(e.text, Qt::Key_B);
    QCOMPARE(e.text->text(), QString(MaxCommandLength, u'A'));
    e.text->setText(QString(1023, u'ł'));
    // Inserted as typing inserts it.
    e.text->insert(u"ł"_s);
    QCOMPARE(e.text->text(), QString(1023, u'ł'));
    QTest::keyClicks(e.text, u"a"_s);
    QCOMPARE(e.text->text(), QString(1023, u'ł') + u'a');

    // A longer paste is refused whole rather than cut where nobody sees.
    e.text->clear();
    QGuiApplication::clipboard()->setText(QString(3000, u'C'));
    QTest::keyClick(e.text, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e.text->text(), QString());

    // A longer text put into the box can still be shortened.
    e.text->setText(QString(3000, u'D'));
    QTest::keyClick(e.text, Qt::Key_Backspace);
    QCOMPARE(e.text->text(), QString(2999, u'D'));
}

void TestCommandListEditor::marksRowsWithTheirReason_data()
{
    const QString remedy
        = u" Poprawia ją „Popraw sumę kontrolną” w menu listy (prawy przycisk myszy lub klawisz Menu)."_s;
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("note");
    QTest::newRow("text") << QByteArray("AT+CGPS=1") << QString();
    QTest::newRow("other text after !") << QByteArray("!FOO 00") << QString();
    QTest::newRow("bytes") << QByteArray("!hex b5 62") << QString();
    QTest::newRow("frame") << QByteArray("!UBX CFG-RST 00 00 08 00") << QString();
    QTest::newRow("wait") << QByteArray("!WAIT 500") << QString();
    QTest::newRow("good sentence") << QByteArray("$PMTK000*32") << QString();
    QTest::newRow("odd digits") << QByteArray("!HEX b5 6")
                                << u"To polecenie jest pomijane przy wysyłaniu: nieparzysta liczba cyfr szesnastkowych "
                                   u"w „6”."_s;
    QTest::newRow("no hex digit") << QByteArray("!UBX 06 0G")
                                  << u"To polecenie jest pomijane przy wysyłaniu: „G” nie jest cyfrą szesnastkową."_s;
    QTest::newRow("wait too long") << QByteArray(
        "!WAIT 60001") << u"To polecenie jest pomijane przy wysyłaniu: %1."_s.arg(parseCommand("!WAIT 60001").problem);
    QTest::newRow("unknown message") << QByteArray("!UBX CFG-NOPE 00")
                                     << u"To polecenie jest pomijane przy wysyłaniu: %1."_s.arg(
                                            parseCommand("!UBX CFG-NOPE 00").problem);
    QTest::newRow("checksum missing") << QByteArray("$PMTK000")
                                      << u"Polecenie nie ma sumy kontrolnej: powinno kończyć się na „*32”."_s + remedy;
    QTest::newRow("checksum wrong") << QByteArray("$PMTK161,0*29")
                                    << u"Polecenie ma błędną sumę kontrolną „*29”: prawidłowa to „*28”."_s + remedy;
}

// Loaded from the file, typed into the box, and in both lists alike; the text as written.
void TestCommandListEditor::marksRowsWithTheirReason()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, note);
    const QByteArray stored = SettingsText().commands("SendBefore", {command}).commands("SendAfter", {command});
    for (const QByteArray& editor : {QByteArray("SendBefore"), QByteArray("SendAfter")}) {
        Editor e(editor, {command}, stored);
        QCOMPARE(e.commands->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            const QTableWidgetItem* item = e.commands->item(row, 0);
            QCOMPARE(item->text(), QString::fromLatin1(command));
            QCOMPARE(item->toolTip(), note);
            QCOMPARE(item->data(Qt::AccessibleDescriptionRole).toString(), note);
            QCOMPARE(item->icon().isNull(), note.isEmpty());
        }
    }
}

void TestCommandListEditor::markFollowsTheRowsText()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {"AT", "!HEX 0"});
    QVERIFY(!e.commands->item(1, 0)->toolTip().isEmpty());

    e.clickRow(1);
    e.type(u"!HEX 00"_s);
    QTest::mouseClick(e.edit, Qt::LeftButton);
    QCOMPARE(e.commands->item(1, 0)->toolTip(), QString());
    QVERIFY(e.commands->item(1, 0)->icon().isNull());

    e.clickRow(0);
    e.type(u"$GPGGA"_s);
    QTest::mouseClick(e.edit, Qt::LeftButton);
    QVERIFY(e.commands->item(0, 0)->toolTip().contains(u"nie ma sumy kontrolnej"_s));
    QVERIFY(!e.commands->item(0, 0)->icon().isNull());
}

void TestCommandListEditor::okAsksAboutUnreadableCommands()
{
    const QByteArray stored
        = SettingsText().commands("SendBefore", {"AT", "!HEX 0", "$PMTK000"}).commands("SendAfter", {"!wait 70000"});
    Editor e("SendBefore", {}, stored);
    auto* ok = e.f.find<QPushButton>("OK");

    e.f.prompts.answers = {Prompts::Answer::No};
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(e.f.prompts.shown.size(), 1);
    const Prompts::Prompt asked = e.f.prompts.shown.at(0);
    QCOMPARE(asked.text,
             commandProblemText(CommandList::Before, 2, parseCommand("!HEX 0").problem) + u'\n'
                 + commandProblemText(CommandList::After, 1, parseCommand("!wait 70000").problem)
                 + u"\n\nZapisać ustawienia mimo to? Polecenia zostaną zapisane tak, jak je wpisano."_s);
    QCOMPARE(asked.caption, u"Trovenix - Konfigurator"_s);
    QCOMPARE(asked.icon, Prompts::Icon::Warning);
    QCOMPARE(asked.buttons, Prompts::Buttons::YesNo);
    QCOMPARE(asked.defaultAnswer, Prompts::Answer::No);
    QCOMPARE(e.f.ended->count(), 0);
    QCOMPARE(e.f.settings(), stored);
    QVERIFY(e.f.window->isVisible());

    // Put right in the window, the question is not asked again for it.
    e.clickRow(1);
    e.type(u"!HEX 00"_s);
    QTest::mouseClick(e.edit, Qt::LeftButton);
    e.f.prompts.answers = {Prompts::Answer::Yes};
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(e.f.prompts.shown.size(), 2);
    QCOMPARE(e.f.prompts.shown.at(1).text,
             commandProblemText(CommandList::After, 1, parseCommand("!wait 70000").problem)
                 + u"\n\nZapisać ustawienia mimo to? Polecenia zostaną zapisane tak, jak je wpisano."_s);
    QCOMPARE(e.f.ended->count(), 1);
    const QByteArray saved = e.f.settings();
    QVERIFY(saved.contains(SettingsText().commands("SendBefore", {"AT", "!HEX 00", "$PMTK000"}).bytes()));
    QVERIFY(saved.contains(SettingsText().commands("SendAfter", {"!wait 70000"}).bytes()));
}

void TestCommandListEditor::okAskNamesAtMostTenCommands()
{
    // An odd number of digits each.
    const auto command = [](int i) { return "!HEX " + QByteArray(2 * i + 1, '1'); };
    QByteArrayList commands;
    for (int i = 0; i < 12; ++i) {
        commands.append(command(i));
    }
    Editor e("SendAfter", {}, SettingsText().commands("SendAfter", commands));
    e.f.prompts.answers = {Prompts::Answer::Yes};
    QTest::mouseClick(e.f.find<QPushButton>("OK"), Qt::LeftButton);
    const QStringList text = e.f.prompts.shown.at(0).text.split(u'\n');
    QCOMPARE(text.size(), 13);
    QCOMPARE(text.at(9), commandProblemText(CommandList::After, 10, parseCommand(command(9)).problem));
    QCOMPARE(text.at(10), u"Poleceń pomijanych jest więcej: razem 12."_s);
    QCOMPARE(e.f.ended->count(), 1);
}

void TestCommandListEditor::okAsksAboutAWrongChecksum()
{
    // The receiver ignores it, so it stays on; a missing checksum is the receiver's own choice.
    const QByteArray stored = SettingsText().commands("SendAfter", {"$PMTK000", "$PMTK161,0*29"});
    Editor e("SendAfter", {}, stored);
    e.f.prompts.answers = {Prompts::Answer::No};
    QTest::mouseClick(e.f.find<QPushButton>("OK"), Qt::LeftButton);
    QCOMPARE(e.f.prompts.shown.size(), 1);
    QCOMPARE(e.f.prompts.shown.at(0).text,
             u"Polecenie nr 2 z listy poleceń po zamknięciu aplikacji ma błędną sumę kontrolną „*29”, prawidłowa to "
             u"„*28”: odbiornik je zignoruje.\n\nZapisać ustawienia mimo to? Polecenia zostaną zapisane tak, jak je "
             u"wpisano."_s);
    QCOMPARE(e.f.ended->count(), 0);
    QCOMPARE(e.f.settings(), stored);
}

void TestCommandListEditor::insertingACommandThePortCannotUndoWarns()
{
    Editor e("SendAfter", {});
    const QList<CatalogueEntry> entries = catalogueFor("SendAfter");
    const auto hibernation = std::find_if(
        entries.begin(), entries.end(), [](const CatalogueEntry& entry) { return entry.command == "$PSRF117,16*0B"; });
    QVERIFY(hibernation != entries.end());
    QVERIFY(!hibernation->portWakes);
    e.entry(hibernation->title)->trigger();
    QCOMPARE(e.rows(), QStringList {u"$PSRF117,16*0B"_s});
    QCOMPARE(e.f.prompts.shown.size(), 1);
    QCOMPARE(e.f.prompts.shown.at(0).text,
             u"Hibernacja (PSRF117): Przełącza odbiornik w hibernację; polecenie przez port go nie obudzi, dopiero "
             u"impuls na wyprowadzeniu ON_OFF."_s);
    QCOMPARE(e.f.prompts.shown.at(0).icon, Prompts::Icon::Warning);
    // Any other entry goes in without a word.
    e.entry(entries.constFirst().title)->trigger();
    QCOMPARE(e.f.prompts.shown.size(), 1);
}

void TestCommandListEditor::checksumPutRightInTheListOnly_data()
{
    QTest::addColumn<QByteArray>("editor");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("action"); // empty: not offered
    QTest::addColumn<QByteArray>("fixed");
    QTest::newRow("missing, Menu key") << QByteArray("SendBefore") << int(Qt::Key_Menu) << Qt::KeyboardModifiers()
                                       << QByteArray("$PMTK000") << u"Popraw sumę kontrolną na *32"_s
                                       << QByteArray("$PMTK000*32");
    QTest::newRow("wrong, Shift+F10") << QByteArray("SendAfter") << int(Qt::Key_F10)
                                      << Qt::KeyboardModifiers(Qt::ShiftModifier) << QByteArray("$PMTK161,0*29")
                                      << u"Popraw sumę kontrolną na *28"_s << QByteArray("$PMTK161,0*28");
    QTest::newRow("good") << QByteArray("SendBefore") << int(Qt::Key_Menu) << Qt::KeyboardModifiers()
                          << QByteArray("$PMTK000*32") << QString() << QByteArray("$PMTK000*32");
    QTest::newRow("no sentence") << QByteArray("SendAfter") << int(Qt::Key_F10)
                                 << Qt::KeyboardModifiers(Qt::ShiftModifier) << QByteArray("!UBX 06 04 00 00 08 00")
                                 << QString() << QByteArray("!UBX 06 04 00 00 08 00");
}

// From the keyboard, as the list's context menu offers it: the selected row changes, the file only
// on OK.
void TestCommandListEditor::checksumPutRightInTheListOnly()
{
    QFETCH(QByteArray, editor);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QByteArray, command);
    QFETCH(QString, action);
    QFETCH(QByteArray, fixed);
    const QByteArray stored = SettingsText().commands(editor, {"AT", command});
    Editor e(editor, {}, stored);
    e.activate();
    e.commands->setFocus();
    e.clickRow(1);

    QVERIFY(withPopup([&] { QTest::keyClick(e.commands, Qt::Key(key), modifiers); },
                      [&](QMenu* menu) {
                          QVERIFY(menu->actions().contains(e.fixChecksum()));
                          QCOMPARE(e.fixChecksum()->isEnabled(), !action.isEmpty());
                          if (!action.isEmpty()) {
                              QCOMPARE(e.fixChecksum()->text(), action);
                              // Down to the entry, past the entries that add, change and remove.
                              for (int i = 0; i < menu->actions().size() && menu->activeAction() != e.fixChecksum();
                                   ++i) {
                                  QTest::keyClick(menu, Qt::Key_Down);
                              }
                              QCOMPARE(menu->activeAction(), e.fixChecksum());
                              QTest::keyClick(menu, Qt::Key_Return);
                          }
                      }));
    QCOMPARE(e.rows(), (QStringList {u"AT"_s, QString::fromLatin1(fixed)}));
    QCOMPARE(e.text->text(), QString::fromLatin1(fixed));
    QCOMPARE(e.commands->item(1, 0)->toolTip(), QString());
    QCOMPARE(e.selectedRow(), 1);

    QCOMPARE(e.f.settings(), stored);
    QTest::mouseClick(e.f.find<QPushButton>("OK"), Qt::LeftButton);
    QVERIFY(e.f.prompts.shown.isEmpty());
    QVERIFY(e.f.settings().contains(SettingsText().commands(editor, {"AT", fixed}).bytes()));
}

void TestCommandListEditor::insertMenuHoldsTheListsCatalogue()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {});
    QVERIFY(e.insert()->text().startsWith(u"Wstaw"_s));
    QVERIFY(!e.insert()->accessibleName().isEmpty());
    QVERIFY(!e.insert()->accessibleDescription().isEmpty());
    QCOMPARE(e.insert()->focusPolicy(), Qt::TabFocus);
    QVERIFY(e.catalogue()->toolTipsVisible());

    // Families in the catalogue's order, each with its entries for this list and no other.
    const QList<CatalogueEntry> entries = catalogueFor(editor);
    QVERIFY(!entries.isEmpty());
    QStringList families;
    for (const CatalogueEntry& entry : entries) {
        if (!families.contains(entry.family)) {
            families.append(entry.family);
        }
    }
    QStringList shownFamilies;
    qsizetype next = 0;
    for (const QAction* family : e.catalogue()->actions()) {
        shownFamilies.append(family->text());
        QVERIFY(family->menu()->toolTipsVisible());
        for (const QAction* action : family->menu()->actions()) {
            QVERIFY(next < entries.size());
            const CatalogueEntry& entry = entries.at(next++);
            QCOMPARE(family->text(), entry.family);
            QCOMPARE(action->text(), entry.title);
            QCOMPARE(action->toolTip(),
                     entry.description + u"\nPolecenie: "_s + QString::fromLatin1(entry.command) + u"\nŹródło: "_s
                         + entry.source);
        }
    }
    QCOMPARE(next, entries.size());
    QCOMPARE(shownFamilies, families);
}

void TestCommandListEditor::insertGoesAfterTheSelection()
{
    QFETCH(QByteArray, editor);
    Editor e(editor, {"one", "two"});
    const QList<CatalogueEntry> entries = catalogueFor(editor);
    QVERIFY(entries.size() >= 2);
    const QString first = QString::fromLatin1(entries.at(0).command);
    const QString second = QString::fromLatin1(entries.at(1).command);
    const QByteArray before = e.f.settings();

    // Clicked in the menu as the button opens it.
    e.clickRow(0);
    QVERIFY(withPopup([&] { QTest::mouseClick(e.insert(), Qt::LeftButton); },
                      [&](QMenu* menu) {
                          QCOMPARE(menu, e.catalogue());
                          e.entry(entries.at(0).title)->trigger();
                      }));
    QCOMPARE(e.rows(), (QStringList {u"one"_s, first, u"two"_s}));
    QCOMPARE(e.selectedRow(), 1);
    QCOMPARE(e.text->text(), first);
    QVERIFY(e.edit->isEnabled());

    // The next one follows it.
    e.entry(entries.at(1).title)->trigger();
    QCOMPARE(e.rows(), (QStringList {u"one"_s, first, second, u"two"_s}));
    QCOMPARE(e.selectedRow(), 2);

    // With nothing selected, at the end.
    e.clickEmptyPart();
    e.entry(entries.at(0).title)->trigger();
    QCOMPARE(e.rows(), (QStringList {u"one"_s, first, second, u"two"_s, first}));
    QCOMPARE(e.selectedRow(), 4);

    QCOMPARE(e.f.settings(), before);
    QTest::mouseClick(e.f.find<QPushButton>("OK"), Qt::LeftButton);
    QVERIFY(e.f.settings().contains(SettingsText()
                                        .set("Count", 5)
                                        .set("Command[0]", "one")
                                        .set("Command[1]", entries.at(0).command)
                                        .set("Command[2]", entries.at(1).command)
                                        .set("Command[3]", "two")
                                        .set("Command[4]", entries.at(0).command)
                                        .bytes()));
}

void TestCommandListEditor::insertMenuByKeyboard_data()
{
    QTest::addColumn<QByteArray>("editor");
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (const QByteArray& editor : {QByteArray("SendBefore"), QByteArray("SendAfter")}) {
        QTest::addRow("%s, Alt+W in the box", editor.constData())
            << editor << QByteArray("Text") << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::addRow("%s, Alt+W in the list", editor.constData())
            << editor << QByteArray("Commands") << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::addRow("%s, Space on the button", editor.constData())
            << editor << QByteArray("Insert") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    }
}

// The menu opened and an entry chosen with the keyboard alone: Down to the first family, Right into
// it, Enter on its first entry.
void TestCommandListEditor::insertMenuByKeyboard()
{
    QFETCH(QByteArray, editor);
    QFETCH(QByteArray, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Editor e(editor, {"one"});
    e.activate();
    auto* focused = e.f.find<QWidget>(editor + control);
    focused->setFocus(Qt::TabFocusReason);
    QVERIFY(focused->hasFocus());

    QVERIFY(withPopup([&] { QTest::keyClick(focused, Qt::Key(key), modifiers); },
                      [&](QMenu* menu) {
                          QCOMPARE(menu, e.catalogue());
                          QTest::keyClick(menu, Qt::Key_Down);
                          QTest::keyClick(menu, Qt::Key_Right);
                          auto* family = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                          QVERIFY(family && family != menu);
                          QTest::keyClick(family, Qt::Key_Return);
                      }));
    QCOMPARE(e.rows(), (QStringList {u"one"_s, QString::fromLatin1(catalogueFor(editor).at(0).command)}));
}

// Each button sits in room that another control leaves unused: none covers a caption, a box or a
// button, and its own caption fits.
void TestCommandListEditor::insertButtonsCoverNoCaption()
{
    ConfiguratorFixture f;
    f.open();
    for (const char* name : {"SendBeforeInsert", "SendAfterInsert"}) {
        const QToolButton* insert = f.find<QToolButton>(name);
        // The style draws the caption inside the button's frame.
        const int frame = insert->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, insert);
        QVERIFY2(insert->fontMetrics().horizontalAdvance(insert->text()) <= insert->width() - 2 * frame, name);
        for (const QWidget* other : f.window->findChildren<QWidget*>()) {
            if (other == insert || other->parentWidget() != f.window.get() || !other->isVisibleTo(f.window.get())
                || !other->geometry().intersects(insert->geometry())) {
                continue;
            }
            QRect used;
            if (const auto* box = qobject_cast<const QCheckBox*>(other)) {
                QStyleOptionButton option;
                option.initFrom(box);
                option.text = box->text();
                used = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
            } else if (const auto* label = qobject_cast<const QLabel*>(other)) {
                used = QRect(label->contentsRect().topLeft(),
                             QSize(label->fontMetrics().horizontalAdvance(label->text()), label->height()));
            } else {
                used = other->rect();
            }
            QVERIFY2(!used.translated(other->pos()).intersects(insert->geometry()),
                     qPrintable(QString::fromLatin1(name) + u" covers "_s + other->objectName()));
        }
    }
}

QTEST_MAIN(TestCommandListEditor)
#include "TestCommandListEditor.moc"
