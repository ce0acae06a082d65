#include "configurator/TMain.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

#include "ProductNames.h"
#include "configurator/FileDialogs.h"
#include "configurator/ListLimit.h"
#include "configurator/PortList.h"
#include "configurator/ScreenReader.h"
#include "configurator/TReceiverCheck.h"
#include "configurator/TSelectApplication.h"
#include "configurator/WindowStyle.h"
#include "ports/SerialPortNames.h"
#include "receiver/CommandCatalogue.h"
#include "receiver/CommandForm.h"
#include "receiver/ReceiverExchange.h"
#include "settings/IniText.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWrite.h"
#include "settings/TextCodec.h"
#include "widgets/ProgramIcon.h"
#include "widgets/Prompts.h"

#include "ui_TMain.h"

using namespace Qt::StringLiterals;

namespace Configurator {

const QString ApplicationTitle = QString::fromLatin1(Product::ConfiguratorName);

namespace {

namespace Keys = SettingsKeys;
namespace Lists = SettingsLists;

constexpr int IconSize = 16;

static_assert(MaxCommandLength == IniText::MaxValueLength, "a command is sent as a read of the file gives it");

void setAllEnabled(std::initializer_list<QWidget*> controls, bool enabled)
{
    for (QWidget* control : controls) {
        control->setEnabled(enabled);
    }
}

} // namespace

TMain::TMain(Prompts& prompts,
             SerialPortNames& serialPortNames,
             ProgramIcon& programIcon,
             FileDialogs& fileDialogs,
             ReceiverPort& receiverPort,
             const QString& folder,
             QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TMain>())
    , m_prompts(prompts)
    , m_programIcon(programIcon)
    , m_receiverPort(receiverPort)
    , m_settingsPath(Keys::filePathIn(folder))
{
    ui->setupUi(this);
    setWindowTitle(ApplicationTitle);
    applyFixedWindowStyle(this, QSize(400, 420), WindowKind::Main);
    createCommandEditors();
    buildPortList(serialPortNames);
    for (QCheckBox* box : {ui->Connect, ui->SendBefore, ui->StartApplication, ui->SendAfter}) {
        connect(box, &QCheckBox::toggled, this, &TMain::ConnectClick);
    }
    connect(ui->OK, &QPushButton::clicked, this, &TMain::OKClick);
    connect(ui->Cancel, &QPushButton::clicked, this, &TMain::CancelClick);
    connect(ui->Help, &QPushButton::clicked, this, &TMain::HelpClick);
    ui->CheckReceiver->setToolTip(u"Otwiera port i wysyła polecenia tak, jak zrobi to Trovenix, "
                                  u"z ustawieniami z tego okna, także niezapisanymi"_s);
    connect(ui->CheckReceiver, &QPushButton::clicked, this, &TMain::CheckReceiverClick);
    connectApplicationList();

    SelectApplication = new TSelectApplication(prompts, fileDialogs, this);
    connect(SelectApplication, &TSelectApplication::entryAccepted, this, &TMain::SelectApplicationAccepted);
}

void TMain::createCommandEditors()
{
    const QList<CatalogueEntry> catalogue = builtInCatalogue();
    SendBeforeEditor = new CommandListEditor({ui->SendBeforeText,
                                              ui->SendBeforeAdd,
                                              ui->SendBeforeEdit,
                                              ui->SendBeforeDelete,
                                              ui->SendBeforeCommands,
                                              ui->SendBeforeInsert},
                                             CommandList::Before,
                                             catalogue,
                                             m_prompts,
                                             this);
    SendAfterEditor = new CommandListEditor({ui->SendAfterText,
                                             ui->SendAfterAdd,
                                             ui->SendAfterEdit,
                                             ui->SendAfterDelete,
                                             ui->SendAfterCommands,
                                             ui->SendAfterInsert},
                                            CommandList::After,
                                            catalogue,
                                            m_prompts,
                                            this);
}

void TMain::buildPortList(SerialPortNames& serialPortNames)
{
    // A screen reader on Linux names a list box after its shown item and learns what the box is for
    // only from a label whose buddy it is; the check box before the port list has no room for one
    // beside it, so the label is there for the screen reader alone.
    auto* portLabel = new QLabel(u"Port COM:"_s, this);
    portLabel->setObjectName(u"PortLabel"_s);
    portLabel->setBuddy(ui->Port);
    portLabel->hide();

    // The port list is built once; the port the launcher opens by default is preselected when the
    // system has it.
    m_ports = serialPortNames.entries();
    showPortDescriptions(ui->Port, m_ports);
    ui->Port->setCurrentIndex(-1);
    const QString defaultPort = textFromBytes(Keys::RS232Port.launcherDefault);
    for (int i = 0; i < ui->Port->count(); ++i) {
        if (ui->Port->itemText(i).compare(defaultPort, Qt::CaseInsensitive) == 0) {
            ui->Port->setCurrentIndex(i);
            break;
        }
    }
}

void TMain::connectApplicationList()
{
    ui->ApplicationList->setColumns({u"Nazwa"_s, u"Ścieżka"_s, u"Parametry"_s}, true);
    // The small buttons take no focus; the list stands in for them from the keyboard.
    connect(ui->ApplicationList, &ReportList::insertPressed, ui->ApplicationAdd, &QToolButton::click);
    connect(ui->ApplicationList, &ReportList::deletePressed, ui->ApplicationDelete, &QToolButton::click);
    connect(ui->ApplicationList, &ReportList::editPressed, ui->ApplicationEdit, &QToolButton::click);
    buildApplicationMenu();
    const std::pair<QToolButton*, QString> tips[] = {
        {ui->ApplicationAdd, u"Dodaj program…"_s},
        {ui->ApplicationEdit, u"Zmień zaznaczony program…"_s},
        {ui->ApplicationDelete, u"Usuń zaznaczony program"_s},
    };
    for (const auto& [button, tip] : tips) {
        button->setToolTip(tip);
    }

    connect(ui->ApplicationAdd, &QToolButton::clicked, this, &TMain::ApplicationAddClick);
    connect(ui->ApplicationEdit, &QToolButton::clicked, this, &TMain::ApplicationEditClick);
    connect(ui->ApplicationDelete, &QToolButton::clicked, this, &TMain::ApplicationDeleteClick);
    connect(ui->ApplicationList, &ReportList::rowSelectionChanged, this, &TMain::ApplicationListSelectItem);
    connect(ui->ApplicationList, &ReportList::listClicked, this, &TMain::ApplicationListClick);
}

TMain::~TMain() = default;

void TMain::FormCreate()
{
    guarded([this] { loadSettings(); });
}

bool TMain::guarded(const std::function<void()>& action)
{
    return m_prompts.guarded(action, ApplicationTitle);
}

void TMain::loadSettings()
{
    m_settings.open(m_settingsPath);
    // Reads only: the file is read once and the batch is dropped unused.
    const SettingsBatch reading(m_settings, SettingsBatch::Purpose::Read);

    const SettingsView stored(m_settings, Keys::Program::Configurator);
    visitSettingControls([this, &stored](const auto& setting, auto* control) {
        using Control = std::remove_pointer_t<decltype(control)>;
        if constexpr (std::is_base_of_v<QCheckBox, Control>) {
            control->setChecked(stored.read(setting));
        } else if constexpr (std::is_base_of_v<QSpinBox, Control>) {
            control->setValue(stored.read(setting));
        } else {
            // An entry the file holds keeps its bytes unless the user picks another item.
            const std::optional<SettingsFile::StoredEntry> entry = m_settings.readEntry(setting.section, setting.key);
            selectStored(control,
                         entry ? *entry : SettingsFile::StoredEntry {stored.text(setting), stored.text(setting)});
        }
    });
    const QByteArray storedBaudRate = stored.text(Keys::RS232BaudRate);
    // Nothing reads the number back, so a text that is not one is reported and the load goes on:
    // stopping here would leave the lists empty for the next OK to write.
    if (!settingsInteger(storedBaudRate)) {
        m_prompts.showUnexpectedError(u"'%1' is not a valid integer value"_s.arg(textFromBytes(storedBaudRate)),
                                      ApplicationTitle);
    }

    SendBeforeEditor->setStoredCommands(Lists::readStoredCommandList(m_settings, CommandList::Before));
    for (const Lists::StoredApplication& entry : Lists::readStoredApplicationList(m_settings)) {
        const int row = appendApplication(
            textFromBytes(entry.name.read()), textFromBytes(entry.path.read()), textFromBytes(entry.parameters.read()));
        ui->ApplicationList->setStoredEntry(row, 0, entry.name);
        ui->ApplicationList->setStoredEntry(row, 1, entry.path);
        ui->ApplicationList->setStoredEntry(row, 2, entry.parameters);
    }
    SendAfterEditor->setStoredCommands(Lists::readStoredCommandList(m_settings, CommandList::After));

    ConnectClick();
}

void TMain::selectStored(QComboBox* list, const SettingsFile::StoredEntry& entry)
{
    const QString stored = textFromBytes(entry.read());
    // A port stored by name alone ("ttyUSB0") stands for its device; the baud rates compare exactly.
    int index = list == ui->Port ? int(indexOfPort(m_ports, stored))
                                 : list->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A port that is unplugged or that the system does not list, or a rate of the receiver's own, is
    // kept as the user wrote it: dropping it would save another value nobody chose.
    if (index < 0 && !stored.isEmpty()) {
        list->addItem(stored);
        index = list->count() - 1;
    }
    if (index >= 0) {
        list->setCurrentIndex(index);
        m_storedChoices.insert(list, {index, stored, entry.bytes});
    }
}

QString TMain::chosenText(const QComboBox* list) const
{
    // The stored text goes back as it was unless the user chose another item.
    const auto stored = m_storedChoices.constFind(list);
    if (stored != m_storedChoices.cend() && stored->index == list->currentIndex()) {
        return stored->text;
    }
    return list->currentText();
}

QByteArray TMain::chosenBytes(const QComboBox* list) const
{
    const auto stored = m_storedChoices.constFind(list);
    if (stored != m_storedChoices.cend() && stored->index == list->currentIndex()) {
        return stored->bytes;
    }
    return bytesFromText(list->currentText());
}

template<typename Visit> void TMain::visitSettingControls(Visit visit) const
{
    visit(Keys::RS232Connect, ui->Connect);
    visit(Keys::RS232Port, ui->Port);
    visit(Keys::RS232BaudRate, ui->BaudRate);
    visit(Keys::CR, ui->CR);
    visit(Keys::LF, ui->LF);
    visit(Keys::SendBefore, ui->SendBefore);
    visit(Keys::StartApplication, ui->StartApplication);
    visit(Keys::Interval, ui->Interval);
    visit(Keys::SendAfter, ui->SendAfter);
}

void TMain::ConnectClick()
{
    const bool connected = ui->Connect->isChecked();
    setAllEnabled({ui->Port, ui->BaudRate, ui->CR, ui->LF, ui->SendBefore, ui->CheckReceiver}, connected);
    const bool sendBefore = connected && ui->SendBefore->isChecked();
    setAllEnabled({ui->SendBeforeText, ui->SendBeforeAdd, ui->SendBeforeCommands, ui->SendBeforeInsert}, sendBefore);
    const bool startApplication = ui->StartApplication->isChecked();
    setAllEnabled({ui->ApplicationList, ui->ApplicationAdd, ui->Interval}, startApplication);
    ui->SendAfter->setEnabled(connected);
    const bool sendAfter = connected && ui->SendAfter->isChecked();
    setAllEnabled({ui->SendAfterText, ui->SendAfterAdd, ui->SendAfterCommands, ui->SendAfterInsert}, sendAfter);
}

void TMain::OKClick()
{
    // A number typed out of range is brought to the nearest bound, as leaving the box would do.
    ui->Interval->interpretText();
    if (!unreadableCommandsAccepted()) {
        return;
    }
    if (!guarded([this] { saveSettings(); })) {
        return;
    }
    m_settings.release();
    emit endRequested();
}

bool TMain::unreadableCommandsAccepted()
{
    // Commands skipped, and commands the receiver would ignore, which would leave it on or off.
    const QStringList skipped = SendBeforeEditor->unreadableCommands() + SendAfterEditor->unreadableCommands();
    const QStringList problems = skipped + SendBeforeEditor->wrongChecksums() + SendAfterEditor->wrongChecksums();
    if (problems.isEmpty()) {
        return true;
    }
    // A box no higher than the screen: the first few tell the user what to look for in the lists.
    constexpr qsizetype Shown = 10;
    QString text = problems.mid(0, Shown).join(u'\n');
    if (problems.size() > Shown) {
        text += (skipped.size() == problems.size() ? u"\nPoleceń pomijanych jest więcej: razem %1."_s
                                                   : u"\nTakich poleceń jest więcej: razem %1."_s)
                    .arg(problems.size());
    }
    text += u"\n\nZapisać ustawienia mimo to? Polecenia zostaną zapisane tak, jak je wpisano."_s;
    return m_prompts.ask({text, ApplicationTitle, Prompts::Icon::Warning, Prompts::Buttons::YesNo, Prompts::Answer::No})
        == Prompts::Answer::Yes;
}

void TMain::saveSettings()
{
    // One replacement of the file: a failure leaves it as it was rather than half saved.
    SettingsBatch batch(m_settings);
    visitSettingControls([this](const auto& setting, const auto* control) {
        using Control = std::remove_cv_t<std::remove_pointer_t<decltype(control)>>;
        if constexpr (std::is_base_of_v<QCheckBox, Control>) {
            Keys::write(m_settings, setting, control->isChecked());
        } else if constexpr (std::is_base_of_v<QSpinBox, Control>) {
            Keys::write(m_settings, setting, control->value());
        } else {
            Keys::writeText(m_settings, setting, chosenBytes(control));
        }
    });

    Lists::rewriteCommandList(m_settings, CommandList::Before, SendBeforeEditor->commandsToWrite());
    QList<Lists::ApplicationEntry> applications;
    const ReportList* list = ui->ApplicationList;
    for (int row = 0; row < list->rowCount(); ++row) {
        applications.append({list->bytesToWrite(row, 0), list->bytesToWrite(row, 1), list->bytesToWrite(row, 2)});
    }
    Lists::rewriteApplicationList(m_settings, applications);
    Lists::rewriteCommandList(m_settings, CommandList::After, SendAfterEditor->commandsToWrite());
    batch.commit();
}

void TMain::CancelClick()
{
    emit endRequested();
}

void TMain::HelpClick()
{
    m_prompts.ask({u"Będzie w następnej wersji"_s, ApplicationTitle, Prompts::Icon::None});
}

void TMain::CheckReceiverClick()
{
    auto* check = new TReceiverCheck(m_receiverPort, checkPlan(), this);
    connect(check, &TReceiverCheck::catalogueEntriesChosen, this, [this, check](const QList<CatalogueEntry>& entries) {
        addCatalogueEntries(entries);
        const CheckPlan plan = checkPlan();
        check->setLists(plan.before, plan.after);
    });
    check->show();
    // Once the window is on screen, so the user sees the port being opened.
    QTimer::singleShot(0, check, &TReceiverCheck::start);
}

CheckPlan TMain::checkPlan() const
{
    CheckPlan plan;
    plan.line.portName = chosenText(ui->Port);
    // The rate as the launcher would read it from the file, once saved: "$12C0" is 4800.
    plan.line.baudRate = parseSettingsInteger(chosenBytes(ui->BaudRate), Keys::RS232BaudRate.launcherDefault);
    plan.line.terminator = commandTerminator(ui->CR->isChecked(), ui->LF->isChecked());
    if (ui->SendBefore->isChecked()) {
        plan.before = SendBeforeEditor->commands();
    }
    if (ui->SendAfter->isChecked()) {
        plan.after = SendAfterEditor->commands();
    }
    return plan;
}

void TMain::addCatalogueEntries(const QList<CatalogueEntry>& entries)
{
    for (const CommandList list : {CommandList::Before, CommandList::After}) {
        CommandListEditor* editor = switchesOff(list) ? SendAfterEditor : SendBeforeEditor;
        QByteArrayList commands = editor->commands();
        const qsizetype stored = commands.size();
        for (const CatalogueEntry& entry : entries) {
            if (entry.list != list || commands.contains(entry.command)) {
                continue;
            }
            if (!acceptsAnotherRow(int(commands.size()), m_prompts)) {
                break;
            }
            commands.append(entry.command);
        }
        if (commands.size() > stored) {
            editor->appendCommands(commands.mid(stored));
            // A command put into a list is meant to be sent.
            (switchesOff(list) ? ui->SendAfter : ui->SendBefore)->setChecked(true);
        }
    }
}

void TMain::buildApplicationMenu()
{
    // Insert is a screen reader's own key and never reaches the list: the list's menu does what the
    // small buttons do.
    ReportList* list = ui->ApplicationList;
    auto* menu = new QMenu(list);
    menu->setObjectName(u"ApplicationListMenu"_s);
    sayActiveEntryOnOpening(menu);
    const std::pair<QString, QToolButton*> entries[] = {
        {u"Dodaj…"_s, ui->ApplicationAdd},
        {u"Edytuj…"_s, ui->ApplicationEdit},
        {u"Usuń"_s, ui->ApplicationDelete},
    };
    for (const auto& [text, button] : entries) {
        QAction* action = menu->addAction(text);
        action->setToolTip(button->toolTip());
        action->setStatusTip(button->toolTip());
        connect(action, &QAction::triggered, button, &QToolButton::click);
    }
    const auto show = [this, list, menu](const QPoint& position) {
        const QList<QAction*> actions = menu->actions();
        actions.at(0)->setEnabled(ui->ApplicationAdd->isEnabled());
        actions.at(1)->setEnabled(list->selectedRow() >= 0);
        actions.at(2)->setEnabled(list->selectedRow() >= 0);
        menu->exec(list->viewport()->mapToGlobal(position));
    };
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, show);
    // The keys that open a context menu, whether or not the system turns them into one.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, list);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [list, show] {
            const int row = list->selectedRow();
            show(row < 0 ? QPoint(0, 0) : list->visualItemRect(list->item(row, 0)).bottomLeft());
        });
    }
}

void TMain::ApplicationAddClick()
{
    if (!acceptsAnotherRow(ui->ApplicationList->rowCount(), m_prompts)) {
        return;
    }
    EditIndex = -1;
    SelectApplication->showModal(true);
}

void TMain::ApplicationEditClick()
{
    // Edits the selected row, starting from what is stored in it, whatever the dialog last showed.
    const int row = ui->ApplicationList->selectedRow();
    if (row < 0) {
        return;
    }
    ApplicationListSelectItem(row);
    SelectApplication->showModal(false);
}

void TMain::ApplicationDeleteClick()
{
    const int row = ui->ApplicationList->selectedRow();
    if (row >= 0) {
        ui->ApplicationList->removeRowQuietly(row);
    }
}

void TMain::ApplicationListSelectItem(int row)
{
    setApplicationEditButtonsEnabled(true);
    EditIndex = qint16(row);
    const ReportList* list = ui->ApplicationList;
    SelectApplication->setFields(list->text(row, 0), list->text(row, 1), list->text(row, 2));
}

void TMain::ApplicationListClick()
{
    if (ui->ApplicationList->selectedRow() < 0) {
        setApplicationEditButtonsEnabled(false);
    }
}

void TMain::SelectApplicationAccepted(const QString& name, const QString& path, const QString& parameters)
{
    if (EditIndex == -1) {
        appendApplication(name, path, parameters);
        return;
    }
    const int row = ui->ApplicationList->selectedRow();
    if (row < 0) {
        return;
    }
    ReportList* list = ui->ApplicationList;
    list->setText(row, 0, name);
    list->setText(row, 1, path);
    list->setText(row, 2, parameters);
    list->item(row, 0)->setIcon(m_programIcon.iconFor(path, IconSize));
}

int TMain::appendApplication(const QString& name, const QString& path, const QString& parameters)
{
    // The path is not checked: a program that is gone simply shows no icon.
    return ui->ApplicationList->appendRow({name, path, parameters}, m_programIcon.iconFor(path, IconSize));
}

void TMain::setApplicationEditButtonsEnabled(bool enabled)
{
    ui->ApplicationEdit->setEnabled(enabled);
    ui->ApplicationDelete->setEnabled(enabled);
}

void TMain::keyPressEvent(QKeyEvent* event)
{
    // Escape reaches the window only when no control has a use for it: an open drop-down list
    // takes the first one and closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->Cancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMain::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit endRequested();
}

void TMain::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        centreOnDesktop(this);
    }
    QWidget::showEvent(event);
}

} // namespace Configurator
