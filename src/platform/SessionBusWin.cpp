#include "platform/SessionBus.h"

// Windows has no session bus to look for.
void skipMissingSessionBus() { }

bool busAnswers(const QByteArray&, int)
{
    return true;
}
