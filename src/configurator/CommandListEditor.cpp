#include "configurator/CommandListEditor.h"

#include <QLineEdit>
#include <QToolButton>

#include "configurator/ListLimit.h"
#include "configurator/ReportList.h"
#include "configurator/SingleLine.h"
#include "settings/TextCodec.h"

using namespace Qt::StringLiterals;

namespace Configurator {

CommandListEditor::CommandListEditor(const Controls& controls, Prompts& prompts, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_prompts(prompts)
{
    ReportList* list = m_controls.commands;
    list->setColumns({u"Polecenie"_s}, false);
    keepFirstLineOnly(m_controls.text);
    m_controls.add->setToolTip(u"Dodaj polecenie"_s);
    m_controls.edit->setToolTip(u"Zmień zaznaczone polecenie"_s);
    m_controls.remove->setToolTip(u"Usuń zaznaczone polecenie"_s);

    connect(m_controls.add, &QToolButton::clicked, this, &CommandListEditor::AddClick);
    connect(m_controls.text, &QLineEdit::returnPressed, this, [this] { TextKeyPress(QChar(u'\r')); });
    connect(m_controls.edit, &QToolButton::clicked, this, &CommandListEditor::EditClick);
    connect(m_controls.remove, &QToolButton::clicked, this, &CommandListEditor::DeleteClick);
    connect(list, &ReportList::rowSelectionChanged, this, &CommandListEditor::CommandsSelectItem);
    connect(list, &ReportList::listClicked, this, &CommandListEditor::CommandsClick);
    // The small buttons take no focus; the list stands in for them from the keyboard.
    connect(list, &ReportList::insertPressed, m_controls.add, &QToolButton::click);
    connect(list, &ReportList::deletePressed, m_controls.remove, &QToolButton::click);
}

void CommandListEditor::AddClick()
{
    const QString text = m_controls.text->text();
    if (text.isEmpty() || !acceptsAnotherRow(m_controls.commands->rowCount(), m_prompts)) {
        return;
    }
    m_controls.commands->appendRow({text});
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
