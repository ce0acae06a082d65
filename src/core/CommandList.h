#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// The two lists of commands for the receiver: the one sent before the program starts, which
// switches the receiver on, and the one sent after it ends, which switches it off. Everything that
// tells them apart is said here.
enum class CommandList {
    Before,
    After,
};

// Its section of the settings file, "SendBefore" or "SendAfter"; the key in [Settings] that says
// whether it is sent bears the same name.
inline QByteArray commandListSection(CommandList list)
{
    return list == CommandList::After ? QByteArrayLiteral("SendAfter") : QByteArrayLiteral("SendBefore");
}

// The list a section names; nothing for any other name.
inline std::optional<CommandList> commandListOfSection(const QByteArray& section)
{
    for (const CommandList list : {CommandList::Before, CommandList::After}) {
        if (section == commandListSection(list)) {
            return list;
        }
    }
    return std::nullopt;
}

// As the user reads of it: "przed uruchomieniem aplikacji", "po zamknięciu aplikacji".
inline QString commandListCaption(CommandList list)
{
    return list == CommandList::After ? QStringLiteral("po zamknięciu aplikacji")
                                      : QStringLiteral("przed uruchomieniem aplikacji");
}

// Whether the list switches the receiver off: after its answered commands the receiver is given
// time to go quiet, and a line lost while the program ran is opened again for it.
inline bool switchesOff(CommandList list)
{
    return list == CommandList::After;
}
