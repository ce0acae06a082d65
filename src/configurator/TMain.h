#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QHash>
#include <QWidget>

#include "configurator/CommandListEditor.h"
#include "configurator/ReceiverCheck.h"
#include "ports/SerialPortNames.h"
#include "receiver/CommandCatalogue.h"
#include "settings/SettingsFile.h"

class ProgramIcon;
class Prompts;
class QComboBox;
class ReceiverPort;
class SerialPortNames;

namespace Configurator {

namespace Ui {
class TMain;
}

class FileDialogs;
class TSelectApplication;

// The configurator's name: the application title, the main window's caption and the caption of the
// unexpected-error box.
extern const QString ApplicationTitle;

// The configurator's window. Creating it builds the controls only; FormCreate then loads the
// settings file in the given folder and may show a box, so it runs once the prompts have their
// owner, before the window is shown. OK writes every key the configurator owns and asks the
// application to end; Anuluj, Esc and the close button ask it to end without writing.
class TMain final : public QWidget
{
    Q_OBJECT

public:
    TMain(Prompts& prompts,
          SerialPortNames& serialPortNames,
          ProgramIcon& programIcon,
          FileDialogs& fileDialogs,
          ReceiverPort& receiverPort,
          const QString& folder,
          QWidget* parent = nullptr);
    ~TMain() override;

    void FormCreate();
    void ConnectClick();
    void OKClick();
    void CancelClick();
    void HelpClick();
    // Opens the receiver check on what the window holds now.
    void CheckReceiverClick();

    void ApplicationAddClick();
    void ApplicationEditClick();
    void ApplicationDeleteClick();
    void ApplicationListSelectItem(int row);
    void ApplicationListClick();

signals:
    void endRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Calls visit(key, control) for each [Settings] key with the control that shows it, in the order
    // they are read and written.
    template<typename Visit> void visitSettingControls(Visit visit) const;
    // Runs action; an error it raises is shown in the unexpected-error box. False after an error.
    bool guarded(const std::function<void()>& action);
    void createCommandEditors();
    void buildPortList(SerialPortNames& serialPortNames);
    void connectApplicationList();
    void loadSettings();
    void selectStored(QComboBox* list, const SettingsFile::StoredEntry& entry);
    QString chosenText(const QComboBox* list) const;
    // The bytes OK writes for the list's choice.
    QByteArray chosenBytes(const QComboBox* list) const;
    // Asks whether to save when a list holds a command that cannot be sent as written; true when
    // there is none or the user says yes.
    bool unreadableCommandsAccepted();
    void saveSettings();
    int appendApplication(const QString& name, const QString& path, const QString& parameters);
    void SelectApplicationAccepted(const QString& name, const QString& path, const QString& parameters);
    void setApplicationEditButtonsEnabled(bool enabled);
    void buildApplicationMenu();
    // The port, line and lists as the window holds them now, for the receiver check.
    CheckPlan checkPlan() const;
    // Puts each entry's command into its list, unless the list holds it already or is full.
    void addCatalogueEntries(const QList<CatalogueEntry>& entries);

    std::unique_ptr<Ui::TMain> ui;
    Prompts& m_prompts;
    ProgramIcon& m_programIcon;
    ReceiverPort& m_receiverPort;
    QString m_settingsPath;
    SettingsFile m_settings;
    QList<SerialPortEntry> m_ports;
    // For each drop-down list, the item that shows the stored entry, its text and its bytes.
    struct StoredChoice
    {
        int index = -1;
        QString text;
        QByteArray bytes;
    };
    QHash<const QComboBox*, StoredChoice> m_storedChoices;
    // The two command-list editors; each connects its own controls.
    CommandListEditor* SendBeforeEditor = nullptr;
    CommandListEditor* SendAfterEditor = nullptr;
    TSelectApplication* SelectApplication = nullptr;
    // -1: the dialog adds a program; otherwise it edits the selected row.
    qint16 EditIndex = -1;
};

} // namespace Configurator
