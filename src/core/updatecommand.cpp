/*
 * Keeps the installed UpdateCommand in a QPointer; instance() returns null once it is destroyed.
 */
#include "core/updatecommand.h"

#include <QPointer>

namespace velmo::core {

namespace {
QPointer<UpdateCommand> g_command;
}

UpdateCommand *UpdateCommand::instance() {
    return g_command;
}

void UpdateCommand::setInstance(UpdateCommand *command) {
    g_command = command;
}

} // namespace velmo::core
