/*
 * Decides whether the signed-in user has a full working context, and if not, drives a dialog
 * supplied through `setDialog` until one is chosen. `openDialog` refuses to open a second dialog,
 * and its close callback picks what to report: the flag set by `leaveIncomplete`, the flag set
 * during `resetContext`, completeness, or sign-out. Every result reaches listeners through
 * `contextValidated`.
 */
#include "core/session/sessioncontextservice.h"

#include <utility>

namespace velmo::core {

SessionContextService::SessionContextService(AuthService *auth, QObject *parent)
    : QObject(parent)
    , m_auth(auth) {}

void SessionContextService::setDialog(DialogOpener opener, DialogCloser closer) {
    m_opener = std::move(opener);
    m_closer = std::move(closer);
}

bool SessionContextService::isContextComplete() const {
    if (!m_auth->isAuthenticated())
        return false;
    if (m_auth->isRootAdmin())
        return true;
    // A terminal id counts in place of a counter id. A root admin needs no company, branch or
    // counter at all.
    const bool counter = m_auth->getCounterId() != 0 || m_auth->getTerminalId() != 0;
    return m_auth->getCompanyId() != 0 && m_auth->getBranchId() != 0 && counter;
}

std::optional<bool> SessionContextService::validateSessionContext() {
    if (!m_auth->isAuthenticated())
        return false;
    if (isContextComplete())
        return true;
    // The `std::nullopt` return means the answer comes later through `contextValidated`, when the
    // dialog closes.
    openDialog();
    return std::nullopt;
}

void SessionContextService::openDialog() {
    // Without an opener, nothing happens and `m_dialogOpen` stays false.
    if (m_dialogOpen || !m_opener)
        return;
    m_dialogOpen = true;
    m_opener([this] {
        m_dialogOpen = false;
        // `std::exchange` clears the flag, so a later close is not treated as a deliberate leave.
        // The leave reports the real completeness.
        if (std::exchange(m_leaving, false)) {
            Q_EMIT contextValidated(isContextComplete());
        } else if (m_resetting) {
            Q_EMIT contextValidated(false);
        } else if (isContextComplete()) {
            Q_EMIT contextValidated(true);
        } else if (m_auth->isAuthenticated()) {
            // The dialog cannot be dismissed while the context is incomplete.
            openDialog();
        } else {
            // The user was signed out while the dialog was open, so it is not reopened.
            Q_EMIT contextValidated(false);
        }
    });
}

void SessionContextService::leaveIncomplete() {
    if (!m_dialogOpen || !m_closer)
        return;
    // Read by the close callback, which then reports instead of reopening the dialog.
    m_leaving = true;
    m_closer();
}

void SessionContextService::resetContext() {
    // The flag makes the close callback emit false instead of reopening, provided the closer calls
    // it back before `m_resetting` is cleared.
    Q_EMIT contextValidated(false);
    if (m_dialogOpen && m_closer) {
        m_resetting = true;
        m_closer();
        m_resetting = false;
    }
}

} // namespace velmo::core
