#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "configurator/ConfiguratorFixture.h"
#include "support/LauncherHarness.h"
#include "support/PeFixture.h"
#include "support/SettingsText.h"
#include "widgets/ProgramIcon.h"
#include "widgets/WindowFont.h"

using namespace Qt::StringLiterals;

// The two programs meet only in the settings file: what the configurator saves is what the
// launcher's chooser offers, in the same order and with the same icons.
class TestConfiguratorToChooser final : public QObject
{
    Q_OBJECT

private slots:
    void chooserShowsSavedProgramsInRowOrder();
    void captionsFitTheirControls();
};

void TestConfiguratorToChooser::chooserShowsSavedProgramsInRowOrder()
{
    LauncherHarness launcher;
    const auto executable = [&](const QString& name, const QColor& colour) {
        const QByteArray bytes
            = PeFixture::executable({false, {{{PeFixture::bmpIconImage(32, colour)}, QString(), 1}}}).bytes;
        QFile file(launcher.folder() + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(name));
        }
        return file.fileName();
    };
    FileProgramIcon programIcon;
    ConfiguratorFixture configurator;
    configurator.iconSource = &programIcon;
    configurator.open(launcher.dir.path());

    // Rows end up neither in the order they were first typed nor sorted.
    configurator.add({u"Zeta"_s, executable(u"zeta.exe"_s, Qt::red), u"-z"_s});
    configurator.add({u"Alfa"_s, executable(u"alfa.exe"_s, Qt::green), QString()});
    configurator.add({u"Mapa"_s, executable(u"mapa.exe"_s, Qt::blue), u"--pełny"_s});
    auto* list = configurator.find<QTableWidget>("ApplicationList");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QTest::mouseClick(configurator.find<QToolButton>("ApplicationDelete"), Qt::LeftButton);
    configurator.add({u"Beta"_s, executable(u"beta.exe"_s, Qt::yellow), QString()});
    QCOMPARE(list->item(0, 0)->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    QTest::mouseClick(configurator.find<QCheckBox>("Connect"), Qt::LeftButton);
    QTest::mouseClick(configurator.find<QPushButton>("OK"), Qt::LeftButton);
    QCOMPARE(configurator.ended->count(), 1);
    configurator.window.reset();

    // The launcher draws its icons with the same lookup as the configurator.
    launcher.realIcons = &programIcon;
    Launcher::TMain& chooser = launcher.create();
    chooser.FormCreate();
    QVERIFY(launcher.prompts.shown.isEmpty());
    QVERIFY(chooser.showMainWindow());
    QStringList buttons;
    for (int i = 0;; ++i) {
        const auto* button = chooser.findChild<QPushButton*>(u"ChooserButton%1"_s.arg(i));
        if (!button) {
            break;
        }
        buttons.append(button->text());
    }
    QCOMPARE(buttons, (QStringList {u"Zeta"_s, u"Mapa"_s, u"Beta"_s}));

    const auto* zetaIcon = chooser.findChild<QPushButton*>(u"ChooserButton0"_s)->parentWidget()->findChild<QLabel*>();
    QVERIFY(zetaIcon);
    QCOMPARE(zetaIcon->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
}

void TestConfiguratorToChooser::captionsFitTheirControls()
{
    ConfiguratorFixture configurator;
    configurator.open();
    QCOMPARE(clippedCaptions(configurator.window.get()), QStringList());
    QVERIFY(configurator.withDialog("ApplicationAdd",
                                    [&] { QCOMPARE(clippedCaptions(configurator.dialog()), QStringList()); }));

    LauncherHarness launcher;
    launcher.writeSettings(SettingsText()
                               .section("Settings")
                               .set("RS232Connect", 0)
                               .set("StartApplication", 1)
                               .programs({{"Jeden", launcher.program(u"jeden"_s).toUtf8()},
                                          {"Dwa", launcher.program(u"dwa"_s).toUtf8()}}));
    Launcher::TMain& chooser = launcher.create();
    chooser.FormCreate();
    QVERIFY(chooser.showMainWindow());
    QVERIFY(!clippedCaptions(&chooser).contains(u"TopText"_s));
}

QTEST_MAIN(TestConfiguratorToChooser)
#include "TestConfiguratorToChooser.moc"
