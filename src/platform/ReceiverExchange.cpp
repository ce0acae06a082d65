#include "platform/ReceiverExchange.h"

using namespace Qt::StringLiterals;

namespace ReceiverExchange {

QByteArray commandTerminator(bool carriageReturn, bool lineFeed)
{
    QByteArray terminator;
    if (carriageReturn) {
        terminator += '\r';
    }
    if (lineFeed) {
        terminator += '\n';
    }
    return terminator;
}

bool isAnswered(const QByteArray& reply)
{
    return reply.contains("OK");
}

QString answeredText(bool switchingOff)
{
    return switchingOff ? u"Odbiornik GPS został wyłączony."_s : u"Odbiornik GPS został włączony."_s;
}

QString openFailureText(const QString& portName, const QString& reason)
{
    QString text = u"Nie udało się nawiązać połączenia na porcie "_s + portName;
    if (!reason.isEmpty()) {
        text += u'\n' + reason;
    }
    return text;
}

QString portErrorText(const QString& portName, const QString& error)
{
    return u"Błąd portu "_s + portName + u": "_s + error;
}

} // namespace ReceiverExchange
