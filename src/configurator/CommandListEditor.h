#pragma once

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QStringList>

#include "receiver/CommandCatalogue.h"
#include "settings/SettingsFile.h"

class Prompts;
class QAction;
class QLineEdit;
class QMenu;
class QPoint;
class QToolButton;

namespace Configurator {

class ReportList;

// One editor of a list of receiver commands: a text box, "+", "E", "-" and the list. The window
// has two of them that behave alike, each named after its list: the before-list editor's AddClick
// is the window's SendBeforeAddClick, the after-list editor's the window's SendAfterAddClick, and so
// on for each handler. The editor connects its controls to its handlers itself.
//
// Beside them, "Wstaw…" opens the catalogue's commands for this list by receiver family (also Alt+W
// in the text box or the list) and inserts the one chosen after the selected row. A row whose
// command cannot be read, or a sentence whose checksum is missing or wrong, is marked with the
// reason; the list's context menu puts such a checksum right. The text stays as the user wrote it
// until the user changes it.
class CommandListEditor final : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QLineEdit* text;
        QToolButton* add;
        QToolButton* edit;
        QToolButton* remove;
        ReportList* commands;
        QToolButton* insert;
    };

    CommandListEditor(const Controls& controls,
                      CommandList list,
                      const QList<CatalogueEntry>& catalogue,
                      Prompts& prompts,
                      QObject* parent = nullptr);

    void AddClick();
    void TextKeyPress(QChar key);
    void EditClick();
    void DeleteClick();
    void CommandsSelectItem(int row);
    void CommandsClick();

    // The list as the file holds it; each command the user leaves as it is keeps its stored bytes.
    void setStoredCommands(const QList<SettingsFile::StoredEntry>& commands);
    void setCommands(const QByteArrayList& commands);
    void appendCommands(const QByteArrayList& commands);
    // Each command as a program reads it from the file once saved.
    QByteArrayList commands() const;
    // Each command as OK writes it.
    QByteArrayList commandsToWrite() const;

    // For each command that cannot be sent as it stands, in list order, what the user is told of it:
    // the list, the command's number and what is wrong.
    QStringList unreadableCommands() const;
    // The same for each "$" command whose checksum is wrong: the receiver ignores it.
    QStringList wrongChecksums() const;

    // Inserts the command after the selected row, or at the end, and selects it; refused at the
    // list's limit.
    void insertCommand(const QByteArray& command);
    // Gives the selected row's sentence the checksum it should have.
    void fixChecksum();

private:
    void setEditButtonsEnabled(bool enabled);
    void buildCatalogueMenu(const QList<CatalogueEntry>& catalogue);
    // The list's own menu (the right mouse button, the Menu key, Shift+F10): add, change, remove,
    // put a checksum right, insert from the catalogue.
    void buildContextMenu();
    void markRow(int row);
    void showContextMenu(const QPoint& position);
    void showContextMenuAtSelection();
    void showCatalogueMenu();
    // Adds a command, or changes the selected one, typed in a box of its own.
    void askForCommand(bool editing);

    Controls m_controls;
    CommandList m_list;
    Prompts& m_prompts;
    QMenu* m_catalogueMenu = nullptr;
    QMenu* m_contextMenu = nullptr;
    QAction* m_addInMenu = nullptr;
    QAction* m_editInMenu = nullptr;
    QAction* m_removeInMenu = nullptr;
    QAction* m_fixChecksum = nullptr;
};

} // namespace Configurator
