#pragma once

#include <QFrame>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace velmo::core {

class AuthService;
class HeaderDataService;
class NotificationsButton;
class ProductSyncSource;
class SystemNotificationService;

// The header of the shell and of the point of sale: the catalogue sync bar, the sidebar toggle,
// the branch and counter switchers, "POS Billing" (or, on the counter, pin, full screen and the
// shift block), notifications, language, font size and the user menu.
class ShellHeader : public QFrame {
    Q_OBJECT
public:
    ShellHeader(AuthService *auth, SystemNotificationService *notices, QWidget *parent = nullptr);

    // Inputs.
    void setPosMode(bool pos);
    void setSidebarToggleOffered(bool offered);
    void setSidebarCollapsed(bool collapsed);
    void setPinned(bool pinned);
    void setFullScreen(bool fullScreen);
    void setShiftOpenedAt(const QString &value);

    // The header folds its texts away to fit (see updateCompact), so it never forces the window
    // wider than the 800 pixels it starts with.
    QSize minimumSizeHint() const override;

    HeaderDataService *headerData() const { return m_headerData; }
    NotificationsButton *notificationsButton() const { return m_notifications; }

Q_SIGNALS:
    void toggleSidebarRequested();
    void togglePinRequested();
    void toggleFullScreenRequested();
    void endShiftRequested();
    void navigateRequested(const QString &path);
    void logoutRequested();
    // The branch or counter changed here: the interface restarts with the new context.
    void restartRequested();
    // The user chose another font size; it is already applied and stored.
    void fontSizeChanged(int percent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void fillSwitchers();
    void fillLanguageMenu();
    void fillFontMenu();
    void applyLayoutMode();
    void updateCompact();
    QToolButton *makeButton(const QString &objectName, const QString &iconName);

    AuthService *m_auth;
    SystemNotificationService *m_notices;
    HeaderDataService *m_headerData;
    QPointer<ProductSyncSource> m_sync;

    bool m_pos = false;
    bool m_toggleOffered = true;
    bool m_collapsed = false;
    bool m_pinned = true;
    bool m_fullScreen = false;
    QString m_shiftOpenedAt;
    int m_compact = 0;

    QHBoxLayout *m_row;
    QFrame *m_syncBar;
    QLabel *m_syncText;
    QProgressBar *m_syncProgress;
    QPushButton *m_syncCancel;
    QToolButton *m_toggle;
    QToolButton *m_navigation;
    QMenu *m_navigationMenu;
    QLabel *m_posTitle;
    QLabel *m_liveBadge;
    QToolButton *m_branch;
    QMenu *m_branchMenu;
    QToolButton *m_counter;
    QMenu *m_counterMenu;
    QPushButton *m_posButton;
    QToolButton *m_pin;
    QToolButton *m_fullScreenButton;
    QWidget *m_shiftBlock;
    QLabel *m_shiftCaption;
    QLabel *m_shiftTime;
    QPushButton *m_endShift;
    NotificationsButton *m_notifications;
    QToolButton *m_language;
    QMenu *m_languageMenu;
    QToolButton *m_fontSize;
    QMenu *m_fontMenu;
    QToolButton *m_user;
    QMenu *m_userMenu;
};

} // namespace velmo::core
