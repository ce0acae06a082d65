#include "configurator/CommandListEditor.h"

#include <QLineEdit>
#include <QToolButton>

#include "configurator/ListLimit.h"
#include "configurator/ReportList.h"
#include "settings/TextCodec.h"

namespace Configurator {

CommandListEditor::CommandListEditor(const Controls& controls, Prompts& prompts)
    : m_controls(controls)
    , m_prompts(prompts)
{
    m_controls.commands->setColumns({QStringLiteral("Polecenie")}, false);
}

void CommandListEditor::addClick()
{
    const QString text = m_controls.text->text();
    if (text.isEmpty() || !acceptsAnotherRow(m_controls.commands->rowCount(), m_prompts)) {
        return;
    }
    m_controls.commands->appendRow({text});
    m_controls.text->clear();
}

void CommandListEditor::textKeyPress(QChar key)
{
    if (key == QChar(u'\r')) {
        addClick();
    }
}

void CommandListEditor::editClick()
{
    const QString text = m_controls.text->text();
    const int row = m_controls.commands->selectedRow();
    if (!text.isEmpty() && row >= 0) {
        m_controls.commands->setText(row, 0, text);
    }
}

void CommandListEditor::deleteClick()
{
    const int row = m_controls.commands->selectedRow();
    if (row >= 0) {
        m_controls.commands->removeRowQuietly(row);
    }
}

void CommandListEditor::commandsSelectItem(int row)
{
    setEditButtonsEnabled(true);
    m_controls.text->setText(m_controls.commands->text(row));
}

void CommandListEditor::commandsClick()
{
    if (m_controls.commands->selectedRow() < 0) {
        setEditButtonsEnabled(false);
        m_controls.text->clear();
    }
}

void CommandListEditor::setCommands(const QByteArrayList& commands)
{
    m_controls.commands->setRowCount(0);
    for (const QByteArray& command : commands) {
        m_controls.commands->appendRow({textFromBytes(command)});
    }
}

QByteArrayList CommandListEditor::commands() const
{
    QByteArrayList result;
    for (int row = 0; row < m_controls.commands->rowCount(); ++row) {
        result.append(bytesFromText(m_controls.commands->text(row)));
    }
    return result;
}

void CommandListEditor::setEditButtonsEnabled(bool enabled)
{
    m_controls.edit->setEnabled(enabled);
    m_controls.remove->setEnabled(enabled);
}

} // namespace Configurator
