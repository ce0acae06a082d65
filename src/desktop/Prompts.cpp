#include "desktop/Prompts.h"

#include <QMessageBox>
#include <QPushButton>

void Prompts::showUnexpectedError(const QString& errorText, const QString& applicationTitle)
{
    QString text = errorText;
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        text += QLatin1Char('.');
    }
    ask({text, applicationTitle, Icon::Error, Buttons::Ok, Answer::Ok});
}

Prompts::Answer MessageBoxPrompts::ask(const Prompt& prompt)
{
    static constexpr QMessageBox::Icon icons[]
        = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical};
    QMessageBox box(icons[static_cast<int>(prompt.icon)], prompt.caption, prompt.text, QMessageBox::NoButton, m_owner);
    if (!m_owner) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    if (prompt.buttons == Buttons::YesNo) {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        box.setDefaultButton(prompt.defaultAnswer == Answer::No ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? Answer::Yes : Answer::No;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}
