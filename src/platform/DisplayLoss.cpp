#include "platform/DisplayLoss.h"

#include <utility>

#include <QString>
#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace {

// Qt's message handler is the program's one hook between the plugin's notice and its exit.
std::function<void()>* pendingAction = nullptr;
QtMessageHandler previousHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousHandler) {
        previousHandler(type, context, message);
    }
    if (pendingAction && DisplayLoss::tellsOfLoss(message)) {
        // Once: the action may itself log.
        const std::function<void()> action = std::exchange(*pendingAction, nullptr);
        if (action) {
            action();
        }
    }
}

} // namespace

DisplayLoss::DisplayLoss(std::function<void()> lastAction)
    : m_lastAction(std::move(lastAction))
{
    pendingAction = &m_lastAction;
    previousHandler = qInstallMessageHandler(handleMessage);
}

DisplayLoss::~DisplayLoss()
{
    qInstallMessageHandler(previousHandler);
    pendingAction = nullptr;
    previousHandler = nullptr;
}

bool DisplayLoss::tellsOfLoss(const QString& message)
{
    // The xcb plugin: "The X11 connection broke (error 1). Did the X11 server die?"; the Wayland
    // plugin: "The Wayland connection broke. Did the Wayland compositor die?" or "... experienced a
    // fatal error".
    return message.startsWith(u"The X11 connection broke"_s) || message.startsWith(u"The Wayland connection"_s);
}
