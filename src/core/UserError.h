#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

// An error a handler does not deal with: its text is shown in the unexpected-error box.
class UserError : public std::exception
{
public:
    explicit UserError(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {
    }

    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
