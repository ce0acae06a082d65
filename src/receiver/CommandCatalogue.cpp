#include "receiver/CommandCatalogue.h"

#include <algorithm>
#include <optional>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "receiver/CommandForm.h"

using namespace Qt::StringLiterals;

namespace {

const QString BuiltInPath = u":/receiver/receiver-commands.json"_s;

// A command goes into a stored line as it is: printable ASCII only, so no code page changes it and
// no line break ends it.
bool storable(const QByteArray& command)
{
    return !command.isEmpty()
        && std::all_of(command.cbegin(), command.cend(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::optional<CatalogueEntry> entryOf(const QJsonObject& object)
{
    const QStringList keys = {u"family"_s, u"title"_s, u"list"_s, u"command"_s, u"description"_s, u"source"_s};
    for (const QString& key : keys) {
        if (!object.value(key).isString() || object.value(key).toString().trimmed().isEmpty()) {
            return std::nullopt;
        }
    }
    const std::optional<CommandList> list = commandListOfSection(object.value(u"list"_s).toString().toUtf8());
    if (!list) {
        return std::nullopt;
    }
    CatalogueEntry entry;
    entry.family = object.value(u"family"_s).toString();
    entry.title = object.value(u"title"_s).toString();
    entry.list = *list;
    entry.command = object.value(u"command"_s).toString().toUtf8();
    entry.description = object.value(u"description"_s).toString();
    entry.source = object.value(u"source"_s).toString();
    entry.portWakes = object.value(u"portWakes"_s).toBool(true);
    if (object.contains(u"worksOn"_s)) {
        const QJsonObject limit = object.value(u"worksOn"_s).toObject();
        CatalogueEntry::Limit worksOn;
        for (const QJsonValue& prefix : limit.value(u"notOnFirmware"_s).toArray()) {
            if (!prefix.toString().isEmpty()) {
                worksOn.notOnFirmware.append(prefix.toString());
            }
        }
        worksOn.text = limit.value(u"text"_s).toString();
        worksOn.source = limit.value(u"source"_s).toString();
        // A limit that cannot be told or checked is no limit the user could follow.
        if (worksOn.notOnFirmware.isEmpty() || worksOn.text.trimmed().isEmpty() || worksOn.source.trimmed().isEmpty()) {
            return std::nullopt;
        }
        entry.worksOn = worksOn;
    }
    if (!storable(entry.command) || parseCommand(entry.command).kind == ReceiverCommand::Kind::Invalid) {
        return std::nullopt;
    }
    return entry;
}

} // namespace

QList<CatalogueEntry> loadCatalogue(const QByteArray& json)
{
    const QJsonArray commands = QJsonDocument::fromJson(json).object().value(u"commands"_s).toArray();
    QList<CatalogueEntry> entries;
    for (const QJsonValue& value : commands) {
        if (const std::optional<CatalogueEntry> entry = entryOf(value.toObject())) {
            entries.append(*entry);
        }
    }
    return entries;
}

QList<CatalogueEntry> builtInCatalogue()
{
    QFile file(BuiltInPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return loadCatalogue(file.readAll());
}

QList<CatalogueEntry> entriesFor(const QList<CatalogueEntry>& catalogue, ReceiverFamily family)
{
    QList<CatalogueEntry> entries;
    for (const CatalogueEntry& entry : catalogue) {
        const bool modem = entry.family.startsWith(u"Modem "_s);
        if (family == ReceiverFamily::Modem ? modem : !modem && entry.family == familyName(family)) {
            entries.append(entry);
        }
    }
    return entries;
}

CatalogueOffer
offerFor(const QList<CatalogueEntry>& catalogue, ReceiverFamily family, const std::optional<ReceiverIdentity>& identity)
{
    CatalogueOffer offer;
    const QString firmware = identity ? identity->firmware : QString();
    for (const CatalogueEntry& entry : entriesFor(catalogue, family)) {
        const bool excluded = entry.worksOn && !firmware.isEmpty()
            && std::any_of(entry.worksOn->notOnFirmware.cbegin(),
                           entry.worksOn->notOnFirmware.cend(),
                           [&firmware](const QString& prefix) { return firmware.startsWith(prefix); });
        if (excluded) {
            offer.leftOut.append({entry,
                                  u"%1; ten odbiornik ma oprogramowanie %2 (%3)."_s.arg(
                                      entry.worksOn->text, firmware, entry.worksOn->source)});
        } else {
            offer.entries.append(entry);
        }
    }
    return offer;
}
