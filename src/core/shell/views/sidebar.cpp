/*
 * Draws the dashboard's navigation column: the logo, a company card with a switch button (or a
 * lone switch icon when collapsed), and a scrolling menu of NavButtons built from
 * buildMenu(menuTable(), context). NavButton paints itself: a rounded fill for active, hover or
 * open, an accent bar, the icon, a wrapped caption and a chevron, all sized from the current font
 * and theme scale. Sidebar rebuilds its buttons when the company, mode, role or permissions
 * change, when the language changes, or when the collapse mode flips; otherwise it only
 * retranslates. It keeps the open section and the open group by label, so they survive rebuilds,
 * and updateActive highlights the entries that match the current path.
 */
#include "core/shell/views/sidebar.h"

#include "core/shell/routes.h"

#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/layoutstateservice.h"
#include "core/shell/views/icons.h"
#include "core/views/theme.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmo::core {

namespace {

// Horizontal padding at both edges of a button; unlike the other sizes it is not scaled.
constexpr int kPadX = 10;

int scaled(int value) {
    return qRound(value * theme::currentScale());
}

// Gives the translated tooltip with the shortcut in parentheses after it. A caller with an empty
// shortcut gets the translated tooltip alone.
QString tooltipFor(const QString &tooltip, const QString &shortcut) {
    QString text = t(tooltip);
    if (!shortcut.isEmpty())
        text += QStringLiteral(" (") + shortcut + QLatin1Char(')');
    return text;
}

// Any type not listed, including an empty one, falls back to the retail caption. Captions are
// returned in English and translated by the caller through t().
QString companyTypeCaption(const QString &type) {
    if (type == QLatin1String("wholesale"))
        return QStringLiteral("Wholesale");
    if (type == QLatin1String("clinic"))
        return QStringLiteral("Clinic");
    if (type == QLatin1String("shop_and_clinic"))
        return QStringLiteral("Pharmacy & Clinic");
    return QStringLiteral("Retail Pharmacy");
}

} // namespace

NavButton::NavButton(Kind kind, const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_iconName(iconName) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only buttons that carry text report height-for-width, so layouts give wrapped captions room;
    // icon-only buttons stay square.
    policy.setHeightForWidth(kind != Kind::IconOnly);
    setSizePolicy(policy);
}

// Section captions are bold; taken from the current font each time, so a new font size applies.
QFont NavButton::labelFont() const {
    QFont f = font();
    if (m_kind == Kind::Section)
        f.setWeight(QFont::DemiBold);
    return f;
}

void NavButton::setActive(bool active) {
    // Setting the same state again returns early and skips the repaint. The dynamic property is
    // there for stylesheet selectors.
    if (m_active == active)
        return;
    m_active = active;
    setProperty("active", active);
    update();
}

void NavButton::setExpanded(bool expanded) {
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    setProperty("open", expanded);
    update();
}

// Children are indented 34 scaled pixels against 10 for entries and groups, so their captions sit
// further in under the group's. Sections and icon-only buttons get no indent.
int NavButton::indent() const {
    switch (m_kind) {
    case Kind::Entry:
    case Kind::Group:
        return scaled(10);
    case Kind::Child:
        return scaled(34);
    default:
        return 0;
    }
}

// The left edge is the padding plus the indent, the icon width and a gap; sections and groups also
// keep an icon's width on the right for the chevron. Example at scale 1 with a 16-pixel font
// height: the icon is 20, so an Entry's text starts at 10 + 10 + 20 + 10 = 50.
QRect NavButton::textRect(const QRect &bounds) const {
    const int iconSize = QFontMetrics(labelFont()).height() + scaled(4);
    const int left = bounds.left() + kPadX + indent() + iconSize + scaled(10);
    const bool chevron = m_kind == Kind::Section || m_kind == Kind::Group;
    const int right = bounds.right() - kPadX - (chevron ? iconSize : 0);
    return QRect(QPoint(left, bounds.top()), QPoint(right, bounds.bottom()));
}

// The caption is measured inside a very tall box so word wrap decides the height. Example at scale
// 1: a one-line caption 16 high with a 20-pixel icon and a vertical padding of 7 gives 20 + 14 =
// 34.
int NavButton::heightForWidth(int width) const {
    const int vpad = m_kind == Kind::Section ? scaled(9) : scaled(7);
    const QRect area = textRect(QRect(0, 0, width, 10000));
    const QRect text = QFontMetrics(labelFont())
                           .boundingRect(QRect(0, 0, qMax(20, area.width()), 10000),
                                         Qt::TextWordWrap | Qt::AlignLeft, this->text());
    const int iconSize = QFontMetrics(labelFont()).height() + scaled(4);
    return qMax(text.height(), iconSize) + 2 * vpad;
}

QSize NavButton::sizeHint() const {
    if (m_kind == Kind::IconOnly) {
        const int side = QFontMetrics(labelFont()).height() + scaled(24);
        return {side, side};
    }
    // The preferred width is 220 scaled pixels, and the height is whatever that width needs.
    return {scaled(220), heightForWidth(scaled(220))};
}

QSize NavButton::minimumSizeHint() const {
    if (m_kind == Kind::IconOnly)
        return sizeHint();
    return {scaled(120), QFontMetrics(labelFont()).height() + scaled(14)};
}

void NavButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is inset by 2 pixels sideways and 1 vertically, so neighbouring fills do not touch.
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -1);
    const qreal radius = scaled(8);
    QColor fill(Qt::transparent);
    // Fill priority: active first, then hover or pressed, then an open section; everything else
    // stays transparent.
    if (m_active)
        fill = QColor(255, 255, 255, 42);
    else if (m_hover || isDown())
        fill = QColor(255, 255, 255, 22);
    else if (m_expanded && m_kind == Kind::Section)
        fill = QColor(255, 255, 255, 14);
    if (fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        p.fillPath(path, fill);
    }
    // Active entries, groups and children get a 3-pixel accent bar on the left; an active section
    // shows only its fill.
    if (m_active && m_kind != Kind::Section) {
        p.fillRect(QRectF(box.left(), box.top() + 4, 3, box.height() - 8), theme::Accent);
    }
    if (hasFocus()) {
        p.setPen(QPen(theme::Accent, 2));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }

    // Children are muted unless active or hovered; active buttons and every section use white; the
    // rest use the sidebar text colour.
    const QColor textColor = (m_kind == Kind::Child && !m_active && !m_hover) ? theme::SidebarMuted
                             : (m_active || m_kind == Kind::Section)          ? QColor(Qt::white)
                                                                              : theme::SidebarText;
    const int iconSize = QFontMetrics(labelFont()).height() + scaled(4);
    if (m_kind == Kind::IconOnly) {
        const QRect iconBox(QPoint(0, 0), QSize(iconSize + scaled(2), iconSize + scaled(2)));
        velmo::core::icon(m_iconName, textColor)
            .paint(&p, QRect(rect().center() - iconBox.center(), iconBox.size()));
        return;
    }
    const QRect bounds = rect();
    const int iconLeft = bounds.left() + kPadX + indent();
    const QRect iconRect(iconLeft, bounds.center().y() - iconSize / 2, iconSize, iconSize);
    if (!m_iconName.isEmpty())
        velmo::core::icon(m_iconName, m_kind == Kind::Section ? theme::Accent.lighter(115) : textColor)
            .paint(&p, iconRect);

    const int vpad = m_kind == Kind::Section ? scaled(9) : scaled(7);
    const QRect area = textRect(bounds).adjusted(0, vpad, 0, -vpad);
    p.setPen(textColor);
    p.setFont(labelFont());
    p.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());

    if (m_kind == Kind::Section || m_kind == Kind::Group) {
        const QRect chevron(bounds.right() - kPadX - iconSize, bounds.center().y() - iconSize / 2, iconSize,
                            iconSize);
        velmo::core::icon(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                          theme::SidebarMuted)
            .paint(&p, chevron);
    }
}

void NavButton::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    // Unmodified Enter clicks the button and unmodified Up/Down move along the focus chain, which
    // can leave the menu. Everything else, including these keys with modifiers, goes to the base
    // class.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (event->modifiers() == Qt::NoModifier) {
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractButton::keyPressEvent(event);
}

void NavButton::enterEvent(QEnterEvent *event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavButton::leaveEvent(QEvent *event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- Sidebar ---------------------------------------------------------------------------------

Sidebar::Sidebar(AuthService *auth, LayoutStateService *layout, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_layout(layout) {
    // Built once: later changes only update texts or rebuild the menu buttons, never the logo,
    // card or scroll area.
    setObjectName(QStringLiteral("shellSidebar"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(scaled(8), scaled(12), scaled(8), scaled(8));
    column->setSpacing(scaled(10));

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("sidebarLogoText"));
    m_logo->setAlignment(Qt::AlignCenter);
    column->addWidget(m_logo);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("sidebarCompanyCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(scaled(10), scaled(8), scaled(10), scaled(8));
    cardLayout->setSpacing(scaled(2));
    m_companyName = new QLabel(card);
    m_companyName->setObjectName(QStringLiteral("sidebarCompanyName"));
    m_companyName->setWordWrap(true);
    m_companyType = new QLabel(card);
    m_companyType->setObjectName(QStringLiteral("sidebarCompanyType"));
    auto *switchButton = new QPushButton(card);
    switchButton->setObjectName(QStringLiteral("sidebarSwitch"));
    switchButton->setProperty("role", QStringLiteral("sidebarSwitch"));
    switchButton->setIcon(velmo::core::icon(QStringLiteral("swap_horiz"), Qt::white));
    switchButton->setCursor(Qt::PointingHandCursor);
    connect(switchButton, &QPushButton::clicked, this, &Sidebar::switchContextRequested);
    m_switch = switchButton;
    cardLayout->addWidget(m_companyName);
    cardLayout->addWidget(m_companyType);
    cardLayout->addWidget(switchButton, 0, Qt::AlignLeft);
    m_companyCard = card;
    column->addWidget(card);

    // The icon-only switch button stands in for the card's switch button while the card is hidden;
    // applyCollapsed decides which of the two shows.
    auto *switchIcon = new NavButton(NavButton::Kind::IconOnly, QStringLiteral("swap_horiz"), this);
    switchIcon->setObjectName(QStringLiteral("sidebarSwitchIcon"));
    connect(switchIcon, &NavButton::clicked, this, &Sidebar::switchContextRequested);
    m_switchIcon = switchIcon;
    column->addWidget(switchIcon, 0, Qt::AlignHCenter);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_menuWidget = new QWidget;
    m_menuWidget->setObjectName(QStringLiteral("sidebarMenu"));
    m_menuLayout = new QVBoxLayout(m_menuWidget);
    m_menuLayout->setContentsMargins(0, 0, 0, 0);
    m_menuLayout->setSpacing(scaled(2));
    m_scroll->setWidget(m_menuWidget);
    // Both backgrounds stay transparent, so the sidebar's styled background shows through the
    // menu.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_menuWidget->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // Company and user changes go through the cached refresh; a language change always rebuilds
    // because captions are baked into button text and heights.
    connect(m_auth, &AuthService::activeCompanyChanged, this, [this] { refresh(); });
    connect(m_auth, &AuthService::userChanged, this, [this] { refresh(); });
    connect(m_layout, &LayoutStateService::sidebarCollapsedChanged, this, [this] { applyCollapsed(); });
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, [this] { rebuildWidgets(); });
    // Forced, since no menu has been built yet.
    refresh(true);
}

void Sidebar::refresh(bool force) {
    // The key joins company type, operation mode, branch id and role with '|'. Together with the
    // permission list, it decides whether the menu must be rebuilt or only retranslated.
    const QJsonObject company = m_auth->getBranch();
    const QString companyKey = companyTypeOf(company) + QLatin1Char('|') + m_auth->getOperationMode() +
                               QLatin1Char('|') + company.value(QLatin1String("id")).toVariant().toString() +
                               QLatin1Char('|') + m_auth->getRole();
    const QStringList permissions = m_auth->getUserPermissions();
    if (!force && m_built && companyKey == m_lastCompanyKey && permissions == m_lastPermissions) {
        retranslate();
        return;
    }
    m_lastCompanyKey = companyKey;
    m_lastPermissions = permissions;
    m_built = true;

    MenuContext context;
    context.companyType = companyTypeOf(company);
    context.operationMode = m_auth->getOperationMode();
    AuthService *auth = m_auth;
    context.hasAnyPermission = [auth](const QStringList &keys) { return auth->hasAnyPermission(keys); };
    // The open section is remembered by label, because the new menu can have other sections or
    // another order. If the label is gone, no section opens; if several sections share it, the
    // last one wins because the loop does not stop.
    const QString openLabel =
        m_openSection >= 0 && m_openSection < m_menu.size() ? m_menu.at(m_openSection).label : QString();
    m_menu = buildMenu(menuTable(), context);
    m_openSection = -1;
    for (int i = 0; i < m_menu.size(); ++i) {
        if (m_menu.at(i).label == openLabel)
            m_openSection = i;
    }
    rebuildWidgets();
}

void Sidebar::retranslate() {
    const QJsonObject company = m_auth->getBranch();
    // The branch name falls back to company_name and then to a prompt to select a branch.
    QString name = company.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        name = company.value(QLatin1String("company_name")).toString();
    m_companyName->setText(name.isEmpty() ? t("Select Branch") : name);
    m_companyType->setText(t(companyTypeCaption(companyTypeOf(company))));
    m_switch->setText(t("Switch Company"));
    m_switch->setToolTip(t("Switch Company"));
    m_switchIcon->setToolTip(t("Switch Company"));
    m_logo->setToolTip(t("Velmo Logo"));
}

void Sidebar::rebuildWidgets() {
    // Every layout item goes, including the trailing stretch. Only the bookkeeping lists are
    // cleared; the open section and open group stay for the rebuild.
    while (QLayoutItem *item = m_menuLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The clicked button may be among them: delete later, but take it out of the menu now.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    m_sectionButtons.clear();
    m_sectionBodies.clear();
    m_entryButtons.clear();
    m_groupBodies.clear();

    const bool collapsed = m_layout->sidebarCollapsed();
    for (int i = 0; i < m_menu.size(); ++i) {
        const MenuSection &section = m_menu.at(i);
        // Collapsed mode makes one icon-only button per section. A null body keeps m_sectionBodies
        // indexed like m_sectionButtons.
        if (collapsed) {
            auto *button = new NavButton(NavButton::Kind::IconOnly, section.icon, m_menuWidget);
            button->setObjectName(QStringLiteral("navSection%1").arg(i));
            // Sections are numbered from 1 in the tooltip, so index 0 shows Alt+1.
            button->setToolTip(t(section.label) + QStringLiteral(" (Alt+%1)").arg(i + 1));
            button->setAccessibleName(t(section.label));
            // A click expands the sidebar and then opens the section, unless it is already the
            // open one, in which case clickSection would close it.
            connect(button, &NavButton::clicked, this, [this, i] {
                m_layout->setSidebarCollapsed(false);
                if (m_openSection != i)
                    clickSection(i);
            });
            m_menuLayout->addWidget(button, 0, Qt::AlignHCenter);
            m_sectionButtons << button;
            m_sectionBodies << nullptr;
            continue;
        }
        auto *header = new NavButton(NavButton::Kind::Section, section.icon, m_menuWidget);
        header->setObjectName(QStringLiteral("navSection%1").arg(i));
        header->setText(t(section.label));
        header->setToolTip(t(section.label) + QStringLiteral(" (Alt+%1)").arg(i + 1));
        connect(header, &NavButton::clicked, this, [this, i] { clickSection(i); });
        m_menuLayout->addWidget(header);
        m_sectionButtons << header;

        auto *body = new QWidget(m_menuWidget);
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, scaled(4));
        bodyLayout->setSpacing(scaled(1));
        for (const MenuEntry &entry : section.entries) {
            // An entry with children becomes a group button over a hidden child list; any other
            // entry is a leaf that navigates.
            const bool group = !entry.children.isEmpty();
            auto *button =
                new NavButton(group ? NavButton::Kind::Group : NavButton::Kind::Entry, entry.icon, body);
            button->setText(t(entry.label));
            button->setToolTip(tooltipFor(entry.tooltip, entry.shortcut));
            // Groups are named by label and leaves by path, so each name follows what identifies
            // the button.
            button->setObjectName(QStringLiteral("nav:") + (group ? entry.label : entry.path));
            bodyLayout->addWidget(button);
            if (!group) {
                const QString path = entry.path;
                connect(button, &NavButton::clicked, this, [this, path] { Q_EMIT navigateRequested(path); });
                // Each record holds the section index for the section highlight and, for a child,
                // its group's label; leaves get an empty label.
                m_entryButtons << EntryButton{button, entry.path, i, QString()};
                continue;
            }
            auto *children = new QWidget(body);
            auto *childLayout = new QVBoxLayout(children);
            childLayout->setContentsMargins(0, 0, 0, 0);
            childLayout->setSpacing(scaled(1));
            for (const MenuEntry &child : entry.children) {
                auto *childButton = new NavButton(NavButton::Kind::Child, child.icon, children);
                childButton->setText(t(child.label));
                childButton->setToolTip(tooltipFor(child.tooltip, child.shortcut));
                childButton->setObjectName(QStringLiteral("nav:") + child.path);
                const QString path = child.path;
                connect(childButton, &NavButton::clicked, this,
                        [this, path] { Q_EMIT navigateRequested(path); });
                childLayout->addWidget(childButton);
                m_entryButtons << EntryButton{childButton, child.path, i, entry.label};
            }
            bodyLayout->addWidget(children);
            const QString label = entry.label;
            // A group starts open only when its label is the last one opened, so the open group
            // survives a rebuild.
            const bool open = m_openGroup == label;
            children->setVisible(open);
            button->setExpanded(open);
            m_groupBodies << children;
            // The lambda checks these guarded pointers before use, so a widget already destroyed
            // is skipped instead of touched.
            QPointer<QWidget> childrenPtr(children);
            QPointer<NavButton> buttonPtr(button);
            connect(button, &NavButton::clicked, this, [this, label, childrenPtr, buttonPtr] {
                // Toggles: a hidden list opens and records its label, and a visible one closes and
                // clears it.
                const bool show = childrenPtr && !childrenPtr->isVisible();
                m_openGroup = show ? label : QString();
                if (childrenPtr)
                    childrenPtr->setVisible(show);
                if (buttonPtr)
                    buttonPtr->setExpanded(show);
            });
        }
        // Only the remembered section's body starts visible.
        body->setVisible(i == m_openSection);
        header->setExpanded(i == m_openSection);
        m_menuLayout->addWidget(body);
        m_sectionBodies << body;
    }
    // The stretch keeps the buttons packed at the top of the scroll area.
    m_menuLayout->addStretch(1);
    // The buttons were just built for the current mode, so applyCollapsed finds the first button's
    // kind matching and does not rebuild again.
    applyCollapsed();
    retranslate();
    updateActive();
}

void Sidebar::applyCollapsed() {
    const bool collapsed = m_layout->sidebarCollapsed();
    // A rebuild is needed when the first section button's kind disagrees with the mode: for
    // example, collapsed is now true but the first button is still a Section. An empty menu never
    // triggers it.
    const bool rebuilt = !m_sectionButtons.isEmpty() && m_sectionButtons.constFirst() &&
                         (m_sectionButtons.constFirst()->kind() == NavButton::Kind::IconOnly) != collapsed;
    // Collapsed is 64 scaled pixels. Expanded is 256 scaled, but never under 232: at scale 0.8,
    // 256 gives 205, so 232 is used.
    setFixedWidth(collapsed ? scaled(64) : qMax(scaled(256), 232));
    m_companyCard->setVisible(!collapsed);
    const bool canSwitch = m_auth->isRootAdmin() || m_auth->isSuperAdmin();
    // Only root and super admins see a switch control, and the icon variant only while collapsed.
    m_switch->setVisible(canSwitch);
    m_switchIcon->setVisible(collapsed && canSwitch);

    const QString logoFile =
        collapsed ? QStringLiteral(":/assets/images/logo1.png") : QStringLiteral(":/assets/images/logo.png");
    QPixmap logo(logoFile);
    // When the resource image cannot be loaded, the logo shows text instead.
    if (!logo.isNull()) {
        const int width = collapsed ? scaled(40) : scaled(180);
        m_logo->setPixmap(logo.scaledToWidth(width, Qt::SmoothTransformation));
    } else {
        m_logo->setText(collapsed ? QStringLiteral("V") : QStringLiteral("Velmo Billing"));
    }
    m_logo->setAccessibleName(QStringLiteral("Velmo Logo"));
    if (rebuilt)
        rebuildWidgets();
}

void Sidebar::clickSection(int index) {
    // An out-of-range index does nothing. Clicking the open section closes it, so at most one
    // section is open.
    if (index < 0 || index >= m_menu.size())
        return;
    m_openSection = m_openSection == index ? -1 : index;
    for (int i = 0; i < m_sectionButtons.size(); ++i) {
        if (m_sectionButtons.at(i))
            m_sectionButtons.at(i)->setExpanded(i == m_openSection);
        // Bodies are null in collapsed mode, and the checks skip them.
        if (i < m_sectionBodies.size() && m_sectionBodies.at(i))
            m_sectionBodies.at(i)->setVisible(i == m_openSection);
    }
    updateActive();
    if (m_openSection >= 0 && m_openSection < m_sectionButtons.size() && m_sectionButtons.at(m_openSection)) {
        NavButton *header = m_sectionButtons.at(m_openSection);
        // The newly opened header takes focus and is scrolled into view, so arrow keys continue
        // from it.
        header->setFocus(Qt::ShortcutFocusReason);
        m_scroll->ensureWidgetVisible(header);
    }
}

void Sidebar::setCurrentPath(const QString &path) {
    m_currentPath = path;
    updateActive();
}

void Sidebar::updateActive() {
    int activeSection = -1;
    for (const EntryButton &entry : std::as_const(m_entryButtons)) {
        // An entry is active when the path equals its path or lies below it, such as "/a/b/c"
        // under "/a/b". The dashboard root is excluded from the prefix test, which would otherwise
        // match every dashboard page. An empty path activates nothing.
        const bool active =
            !m_currentPath.isEmpty() &&
            (m_currentPath == entry.path || (entry.path != DASHBOARD_ROUTES::DASHBOARD &&
                                             m_currentPath.startsWith(entry.path + QLatin1Char('/'))));
        if (entry.button)
            entry.button->setActive(active);
        if (active)
            activeSection = entry.section;
    }
    // A closed section (or, collapsed, its icon) shows that the current view is inside it.
    for (int i = 0; i < m_sectionButtons.size(); ++i) {
        if (m_sectionButtons.at(i))
            m_sectionButtons.at(i)->setActive(i == activeSection && i != m_openSection);
    }
}

} // namespace velmo::core
