#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "configurator/ConfiguratorFixture.h"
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
    Editor(const QByteArray& name, const QByteArrayList& entered)
    {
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
};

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
}

QTEST_MAIN(TestCommandListEditor)
#include "TestCommandListEditor.moc"
