#include "platform/TerminationSignals.h"

// A windowed program on Windows gets no console requests to end; the end of the session reaches it
// through the application's session messages instead.
TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::takeRequests() { }
