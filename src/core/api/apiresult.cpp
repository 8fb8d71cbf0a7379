/*
 * Turns a status and raw bytes into an ApiResult, then answers questions about it. fromReply
 * parses the body, lifts the envelope fields (`message`, `errors`, `error`, `data`) and decides
 * `ok` and the failure kind once. The list and page accessors read from `data`, so they work alike
 * for a bare body and an envelope. failureText picks the one line shown to the user from those
 * same fields, in a fixed order of preference.
 */
#include "core/api/apiresult.h"

#include "core/api/answershape.h"
#include "core/i18n/languageservice.h"
#include "core/wirejson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace velmo::core {

bool ApiResult::success() const {
    // A failed call is never a success, whatever its body says; a `success` that is not a boolean
    // reads as false.
    if (!ok)
        return false;
    const QJsonObject object = body.toObject();
    if (object.contains(QLatin1String("success")))
        return object.value(QLatin1String("success")).toBool();
    return true;
}

bool ApiResult::networkFailed() const {
    return failure == ApiFailure::Unreachable || failure == ApiFailure::ConnectionLost ||
           failure == ApiFailure::TimedOut;
}

// Cancelled, TimedOut, ConnectionLost, HttpStatus and BadBody all count as possibly acted on.
bool ApiResult::mayHaveReachedServer() const {
    return failure != ApiFailure::Unreachable && failure != ApiFailure::LocalStore;
}

// A bare array, or a page whose rows sit in `data.data`; any other shape gives an empty list.
QJsonArray ApiResult::list() const {
    if (data.isArray())
        return data.toArray();
    const QJsonValue inner = data.toObject().value(QLatin1String("data"));
    if (inner.isArray())
        return inner.toArray();
    return {};
}

// Page figures arrive as numbers or as text ("57"); anything unreadable, negative or beyond an
// int counts as absent, so a page can never claim a negative size or position.
static std::optional<int> pageNumber(const QJsonValue &data, const char *key) {
    const auto value = wire::optNumber(data.toObject().value(QLatin1String(key)));
    // Example: "57" gives 57, while -1, "abc" or 3e9 give nothing.
    if (!value || *value < 0 || *value > 2147483647.0)
        return std::nullopt;
    return int(*value);
}

int ApiResult::total() const {
    // Without a `total`, a bare array of 3 rows reports 3.
    return pageNumber(data, "total").value_or(int(list().size()));
}

int ApiResult::currentPage() const {
    // Clamped so that a `current_page` of 0 still reads as page 1.
    return std::max(1, pageNumber(data, "current_page").value_or(1));
}

int ApiResult::perPage() const {
    return pageNumber(data, "per_page").value_or(0);
}

int ApiResult::lastPage() const {
    return std::max(1, pageNumber(data, "last_page").value_or(1));
}

QString ApiResult::defaultFailureText() {
    return QStringLiteral("An unexpected error occurred. Please try again.");
}

// Flattens nested strings, arrays and objects into lines, depth first; numbers become text, while
// booleans and nulls are dropped.
static QStringList messagesOf(const QJsonValue &value) {
    QStringList out;
    if (value.isString()) {
        out << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            out << messagesOf(item);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out << messagesOf(it.value());
    } else if (value.isDouble()) {
        out << QString::number(value.toDouble());
    }
    // Empty strings are removed here, so an empty message never yields a blank line or a stray
    // separator.
    out.removeAll(QString());
    return out;
}

QString ApiResult::failureText(const QString &fallback) const {
    // A success status whose answer could not be read, or broke off, has no words of the server's
    // worth showing, even when a `message` came with it ("Fetched" over a broken list).
    if (status >= 200 && status < 300 && !transportError.isEmpty())
        return t(transportError);
    const QJsonObject object = body.toObject();
    const QJsonValue errorsValue = object.value(QLatin1String("errors"));
    if (errorsValue.isObject() && !errorsValue.toObject().isEmpty()) {
        QStringList lines;
        const QJsonObject map = errorsValue.toObject();
        // One line per field, with underscores turned into spaces: {"unit_price": ["required"]}
        // gives "unit price: required".
        for (auto it = map.begin(); it != map.end(); ++it) {
            QString field = it.key();
            field.replace(QLatin1Char('_'), QLatin1Char(' '));
            lines << field + QStringLiteral(": ") + messagesOf(it.value()).join(QStringLiteral(", "));
        }
        return lines.join(QLatin1Char('\n'));
    }
    const QJsonValue errorValue = object.value(QLatin1String("error"));
    if (errorValue.isString() && !errorValue.toString().isEmpty())
        return errorValue.toString();
    // An error record ({"code": ..., "message": ...}) is told by its own words, not all its fields.
    for (const char *key : {"message", "error"}) {
        // When `error` is not an object, toObject gives an empty one and both keys come out empty.
        const QString text = errorValue.toObject().value(QLatin1String(key)).toString();
        if (!text.isEmpty())
            return text;
    }
    if (errorValue.isArray() || errorValue.isObject()) {
        const QStringList items = messagesOf(errorValue);
        if (!items.isEmpty())
            return items.join(QStringLiteral(". "));
    }
    const QString bodyMessage = object.value(QLatin1String("message")).toString();
    if (!bodyMessage.isEmpty())
        return bodyMessage;
    if (!transportError.isEmpty())
        return t(transportError);
    // The reason phrase of a success ("OK", "No Content") never describes a failure, and a bare
    // "Internal Server Error" says less than the caller's own words for what failed.
    const bool ownFallback = fallback != defaultFailureText();
    if (!statusText.isEmpty() && status >= 300 && !ownFallback)
        return statusText;
    // Only the default text is passed through t(); a caller's fallback is returned as given.
    return ownFallback ? fallback : t(fallback);
}

ApiResult ApiResult::transportFailed(ApiFailure failure, const QString &text) {
    ApiResult result;
    result.failure = failure;
    result.transportError = text;
    return result;
}

ApiResult ApiResult::fromReply(int status, const QByteArray &raw, const QString &transportError,
                               const QString &statusText, ApiFailure transportFailure) {
    ApiResult result;
    result.status = status;
    result.transportError = transportError;
    result.statusText = statusText;

    bool parsed = true;
    // An empty or blank body (a 204) stays parsed with an undefined `body`, so it alone does not
    // fail the call.
    if (!raw.trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(raw, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            parsed = false;
            // Only an unreadable 2xx gets the unreadable text; an error status keeps no transport
            // text, so failureText falls back to its reason phrase or the fallback.
            if (result.transportError.isEmpty() && status >= 200 && status < 300)
                result.transportError = unreadableAnswerText();
        } else if (document.isObject()) {
            result.body = document.object();
        } else if (document.isArray()) {
            result.body = document.array();
        }
    }

    const QJsonObject object = result.body.toObject();
    result.message = object.value(QLatin1String("message")).toString();
    result.errors = object.value(QLatin1String("errors")).toObject();
    result.error = object.value(QLatin1String("error"));
    // With no `data` key, `data` is the whole body, so list() and the page figures also read bare
    // answers.
    result.data = object.contains(QLatin1String("data")) ? object.value(QLatin1String("data")) : result.body;
    result.ok = parsed && transportError.isEmpty() && status >= 200 && status < 300;
    if (result.ok)
        result.failure = ApiFailure::None;
    else if (status >= 300 || (status > 0 && status < 200))
        result.failure = ApiFailure::HttpStatus;
    else if (transportFailure != ApiFailure::None && !result.transportError.isEmpty())
        result.failure = transportFailure;
    else
        result.failure = status == 0 ? ApiFailure::Unreachable : ApiFailure::BadBody;
    return result;
}

} // namespace velmo::core
