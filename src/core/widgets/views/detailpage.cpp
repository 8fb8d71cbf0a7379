/*
 * Lays out a scrolling detail view with an optional back button, a header, an alert line and three
 * mutually exclusive areas: a loading text, a failure box with Retry, and the content area that
 * callers fill. reload asks the stored loader for a request and shows the loading state. When the
 * newest request finishes, the page either shows the content and emits loaded, or shows the
 * failure text and emits loadFailed. Escape or Alt+B emits backRequested and Alt+Z reloads, unless
 * a dialog sits above the page. When the language changes, a failure that came from a request is
 * reworded from the kept result.
 */
#include "core/widgets/views/detailpage.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/views/keyrouting.h"
#include "core/widgets/views/retranslate.h"
#include "core/widgets/views/scrollpage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velmo::widgets {

DetailPage::DetailPage(QWidget *parent)
    : DetailPage(Options{}, parent) {}

DetailPage::DetailPage(const Options &options, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("detailPage"));
    m_scroll = ScrollPage::fill(this, {options.margin, options.spacing});
    QWidget *page = m_scroll->page();
    QVBoxLayout *body = m_scroll->body();

    QPushButton *back = nullptr;
    if (options.back == BackPlacement::LinkAbove) {
        back = new QPushButton(page);
        tr::text(back, options.backCaption);
        back->setObjectName(options.backName);
        back->setProperty("role", QStringLiteral("link"));
        back->setAutoDefault(false);
        auto *row = new QHBoxLayout;
        row->addWidget(back);
        row->addStretch();
        body->addLayout(row);
    }
    m_header = new PageHeader(options.header, page);
    body->addWidget(m_header);
    // With HeaderButton the back button sits in the header's action area instead of above it;
    // either way its click emits backRequested.
    if (options.back == BackPlacement::HeaderButton)
        back = m_header->addAction({options.backCaption, options.backName});
    connect(back, &QPushButton::clicked, this, &DetailPage::backRequested);

    m_alert = new QLabel(page);
    m_alert->setObjectName(QStringLiteral("detailAlert"));
    m_alert->setWordWrap(true);
    m_alert->hide();
    body->addWidget(m_alert);

    m_loading = new QLabel(page);
    m_loading->setObjectName(QStringLiteral("detailLoading"));
    m_loading->setProperty("role", QStringLiteral("muted"));
    tr::text(m_loading, QStringLiteral("Loading..."));
    m_loading->hide();
    body->addWidget(m_loading);

    m_failure = new QWidget(page);
    m_failure->setObjectName(QStringLiteral("detailFailure"));
    auto *failureRow = new QHBoxLayout(m_failure);
    failureRow->setContentsMargins(0, 0, 0, 0);
    auto *failureTexts = new QVBoxLayout;
    failureTexts->setSpacing(core::theme::SpaceXs);
    m_failureTitle = new QLabel(m_failure);
    m_failureTitle->setObjectName(QStringLiteral("detailFailureTitle"));
    m_failureTitle->setProperty("role", QStringLiteral("subheading"));
    // An empty failure title hides the heading, leaving only the error message and Retry.
    if (options.failureTitle.isEmpty())
        m_failureTitle->hide();
    else
        tr::text(m_failureTitle, options.failureTitle);
    m_failureText = new QLabel(m_failure);
    m_failureText->setObjectName(QStringLiteral("detailFailureText"));
    m_failureText->setProperty("role", QStringLiteral("error"));
    m_failureText->setWordWrap(true);
    failureTexts->addWidget(m_failureTitle);
    failureTexts->addWidget(m_failureText);
    m_retry = new QPushButton(m_failure);
    tr::text(m_retry, QStringLiteral("Retry"));
    m_retry->setObjectName(QStringLiteral("detailRetry"));
    m_retry->setAutoDefault(false);
    failureRow->addLayout(failureTexts, 1);
    failureRow->addWidget(m_retry, 0, Qt::AlignTop);
    m_failure->hide();
    body->addWidget(m_failure);
    // Retry runs the same reload as Alt+Z, so it does nothing while no loader is set.
    connect(m_retry, &QPushButton::clicked, this, &DetailPage::reload);

    m_contentWidget = new QWidget(page);
    m_contentWidget->setObjectName(QStringLiteral("detailContent"));
    m_content = new QVBoxLayout(m_contentWidget);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(options.spacing);
    body->addWidget(m_contentWidget, 1);
    // While the content is hidden (loading, failed) the lines above keep their own height.
    body->addStretch();

    core::setKeyHandler(this, core::KeyReach::Window, [this](const core::KeyOffer &offer) {
        // Keys are left alone while a dialog is above the page, so Escape reaches that dialog
        // instead of leaving the page.
        if (offer.dialogAbove)
            return core::KeyClaim::Pass;
        const int key = offer.event->key();
        // Only Shift, Control and Alt are compared, so keypad or Meta flags don't block a match,
        // while Shift+Escape does not count as back.
        const Qt::KeyboardModifiers mods =
            offer.event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool back = (key == Qt::Key_Escape && mods == Qt::NoModifier) ||
                          (key == Qt::Key_B && mods == Qt::AltModifier);
        const bool reload = key == Qt::Key_Z && mods == Qt::AltModifier;
        if (!back && !reload)
            return core::KeyClaim::Pass;
        if (offer.event->isAutoRepeat())
            return core::KeyClaim::Handled; // a held key goes back once
        if (back)
            Q_EMIT backRequested();
        else
            this->reload();
        return core::KeyClaim::Handled;
    });
    // The failure's words are looked up again too: the fallback sentence has a translation.
    tr::follow(this, [this] {
        // Only a failure that came from a request is reworded; showFailure clears m_failedResult,
        // so a text the page supplied itself stays as it is.
        if (m_state == State::Failed && m_failedResult)
            m_failureText->setText(failureText(*m_failedResult));
    });
}

QString DetailPage::failureText(const core::ApiResult &result) {
    return result.failureText(core::t("An unexpected error occurred. Please try again."));
}

// Only stores the loader; nothing loads until reload is called.
void DetailPage::setLoader(Loader loader) {
    m_loader = std::move(loader);
}

// Without a loader this does nothing; if the loader returns no request, the page keeps its current
// state.
void DetailPage::reload() {
    if (!m_loader)
        return;
    // Only the newest load fills the page.
    delete m_request;
    core::ApiRequest *request = m_loader(this);
    if (!request)
        return;
    m_request = request;
    setState(State::Loading);
    // deleteLater runs for every finished request, stale or not, and the m_request comparison
    // drops results from a request that a newer reload replaced.
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        if (request != m_request)
            return;
        if (!result.success()) {
            showFailure(failureText(result));
            // Set after showFailure, which clears it; in the reverse order the result would be
            // lost and the text would not be reworded on a language change.
            m_failedResult = result;
            Q_EMIT loadFailed(result);
            return;
        }
        setState(State::Ready);
        Q_EMIT loaded(result);
    });
}

void DetailPage::showFailure(const QString &text) {
    m_failedResult.reset(); // a text of the page's own: it stays as given
    m_failureText->setText(text);
    setState(State::Failed);
}

void DetailPage::setState(State state) {
    m_state = state;
    m_loading->setVisible(state == State::Loading);
    m_failure->setVisible(state == State::Failed);
    // Idle shows the content too, so a page that never loads displays whatever the caller put in
    // it.
    m_contentWidget->setVisible(state == State::Ready || state == State::Idle);
}

// An unknown status falls back to the info role, so "danger" shows as info; an empty text hides
// the line but still sets the role.
void DetailPage::setAlert(const QString &status, const QString &text) {
    static const QStringList roles = {QStringLiteral("error"), QStringLiteral("warning"),
                                      QStringLiteral("info"), QStringLiteral("success")};
    // A new role needs the style sheet applied again, before the text sizes the line.
    m_alert->setProperty("role", roles.contains(status) ? status : QStringLiteral("info"));
    m_alert->style()->unpolish(m_alert);
    m_alert->style()->polish(m_alert);
    m_alert->setText(text);
    m_alert->setVisible(!text.isEmpty());
}

} // namespace velmo::widgets
