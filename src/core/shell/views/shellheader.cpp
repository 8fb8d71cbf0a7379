/*
 * Builds and drives the shell header: a vertical column holding one row of buttons and, below it,
 * a catalogue sync bar that is hidden until a sync runs. The constructor wires the auth, language,
 * header data and sync sources to the widgets. retranslate rebuilds every text and menu from the
 * current state, then calls fillSwitchers, which calls applyLayoutMode, which calls updateCompact.
 * The state setters store a flag and call applyLayoutMode when visibility depends on it, or
 * retranslate when only texts or icons do. updateCompact steps through compact levels until the
 * row fits the header's width.
 */
#include "core/shell/views/shellheader.h"

#include "core/notificationcenter.h"

#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/session/authservice.h"
#include "core/shell/headerdataservice.h"
#include "core/shell/menu.h"
#include "core/shell/routes.h"
#include "core/shell/shellhooks.h"
#include "core/shell/shellpreferences.h"
#include "core/shell/views/icons.h"
#include "core/shell/views/notificationsdropdown.h"
#include "core/views/theme.h"

#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace velmo::core {

namespace {

// Multiplies a pixel size by the theme's current scale and rounds it; for example, 12 at scale
// 1.25 gives 15.
int scaled(int value) {
    return qRound(value * theme::currentScale());
}

// Returns the first non-empty value among the name-like keys, in this order. A record with an
// empty "name" but a "branch_name" of "North" shows "North". With none of them set, the id is
// converted to a string, which is empty when there is no id.
QString nameOf(const QJsonObject &record) {
    for (const char *key : {"name", "company_name", "branch_name", "counter_name", "title"}) {
        const QString value = record.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return record.value(QLatin1String("id")).toVariant().toString();
}

// Texts of at most maxChars, and every text when maxChars is not positive, come back unchanged.
// Longer ones keep maxChars - 1 characters, trimmed, plus an ellipsis: "Main Street Branch" at 10
// becomes "Main Stre…".
QString elided(const QString &text, int maxChars) {
    if (maxChars <= 0 || text.size() <= maxChars)
        return text;
    return text.left(maxChars - 1).trimmed() + QChar(0x2026);
}

// A heading inside a drop-down menu ("Available Branches", "Language / மொழி").
void addHeading(QMenu *menu, const QString &text, const QString &objectName) {
    auto *label = new QLabel(text, menu);
    label->setObjectName(objectName);
    label->setProperty("role", QStringLiteral("headerCaption"));
    label->setContentsMargins(scaled(12), scaled(6), scaled(12), scaled(4));
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(label);
    // Disabled so the heading cannot be triggered like the menu's real entries.
    action->setEnabled(false);
    menu->addAction(action);
}

// Crops the default profile image to a circle side pixels wide. KeepAspectRatioByExpanding fills
// the whole square, and the ellipse clip cuts off the overflow. If the resource fails to load, a
// soft primary disc with a person icon over its middle two thirds is drawn instead.
QPixmap roundAvatar(int side) {
    QPixmap source(QStringLiteral(":/assets/images/default-profile.jpg"));
    QPixmap result(side, side);
    // A transparent start keeps the corners outside the circle see-through.
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, side, side));
    p.setClipPath(clip);
    if (!source.isNull()) {
        p.drawPixmap(0, 0,
                     source.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        p.fillRect(result.rect(), theme::PrimarySoft);
        velmo::core::icon(QStringLiteral("person"), theme::Primary)
            .paint(&p, QRect(side / 6, side / 6, side * 2 / 3, side * 2 / 3));
    }
    return result;
}

} // namespace

ShellHeader::ShellHeader(AuthService *auth, SystemNotificationService *notices, QWidget *parent)
    : QFrame(parent)
    , m_auth(auth)
    , m_notices(notices)
    , m_headerData(new HeaderDataService(auth, this)) {
    setObjectName(QStringLiteral("shellHeader"));
    setAttribute(Qt::WA_StyledBackground);
    // The buttons on one row; the catalogue synchronisation, while it runs, on a slim row below
    // them, so it never pushes the switchers out of the header.
    auto *column = new QVBoxLayout(this);
    // Without a size constraint, the column does not force the header's minimum size up to the
    // row's full width. This lets updateCompact fold texts instead of widening the window.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(scaled(10), scaled(6), scaled(12), scaled(6));
    column->setSpacing(scaled(4));
    m_row = new QHBoxLayout;
    m_row->setSpacing(scaled(6));
    column->addLayout(m_row);

    // 1. Catalogue synchronisation.
    m_syncBar = new QFrame(this);
    m_syncBar->setObjectName(QStringLiteral("syncBar"));
    auto *syncRow = new QHBoxLayout(m_syncBar);
    syncRow->setContentsMargins(scaled(8), scaled(2), scaled(4), scaled(2));
    m_syncText = new QLabel(m_syncBar);
    m_syncProgress = new QProgressBar(m_syncBar);
    m_syncProgress->setRange(0, 100);
    // A bar never given a value reports minimum - 1, which the caption would show as "-1%".
    m_syncProgress->setValue(0);
    m_syncProgress->setTextVisible(false);
    m_syncProgress->setFixedWidth(scaled(70));
    m_syncCancel = new QPushButton(m_syncBar);
    m_syncCancel->setProperty("role", QStringLiteral("link"));
    syncRow->addWidget(m_syncText);
    syncRow->addWidget(m_syncProgress);
    syncRow->addWidget(m_syncCancel);
    syncRow->addStretch(1);
    // Stays hidden until the sync source reports syncingChanged(true); with no sync source it is
    // never shown.
    m_syncBar->hide();
    column->addWidget(m_syncBar);

    // 2. Sidebar toggle, or a navigation menu; the counter's title.
    m_toggle = makeButton(QStringLiteral("headerToggleSidebar"), QStringLiteral("menu"));
    connect(m_toggle, &QToolButton::clicked, this, &ShellHeader::toggleSidebarRequested);
    m_row->addWidget(m_toggle);
    m_navigation = makeButton(QStringLiteral("headerNavigation"), QStringLiteral("menu"));
    // InstantPopup opens the menu on a plain click instead of needing the arrow.
    m_navigation->setPopupMode(QToolButton::InstantPopup);
    m_navigation->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_navigationMenu = new QMenu(m_navigation);
    m_navigation->setMenu(m_navigationMenu);
    // Hidden at first; applyLayoutMode shows either this menu or the sidebar toggle, never both.
    m_navigation->hide();
    m_row->addWidget(m_navigation);
    m_posTitle = new QLabel(this);
    m_posTitle->setProperty("role", QStringLiteral("subheading"));
    m_liveBadge = new QLabel(this);
    m_liveBadge->setStyleSheet(
        QStringLiteral(
            "background: %1; color: white; border-radius: 6px; padding: 1px 6px; font-weight: 700;")
            .arg(theme::Success.name()));
    // Both stay hidden until setPosMode(true) reaches applyLayoutMode.
    m_posTitle->hide();
    m_liveBadge->hide();
    m_row->addWidget(m_posTitle);
    m_row->addWidget(m_liveBadge);

    // 3-4. Branch and counter switchers.
    m_branch = makeButton(QStringLiteral("headerBranch"), QStringLiteral("store"));
    m_branch->setPopupMode(QToolButton::InstantPopup);
    m_branch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_branchMenu = new QMenu(m_branch);
    m_branchMenu->setObjectName(QStringLiteral("branchMenu"));
    m_branch->setMenu(m_branchMenu);
    m_row->addWidget(m_branch);
    m_counter = makeButton(QStringLiteral("headerCounter"), QStringLiteral("point_of_sale"));
    m_counter->setPopupMode(QToolButton::InstantPopup);
    m_counter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_counterMenu = new QMenu(m_counter);
    m_counterMenu->setObjectName(QStringLiteral("counterMenu"));
    m_counter->setMenu(m_counterMenu);
    m_row->addWidget(m_counter);
    m_row->addStretch(1);

    // 5. POS Billing, or on the counter: pin, full screen and the shift block.
    m_posButton = new QPushButton(this);
    m_posButton->setObjectName(QStringLiteral("headerPosBilling"));
    m_posButton->setProperty("role", QStringLiteral("primary"));
    m_posButton->setIcon(velmo::core::icon(QStringLiteral("point_of_sale"), Qt::white));
    m_posButton->setCursor(Qt::PointingHandCursor);
    // The same 18-pixel scaled icon size that makeButton gives the tool buttons.
    m_posButton->setIconSize(QSize(qRound(18 * theme::currentScale()), qRound(18 * theme::currentScale())));
    connect(m_posButton, &QPushButton::clicked, this,
            [this] { Q_EMIT navigateRequested(DASHBOARD_ROUTES::POS); });
    m_row->addWidget(m_posButton);
    m_pin = makeButton(QStringLiteral("headerPin"), QStringLiteral("push_pin"));
    connect(m_pin, &QToolButton::clicked, this, &ShellHeader::togglePinRequested);
    m_row->addWidget(m_pin);
    m_fullScreenButton = makeButton(QStringLiteral("headerFullScreen"), QStringLiteral("fullscreen"));
    connect(m_fullScreenButton, &QToolButton::clicked, this, &ShellHeader::toggleFullScreenRequested);
    m_row->addWidget(m_fullScreenButton);
    m_shiftBlock = new QWidget(this);
    auto *shiftRow = new QHBoxLayout(m_shiftBlock);
    shiftRow->setContentsMargins(0, 0, 0, 0);
    m_shiftCaption = new QLabel(m_shiftBlock);
    m_shiftCaption->setProperty("role", QStringLiteral("headerCaption"));
    m_shiftTime = new QLabel(m_shiftBlock);
    m_shiftTime->setObjectName(QStringLiteral("headerShiftTime"));
    m_shiftTime->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_endShift = new QPushButton(m_shiftBlock);
    m_endShift->setObjectName(QStringLiteral("headerEndShift"));
    m_endShift->setProperty("role", QStringLiteral("danger"));
    connect(m_endShift, &QPushButton::clicked, this, &ShellHeader::endShiftRequested);
    shiftRow->addWidget(m_shiftCaption);
    shiftRow->addWidget(m_shiftTime);
    shiftRow->addWidget(m_endShift);
    m_row->addWidget(m_shiftBlock);

    // 6. Notifications.
    m_notifications = new NotificationsButton(m_notices, this);
    // Entries picked in the notifications drop-down are forwarded as the header's own navigation
    // requests.
    connect(m_notifications, &NotificationsButton::navigateRequested, this, &ShellHeader::navigateRequested);
    m_row->addWidget(m_notifications);

    // 7. Language.
    m_language = makeButton(QStringLiteral("headerLanguage"), QStringLiteral("translate"));
    m_language->setPopupMode(QToolButton::InstantPopup);
    m_language->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_languageMenu = new QMenu(m_language);
    m_languageMenu->setObjectName(QStringLiteral("languageMenu"));
    m_language->setMenu(m_languageMenu);
    m_row->addWidget(m_language);

    // 8. Font size.
    m_fontSize = makeButton(QStringLiteral("headerFontSize"), QStringLiteral("text_fields"));
    m_fontSize->setPopupMode(QToolButton::InstantPopup);
    m_fontSize->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fontMenu = new QMenu(m_fontSize);
    m_fontMenu->setObjectName(QStringLiteral("fontSizeMenu"));
    m_fontSize->setMenu(m_fontMenu);
    m_row->addWidget(m_fontSize);

    // 9. The user.
    m_user = makeButton(QStringLiteral("headerUser"), QString());
    m_user->setPopupMode(QToolButton::InstantPopup);
    m_user->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_userMenu = new QMenu(m_user);
    m_userMenu->setObjectName(QStringLiteral("userMenu"));
    m_user->setMenu(m_userMenu);
    m_row->addWidget(m_user);

    // Each reload of branches and counters rebuilds both menus and reapplies the layout, since the
    // counter switcher's visibility depends on the counter list.
    connect(m_headerData, &HeaderDataService::changed, this, &ShellHeader::fillSwitchers);
    // Load failures are reported only when a NotificationCenter instance exists; otherwise they
    // pass silently.
    connect(m_headerData, &HeaderDataService::loadFailed, this, [](const QString &reason) {
        if (NotificationCenter *notices = NotificationCenter::instance())
            notices->error(reason, t("Branches and counters could not be loaded"));
    });
    connect(m_headerData, &HeaderDataService::restartRequested, this, &ShellHeader::restartRequested);
    // A new user changes the name, role and menus, which retranslate rebuilds.
    connect(m_auth, &AuthService::userChanged, this, &ShellHeader::retranslate);
    // A company chosen in the working-context dialog: the switchers follow without a restart.
    connect(m_auth, &AuthService::activeCompanyChanged, this, [this] {
        retranslate();
        m_headerData->load();
    });
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &ShellHeader::retranslate);

    // The factory may be empty, or may return no source. Then the sync bar is never shown and
    // Cancel stays unconnected.
    if (const ProductSyncFactory &factory = productSyncFactory()) {
        m_sync = factory(this);
        if (m_sync) {
            // Showing or hiding the bar changes the header, so the compact level is worked out
            // again.
            connect(m_sync, &ProductSyncSource::syncingChanged, this, [this](bool syncing) {
                m_syncBar->setVisible(syncing);
                updateCompact();
            });
            // Both the bar and the caption follow the percentage. retranslate rebuilds the caption
            // from the bar's value, so a language change keeps the last percentage.
            connect(m_sync, &ProductSyncSource::progressChanged, this, [this](int percent) {
                m_syncProgress->setValue(percent);
                m_syncText->setText(t("Syncing Catalog... ") + QString::number(percent) + QLatin1Char('%'));
            });
            connect(m_syncCancel, &QPushButton::clicked, m_sync, &ProductSyncSource::cancel);
        }
    }

    // Texts and menus are filled first from whatever header data is present. The load that follows
    // refills the switchers through its changed signal.
    retranslate();
    m_headerData->load();
    // Auto sync starts only after its signals are connected, so its first syncingChanged reaches
    // the bar.
    if (m_sync)
        m_sync->startAutoSync();
}

// Gives every header tool button the same flat look, cursor and scaled icon size. An empty
// iconName leaves the button without an icon.
QToolButton *ShellHeader::makeButton(const QString &objectName, const QString &iconName) {
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setProperty("role", QStringLiteral("headerButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    if (!iconName.isEmpty())
        button->setIcon(velmo::core::icon(iconName));
    const int side = qRound(18 * theme::currentScale());
    button->setIconSize(QSize(side, side));
    return button;
}

// Mode flags change which widgets are visible, so they go through applyLayoutMode.
void ShellHeader::setPosMode(bool pos) {
    m_pos = pos;
    applyLayoutMode();
}

void ShellHeader::setSidebarToggleOffered(bool offered) {
    m_toggleOffered = offered;
    applyLayoutMode();
}

// These flags change only texts, icons and tooltips, so they go through retranslate.
void ShellHeader::setSidebarCollapsed(bool collapsed) {
    m_collapsed = collapsed;
    retranslate();
}

void ShellHeader::setPinned(bool pinned) {
    m_pinned = pinned;
    retranslate();
}

void ShellHeader::setFullScreen(bool fullScreen) {
    m_fullScreen = fullScreen;
    retranslate();
}

void ShellHeader::setShiftOpenedAt(const QString &value) {
    m_shiftOpenedAt = value;
    retranslate();
}

void ShellHeader::applyLayoutMode() {
    // A clinic is recognised by the current branch's company type; it hides POS Billing and the
    // counter switcher.
    const bool clinic = companyTypeOf(m_auth->getBranch()) == QLatin1String("clinic");
    m_toggle->setVisible(m_toggleOffered);
    m_navigation->setVisible(!m_toggleOffered);
    m_posTitle->setVisible(m_pos);
    m_liveBadge->setVisible(m_pos);
    // POS Billing is offered only outside the point of sale and outside clinics.
    m_posButton->setVisible(!m_pos && !clinic);
    m_pin->setVisible(m_pos);
    m_fullScreenButton->setVisible(m_pos);
    m_shiftBlock->setVisible(m_pos);
    // The counter switcher appears only when there are counters and the branch is not a clinic.
    m_counter->setVisible(!m_headerData->counters().isEmpty() && !clinic);
    // Visibility changes alter the row's width, so the header is fitted again.
    updateCompact();
}

void ShellHeader::retranslate() {
    m_syncCancel->setText(t("Cancel"));
    // Uses the bar's current value, which is 0 before any progress thanks to the setValue(0) in
    // the constructor.
    m_syncText->setText(t("Syncing Catalog... ") + QString::number(m_syncProgress->value()) +
                        QLatin1Char('%'));
    m_toggle->setIcon(velmo::core::icon(m_collapsed ? QStringLiteral("menu") : QStringLiteral("menu_open")));
    m_toggle->setToolTip(m_collapsed ? t("Expand Sidebar") : t("Collapse Sidebar"));
    m_toggle->setAccessibleName(m_toggle->toolTip());
    m_navigation->setText(t("Navigation"));
    // Clearing deletes the menu's own actions, so repeated calls replace the entries instead of
    // piling them up.
    m_navigationMenu->clear();
    m_navigationMenu->addAction(velmo::core::icon(QStringLiteral("dashboard")), t("Dashboard"), this,
                                [this] { Q_EMIT navigateRequested(DASHBOARD_ROUTES::OVERVIEW::ROOT); });
    m_posTitle->setText(t("Point of Sale"));
    m_liveBadge->setText(t("LIVE"));
    m_posButton->setText(t("POS Billing"));
    m_posButton->setToolTip(t("Point of Sale (POS)"));
    m_pin->setToolTip(m_pinned ? t("Hide Header (F2)") : t("Show Header (F2)"));
    m_fullScreenButton->setIcon(
        velmo::core::icon(m_fullScreen ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen")));
    m_fullScreenButton->setToolTip(m_fullScreen ? t("Exit Full Screen") : t("Full Screen"));
    m_shiftCaption->setText(t("Shift Opened At:"));
    const QString shown = formatShiftOpenedAt(m_shiftOpenedAt);
    // An em dash stands in when formatShiftOpenedAt yields nothing, for example before a shift
    // time is set.
    m_shiftTime->setText(shown.isEmpty() ? QStringLiteral("—") : shown);
    m_endShift->setText(t("End Shift"));
    m_endShift->setToolTip(t("End Shift Session"));
    m_language->setToolTip(t("Select Language"));
    m_fontSize->setToolTip(t("Font Size"));

    const QJsonObject user = m_auth->getUser();
    const QString name = user.value(QLatin1String("name")).toString();
    const QString role = user.value(QLatin1String("role_slug")).toString();
    // The avatar is drawn again at 30 scaled pixels on each call.
    m_user->setIcon(QIcon(roundAvatar(scaled(30))));
    m_user->setIconSize(QSize(scaled(30), scaled(30)));
    // fullText holds the two-line label that updateCompact shows only at level 0. The tooltip
    // keeps "name (role)" at every level.
    m_user->setProperty("fullText", QString(name + QLatin1Char('\n') + role));
    m_user->setToolTip(name + QStringLiteral(" (") + role + QLatin1Char(')'));
    m_user->setAccessibleName(m_user->toolTip());
    m_userMenu->clear();
    m_userMenu->addAction(velmo::core::icon(QStringLiteral("person")), t("My Profile"), this,
                          [this] { Q_EMIT navigateRequested(DASHBOARD_ROUTES::PROFILE::MY_PROFILE); });
    // The profile page is reached with a query selecting its password tab.
    m_userMenu->addAction(velmo::core::icon(QStringLiteral("lock")), t("Change Password"), this, [this] {
        Q_EMIT navigateRequested(DASHBOARD_ROUTES::PROFILE::MY_PROFILE + QStringLiteral("?tab=password"));
    });
    m_userMenu->addAction(velmo::core::icon(QStringLiteral("settings")), t("Settings"), this,
                          [this] { Q_EMIT navigateRequested(DASHBOARD_ROUTES::SETTINGS::SHOPS); });
    m_userMenu->addSeparator();
    m_userMenu->addAction(velmo::core::icon(QStringLiteral("logout"), theme::Danger), t("Logout"), this,
                          &ShellHeader::logoutRequested);

    // fillSwitchers runs last because it ends in updateCompact, which reads the fullText
    // properties set just before.
    fillLanguageMenu();
    fillFontMenu();
    fillSwitchers();
}

void ShellHeader::fillSwitchers() {
    m_branchMenu->clear();
    addHeading(m_branchMenu, t("Available Branches"), QStringLiteral("branchHeading"));
    // A QActionGroup is exclusive by default, so only one branch can appear checked.
    auto *branches = new QActionGroup(m_branchMenu);
    const QJsonArray branchList = m_headerData->branches();
    const int currentBranch = m_headerData->currentBranchIndex();
    for (int i = 0; i < branchList.size(); ++i) {
        const QJsonObject record = branchList.at(i).toObject();
        QAction *action = m_branchMenu->addAction(nameOf(record));
        action->setCheckable(true);
        // A current index of -1 leaves every entry unchecked.
        action->setChecked(i == currentBranch);
        branches->addAction(action);
        // The record and index are copied into the lambda. Picking the branch already current does
        // nothing; any other branch goes to switchBranch.
        connect(action, &QAction::triggered, this, [this, record, i] {
            if (i != m_headerData->currentBranchIndex())
                m_headerData->switchBranch(record);
        });
    }
    // With no current branch, or one without a name, the button falls back to "Select Branch".
    QString branchName = currentBranch >= 0 ? nameOf(branchList.at(currentBranch).toObject()) : QString();
    // Caption and value are stored as properties rather than text, because updateCompact builds
    // the visible text from them at each compact level.
    m_branch->setProperty("caption", t("Branch:"));
    m_branch->setProperty("value", branchName.isEmpty() ? t("Select Branch") : branchName);

    m_counterMenu->clear();
    addHeading(m_counterMenu, t("Available Counters"), QStringLiteral("counterHeading"));
    auto *counters = new QActionGroup(m_counterMenu);
    const QJsonArray counterList = m_headerData->counters();
    const int currentCounter = m_headerData->currentCounterIndex();
    for (int i = 0; i < counterList.size(); ++i) {
        const QJsonObject record = counterList.at(i).toObject();
        QAction *action = m_counterMenu->addAction(nameOf(record));
        action->setCheckable(true);
        action->setChecked(i == currentCounter);
        counters->addAction(action);
        connect(action, &QAction::triggered, this, [this, record, i] {
            if (i != m_headerData->currentCounterIndex())
                m_headerData->switchCounter(record);
        });
    }
    const QString counterName =
        currentCounter >= 0 ? nameOf(counterList.at(currentCounter).toObject()) : QString();
    m_counter->setProperty("caption", t("Counter:"));
    m_counter->setProperty("value", counterName.isEmpty() ? t("Select Counter") : counterName);
    // The counter list may have become empty or non-empty, which changes the switcher's
    // visibility.
    applyLayoutMode();
}

void ShellHeader::fillLanguageMenu() {
    m_languageMenu->clear();
    // The heading is fixed in both languages and not passed through t(), so it reads the same
    // whatever language is active.
    addHeading(m_languageMenu, QStringLiteral("Language / மொழி"), QStringLiteral("languageHeading"));
    auto *group = new QActionGroup(m_languageMenu);
    LanguageService *language = LanguageService::instance();
    // Without a language service, English is treated as the current language.
    const QString current = language ? language->getCurrentLanguage() : QStringLiteral("en");
    for (const LanguageChoice &choice : languageChoices()) {
        QAction *action = m_languageMenu->addAction(choice.optionText);
        action->setObjectName(QStringLiteral("language:") + choice.code);
        action->setCheckable(true);
        action->setChecked(choice.code == current);
        group->addAction(action);
        const QString code = choice.code;
        // The service is looked up again when triggered. Choosing the language already active does
        // not call setLanguage, which would otherwise rebuild everything through languageChanged.
        connect(action, &QAction::triggered, this, [code] {
            if (LanguageService *service = LanguageService::instance();
                service && service->getCurrentLanguage() != code)
                service->setLanguage(code);
        });
    }
    // Used by updateCompact, which drops the text from level 4 on.
    m_language->setProperty("fullText", languageDisplayName(current));
}

void ShellHeader::fillFontMenu() {
    m_fontMenu->clear();
    addHeading(m_fontMenu, t("Font Size"), QStringLiteral("fontSizeHeading"));
    auto *group = new QActionGroup(m_fontMenu);
    // The option equal to the stored size is the one checked; a stored value outside the options
    // leaves none checked.
    const int current = storedFontSize(services().storage);
    for (int percent : fontSizeOptions()) {
        QAction *action = m_fontMenu->addAction(QString::number(percent) + QStringLiteral(" %"));
        action->setObjectName(QStringLiteral("fontSize:%1").arg(percent));
        action->setCheckable(true);
        action->setChecked(percent == current);
        group->addAction(action);
        // Stores the choice, then applies the theme with a scale of percent / 100 (125 gives 1.25)
        // when the application is a QApplication, then emits fontSizeChanged.
        connect(action, &QAction::triggered, this, [this, percent] {
            storeFontSize(services().storage, percent);
            if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
                theme::apply(*app, percent / 100.0);
            Q_EMIT fontSizeChanged(percent);
        });
    }
    // The button shows "125%" while the menu entries read "125 %".
    m_fontSize->setProperty("fullText", QString(QString::number(current) + QLatin1Char('%')));
}

QSize ShellHeader::minimumSizeHint() const {
    // A width of 0 lets parent layouts shrink the header freely; the height stays the frame's own.
    return {0, QFrame::minimumSizeHint().height()};
}

void ShellHeader::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // Every resize fits the texts to the new width again.
    updateCompact();
}

// Fits the header into its width: first the user's name goes, then the "Branch:"/"Counter:"
// captions, then long names are shortened, then the language and size buttons keep only their
// icons, and at last the names are shortened further (the full names stay in the tooltips).
void ShellHeader::updateCompact() {
    // Function-static, so the guard is shared by every header. Changing texts below can set off
    // layout and resize work that calls back in here; the flag stops that recursion.
    static bool busy = false;
    if (busy)
        return;
    busy = true;
    // Before the header has a width, 1366 pixels are assumed; 22 scaled pixels are held back as a
    // margin.
    const int available = (width() > 0 ? width() : 1366) - scaled(22);
    // Tries levels 0 to 6 in turn and stops at the first that fits. If none fits, level 6 stays
    // applied.
    for (int level = 0; level <= 6; ++level) {
        m_user->setText(level >= 1 ? QString() : m_user->property("fullText").toString());
        m_user->setToolButtonStyle(level >= 1 ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        // Name limits per level: levels 0 to 2 allow 40 characters, 3 and 4 allow 18, 5 allows 10
        // and 6 allows 6. At level 5, "Main Street Branch" shows as "Main Stre…".
        const int maxName = level >= 6 ? 6 : level >= 5 ? 10 : level >= 3 ? 18 : 40;
        for (QToolButton *button : {m_branch, m_counter}) {
            const QString value = elided(button->property("value").toString(), maxName);
            const QString caption = button->property("caption").toString();
            // From level 2 the "Branch:"/"Counter:" caption is dropped from the text. The tooltip
            // always keeps the caption and the full, unshortened value.
            button->setText(level >= 2 ? value : caption + QLatin1Char(' ') + value);
            button->setToolTip(caption + QLatin1Char(' ') + button->property("value").toString());
        }
        for (QToolButton *button : {m_language, m_fontSize}) {
            // From level 4, language and font size show only their icons.
            button->setText(level >= 4 ? QString() : button->property("fullText").toString());
            button->setToolButtonStyle(level >= 4 ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        }
        // Records the level reached for the rest of the header.
        m_compact = level;
        // The row is a sub-layout: the texts just changed do not reach its cached size by themselves.
        m_row->invalidate();
        // sizeHint is read only after invalidate, so the width measured reflects the texts of this
        // level.
        if (m_row->sizeHint().width() <= available)
            break;
    }
    busy = false;
}

} // namespace velmo::core
