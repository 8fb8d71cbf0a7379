#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velmo::core {

// The outcome of one server call, typed at the service boundary. Wording and retry buttons belong
// to the screen; this only carries what the server and the transport said.
struct ApiResult {
    bool ok = false;               // 2xx and a body that parsed (or no body)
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

    // A list either as `data` itself or as `data.data` (a page).
    QJsonArray list() const;
    // The page record fields, when `data` is a page.
    int total() const;
    int currentPage() const;
    int perPage() const;
    int lastPage() const;

    // The failure text shown to the user: errors map, then `error`, then `message`, then the
    // transport's text, then the status text, then `fallback`.
    QString failureText(const QString &fallback = defaultFailureText()) const;

    static QString defaultFailureText();

    // Builds a result from a status and raw body. A body that is not JSON where JSON was
    // expected makes the call a failure, never a crash.
    static ApiResult fromReply(int status, const QByteArray &body, const QString &transportError = {},
                               const QString &statusText = {});
};

} // namespace velmo::core

#include <QMetaType>
Q_DECLARE_METATYPE(velmo::core::ApiResult)
