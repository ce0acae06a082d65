#pragma once

#include <QStringList>

#include "ports/SerialPortNames.h"

// Lists the entries set by the test, as given; names set through list have no description.
class FakeSerialPortNames final : public SerialPortNames
{
public:
    QList<SerialPortEntry> entries() override
    {
        if (!list.isEmpty() && described.isEmpty()) {
            QList<SerialPortEntry> result;
            for (const QString& name : std::as_const(list)) {
                result.append({name, QString()});
            }
            return result;
        }
        return described;
    }

    QStringList list;
    QList<SerialPortEntry> described;
};
