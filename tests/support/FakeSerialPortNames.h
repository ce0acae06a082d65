#pragma once

#include <QStringList>

#include "platform/SerialPortNames.h"

// Lists the names set by the test, as given.
class FakeSerialPortNames final : public SerialPortNames
{
public:
    QStringList names() override { return list; }

    QStringList list;
};
