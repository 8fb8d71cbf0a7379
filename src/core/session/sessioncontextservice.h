#pragma once

#include "core/session/authservice.h"

#include <QObject>

#include <functional>
#include <optional>

namespace velmo::core {

// Makes sure no working view opens before a company, a branch and a counter are chosen.
class SessionContextService : public QObject {
    Q_OBJECT
public:
    // Opens the context dialog and reports when it closes. Supplied by the interface layer so this
    // logic stays testable without a window.
    using DialogOpener = std::function<void(std::function<void()> closed)>;
    using DialogCloser = std::function<void()>;

    explicit SessionContextService(AuthService *auth, QObject *parent = nullptr);

    void setDialog(DialogOpener opener, DialogCloser closer);

    bool isContextComplete() const;
    // Answers now when it can; otherwise opens the dialog and answers through `contextValidated`.
    // Returns the immediate answer: true (complete), false (not signed in), or nullopt (waiting).
    std::optional<bool> validateSessionContext();
    void openDialog();
    void resetContext();
    // Closes the dialog while the context is still incomplete, without it opening again, so that a
    // user allowed to manage counters can add the first counter of a branch. The next working view
    // asks for the context again.
    void leaveIncomplete();
    bool isDialogOpen() const { return m_dialogOpen; }

Q_SIGNALS:
    void contextValidated(bool complete);

private:
    AuthService *m_auth;
    DialogOpener m_opener;
    DialogCloser m_closer;
    bool m_leaving = false;
    bool m_dialogOpen = false;
    bool m_resetting = false;
};

} // namespace velmo::core
