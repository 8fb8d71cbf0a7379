#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::printing {

// The print pages outside the shell: /print/schedule-register.
void registerPrintingModule(core::Router &router);

} // namespace velmo::printing
