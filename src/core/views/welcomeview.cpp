/*
 * Builds the welcome page from a greeting, a line naming the branch and counter, and one row of
 * tiles. Clicking a tile emits navigateRequested with that tile's route. Tiles keep their title
 * and description as translation keys, so retranslate can redo every caption. It runs once at
 * construction and again on each languageChanged signal. Each time the page is shown, focus goes
 * to the first tile.
 */
#include "core/views/welcomeview.h"

#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::core {

WelcomeView::WelcomeView(AuthService *auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth) {
    setObjectName(QStringLiteral("app-dashboard-hub"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(theme::SpaceMd);
    m_greeting = new QLabel(this);
    m_greeting->setProperty("role", QStringLiteral("heading"));
    m_context = new QLabel(this);
    m_context->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_greeting);
    layout->addWidget(m_context);
    layout->addSpacing(theme::SpaceSm);

    auto *grid = new QGridLayout;
    grid->setSpacing(theme::SpaceLg);
    // Each entry is a title key, a description key and a route path. The entry's index gives its
    // grid column and its object name: welcomeTile0, welcomeTile1, welcomeTile2.
    const QList<std::array<QString, 3>> tiles{
        {QStringLiteral("POS Billing"), QStringLiteral("Open the counter and start billing."),
         DASHBOARD_ROUTES::POS},
        {QStringLiteral("Categories"), QStringLiteral("Categories with their HSN codes and GST rates."),
         DASHBOARD_ROUTES::CATEGORIES::ALL},
        {QStringLiteral("Help Center"), QStringLiteral("Keyboard shortcuts and how-to guides."),
         DASHBOARD_ROUTES::SUPPORT::HELP_CENTER},
    };
    for (int i = 0; i < tiles.size(); ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("welcomeTile%1").arg(i));
        button->setMinimumSize(220, 96);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 14px 16px; border-radius: 10px; }"));
        // Copied by value into the lambda, so the click handler keeps its route after the local
        // list is gone.
        const QString path = tiles.at(i)[2];
        connect(button, &QPushButton::clicked, this, [this, path] { Q_EMIT navigateRequested(path); });
        grid->addWidget(button, 0, i);
        // Keys rather than translated text are stored, so a later language change can translate
        // them again.
        m_tiles.append({button, tiles.at(i)[0], tiles.at(i)[1], path});
    }
    layout->addLayout(grid);
    layout->addStretch();
    // Without a language service, no re-translation is wired and the captions are set only by the
    // call below.
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &WelcomeView::retranslate);
    retranslate();
}

void WelcomeView::retranslate() {
    // The user, branch and counter are read again on every call, so a language change also shows
    // any change to them.
    const QString name = m_auth->getUser().value(QLatin1String("name")).toString();
    m_greeting->setText(t("Welcome, {{name}}", {{QStringLiteral("name"), name}}));
    const QString branch = m_auth->getBranch().value(QLatin1String("name")).toString();
    const QString counter = m_auth->getCounter().value(QLatin1String("name")).toString();
    QStringList where;
    // Empty parts are left out. With only a branch the line is just the branch name, and with
    // neither it is empty.
    if (!branch.isEmpty())
        where << branch;
    if (!counter.isEmpty())
        where << counter;
    m_context->setText(where.join(QStringLiteral(" · ")));
    for (const Tile &tile : std::as_const(m_tiles))
        tile.button->setText(t(tile.titleKey) + QLatin1Char('\n') + t(tile.textKey));
}

// Focus is set on every show, not only the first, so the keyboard always starts on the first tile.
void WelcomeView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_tiles.isEmpty())
        m_tiles.first().button->setFocus();
}

} // namespace velmo::core
