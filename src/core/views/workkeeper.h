#pragma once

namespace velmo::core {

// A view whose unsaved work can outlive the session. When the server ends the session under it,
// nobody can be asked and the server takes nothing more, so the router asks the view to put the
// work where it survives signing in again (a draft, a pending bill) before leaving it.
class WorkKeeper {
public:
    virtual ~WorkKeeper() = default;
    virtual void keepForLater() = 0;
};

} // namespace velmo::core
