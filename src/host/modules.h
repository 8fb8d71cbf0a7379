#pragma once

namespace velmo::host {

// Registers every feature module's routes and shell hooks with the client. One line per module.
void registerModules();

} // namespace velmo::host
