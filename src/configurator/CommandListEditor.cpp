#include "configurator/CommandListEditor.h"

#include <QAction>
#include <QHash>
#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include "configurator/ListLimit.h"
#include "configurator/ReportList.h"
#include "configurator/ScreenReader.h"
#include "configurator/SingleLine.h"
#include "configurator/TMain.h"
#include "receiver/CommandForm.h"
#include "receiver/SentenceChecksum.h"
#include "settings/TextCodec.h"
#include "widgets/Prompts.h"

using namespace Qt::StringLiterals;

namespace Configurator {

namespace {

const QString FixChecksumText = u"Popraw sumę kontrolną"_s;

// A menu shows a single "&" as the mark of its shortcut letter.
QString menuText(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

// What is wrong with a sentence's checksum, or nothing.
QString checksumNote(const SentenceChecksum& sum)
{
    const QString problem = checksumProblemText(sum);
    if (problem.isEmpty()) {
        return problem;
    }
    return problem + u" Poprawia ją „%1” w menu listy (prawy przycisk myszy lub klawisz Menu)."_s.arg(FixChecksumText);
}

} // namespace

CommandListEditor::CommandListEditor(const Controls& controls,
                                     CommandList list,
                                     const QList<CatalogueEntry>& catalogue,
                                     Prompts& prompts,
                                     QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_list(list)
    , m_prompts(prompts)
{
    ReportList* rows = m_controls.commands;
    rows->setColumns({u"Polecenie"_s}, false);
    // No more than a read of the file gives back whole.
    keepFirstLineOnly(m_controls.text, MaxCommandLength);
    m_controls.add->setToolTip(u"Dodaj polecenie"_s);
    m_controls.edit->setToolTip(u"Zmień zaznaczone polecenie"_s);
    m_controls.remove->setToolTip(u"Usuń zaznaczone polecenie"_s);
    m_controls.insert->setToolTip(u"Wstaw polecenie znanego odbiornika GPS (Alt+W)"_s);

    connect(m_controls.add, &QToolButton::clicked, this, &CommandListEditor::AddClick);
    connect(m_controls.text, &QLineEdit::returnPressed, this, [this] { TextKeyPress(QChar(u'\r')); });
    connect(m_controls.edit, &QToolButton::clicked, this, &CommandListEditor::EditClick);
    connect(m_controls.remove, &QToolButton::clicked, this, &CommandListEditor::DeleteClick);
    connect(rows, &ReportList::rowSelectionChanged, this, &CommandListEditor::CommandsSelectItem);
    connect(rows, &ReportList::listClicked, this, &CommandListEditor::CommandsClick);
    // The small buttons take no focus; the list stands in for them from the keyboard.
    connect(rows, &ReportList::insertPressed, m_controls.add, &QToolButton::click);
    connect(rows, &ReportList::deletePressed, m_controls.remove, &QToolButton::click);
    connect(rows, &ReportList::editPressed, this, [this] { askForCommand(true); });

    buildCatalogueMenu(catalogue);
    for (QWidget* control : {static_cast<QWidget*>(m_controls.text), static_cast<QWidget*>(rows)}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_W), control);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &CommandListEditor::showCatalogueMenu);
    }
    buildContextMenu();
}

void CommandListEditor::buildContextMenu()
{
    ReportList* rows = m_controls.commands;
    const QString name = QString::fromLatin1(commandListSection(m_list));
    m_contextMenu = new QMenu(rows);
    m_contextMenu->setObjectName(name + u"CommandsMenu"_s);
    sayActiveEntryOnOpening(m_contextMenu);
    // Insert is a screen reader's own key and never reaches the list: the menu adds, changes and
    // removes as the small buttons do, a command typed in a box of its own.
    m_addInMenu = m_contextMenu->addAction(u"Dodaj…"_s);
    connect(m_addInMenu, &QAction::triggered, this, [this] { askForCommand(false); });
    m_editInMenu = m_contextMenu->addAction(u"Edytuj…"_s);
    connect(m_editInMenu, &QAction::triggered, this, [this] { askForCommand(true); });
    m_removeInMenu = m_contextMenu->addAction(u"Usuń"_s);
    connect(m_removeInMenu, &QAction::triggered, this, &CommandListEditor::DeleteClick);
    m_contextMenu->addSeparator();
    m_fixChecksum = m_contextMenu->addAction(FixChecksumText);
    m_fixChecksum->setObjectName(name + u"FixChecksum"_s);
    connect(m_fixChecksum, &QAction::triggered, this, &CommandListEditor::fixChecksum);
    m_contextMenu->addSeparator();
    m_contextMenu->addMenu(m_catalogueMenu);
    rows->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rows, &QWidget::customContextMenuRequested, this, &CommandListEditor::showContextMenu);
    // The keys that open a context menu, whether or not the system turns them into one.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, rows);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &CommandListEditor::showContextMenuAtSelection);
    }
}

void CommandListEditor::buildCatalogueMenu(const QList<CatalogueEntry>& catalogue)
{
    auto* menu = new QMenu(u"Wstaw polecenie"_s, m_controls.insert);
    menu->setObjectName(QString::fromLatin1(commandListSection(m_list)) + u"Catalogue"_s);
    menu->setToolTipsVisible(true);
    QHash<QString, QMenu*> families;
    for (const CatalogueEntry& entry : catalogue) {
        if (entry.list != m_list) {
            continue;
        }
        QMenu*& family = families[entry.family];
        if (!family) {
            family = menu->addMenu(menuText(entry.family));
            family->setToolTipsVisible(true);
            sayActiveEntryOnOpening(family);
        }
        QAction* action = family->addAction(menuText(entry.title));
        action->setToolTip(u"%1\nPolecenie: %2\nŹródło: %3"_s.arg(
            entry.description, QString::fromLatin1(entry.command), entry.source));
        connect(action, &QAction::triggered, this, [this, entry] {
            insertCommand(entry.command);
            if (!entry.portWakes) {
                m_prompts.ask(
                    {u"%1: %2"_s.arg(entry.title, entry.description), ApplicationTitle, Prompts::Icon::Warning});
            }
        });
    }
    sayActiveEntryOnOpening(menu);
    m_catalogueMenu = menu;
    // Opened on a click rather than as the button's own menu: the arrow a menu button draws leaves
    // no room for the caption in the space the window has for it.
    connect(m_controls.insert, &QToolButton::clicked, this, &CommandListEditor::showCatalogueMenu);
}

void CommandListEditor::AddClick()
{
    const QString text = m_controls.text->text();
    if (text.isEmpty() || !acceptsAnotherRow(m_controls.commands->rowCount(), m_prompts)) {
        return;
    }
    markRow(m_controls.commands->appendRow({text}));
    m_controls.text->clear();
}

void CommandListEditor::TextKeyPress(QChar key)
{
    if (key == QChar(u'\r')) {
        AddClick();
    }
}

void CommandListEditor::EditClick()
{
    const QString text = m_controls.text->text();
    const int row = m_controls.commands->selectedRow();
    if (!text.isEmpty() && row >= 0) {
        m_controls.commands->setText(row, 0, text);
        markRow(row);
    }
}

void CommandListEditor::DeleteClick()
{
    const int row = m_controls.commands->selectedRow();
    if (row >= 0) {
        m_controls.commands->removeRowQuietly(row);
    }
}

void CommandListEditor::CommandsSelectItem(int row)
{
    setEditButtonsEnabled(true);
    m_controls.text->setText(m_controls.commands->text(row));
}

void CommandListEditor::CommandsClick()
{
    if (m_controls.commands->selectedRow() < 0) {
        setEditButtonsEnabled(false);
        m_controls.text->clear();
    }
}

void CommandListEditor::setStoredCommands(const QList<SettingsFile::StoredEntry>& commands)
{
    ReportList* list = m_controls.commands;
    list->setRowCount(0);
    for (const SettingsFile::StoredEntry& command : commands) {
        // Shown as a read gives it: a longer command is marked as one that is not sent.
        const int row = list->appendRow({textFromBytes(command.read())});
        list->setStoredEntry(row, 0, command);
        markRow(row);
    }
}

void CommandListEditor::askForCommand(bool editing)
{
    ReportList* list = m_controls.commands;
    const int row = list->selectedRow();
    if ((editing && row < 0) || (!editing && !acceptsAnotherRow(list->rowCount(), m_prompts))) {
        return;
    }
    bool accepted = false;
    const QString text = QInputDialog::getText(list->window(),
                                               editing ? u"Edytuj polecenie"_s : u"Dodaj polecenie"_s,
                                               m_controls.text->accessibleName() + u':',
                                               QLineEdit::Normal,
                                               editing ? list->text(row) : QString(),
                                               &accepted);
    if (!accepted || text.isEmpty()) {
        return;
    }
    if (editing) {
        list->setText(row, 0, text);
        markRow(row);
        m_controls.text->setText(text);
        return;
    }
    const int added = list->appendRow({text});
    markRow(added);
    list->selectRow(added);
}

void CommandListEditor::setCommands(const QByteArrayList& commands)
{
    m_controls.commands->setRowCount(0);
    appendCommands(commands);
}

void CommandListEditor::appendCommands(const QByteArrayList& commands)
{
    for (const QByteArray& command : commands) {
        markRow(m_controls.commands->appendRow({textFromBytes(command)}));
    }
}

QByteArrayList CommandListEditor::commands() const
{
    QByteArrayList result;
    for (int row = 0; row < m_controls.commands->rowCount(); ++row) {
        result.append(m_controls.commands->value(row));
    }
    return result;
}

QByteArrayList CommandListEditor::commandsToWrite() const
{
    QByteArrayList result;
    for (int row = 0; row < m_controls.commands->rowCount(); ++row) {
        result.append(m_controls.commands->bytesToWrite(row));
    }
    return result;
}

QStringList CommandListEditor::unreadableCommands() const
{
    QStringList problems;
    const QByteArrayList stored = commands();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const ReceiverCommand form = parseCommand(stored.at(i));
        if (form.kind == ReceiverCommand::Kind::Invalid) {
            problems.append(commandProblemText(m_list, int(i) + 1, form.problem));
        }
    }
    return problems;
}

QStringList CommandListEditor::wrongChecksums() const
{
    QStringList problems;
    const QByteArrayList stored = commands();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const SentenceChecksum sum = checkSentence(stored.at(i));
        if (sum.state == SentenceChecksum::State::Wrong) {
            problems.append(
                u"Polecenie nr %1 z listy poleceń %2 ma błędną sumę kontrolną „*%3”, prawidłowa to „*%4”: odbiornik je zignoruje."_s
                    .arg(QString::number(i + 1),
                         commandListCaption(m_list),
                         QString::fromLatin1(sum.found),
                         QString::fromLatin1(sum.expected)));
        }
    }
    return problems;
}

void CommandListEditor::insertCommand(const QByteArray& command)
{
    ReportList* list = m_controls.commands;
    if (!acceptsAnotherRow(list->rowCount(), m_prompts)) {
        return;
    }
    const int selected = list->selectedRow();
    const int row = list->insertRowAt(selected < 0 ? list->rowCount() : selected + 1, {textFromBytes(command)});
    markRow(row);
    // Selected as a click selects it, so that the next one chosen follows it.
    list->selectRow(row);
    list->scrollToItem(list->item(row, 0));
}

void CommandListEditor::fixChecksum()
{
    const int row = m_controls.commands->selectedRow();
    if (row < 0) {
        return;
    }
    const QString text = m_controls.commands->text(row);
    const QString fixed = textFromBytes(withCorrectChecksum(bytesFromText(text)));
    if (fixed == text) {
        return;
    }
    m_controls.commands->setText(row, 0, fixed);
    markRow(row);
    // The text box shows the selected row; "E" would otherwise put the old checksum back.
    m_controls.text->setText(fixed);
}

void CommandListEditor::markRow(int row)
{
    QTableWidgetItem* item = m_controls.commands->item(row, 0);
    const QByteArray command = m_controls.commands->value(row);
    const ReceiverCommand form = parseCommand(command);
    QString note;
    QStyle::StandardPixmap sign = QStyle::SP_MessageBoxWarning;
    if (form.kind == ReceiverCommand::Kind::Invalid) {
        note = u"To polecenie jest pomijane przy wysyłaniu: %1."_s.arg(form.problem);
    } else {
        note = checksumNote(checkSentence(command));
        sign = QStyle::SP_MessageBoxInformation;
    }
    item->setIcon(note.isEmpty() ? QIcon() : m_controls.commands->style()->standardIcon(sign));
    item->setToolTip(note);
    item->setData(Qt::AccessibleDescriptionRole, note);
}

void CommandListEditor::showContextMenu(const QPoint& position)
{
    const int row = m_controls.commands->selectedRow();
    const SentenceChecksum sum = row < 0 ? SentenceChecksum() : checkSentence(m_controls.commands->value(row));
    const bool fixable = sum.state == SentenceChecksum::State::Missing || sum.state == SentenceChecksum::State::Wrong;
    m_addInMenu->setEnabled(m_controls.commands->isEnabled());
    m_editInMenu->setEnabled(row >= 0);
    m_removeInMenu->setEnabled(row >= 0);
    m_fixChecksum->setEnabled(fixable);
    m_fixChecksum->setText(fixable ? u"%1 na *%2"_s.arg(FixChecksumText, QString::fromLatin1(sum.expected))
                                   : FixChecksumText);
    m_contextMenu->exec(m_controls.commands->viewport()->mapToGlobal(position));
}

void CommandListEditor::showContextMenuAtSelection()
{
    ReportList* list = m_controls.commands;
    const int row = list->selectedRow();
    const QRect place = row < 0 ? QRect() : list->visualItemRect(list->item(row, 0));
    showContextMenu(row < 0 ? QPoint(0, 0) : place.bottomLeft());
}

void CommandListEditor::showCatalogueMenu()
{
    QToolButton* button = m_controls.insert;
    if (button->isEnabled()) {
        m_catalogueMenu->exec(button->mapToGlobal(QPoint(0, button->height())));
    }
}

void CommandListEditor::setEditButtonsEnabled(bool enabled)
{
    m_controls.edit->setEnabled(enabled);
    m_controls.remove->setEnabled(enabled);
}

} // namespace Configurator
