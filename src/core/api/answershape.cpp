#include "core/api/answershape.h"

#include "core/api/apiclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

namespace velmo::core {

namespace {
// Kept on the objects themselves, so the request and client types stay as their callers know them.
constexpr const char *ShapeProperty = "velmoAnswerShape";
constexpr const char *PageSizeProperty = "velmoAnswerPageSize";
constexpr const char *DeadlineProperty = "velmoAnswerDeadlineMs";
constexpr int DefaultDeadlineMs = 300000;
} // namespace

QString unreadableAnswerText() {
    return QStringLiteral("The server sent an answer that could not be read.");
}

void expectAnswer(ApiRequest *request, AnswerShape shape, int pageSize) {
    if (!request)
        return;
    request->setProperty(ShapeProperty, int(shape));
    request->setProperty(PageSizeProperty, pageSize);
}

AnswerShape expectedAnswer(const ApiRequest *request) {
    const QVariant shape = request ? request->property(ShapeProperty) : QVariant();
    return shape.isValid() ? AnswerShape(shape.toInt()) : AnswerShape::Anything;
}

int expectedPageSize(const ApiRequest *request) {
    return request ? request->property(PageSizeProperty).toInt() : 0;
}

void checkAnswerShape(ApiResult &result, AnswerShape shape, int pageSize) {
    if (!result.ok || !result.success())
        return;
    bool readable = true;
    switch (shape) {
    case AnswerShape::Anything:
        break;
    case AnswerShape::Json:
        readable = result.body.isObject() || result.body.isArray();
        break;
    case AnswerShape::List: {
        // The rows of a list are records; a number, text or null among them is a broken answer,
        // not a blank row.
        const QJsonValue rows =
            result.data.isArray() ? result.data : result.data.toObject().value(QLatin1String("data"));
        readable = rows.isArray();
        for (const QJsonValue &row : rows.toArray())
            readable = readable && row.isObject();
        break;
    }
    case AnswerShape::Object:
        readable = result.data.isObject();
        break;
    }
    if (!readable) {
        result.ok = false;
        result.failure = ApiFailure::BadBody;
        result.transportError = unreadableAnswerText();
        return;
    }
    if (shape != AnswerShape::List || pageSize <= 0)
        return;
    const QJsonArray rows = result.list();
    if (rows.size() <= pageSize)
        return;
    // More rows than the page asked for: only the page is taken, so a runaway answer can neither
    // freeze the screen nor be shown as if it were the page.
    QJsonArray page;
    for (qsizetype i = 0; i < pageSize; ++i)
        page.append(rows.at(i));
    if (result.data.isArray()) {
        result.data = page;
    } else {
        QJsonObject object = result.data.toObject();
        object.insert(QLatin1String("data"), page);
        result.data = object;
    }
    QJsonObject envelope = result.body.toObject();
    if (envelope.contains(QLatin1String("data"))) {
        envelope.insert(QLatin1String("data"), result.data);
        result.body = envelope;
    } else {
        result.body = result.data;
    }
}

bool isUnreadable(const ApiResult &result) {
    // A deadline that ended a trickling 2xx counts too: part of an answer came and was not read.
    return !result.ok && result.status >= 200 && result.status < 300 &&
           (result.failure == ApiFailure::BadBody || result.failure == ApiFailure::TimedOut);
}

void setAnswerDeadline(ApiClient *client, int ms) {
    client->setProperty(DeadlineProperty, ms);
}

int answerDeadline(const ApiClient *client) {
    const QVariant ms = client->property(DeadlineProperty);
    return ms.isValid() ? ms.toInt() : DefaultDeadlineMs;
}

} // namespace velmo::core
