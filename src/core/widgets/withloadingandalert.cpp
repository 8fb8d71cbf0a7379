/*
 * Tracks the app-wide busy state as a list of tokens, one per busy call, with the options of the
 * latest call. withLoadingAndAlert takes a token for a request, hands it back when the request
 * finishes or is destroyed, and passes an alert built from the result to a callback. alertFor
 * turns a result into an error alert, a success alert, or nothing, depending on the options.
 */
#include "core/widgets/withloadingandalert.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"

#include <QCoreApplication>

namespace velmo::widgets {

BusyState::BusyState(QObject *parent)
    : QObject(parent) {
    m_autoDismiss.setSingleShot(true);
    connect(&m_autoDismiss, &QTimer::timeout, this, &BusyState::hideAll);
}

BusyState *BusyState::instance() {
    // A single instance parented to the application, created again if it has been destroyed.
    static QPointer<BusyState> state;
    if (!state)
        state = new BusyState(QCoreApplication::instance());
    return state;
}

// Turning loading off drops every token, not only the caller's. Each call that turns it on gets a
// new token, and the latest call's options replace earlier ones.
int BusyState::setLoading(bool on, const BusyOptions &options) {
    if (!on) {
        hideAll();
        return 0;
    }
    const int token = m_next++;
    m_tokens.append(token);
    m_options = options;
    if (m_options.message.isEmpty())
        m_options.message = core::t("Loading, please wait...");
    // A positive autoDismissMs restarts the timer, and its timeout drops all tokens. A call
    // without it leaves an already running timer in place.
    if (options.autoDismissMs > 0)
        m_autoDismiss.start(options.autoDismissMs);
    Q_EMIT changed();
    return token;
}

void BusyState::hide(int token) {
    // An unknown or already returned token emits nothing.
    if (m_tokens.removeAll(token) == 0)
        return;
    if (m_tokens.isEmpty())
        m_autoDismiss.stop();
    Q_EMIT changed();
}

void BusyState::hideAll() {
    m_autoDismiss.stop();
    // The timer is stopped even when nothing is busy, but changed is only emitted when there were
    // tokens to drop.
    if (m_tokens.isEmpty())
        return;
    m_tokens.clear();
    Q_EMIT changed();
}

std::optional<AlertRecord> alertFor(const core::ApiResult &result, const LoadingAlertOptions &options) {
    AlertRecord alert;
    // Milliseconds are truncated to whole seconds: 2500 becomes 2, and anything under 1000 becomes
    // 0.
    alert.autoDismissSeconds = options.autoDismissMs / 1000;
    if (options.useModal)
        alert.buttons = {{core::t("OK"), QStringLiteral("primary"), QStringLiteral("ok")}};
    if (!result.success()) {
        alert.status = QStringLiteral("error");
        alert.title = core::t("Error");
        // One rule for every screen: the server's own words, else what went wrong on the way,
        // else the screen's own text.
        alert.description = result.failureText(
            options.errorMessage.isEmpty() ? core::t("Something went wrong.") : options.errorMessage);
        return alert;
    }
    // A success without showSuccess gives no alert, so the callback is not called for it.
    if (!options.showSuccess)
        return std::nullopt;
    alert.status = QStringLiteral("success");
    alert.title = core::t("Success");
    // The screen's own text comes first, then the server's message, then "Done!".
    alert.description = !options.successMessage.isEmpty() ? options.successMessage
                        : !result.message.isEmpty()       ? result.message
                                                          : core::t("Done!");
    return alert;
}

namespace {
// Lives as long as the request: whichever way the call ends, the busy token goes back.
class BusyToken : public QObject {
public:
    BusyToken(BusyState *busy, int token, QObject *parent)
        : QObject(parent)
        , m_busy(busy)
        , m_token(token) {}
    // The token is parented to the request, so destroying the request returns it even if finished
    // never fires.
    ~BusyToken() override { release(); }
    void release() {
        if (m_busy && m_token)
            m_busy->hide(m_token);
        // Setting zero makes release safe to repeat: the slot and the destructor can both call it,
        // but hide runs only once.
        m_token = 0;
    }

private:
    QPointer<BusyState> m_busy;
    int m_token;
};
} // namespace

void withLoadingAndAlert(core::ApiRequest *request, QObject *owner, BusyState *busy, AlertFn alert,
                         const LoadingAlertOptions &options,
                         std::function<void(const core::ApiResult &)> done) {
    if (!request)
        return;
    BusyToken *token = nullptr;
    if (busy) {
        BusyOptions busyOptions;
        busyOptions.message = options.loadingMessage;
        busyOptions.color = options.color;
        // The token's parent is the request, so it lives exactly as long as the request.
        token = new BusyToken(busy, busy->setLoading(true, busyOptions), request);
    }
    // The request, and the token with it, may be gone before the slot runs; the guard turns null
    // when that happens.
    QPointer<BusyToken> guard(token);
    QObject::connect(
        request, &core::ApiRequest::finished, owner,
        [guard, alert = std::move(alert), options, done = std::move(done)](const core::ApiResult &result) {
            if (guard)
                guard->release();
            if (alert) {
                if (const auto record = alertFor(result, options))
                    alert(*record);
            }
            if (done)
                done(result);
        });
}

} // namespace velmo::widgets
