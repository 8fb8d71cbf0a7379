/*
 * Builds the sign-in page and runs one sign-in attempt at a time. The constructor lays out the
 * card, wires Enter, the reveal toggle and the two link buttons, then calls retranslate so every
 * visible text comes from t(). submit checks m_busy, hides the old message and validates both
 * fields, then setBusy(true) locks the controls until the request's finished handler unlocks them
 * and either shows an error or emits navigateRequested with landingRoute(). m_busy is read by
 * submit, setBusy and retranslate, so a language change during a request keeps the "Signing in..."
 * label.
 */
#include "core/views/loginview.h"

#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/sessioncontextservice.h"
#include "core/shell/routes.h"
#include "core/views/authwidgets.h"
#include "core/views/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo::core {

LoginView::LoginView(AuthService *auth, SessionContextService *context, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth) {
    setObjectName(QStringLiteral("app-login"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new AuthPage(this);
    outer->addWidget(page);
    QVBoxLayout *card = page->cardLayout();

    auto *brandRow = new QHBoxLayout;
    brandRow->addStretch();
    brandRow->addWidget(new BrandMark(56, this));
    brandRow->addStretch();
    card->addLayout(brandRow);
    card->addSpacing(theme::SpaceSm);

    m_heading = new QLabel(this);
    m_heading->setProperty("role", QStringLiteral("heading"));
    m_heading->setAlignment(Qt::AlignHCenter);
    m_subtitle = new QLabel(this);
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    card->addWidget(m_heading);
    card->addWidget(m_subtitle);
    card->addSpacing(theme::SpaceMd);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("loginError"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    card->addWidget(m_error);

    FieldRow loginRow = makeFieldRow(this);
    m_loginLabel = loginRow.label;
    m_login = loginRow.edit;
    m_login->setObjectName(QStringLiteral("login_value"));
    m_loginError = loginRow.error;
    loginRow.addTo(card);

    m_passwordLabel = new QLabel(this);
    m_passwordLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    card->addWidget(m_passwordLabel);
    auto *passwordRow = new QHBoxLayout;
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordLabel->setBuddy(m_password);
    m_reveal = new QToolButton(this);
    m_reveal->setObjectName(QStringLiteral("revealPassword"));
    m_reveal->setCheckable(true);
    m_reveal->setFocusPolicy(Qt::TabFocus);
    m_reveal->setAutoRaise(true);
    // Echo mode and button text both follow the checked state; retranslate reads isChecked for the
    // same reason, so after a language change the label still matches whether the password is
    // shown.
    connect(m_reveal, &QToolButton::toggled, this, [this](bool shown) {
        m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        m_reveal->setText(shown ? t("Hide") : t("Show"));
    });
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_reveal);
    card->addLayout(passwordRow);
    m_passwordError = new QLabel(this);
    m_passwordError->setProperty("role", QStringLiteral("fieldError"));
    m_passwordError->hide();
    card->addWidget(m_passwordError);

    auto *forgotRow = new QHBoxLayout;
    forgotRow->addStretch();
    m_forgot = new QPushButton(this);
    m_forgot->setObjectName(QStringLiteral("forgotPassword"));
    m_forgot->setProperty("role", QStringLiteral("link"));
    m_forgot->setCursor(Qt::PointingHandCursor);
    connect(m_forgot, &QPushButton::clicked, this,
            [this] { Q_EMIT navigateRequested(QStringLiteral("/auth/forgot-password")); });
    forgotRow->addWidget(m_forgot);
    card->addLayout(forgotRow);

    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("signIn"));
    m_submit->setProperty("role", QStringLiteral("primary"));
    m_submit->setDefault(true);
    m_submit->setMinimumHeight(40);
    connect(m_submit, &QPushButton::clicked, this, &LoginView::submit);
    card->addWidget(m_submit);
    card->addSpacing(theme::SpaceSm);

    auto *accountRow = new QHBoxLayout;
    accountRow->addStretch();
    m_noAccount = new QLabel(this);
    m_noAccount->setProperty("role", QStringLiteral("muted"));
    m_createAccount = new QPushButton(this);
    m_createAccount->setProperty("role", QStringLiteral("link"));
    m_createAccount->setCursor(Qt::PointingHandCursor);
    connect(m_createAccount, &QPushButton::clicked, this,
            [this] { Q_EMIT navigateRequested(QStringLiteral("/auth/register")); });
    accountRow->addWidget(m_noAccount);
    accountRow->addWidget(m_createAccount);
    accountRow->addStretch();
    card->addLayout(accountRow);

    // Enter in the first field moves on; in the password field it signs in.
    connect(m_login, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    // Enter in the password field goes through submit like the button does, so its m_busy check
    // also ignores a second Enter while a request is still running.
    connect(m_password, &QLineEdit::returnPressed, this, &LoginView::submit);

    // The order runs field, field, sign-in, then the two link buttons; m_reveal is left out of the
    // chain and takes Tab only through its Qt::TabFocus policy.
    setTabOrder(m_login, m_password);
    setTabOrder(m_password, m_submit);
    setTabOrder(m_submit, m_forgot);
    setTabOrder(m_forgot, m_createAccount);

    // Without a LanguageService the texts stay as the single retranslate call below sets them.
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &LoginView::retranslate);
    retranslate();

    // The working context is reset each time this view is built, before the signed-in check, so
    // both paths start with no context.
    context->resetContext();
    // The queued call is bound to this view, so if the view is deleted before the event loop runs
    // it, Qt drops the call and no navigation happens.
    if (m_auth->isAuthenticated()) {
        // Signed in already: go on at once, after the router has finished showing this view.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT navigateRequested(landingRoute()); }, Qt::QueuedConnection);
    }
}

void LoginView::retranslate() {
    m_heading->setText(t("Login"));
    m_subtitle->setText(t("Please enter your credentials to access your account."));
    m_loginLabel->setText(t("Username, Phone or Email"));
    m_login->setPlaceholderText(t("Enter username, phone or email"));
    m_passwordLabel->setText(t("Password"));
    m_password->setPlaceholderText(t("Enter password"));
    m_reveal->setText(m_reveal->isChecked() ? t("Hide") : t("Show"));
    m_forgot->setText(t("Forgot Password?"));
    m_submit->setText(m_busy ? t("Signing in...") : t("Sign In"));
    m_noAccount->setText(t("Don't have an account?"));
    m_createAccount->setText(t("Create Account"));
}

// Used both by the automatic forward in the constructor and after a successful sign-in; the router
// may still replace this route with a page remembered from before sign-in.
QString LoginView::landingRoute() const {
    return m_auth->isRootAdmin() ? DASHBOARD_ROUTES::SETTINGS::SHOPS : QStringLiteral("/");
}

// Runs on every show, so the username field gets the focus each time the page appears, not only
// the first time.
void LoginView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_login->setFocus();
}

// Empty means empty after trimming, so a value of only spaces fails. Both fields are always
// checked so both messages can show at once; the focus then goes to the first bad field in tab
// order. Example: login "bob", password empty gives one password error and focus on the password
// field. Unpolish and polish make the style sheet re-read the changed "invalid" property.
bool LoginView::validate() {
    bool ok = true;
    auto mark = [&ok](QLineEdit *edit, QLabel *error, const QString &text) {
        const bool bad = edit->text().trimmed().isEmpty();
        error->setText(bad ? text : QString());
        error->setVisible(bad);
        edit->setProperty("invalid", bad);
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
        if (bad)
            ok = false;
    };
    mark(m_password, m_passwordError, t("Password is required"));
    mark(m_login, m_loginError, t("Username, phone or email is required"));
    if (!ok)
        (m_login->text().trimmed().isEmpty() ? m_login : m_password)->setFocus();
    return ok;
}

// m_reveal stays enabled, so the password can still be shown or hidden while a request runs.
void LoginView::setBusy(bool busy) {
    m_busy = busy;
    m_login->setEnabled(!busy);
    m_password->setEnabled(!busy);
    m_submit->setEnabled(!busy);
    m_forgot->setEnabled(!busy);
    m_createAccount->setEnabled(!busy);
    m_submit->setText(busy ? t("Signing in...") : t("Sign In"));
}

// The m_busy check comes first so a repeated click or Enter cannot start a second request; the old
// error is hidden even when validation then fails.
void LoginView::submit() {
    if (m_busy)
        return;
    m_error->hide();
    if (!validate())
        return;
    setBusy(true);
    QJsonObject credentials;
    // Only the login value is trimmed; the password is sent exactly as typed, spaces included.
    credentials.insert(QStringLiteral("login_value"), m_login->text().trimmed());
    credentials.insert(QStringLiteral("password"), m_password->text());
    ApiRequest *request = m_auth->login(credentials, this);
    // setBusy(false) runs first because disabled fields cannot take the focus that the error
    // branch gives them. There are three outcomes: a failed request shows failureText (or the
    // fallback) and selects the password for retyping; success with data present navigates;
    // anything else shows the server message or "Login failed" and leaves the fields as they are.
    connect(request, &ApiRequest::finished, this, [this](const ApiResult &result) {
        setBusy(false);
        if (!result.ok) {
            const QString text = result.failureText(t("An unexpected error occurred"));
            m_error->setText(text);
            m_error->show();
            m_password->selectAll();
            m_password->setFocus();
            return;
        }
        if (result.success() && !result.data.isNull() && !result.data.isUndefined()) {
            Q_EMIT navigateRequested(landingRoute());
            return;
        }
        m_error->setText(result.message.isEmpty() ? t("Login failed") : result.message);
        m_error->show();
    });
}

} // namespace velmo::core
