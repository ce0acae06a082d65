#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "platform/Translations.h"

using namespace Qt::StringLiterals;

// Runs under LANG=pl_PL.UTF-8: the system's own buttons speak the user's language.
class TestTranslations final : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxButtonsArePolish();
};

void TestTranslations::messageBoxButtonsArePolish()
{
    installQtTranslations(*QCoreApplication::instance());
    QMessageBox box(QMessageBox::Question,
                    u"Trovenix"_s,
                    u"Czy chcesz wyłączyć GPS?"_s,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), u"Tak"_s);
    QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), u"Nie"_s);
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), u"Anuluj"_s);
}

QTEST_MAIN(TestTranslations)
#include "TestTranslations.moc"
