#pragma once

#include <QObject>

namespace velmo::core {

class LocalStorageService;

// The shell's layout: whether the header is shown (pinned, kept under
// "velmo_dashboard_header_pinned") and whether the sidebar is collapsed (not kept). Full-screen
// views (the counter, stock entry) force the sidebar collapsed and/or the header hidden; the state
// before the first force is remembered and restored when the last force is withdrawn.
class LayoutStateService : public QObject {
    Q_OBJECT
public:
    static constexpr int NarrowWindowWidth = 992;

    explicit LayoutStateService(LocalStorageService *storage, QObject *parent = nullptr);
    ~LayoutStateService() override;

    // The instance of the running client (set while one exists).
    static LayoutStateService *instance();

    bool headerPinned() const { return m_headerPinned; }
    void setHeaderPinned(bool pinned);
    void toggleHeader() { setHeaderPinned(!m_headerPinned); }

    bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    void setSidebarCollapsed(bool collapsed);
    void toggleSidebar() { setSidebarCollapsed(!m_sidebarCollapsed); }

    void forceSidebarCollapsed(bool force);
    void forceHeaderHidden(bool force);
    bool sidebarForced() const { return m_sidebarForced; }
    bool headerForced() const { return m_headerForced; }

    // Below 992 pixels the sidebar collapses; widening does not expand it again.
    void windowWidthChanged(int width);

Q_SIGNALS:
    void headerPinnedChanged(bool pinned);
    void sidebarCollapsedChanged(bool collapsed);

private:
    void storePinned();

    LocalStorageService *m_storage;
    bool m_headerPinned = true;
    bool m_sidebarCollapsed = false;
    bool m_sidebarForced = false;
    bool m_headerForced = false;
    bool m_sidebarBeforeForce = false;
    bool m_headerBeforeForce = true;
};

} // namespace velmo::core
