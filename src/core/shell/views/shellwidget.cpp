/*
 * Lays out the dashboard frame: the sidebar on the left, then a column with the header, a scroll
 * area hosting the routed view, and a footer. A restore-header button and a scroll hint float over
 * the content area. Header and sidebar signals go to the router, the layout state service and the
 * auth service, and layout state changes come back through applyLayoutState. setView swaps the
 * single hosted view without deleting the old one. Keys nobody claimed earlier reach onKey, which
 * resolves them against the sidebar's built menu and runs perform; the overlays are placed again
 * after every geometry, layout, language or font change.
 */
#include "core/shell/views/shellwidget.h"

#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/sessioncontextservice.h"
#include "core/shell/layoutstateservice.h"
#include "core/shell/views/icons.h"
#include "core/shell/views/shellheader.h"
#include "core/shell/views/shellmodule.h"
#include "core/shell/views/sidebar.h"
#include "core/views/keyrouting.h"
#include "core/views/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo::core {

namespace {
// Scales a pixel size by the theme scale; at 1.25, 12 becomes 15.
int scaled(int value) {
    return qRound(value * theme::currentScale());
}
} // namespace

ShellWidget::ShellWidget(ShellModule *module, QWidget *parent)
    : QWidget(parent)
    , m_module(module) {
    setObjectName(QStringLiteral("app-dashboard-shell"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new Sidebar(module->auth(), module->layout(), this);
    connect(m_sidebar, &Sidebar::navigateRequested, module->router(), &Router::navigate);
    connect(m_sidebar, &Sidebar::switchContextRequested, this, [] {
        // The context service is looked up at click time; if there is none, the click does
        // nothing.
        if (SessionContextService *context = services().context)
            context->openDialog();
    });
    row->addWidget(m_sidebar);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Calling notices() here creates the notification service when none exists yet, so activity
    // tracking starts with the first header.
    m_header = new ShellHeader(module->auth(), module->notices(), this);
    connect(m_header, &ShellHeader::navigateRequested, module->router(), &Router::navigate);
    connect(m_header, &ShellHeader::toggleSidebarRequested, module->layout(),
            &LayoutStateService::toggleSidebar);
    connect(m_header, &ShellHeader::logoutRequested, module->auth(), &AuthService::logout);
    connect(m_header, &ShellHeader::restartRequested, module, &ShellModule::restartInterface);
    // The sidebar refresh is forced, because a font change leaves its company key and permissions
    // unchanged and would otherwise only retranslate.
    connect(m_header, &ShellHeader::fontSizeChanged, this, [this] {
        m_sidebar->refresh(true);
        placeOverlays();
    });
    column->addWidget(m_header);

    m_content = new QScrollArea(this);
    m_content->setObjectName(QStringLiteral("shellContent"));
    m_content->setWidgetResizable(true);
    m_content->setFrameShape(QFrame::NoFrame);
    // The host goes into the scroll area, which takes it over; setView reparents each view into
    // it.
    m_contentHost = new QWidget;
    m_contentHost->setObjectName(QStringLiteral("shellContentViewport"));
    m_contentLayout = new QVBoxLayout(m_contentHost);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_content->setWidget(m_contentHost);
    column->addWidget(m_content, 1);

    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("shellFooter"));
    column->addWidget(m_footer);
    row->addLayout(column, 1);

    // Shown while the header is hidden.
    m_restoreHeader = new QToolButton(this);
    m_restoreHeader->setObjectName(QStringLiteral("shellRestoreHeader"));
    m_restoreHeader->setProperty("role", QStringLiteral("headerButton"));
    m_restoreHeader->setIcon(velmo::core::icon(QStringLiteral("expand_more")));
    m_restoreHeader->setAutoFillBackground(true);
    // Pinning the header makes the layout service report the change, and applyLayoutState then
    // hides this button.
    connect(m_restoreHeader, &QToolButton::clicked, module->layout(),
            [module] { module->layout()->setHeaderPinned(true); });

    auto *hint = new QFrame(this);
    hint->setObjectName(QStringLiteral("scrollHint"));
    hint->setAttribute(Qt::WA_StyledBackground);
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(scaled(12), scaled(6), scaled(4), scaled(6));
    m_scrollHintText = new QLabel(hint);
    m_scrollHintText->setTextFormat(Qt::RichText);
    auto *dismiss = new QToolButton(hint);
    dismiss->setObjectName(QStringLiteral("scrollHintDismiss"));
    dismiss->setIcon(velmo::core::icon(QStringLiteral("close"), Qt::white));
    connect(dismiss, &QToolButton::clicked, this, [this] {
        m_module->dismissScrollHint();
        m_scrollHint->hide();
    });
    hintRow->addWidget(m_scrollHintText);
    hintRow->addWidget(dismiss);
    m_scrollHint = hint;
    // The dismissal is kept on the module, so a shell rebuilt by a restart keeps the hint hidden.
    m_scrollHint->setVisible(!module->scrollHintDismissed());

    connect(module->layout(), &LayoutStateService::headerPinnedChanged, this, &ShellWidget::applyLayoutState);
    connect(module->layout(), &LayoutStateService::sidebarCollapsedChanged, this,
            &ShellWidget::applyLayoutState);
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &ShellWidget::retranslate);
    retranslate();
    applyLayoutState();

    // The shell answers last: the focused view and any open dialog have had the key first.
    setKeyHandler(this, KeyReach::Window, [this](const KeyOffer &offer) { return onKey(offer); });
}

KeyClaim ShellWidget::onKey(const KeyOffer &offer) {
    // For a None action, the key is claimed only when a dialog is above and the chord is one of
    // the shell's letter keys; anything else passes.
    const KeyChord chord = KeyChord::from(offer.event->key(), offer.event->modifiers());
    const QVector<MenuSection> &menu = m_sidebar->builtMenu();
    const ShellKeyAction action = resolveShellKey(chord, offer.dialogAbove, menu);
    if (action.kind == ShellKeyAction::None) {
        // Under a dialog the shell's Alt letters do nothing, and must not type their letter into
        // the dialog's text box either.
        return offer.dialogAbove && isShellLetterKey(chord, menu) ? KeyClaim::Handled : KeyClaim::Pass;
    }
    // Holding a key down must not flip the header or the sidebar back and forth.
    if (offer.event->isAutoRepeat() && action.kind != ShellKeyAction::ScrollUp &&
        action.kind != ShellKeyAction::ScrollDown)
        return KeyClaim::Handled;
    // Only scrolling repeats while a key is held; every other action runs once per press.
    perform(action);
    return KeyClaim::Handled;
}

void ShellWidget::retranslate() {
    m_footer->setText(t("Build Time:") + QLatin1Char(' ') + services().environment.buildTime);
    m_restoreHeader->setToolTip(t("Shortcut: F2 / Alt+H"));
    m_restoreHeader->setAccessibleName(m_restoreHeader->toolTip());
    // Only the translated parts are escaped, because the label shows rich text and the bold chord
    // markup must stay intact.
    m_scrollHintText->setText(t("Tip: Use ").toHtmlEscaped() + QStringLiteral("<b>Alt + ⬆ / ⬇</b>") +
                              t(" to scroll").toHtmlEscaped());
    m_scrollHint->adjustSize();
    placeOverlays();
}

void ShellWidget::applyLayoutState() {
    LayoutStateService *layout = m_module->layout();
    // The header's visibility follows the pinned state and the restore button takes the opposite,
    // so exactly one of them shows.
    m_header->setVisible(layout->headerPinned());
    m_header->setPinned(layout->headerPinned());
    m_header->setSidebarCollapsed(layout->sidebarCollapsed());
    m_restoreHeader->setVisible(!layout->headerPinned());
    placeOverlays();
}

void ShellWidget::setView(QWidget *view, const QString &path) {
    // The old view is removed from the layout and hidden but neither deleted nor reparented; its
    // lifetime stays with whoever created it.
    if (m_view && m_view != view) {
        m_contentLayout->removeWidget(m_view);
        m_view->hide();
    }
    m_view = view;
    if (view) {
        view->setParent(m_contentHost);
        m_contentLayout->addWidget(view);
        view->show();
        // A just-opened view takes the keys at once: its first filter, its table or first field.
        focusDefault(view);
    }
    // Runs even when the view is null or unchanged: each call scrolls back to the top and updates
    // the sidebar's highlight.
    m_content->verticalScrollBar()->setValue(0);
    m_sidebar->setCurrentPath(path);
}

void ShellWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Reports the top-level window's width, not the shell's own, so the layout service sees the
    // same number whatever the sidebar takes up.
    m_module->layout()->windowWidthChanged(window()->width());
    placeOverlays();
}

void ShellWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Repeated on show, because a shell built while hidden gets no resize event until it is shown.
    m_module->layout()->windowWidthChanged(window()->width());
    placeOverlays();
}

void ShellWidget::placeOverlays() {
    // The overlays are children of the shell, not of the scroll area, so they are positioned in
    // shell coordinates from the content area's geometry and raised above it. The restore button
    // sits 8 scaled pixels from the right and 4 from the top; the hint sits 16 from the right and
    // 12 from the bottom.
    const QRect area = m_content->geometry();
    m_restoreHeader->adjustSize();
    m_restoreHeader->move(area.right() - m_restoreHeader->width() - scaled(8), area.top() + scaled(4));
    m_restoreHeader->raise();
    m_scrollHint->adjustSize();
    m_scrollHint->move(area.right() - m_scrollHint->width() - scaled(16),
                       area.bottom() - m_scrollHint->height() - scaled(12));
    m_scrollHint->raise();
}

void ShellWidget::perform(const ShellKeyAction &action) {
    LayoutStateService *layout = m_module->layout();
    switch (action.kind) {
    case ShellKeyAction::None:
        return;
    case ShellKeyAction::ToggleHeader:
        layout->toggleHeader();
        return;
    case ShellKeyAction::ToggleSidebar:
        layout->toggleSidebar();
        return;
    case ShellKeyAction::OpenSection:
        // The sidebar is expanded first, so the section opens among full section buttons rather
        // than the icon-only ones.
        if (layout->sidebarCollapsed())
            layout->setSidebarCollapsed(false);
        m_sidebar->clickSection(action.section);
        return;
    case ShellKeyAction::Navigate:
        m_module->router()->navigate(action.path);
        return;
    case ShellKeyAction::PreviousTab:
        stepTab(-1);
        return;
    case ShellKeyAction::NextTab:
        stepTab(1);
        return;
    case ShellKeyAction::ScrollUp:
        // Each press scrolls by 300 pixels.
        scrollBy(-300);
        return;
    case ShellKeyAction::ScrollDown:
        scrollBy(300);
        return;
    }
}

void ShellWidget::stepTab(int direction) {
    // Only the first visible tab bar with at least two tabs is stepped. Example: with four tabs at
    // index 3 and direction +1, (3 + 1 + 4) % 4 gives 0; at index 0 with direction -1, (0 - 1 + 4)
    // % 4 gives 3.
    if (!m_view)
        return;
    for (QTabBar *tabs : m_view->findChildren<QTabBar *>()) {
        if (!tabs->isVisible() || tabs->count() < 2)
            continue;
        const int count = tabs->count();
        int index = tabs->currentIndex();
        // Skip disabled tabs; wrap around at both ends.
        for (int step = 0; step < count; ++step) {
            index = (index + direction + count) % count;
            if (tabs->isTabEnabled(index))
                break;
        }
        tabs->setCurrentIndex(index);
        return;
    }
}

void ShellWidget::scrollBy(int pixels) {
    QScrollBar *bar = m_content->verticalScrollBar();
    // A maximum of zero means the content area cannot scroll.
    if (bar->maximum() <= 0 && m_view) {
        // The view fits the window: scroll the first list or page inside it that can scroll.
        for (QAbstractScrollArea *area : m_view->findChildren<QAbstractScrollArea *>()) {
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) {
                bar = area->verticalScrollBar();
                break;
            }
        }
    }
    // When no inner area can scroll, the outer bar is still used, and QScrollBar keeps the value
    // inside its range.
    bar->setValue(bar->value() + pixels);
}

} // namespace velmo::core
