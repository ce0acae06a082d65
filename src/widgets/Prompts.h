#pragma once

#include <functional>

#include <QString>

class QWidget;

// Modal message boxes. Tests use a scripted fake that answers and records every prompt.
class Prompts
{
public:
    enum class Icon { None, Information, Warning, Error };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    struct Prompt
    {
        QString text;
        QString caption;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok;
    };

    virtual ~Prompts() = default;
    virtual Answer ask(const Prompt& prompt) = 0;

    // The unexpected-error box: the error's text with a full stop appended when its last
    // character sorts after ".", captioned with the application title, error icon, OK.
    void showUnexpectedError(const QString& errorText, const QString& applicationTitle);
    // Runs action; an error it raises is shown in the unexpected-error box. False after an error.
    bool guarded(const std::function<void()>& action, const QString& applicationTitle);
};

// QMessageBox. A prompt without an owner is a parentless box that stays on top.
class MessageBoxPrompts final : public Prompts
{
public:
    explicit MessageBoxPrompts(QWidget* owner = nullptr)
        : m_owner(owner)
    {
    }
    void setOwner(QWidget* owner) { m_owner = owner; }
    Answer ask(const Prompt& prompt) override;

private:
    QWidget* m_owner;
};
