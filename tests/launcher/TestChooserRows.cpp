#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "launcher/ChooserRows.h"

using namespace Qt::StringLiterals;
using Launcher::ChooserRows;

// The chooser's rows on their own, without a launcher window.
class TestChooserRows final : public QObject
{
    Q_OBJECT

private slots:
    void rowsStackAndFitTheBox();
    void clickNamesTheRowsButton();
    void keysStartTheFocusedRow_data();
    void keysStartTheFocusedRow();
};

namespace {

QIcon filled(const QColor& colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

void TestChooserRows::rowsStackAndFitTheBox()
{
    ChooserRows box;
    box.resize(240, 180);
    box.addRow(u"Nawigacja"_s, filled(Qt::red));
    box.addRow(u"Mapy"_s, QIcon());
    box.addRow(u"Trzeci"_s, filled(Qt::blue));
    QCOMPARE(box.count(), 3);

    for (int i = 0; i < 3; ++i) {
        const auto* row = box.findChild<QFrame*>(u"ChooserRow%1"_s.arg(i));
        QVERIFY(row);
        QCOMPARE(row->parent(), &box);
        QCOMPARE(row->geometry(), QRect(0, 36 * i, 240, 36));
        const auto* button = row->findChild<QPushButton*>(u"ChooserButton%1"_s.arg(i));
        QVERIFY(button);
        QCOMPARE(button->geometry(), QRect(36, 2, 202, 32));
        QCOMPARE(button->property("Tag").toInt(), i);
    }
    const auto* image = box.findChild<QLabel*>(u"ChooserImage0"_s);
    QVERIFY(image);
    QCOMPARE(image->geometry(), QRect(2, 2, 32, 32));
    QCOMPARE(image->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
    QVERIFY(!box.findChild<QLabel*>(u"ChooserImage1"_s));
    QCOMPARE(box.findChild<QPushButton*>(u"ChooserButton1"_s)->text(), u"Mapy"_s);

    // Rows keep their height and place; only their width follows the box, and only when told.
    box.resize(400, 50);
    QCOMPARE(box.findChild<QFrame*>(u"ChooserRow2"_s)->width(), 240);
    box.fitRows();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(box.findChild<QFrame*>(u"ChooserRow%1"_s.arg(i))->geometry(), QRect(0, 36 * i, 400, 36));
        QCOMPARE(box.findChild<QPushButton*>(u"ChooserButton%1"_s.arg(i))->geometry(), QRect(36, 2, 362, 32));
    }
}

void TestChooserRows::clickNamesTheRowsButton()
{
    ChooserRows box;
    box.addRow(u"A"_s, QIcon());
    box.addRow(u"B"_s, QIcon());
    QList<QPushButton*> clicked;
    connect(&box, &ChooserRows::launchClicked, this, [&clicked](QPushButton* button) { clicked.append(button); });
    auto* second = box.findChild<QPushButton*>(u"ChooserButton1"_s);
    second->click();
    QCOMPARE(clicked, QList<QPushButton*>({second}));
}

void TestChooserRows::keysStartTheFocusedRow_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("starts");
    QTest::newRow("Space") << Qt::Key_Space << Qt::KeyboardModifiers() << true;
    QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers() << true;
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("Ctrl+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("a letter") << Qt::Key_A << Qt::KeyboardModifiers() << false;
}

void TestChooserRows::keysStartTheFocusedRow()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, starts);
    ChooserRows box;
    box.resize(240, 180);
    box.addRow(u"A"_s, QIcon());
    box.addRow(u"B"_s, QIcon());
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    auto* second = box.findChild<QPushButton*>(u"ChooserButton1"_s);
    second->setFocus();
    QList<QPushButton*> clicked;
    connect(&box, &ChooserRows::launchClicked, this, [&clicked](QPushButton* button) { clicked.append(button); });

    QTest::keyClick(second, key, modifiers);
    QCOMPARE(clicked, starts ? QList<QPushButton*>({second}) : QList<QPushButton*>());
    // Held down, the key starts the program once.
    clicked.clear();
    QTest::keyPress(second, key, modifiers);
    QKeyEvent repeated(QEvent::KeyPress, key, modifiers, QString(), true);
    QCoreApplication::sendEvent(second, &repeated);
    QTest::keyRelease(second, key, modifiers);
    QCOMPARE(clicked.size(), starts ? 1 : 0);
}

QTEST_MAIN(TestChooserRows)
#include "TestChooserRows.moc"
