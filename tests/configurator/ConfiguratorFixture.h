#pragma once

#include <functional>
#include <memory>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "configurator/TMain.h"
#include "configurator/TSelectApplication.h"
#include "ports/SerialReceiverPort.h"
#include "support/FakeFileDialogs.h"
#include "support/FakeProgramIcon.h"
#include "support/FakePrompts.h"
#include "support/FakeSerialPortNames.h"
#include "support/ScenarioFolder.h"
#include "support/SettingsText.h"

// A configurator window on a settings file in a fresh folder, with every seam faked.
struct ConfiguratorFixture : ScenarioFolder
{
    struct DialogFields
    {
        QString name;
        QString path;
        QString parameters;
    };

    FakePrompts prompts;
    FakeSerialPortNames ports;
    FakeProgramIcon icons;
    // Where the window looks icons up: the fake unless a test sets another.
    ProgramIcon* iconSource = &icons;
    FakeFileDialogs files;
    // The receiver check's line: a real serial port, for a pseudo-terminal receiver.
    SerialReceiverPort receiverPort;
    std::unique_ptr<Configurator::TMain> window;
    std::unique_ptr<QSignalSpy> ended;

    ConfiguratorFixture() { ports.list = {QStringLiteral("COM1"), QStringLiteral("COM3")}; }

    // Creates the window on folder (the fixture's own by default) and shows it.
    Configurator::TMain& open(const QString& folder = QString())
    {
        window = std::make_unique<Configurator::TMain>(
            prompts, ports, *iconSource, files, receiverPort, folder.isEmpty() ? dir.path() : folder);
        window->FormCreate();
        ended = std::make_unique<QSignalSpy>(window.get(), &Configurator::TMain::endRequested);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qFatal("the configurator window was not shown");
        }
        return *window;
    }

    template<typename T> T* find(const char* name) const
    {
        T* control = window->findChild<T*>(QString::fromLatin1(name));
        if (!control) {
            qFatal("no control %s", name);
        }
        return control;
    }

    Configurator::TSelectApplication* dialog() const { return window->findChild<Configurator::TSelectApplication*>(); }

    QLineEdit* field(const char* name) const { return dialog()->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    DialogFields fields() const
    {
        return {field("ApplicationName")->text(), field("Path")->text(), field("Parameters")->text()};
    }

    // Presses button; while the dialog it opens is shown runs inDialog, then closes the dialog with
    // Anuluj if it is still open. Returns whether the dialog was shown.
    bool withDialog(const char* button, const std::function<void()>& inDialog) const
    {
        bool shown = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!dialog()->isVisible()) {
                return;
            }
            shown = true;
            inDialog();
            if (dialog()->isVisible()) {
                QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
            }
        });
        timer.start(0);
        QTest::mouseClick(find<QToolButton>(button), Qt::LeftButton);
        return shown;
    }

    void fill(const DialogFields& entry) const
    {
        field("ApplicationName")->setText(entry.name);
        field("Path")->setText(entry.path);
        field("Parameters")->setText(entry.parameters);
    }

    void pressOk() const { QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton); }

    // "+", the entry typed into the dialog, OK.
    void add(const DialogFields& entry) const
    {
        withDialog("ApplicationAdd", [&] {
            fill(entry);
            pressOk();
        });
    }
};
