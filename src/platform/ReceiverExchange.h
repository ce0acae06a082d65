#pragma once

#include <QByteArray>
#include <QString>

// What the launcher's exchange with the receiver is made of, for every program that runs it: the
// line ending, the pauses, the reply that counts as an answer and the texts that tell of it.
namespace ReceiverExchange {

// After the port is opened, before anything is sent.
constexpr int PauseAfterOpenMs = 50;
// After each command, before its reply is read.
constexpr int PauseAfterCommandMs = 100;
// After a switching-off command was answered, before the next one.
constexpr int PauseAfterSwitchedOffMs = 5000;
// The most a reply read after a command takes of the waiting input.
constexpr int ReplyBytes = 255;

// Appended to every command: "\r", "\n", "\r\n" or nothing.
QByteArray commandTerminator(bool carriageReturn, bool lineFeed);

// Whether the receiver answered: "OK" anywhere in the reply, in capitals.
bool isAnswered(const QByteArray& reply);

// The announcement of an answered command of the before-list (switching on) or the after-list.
QString answeredText(bool switchingOff);

// The warning for a port that did not open: the port named, then the reason on a line of its own
// when one can be told.
QString openFailureText(const QString& portName, const QString& reason);

// A port that failed while open (the adapter pulled out): the port named, then what went wrong.
QString portErrorText(const QString& portName, const QString& error);

} // namespace ReceiverExchange
