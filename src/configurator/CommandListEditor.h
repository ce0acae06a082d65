#pragma once

#include <QByteArrayList>
#include <QObject>

class Prompts;
class QLineEdit;
class QToolButton;

namespace Configurator {

class ReportList;

// One editor of a list of receiver commands: a text box, "+", "E", "-" and the list. The window
// has two of them that behave alike, each named after its list: the before-list editor's AddClick
// is the window's SendBeforeAddClick, the after-list editor's the window's SendAfterAddClick, and so
// on for each handler. The editor connects its controls to its handlers itself.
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
    };

    CommandListEditor(const Controls& controls, Prompts& prompts, QObject* parent = nullptr);

    void AddClick();
    void TextKeyPress(QChar key);
    void EditClick();
    void DeleteClick();
    void CommandsSelectItem(int row);
    void CommandsClick();

    void setCommands(const QByteArrayList& commands);
    QByteArrayList commands() const;

private:
    void setEditButtonsEnabled(bool enabled);

    Controls m_controls;
    Prompts& m_prompts;
};

} // namespace Configurator
