#pragma once

#include "core/shell/menu.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velmo::core {

class AuthService;
class LayoutStateService;

// A sidebar row drawn by hand so that long (Tamil) captions wrap instead of being cut: an icon, the
// caption, and a chevron for rows that open something.
class NavButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Section, Entry, Group, Child, IconOnly };

    NavButton(Kind kind, const QString &iconName, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setExpanded(bool expanded);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_kind != Kind::IconOnly; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect textRect(const QRect &bounds) const;
    QFont labelFont() const;
    int indent() const;

    Kind m_kind;
    QString m_iconName;
    bool m_active = false;
    bool m_expanded = false;
    bool m_hover = false;
};

// The navigation menu: sections of entries built from the menu table for the current company and
// user, one section open at a time. Collapsed, it shows one icon per section.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(AuthService *auth, LayoutStateService *layout, QWidget *parent = nullptr);

    const QVector<MenuSection> &builtMenu() const { return m_menu; }
    int openSection() const { return m_openSection; }
    // As a click on the n-th section's header: opens it (closing the others) or closes it.
    void clickSection(int index);
    void setCurrentPath(const QString &path);
    // Builds the menu again when the company or the permission list changed.
    void refresh(bool force = false);

Q_SIGNALS:
    void navigateRequested(const QString &path);
    void switchContextRequested();

private:
    void rebuildWidgets();
    void retranslate();
    void updateActive();
    void applyCollapsed();

    AuthService *m_auth;
    LayoutStateService *m_layout;
    QVector<MenuSection> m_menu;
    QStringList m_lastPermissions;
    QString m_lastCompanyKey;
    bool m_built = false;
    int m_openSection = -1;
    QString m_openGroup; // label of the open group entry
    QString m_currentPath;

    QLabel *m_logo = nullptr;
    QWidget *m_companyCard = nullptr;
    QLabel *m_companyName = nullptr;
    QLabel *m_companyType = nullptr;
    QAbstractButton *m_switch = nullptr;
    QAbstractButton *m_switchIcon = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_menuWidget = nullptr;
    QVBoxLayout *m_menuLayout = nullptr;

    struct EntryButton {
        QPointer<NavButton> button;
        QString path;
        int section = -1;
        QString group;
    };
    QVector<QPointer<NavButton>> m_sectionButtons;
    QVector<QPointer<QWidget>> m_sectionBodies;
    QVector<EntryButton> m_entryButtons;
    QVector<QPointer<QWidget>> m_groupBodies;
};

} // namespace velmo::core
