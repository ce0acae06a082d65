#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/CommandList.h"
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
