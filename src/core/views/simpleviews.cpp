/*
 * Builds two kinds of full-page notice widgets and three ready-made status pages. MessagePage
 * stacks a large code, a heading, a message and one button. StatusPage puts a mark, a heading,
 * explaining lines, a button row and an optional row of links inside a card whose width is capped.
 * Both keep the keys they were given rather than the texts, and pass each key through t() in
 * retranslate(). That runs once at the end of construction and again on each languageChanged from
 * the LanguageService instance, when one exists. Clicks end in navigateRequested(target), except
 * that StatusPage sends the target "back" to the Router instead.
 */
#include "core/views/simpleviews.h"

#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/views/router.h"
#include "core/views/theme.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::core {

MessagePage::MessagePage(const QString &code, const QString &titleKey, const QString &messageKey,
                         const QString &buttonKey, const QString &target, QWidget *parent)
    : QWidget(parent)
    , m_titleKey(titleKey)
    , m_messageKey(messageKey)
    , m_buttonKey(buttonKey)
    , m_target(target) {
    // Stretches above and below the content centre it vertically in the page.
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    // The code text is set here once and never passed through retranslate(), so it stays as given
    // while the other texts follow the language.
    m_code = new QLabel(code, this);
    m_code->setAlignment(Qt::AlignHCenter);
    m_code->setStyleSheet(
        QStringLiteral("font-size: 56px; font-weight: 700; color: %1;").arg(theme::Primary.name()));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setProperty("role", QStringLiteral("heading"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_message = new QLabel(this);
    m_message->setProperty("role", QStringLiteral("muted"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    m_button = new QPushButton(this);
    m_button->setProperty("role", QStringLiteral("primary"));
    // The lambda reads m_target at click time; with this page as context, the connection ends when
    // the page is destroyed.
    connect(m_button, &QPushButton::clicked, this, [this] { Q_EMIT navigateRequested(m_target); });
    layout->addWidget(m_code);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addSpacing(theme::SpaceLg);
    // The button sits between two stretches so it keeps its own width and stays centred instead of
    // filling the row.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_button);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    // With no LanguageService instance the texts are set once by the call below and are never
    // updated.
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &MessagePage::retranslate);
    // Sets the first texts; without this call the title, message and button would stay empty until
    // a language change.
    retranslate();
}

void MessagePage::retranslate() {
    m_title->setText(t(m_titleKey));
    m_message->setText(t(m_messageKey));
    m_button->setText(t(m_buttonKey));
    // An empty button key hides the button, which gives a page with no action.
    m_button->setVisible(!m_buttonKey.isEmpty());
}

StatusPage::StatusPage(const QString &mark, bool markIsIcon, const QString &titleKey,
                       const QStringList &lineKeys, const QVector<Action> &buttons,
                       const QString &linksHeadingKey, const QVector<Action> &links, QWidget *parent)
    : QWidget(parent)
    , m_titleKey(titleKey)
    , m_lineKeys(lineKeys)
    , m_linksHeadingKey(linksHeadingKey) {
    // Widgets are built in display order inside the card, and buttons and links both end up in
    // m_buttons as (button, key) pairs, so retranslate() can caption them in one loop.
    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    auto *card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setObjectName(QStringLiteral("statusCard"));
    // Kept so that changeEvent() can cap the width again after a font-size change.
    m_card = card;
    // The cap follows the font scale: at currentScale() 1.25 it is qRound(850.0) = 850 pixels, and
    // at 1.0 it is 680.
    card->setMaximumWidth(qRound(680 * theme::currentScale()));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(theme::SpaceXl * 2, theme::SpaceXl, theme::SpaceXl * 2, theme::SpaceXl);
    layout->setSpacing(theme::SpaceSm);

    auto *markLabel = new QLabel(card);
    markLabel->setObjectName(QStringLiteral("statusMark"));
    markLabel->setAlignment(Qt::AlignHCenter);
    // The icon glyph is used only when an icon is asked for and the named font family is
    // installed; otherwise the else branch draws a text fallback.
    const bool iconFont = markIsIcon && QFontDatabase::hasFamily(QStringLiteral("Material Icons"));
    if (iconFont) {
        // U+E002 is the warning triangle of the embedded icon font.
        markLabel->setText(QString(QChar(0xe002)));
        markLabel->setStyleSheet(QStringLiteral("font-family: 'Material Icons'; font-size: 64px; color: %1;")
                                     .arg(theme::Warning.name()));
    } else {
        // An icon mark without the icon family falls back to a plain warning sign in Warning
        // colour, while a text mark such as "404" is drawn in Primary colour.
        markLabel->setText(markIsIcon ? QStringLiteral("⚠") : mark);
        markLabel->setStyleSheet(QStringLiteral("font-size: 64px; font-weight: 700; color: %1;")
                                     .arg((markIsIcon ? theme::Warning : theme::Primary).name()));
    }
    layout->addWidget(markLabel);

    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setProperty("role", QStringLiteral("heading"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    // One label per key, so m_lines and m_lineKeys always have the same size, which retranslate()
    // relies on when it indexes both with i.
    for (int i = 0; i < lineKeys.size(); ++i) {
        auto *line = new QLabel(card);
        line->setObjectName(QStringLiteral("statusLine%1").arg(i));
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
        // Only the first line keeps the normal text colour; later lines take the muted role and so
        // the muted colour of the style sheet.
        if (i > 0)
            line->setProperty("role", QStringLiteral("muted"));
        layout->addWidget(line);
        m_lines << line;
    }
    layout->addSpacing(theme::SpaceLg);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (const Action &action : buttons) {
        auto *button = new QPushButton(card);
        button->setObjectName(action.objectName);
        if (action.primary)
            button->setProperty("role", QStringLiteral("primary"));
        // The target is copied out of the Action so that each lambda holds its own value after the
        // constructor's arguments are gone.
        const QString target = action.target;
        connect(button, &QPushButton::clicked, this, [this, target] { run(target); });
        buttonRow->addWidget(button);
        // Buttons are appended before links, so m_buttons lists the button row first.
        m_buttons.append({button, action.key});
    }
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    // With no links the heading label is never made and m_linksHeading stays null, which
    // retranslate() checks.
    if (!links.isEmpty()) {
        layout->addSpacing(theme::SpaceMd);
        m_linksHeading = new QLabel(card);
        m_linksHeading->setAlignment(Qt::AlignHCenter);
        m_linksHeading->setProperty("role", QStringLiteral("muted"));
        layout->addWidget(m_linksHeading);
        auto *linkRow = new QHBoxLayout;
        linkRow->addStretch();
        for (const Action &action : links) {
            auto *link = new QPushButton(card);
            link->setObjectName(action.objectName);
            link->setProperty("role", QStringLiteral("link"));
            link->setCursor(Qt::PointingHandCursor);
            const QString target = action.target;
            connect(link, &QPushButton::clicked, this, [this, target] { run(target); });
            linkRow->addWidget(link);
            m_buttons.append({link, action.key});
        }
        linkRow->addStretch();
        layout->addLayout(linkRow);
    }

    // Stretches on both sides, plus the card's stretch factor of 1, let the card grow up to its
    // maximum width while staying centred.
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(card, 1);
    centre->addStretch();
    outer->addLayout(centre);
    outer->addStretch();

    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &StatusPage::retranslate);
    retranslate();
    // Focus goes to the first entry of m_buttons: the first button, or the first link when there
    // are no buttons.
    if (!m_buttons.isEmpty())
        setFocusProxy(m_buttons.constFirst().first);
}

void StatusPage::changeEvent(QEvent *event) {
    // A new font size arrives as a font change; the card grows with the text.
    if (event->type() == QEvent::FontChange && m_card)
        m_card->setMaximumWidth(qRound(680 * theme::currentScale()));
    QWidget::changeEvent(event);
}

// Reads every stored key through t() again and sets each result on its widget; runs at
// construction and on each language change.
void StatusPage::retranslate() {
    m_title->setText(t(m_titleKey));
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines.at(i)->setText(t(m_lineKeys.at(i)));
    if (m_linksHeading)
        m_linksHeading->setText(t(m_linksHeadingKey));
    for (const auto &button : std::as_const(m_buttons))
        button.first->setText(t(button.second));
}

void StatusPage::run(const QString &target) {
    // "back" never reaches navigateRequested: it goes to Router::back(), and it is dropped when no
    // Router instance exists.
    if (target == QLatin1String("back")) {
        if (Router *router = Router::instance())
            router->back();
        return;
    }
    // Any other target, such as "/" or "/auth/login", is left to whoever listens to the signal.
    Q_EMIT navigateRequested(target);
}

// Three buttons and three links; "Go Back" uses the "back" target, so it goes through the Router
// rather than the signal.
StatusPage *makePageNotFound(QWidget *parent) {
    auto *page = new StatusPage(
        QStringLiteral("404"), false, QStringLiteral("Page Not Found"),
        {QStringLiteral("Oops! The page you're looking for doesn't exist."),
         QStringLiteral("The link might be broken or the page may have been removed.")},
        {{QStringLiteral("Go to Homepage"), QStringLiteral("/"), true, QStringLiteral("goHome")},
         {QStringLiteral("Go Back"), QStringLiteral("back"), false, QStringLiteral("goBack")},
         {QStringLiteral("Login"), QStringLiteral("/auth/login"), false, QStringLiteral("goLogin")}},
        QStringLiteral("Helpful Links:"),
        {{QStringLiteral("Dashboard"), QStringLiteral("/"), false, QStringLiteral("linkDashboard")},
         {QStringLiteral("Inventory"), DASHBOARD_ROUTES::DASHBOARD, false, QStringLiteral("linkInventory")},
         {QStringLiteral("POS"), DASHBOARD_ROUTES::POS, false, QStringLiteral("linkPos")}},
        parent);
    page->setObjectName(QStringLiteral("app-page-not-found"));
    return page;
}

// An empty mark with markIsIcon true gives the warning mark, and the empty links list means no
// links heading is built.
StatusPage *makeUnauthorized(QWidget *parent) {
    auto *page =
        new StatusPage(QString(), true, QStringLiteral("Unauthorized"),
                       {QStringLiteral("You do not have permission to view this page.")},
                       {{QStringLiteral("Home"), QStringLiteral("/"), true, QStringLiteral("goHome")},
                        {QStringLiteral("Back"), QStringLiteral("back"), false, QStringLiteral("goBack")}},
                       QString(), {}, parent);
    page->setObjectName(QStringLiteral("app-unauthorized"));
    return page;
}

// A text mark and a single primary button to "/auth/login", with no links section.
StatusPage *makeSignUpNotAvailable(QWidget *parent) {
    auto *page =
        new StatusPage(QStringLiteral("✚"), false, QStringLiteral("Create Account"),
                       {QStringLiteral("Creating an account from this program is not available yet."),
                        QStringLiteral("Please ask your administrator or Velmo support to open an account "
                                       "for your business, then sign in.")},
                       {{QStringLiteral("Back to Sign In"), QStringLiteral("/auth/login"), true,
                         QStringLiteral("backToSignIn")}},
                       QString(), {}, parent);
    page->setObjectName(QStringLiteral("app-signup-not-available"));
    return page;
}

} // namespace velmo::core
