#pragma once

#include <QByteArrayList>

class Prompts;
class QLineEdit;
class QToolButton;

namespace Configurator {

class ReportList;

// One editor of a list of receiver commands: a text box, "+", "E", "-" and the list. The window
// has two of them that behave alike; its handlers forward here.
class CommandListEditor
{
public:
    struct Controls
    {
        QLineEdit* text;
        QToolButton* add;
        QToolButton* edit;
        QToolButton* remove;
        ReportList* commands;
    };

    CommandListEditor(const Controls& controls, Prompts& prompts);

    void addClick();
    void textKeyPress(QChar key);
    void editClick();
    void deleteClick();
    void commandsSelectItem(int row);
    void commandsClick();

    void setCommands(const QByteArrayList& commands);
    QByteArrayList commands() const;

private:
    void setEditButtonsEnabled(bool enabled);

    Controls m_controls;
    Prompts& m_prompts;
};

} // namespace Configurator
