#pragma once

#include "core/api/apiresult.h"
#include "core/widgets/definitions.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace velmo::core {
class ApiRequest;
}

namespace velmo::widgets {

struct BusyOptions {
    QString message;
    QString color = QStringLiteral("blue");
    int autoDismissMs = 0; // 0: until hidden
};

// The window-wide busy state behind LoadingSpinner. Calls overlap, so it counts them: it shows while
// any call holds a token and keeps the newest message.
class BusyState : public QObject {
    Q_OBJECT
public:
    explicit BusyState(QObject *parent = nullptr);
    static BusyState *instance();

    // setLoading(true, ...) takes a token that hide(token) returns.
    int setLoading(bool on, const BusyOptions &options = {});
    int show(const BusyOptions &options = {}) { return setLoading(true, options); }
    void hide(int token);
    void hideAll();

    bool isLoading() const { return !m_tokens.isEmpty(); }
    QString message() const { return m_options.message; }
    QString color() const { return m_options.color; }
    QTimer *autoDismissTimer() { return &m_autoDismiss; }

Q_SIGNALS:
    void changed();

private:
    QList<int> m_tokens;
    int m_next = 1;
    BusyOptions m_options;
    QTimer m_autoDismiss;
};

struct LoadingAlertOptions {
    QString loadingMessage; // empty: "Loading, please wait..."
    QString successMessage;
    QString errorMessage;
    QString color = QStringLiteral("blue");
    int autoDismissMs = 5000;
    bool useModal = true; // alerts carry an "OK" button
    bool showSuccess = true;
};

using AlertFn = std::function<void(const AlertRecord &)>;

// The alert withLoadingAndAlert shows for a result, or none (a success with showSuccess off).
std::optional<AlertRecord> alertFor(const core::ApiResult &result, const LoadingAlertOptions &options);

// Wraps one server call: the busy indicator shows until the call ends (or its owner goes away),
// then one alert tells the outcome, and `done` gets the result. Both run only while `owner` lives.
void withLoadingAndAlert(core::ApiRequest *request, QObject *owner, BusyState *busy, AlertFn alert,
                         const LoadingAlertOptions &options,
                         std::function<void(const core::ApiResult &)> done = {});

} // namespace velmo::widgets
