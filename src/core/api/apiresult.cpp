#include "core/api/apiresult.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

namespace velmo::core {

bool ApiResult::success() const
{
    if (!ok)
        return false;
    const QJsonObject object = body.toObject();
    if (object.contains(QLatin1String("success")))
        return object.value(QLatin1String("success")).toBool();
    return true;
}

QJsonArray ApiResult::list() const
{
    if (data.isArray())
        return data.toArray();
    const QJsonValue inner = data.toObject().value(QLatin1String("data"));
    if (inner.isArray())
        return inner.toArray();
    return {};
}

int ApiResult::total() const
{
    const QJsonObject page = data.toObject();
    if (page.contains(QLatin1String("total")))
        return page.value(QLatin1String("total")).toInt();
    return int(list().size());
}

int ApiResult::currentPage() const
{
    return data.toObject().value(QLatin1String("current_page")).toInt(1);
}

int ApiResult::perPage() const
{
    return data.toObject().value(QLatin1String("per_page")).toInt();
}

int ApiResult::lastPage() const
{
    return data.toObject().value(QLatin1String("last_page")).toInt(1);
}

QString ApiResult::defaultFailureText()
{
    return QStringLiteral("An unexpected error occurred. Please try again.");
}

static QStringList messagesOf(const QJsonValue &value)
{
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
    out.removeAll(QString());
    return out;
}

QString ApiResult::failureText(const QString &fallback) const
{
    const QJsonObject object = body.toObject();
    const QJsonValue errorsValue = object.value(QLatin1String("errors"));
    if (errorsValue.isObject() && !errorsValue.toObject().isEmpty()) {
        QStringList lines;
        const QJsonObject map = errorsValue.toObject();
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
    if (errorValue.isArray() || errorValue.isObject()) {
        const QStringList items = messagesOf(errorValue);
        if (!items.isEmpty())
            return items.join(QStringLiteral(". "));
    }
    const QString bodyMessage = object.value(QLatin1String("message")).toString();
    if (!bodyMessage.isEmpty())
        return bodyMessage;
    if (!transportError.isEmpty())
        return transportError;
    if (!statusText.isEmpty())
        return statusText;
    return fallback;
}

ApiResult ApiResult::fromReply(int status, const QByteArray &raw, const QString &transportError,
                               const QString &statusText)
{
    ApiResult result;
    result.status = status;
    result.transportError = transportError;
    result.statusText = statusText;

    bool parsed = true;
    if (!raw.trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(raw, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            parsed = false;
            if (result.transportError.isEmpty() && status >= 200 && status < 300)
                result.transportError = QStringLiteral("The server sent an answer that could not be read.");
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
    result.data = object.contains(QLatin1String("data")) ? object.value(QLatin1String("data")) : result.body;
    result.ok = parsed && transportError.isEmpty() && status >= 200 && status < 300;
    return result;
}

} // namespace velmo::core
