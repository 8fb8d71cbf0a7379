/*
 * Keeps the shell's header-pinned and sidebar-collapsed flags, stores only the header flag through
 * the local storage service, and lets full-screen views force either flag while remembering the
 * value from before the force. The constructor registers the newest object as the process-wide
 * instance. The setters emit a change signal only when the value really changes.
 */
#include "core/shell/layoutstateservice.h"

#include "core/session/localstorageservice.h"

namespace velmo::core {

namespace {
const QString kPinned = QStringLiteral("velmo_dashboard_header_pinned");
LayoutStateService *g_instance = nullptr;
} // namespace

LayoutStateService::LayoutStateService(LocalStorageService *storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage) {
    // Stored text other than "0" counts as pinned, so a missing key, which reads as the default
    // "1", or any other value shows the header.
    if (m_storage)
        m_headerPinned = m_storage->getText(kPinned, QStringLiteral("1")) != QLatin1String("0");
    g_instance = this;
}

LayoutStateService::~LayoutStateService() {
    // Only the registered object clears the pointer, so destroying an older object leaves a newer
    // one registered.
    if (g_instance == this)
        g_instance = nullptr;
}

LayoutStateService *LayoutStateService::instance() {
    return g_instance;
}

void LayoutStateService::storePinned() {
    if (!m_storage)
        return;
    m_storage->setText(kPinned, m_headerPinned ? QStringLiteral("1") : QStringLiteral("0"));
    m_storage->sync();
}

void LayoutStateService::setHeaderPinned(bool pinned) {
    // The value is still written when it is unchanged, but no signal is emitted.
    if (pinned == m_headerPinned) {
        storePinned();
        return;
    }
    m_headerPinned = pinned;
    storePinned();
    Q_EMIT headerPinnedChanged(pinned);
}

void LayoutStateService::setSidebarCollapsed(bool collapsed) {
    if (collapsed == m_sidebarCollapsed)
        return;
    m_sidebarCollapsed = collapsed;
    Q_EMIT sidebarCollapsedChanged(collapsed);
}

void LayoutStateService::forceSidebarCollapsed(bool force) {
    if (force == m_sidebarForced)
        return;
    m_sidebarForced = force;
    if (force) {
        m_sidebarBeforeForce = m_sidebarCollapsed;
        setSidebarCollapsed(true);
    } else {
        setSidebarCollapsed(m_sidebarBeforeForce);
    }
}

void LayoutStateService::forceHeaderHidden(bool force) {
    if (force == m_headerForced)
        return;
    m_headerForced = force;
    if (force) {
        m_headerBeforeForce = m_headerPinned;
        setHeaderPinned(false);
    } else {
        setHeaderPinned(m_headerBeforeForce);
    }
}

void LayoutStateService::windowWidthChanged(int width) {
    if (width > 0 && width < NarrowWindowWidth)
        setSidebarCollapsed(true);
}

} // namespace velmo::core
