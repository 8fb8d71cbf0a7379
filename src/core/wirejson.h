#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <optional>

// Lenient readers for records off the wire. The server and older saved bills send numbers as text
// ("50.00"), ids as numbers or text, and leave fields out; a missing or unreadable number counts
// as the given fallback instead of failing the whole record.
namespace velmo::core::wire {

inline bool present(const QJsonObject &o, QLatin1String key) {
    const QJsonValue v = o.value(key);
    return !v.isUndefined() && !v.isNull();
}

inline std::optional<double> optNumber(const QJsonValue &v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

inline std::optional<double> optNumber(const QJsonObject &o, QLatin1String key) {
    return optNumber(o.value(key));
}

inline double number(const QJsonObject &o, QLatin1String key, double fallback = 0.0) {
    return optNumber(o, key).value_or(fallback);
}

// A number that counts as missing when it is 0 as well, for fields whose zero means "not given".
inline std::optional<double> nonZero(const QJsonObject &o, QLatin1String key) {
    const auto v = optNumber(o, key);
    return v && *v != 0.0 ? v : std::nullopt;
}

inline std::optional<qint64> optInteger(const QJsonObject &o, QLatin1String key) {
    const auto v = optNumber(o, key);
    if (!v)
        return std::nullopt;
    return static_cast<qint64>(std::llround(*v));
}

inline qint64 integer(const QJsonObject &o, QLatin1String key, qint64 fallback = 0) {
    return optInteger(o, key).value_or(fallback);
}

inline QString text(const QJsonObject &o, QLatin1String key, const QString &fallback = {}) {
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble()) // HSN codes and batch numbers sometimes arrive as numbers
        return QString::number(v.toDouble(), 'g', 15);
    return fallback;
}

// The first of `keys` with non-empty text ("a || b || c" over the loose values), else `fallback`.
inline QString firstText(const QJsonObject &o, std::initializer_list<const char *> keys,
                         const QString &fallback = {}) {
    for (const char *key : keys) {
        const QString value = text(o, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return fallback;
}

// The first of `keys` with a non-zero number; 0 and missing both mean "not given".
inline std::optional<double> firstNonZero(const QJsonObject &o, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        if (const auto value = nonZero(o, QLatin1String(key)))
            return value;
    }
    return std::nullopt;
}

inline bool boolean(const QJsonObject &o, QLatin1String key, bool fallback = false) {
    const QJsonValue v = o.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0.0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0") || s.isEmpty())
            return false;
    }
    return fallback;
}

inline QStringList textList(const QJsonObject &o, QLatin1String key) {
    QStringList out;
    const QJsonArray a = o.value(key).toArray();
    for (const QJsonValue &v : a) {
        if (v.isString() && !v.toString().isEmpty())
            out.append(v.toString());
    }
    return out;
}

inline QJsonValue optionalValue(const std::optional<qint64> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue optionalValue(const std::optional<double> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace velmo::core::wire
