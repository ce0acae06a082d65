#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/CommandList.h"
#include "receiver/ReceiverIdentity.h"
#include "receiver/ReceiverRecognition.h"

// A known command of a receiver family, offered for a command list.
struct CatalogueEntry
{
    QString family; // "u-blox", "MediaTek", …
    QString title;
    CommandList list = CommandList::Before; // the list it belongs in
    QByteArray command; // as it is stored, in any of the forms parseCommand reads
    QString description; // what it does and how the receiver wakes again
    QString source; // the maker's document and section it comes from
    // False ("portWakes": false) for a command after which nothing sent through the port wakes the
    // receiver: the user is told so where he looks.
    bool portWakes = true;

    // Where the maker says the command works, when that is not every receiver of the family.
    struct Limit
    {
        // Firmware whose name begins with one of these does not take the command.
        QStringList notOnFirmware;
        // Where it works, in words; and the documents that say so.
        QString text;
        QString source;
    };
    std::optional<Limit> worksOn;
};

// The entries offered for one receiver, and those left out with the reason why.
struct CatalogueOffer
{
    struct LeftOut
    {
        CatalogueEntry entry;
        QString reason;
    };
    QList<CatalogueEntry> entries;
    QList<LeftOut> leftOut;
};

// The catalogue's entries in the order the data gives them. An entry that lacks a field, names no
// known list or holds a command that cannot be sent as stored is left out; data that is no catalogue
// gives none.
QList<CatalogueEntry> loadCatalogue(const QByteArray& json);

// The catalogue compiled into the program.
QList<CatalogueEntry> builtInCatalogue();

// The entries for a receiver of the family, in the catalogue's order: a modem's are those of every
// modem maker, as the modem's answers do not tell its maker.
QList<CatalogueEntry> entriesFor(const QList<CatalogueEntry>& catalogue, ReceiverFamily family);

// The entries for the family that work on this receiver: with its firmware known, an entry the maker
// limits to other firmware is left out, saying why; not knowing it, every entry of the family is
// offered.
CatalogueOffer offerFor(const QList<CatalogueEntry>& catalogue,
                        ReceiverFamily family,
                        const std::optional<ReceiverIdentity>& identity);
