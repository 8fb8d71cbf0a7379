#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velmo::core {

// How a call failed, decided once where the answer is read (the client, the response cache, the
// local stores). Callers branch on this, never on the words of a transport's message, which differ
// between platforms, Qt versions and languages.
enum class ApiFailure {
    None,           // an answer came and was read; the envelope may still say `success: false`
    Unreachable,    // no connection was made (refused, no such host, no route): nothing was sent
    ConnectionLost, // the connection broke before a status came: the server may have acted
    TimedOut,       // no complete answer in time (the transfer went silent or the deadline passed)
    Cancelled,      // abandoned on purpose before it finished
    HttpStatus,     // the server answered with a status outside 2xx
    BadBody,        // a 2xx whose body could not be read, broke off or was not of the expected shape
    LocalStore,     // answered from a local store that could not be read
};

// The outcome of one server call, typed at the service boundary. Wording and retry buttons belong
// to the screen; this only carries what the server and the transport said.
struct ApiResult {
    bool ok = false; // 2xx and a body that parsed (or no body)
    ApiFailure failure = ApiFailure::None;
    int status = 0;                // HTTP status, 0 when the transport failed
    QJsonValue body;               // the whole parsed body
    QJsonValue data;               // body.data when the body is an envelope, else the body itself
    QString message;               // body.message
    QJsonObject errors;            // body.errors (validation failures)
    QJsonValue error;              // body.error (text, list or map)
    QString transportError;        // the transport's own text
    QString statusText;            // the HTTP reason phrase
    bool fromCache = false;        // answered by the response cache after the network wait
    QByteArray raw;                // the body as received (file downloads)
    QByteArray contentDisposition; // the Content-Disposition header, for a downloaded file's name

    // The envelope's `success` when present; otherwise whether the call succeeded.
    bool success() const;

    // No answer of the server came because the network failed (unreachable, broken off, silent):
    // what makes the counter offline. A cancelled call says nothing about the network.
    bool networkFailed() const;
    // The request may have reached the server and been acted on: everything but a connection that
    // was never made (or a call never sent).
    bool mayHaveReachedServer() const;

    // A list either as `data` itself or as `data.data` (a page).
    QJsonArray list() const;
    // The page record fields, when `data` is a page.
    int total() const;
    int currentPage() const;
    int perPage() const;
    int lastPage() const;

    // The failure text shown to the user, the one place it is worded: errors map, then `error`
    // (an error record by its `message`), then `message`, then the transport's text, then
    // `fallback`; the HTTP reason phrase only when the caller has no words of its own. A 2xx
    // that could not be read says so, whatever words came with it.
    QString failureText(const QString &fallback = defaultFailureText()) const;

    static QString defaultFailureText();

    // Builds a result from a status and raw body. A body that is not JSON where JSON was
    // expected makes the call a failure, never a crash. `transportFailure` is what the transport
    // saw when it reported `transportError`; an error status is always HttpStatus, and otherwise
    // a 2xx that was not read is BadBody and no status at all is Unreachable.
    static ApiResult fromReply(int status, const QByteArray &body, const QString &transportError = {},
                               const QString &statusText = {},
                               ApiFailure transportFailure = ApiFailure::None);

    // A call that never got an answer, with the transport's (translatable) text.
    static ApiResult transportFailed(ApiFailure failure, const QString &text);
};

} // namespace velmo::core

#include <QMetaType>
Q_DECLARE_METATYPE(velmo::core::ApiResult)
Q_DECLARE_METATYPE(velmo::core::ApiFailure)
