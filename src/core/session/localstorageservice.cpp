/*
 * Persists values in a QSettings INI file, all under the "storage" group, with "/" in keys
 * flattened to "_". JSON values are written as compact JSON text and read back by wrapping the
 * text in brackets and parsing it. Numbers and plain text have their own setters and are stored as
 * bare strings. `clear` drops the whole group, and `sync` flushes pending writes to disk.
 */
#include "core/session/localstorageservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStore, "velmo.store")

namespace velmo::core {

// QSettings treats "/" as a group separator and some characters specially; keys are ours, but
// keep them flat and in their own group so the file reads cleanly.
static QString settingsKey(const QString &key) {
    // For example, key "a/b" is stored as "storage/a_b", so every entry sits one level deep in the
    // group that `clear` removes.
    return QStringLiteral("storage/") + QString(key).replace(QLatin1Char('/'), QLatin1Char('_'));
}

LocalStorageService::LocalStorageService(const QString &fileName) {
    // With an empty name, the user-scope INI file is named after the organization and application
    // strings. Otherwise the given path is used directly.
    if (fileName.isEmpty())
        m_settings =
            std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmo"),
                                        QStringLiteral("velmo-billing-state"));
    else
        m_settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

QString LocalStorageService::fileName() const {
    return m_settings->fileName();
}

void LocalStorageService::setItem(const QString &key, const QJsonValue &value) {
    QString text;
    // Objects and arrays are serialised as they are. Null and undefined both become the text
    // "null", which `getItem` maps back to Null.
    if (value.isObject())
        text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    else if (value.isArray())
        text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    else if (value.isNull() || value.isUndefined())
        text = QStringLiteral("null");
    else {
        // Scalars: wrap in an array to let the JSON writer quote and escape them, then unwrap.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Compact output has no whitespace, so dropping the first and last byte removes exactly
        // the brackets. String `a"b` becomes `["a\"b"]` and then `"a\"b"`; number 5 becomes `[5]`
        // and then `5`.
        text = QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
    m_settings->setValue(settingsKey(key), text);
}

QJsonValue LocalStorageService::getItem(const QString &key) const {
    const QVariant stored = m_settings->value(settingsKey(key));
    if (!stored.isValid())
        return QJsonValue::Null;
    const QString text = stored.toString();
    // These texts read as Null without parsing, matching what `setItem` writes for null and
    // undefined.
    if (text.isEmpty() || text == QLatin1String("undefined") || text == QLatin1String("null"))
        return QJsonValue::Null;
    QJsonParseError error;
    // Wrapping in brackets lets a bare scalar such as `5` or `"x"` parse, since the document must
    // be an array or object at top level. The size check rejects text like `1,2`, which parses
    // into two elements.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        qCWarning(lcStore) << "ignoring an unreadable stored entry:" << key;
        return QJsonValue::Null;
    }
    return document.array().first();
}

void LocalStorageService::removeItem(const QString &key) {
    m_settings->remove(settingsKey(key));
}

void LocalStorageService::clear() {
    // Removing the group key drops every entry written through `settingsKey` and nothing outside
    // the "storage" group.
    m_settings->remove(QStringLiteral("storage"));
}

void LocalStorageService::setNumber(const QString &key, qint64 value) {
    m_settings->setValue(settingsKey(key), QString::number(value));
}

qint64 LocalStorageService::getNumber(const QString &key) const {
    const QString text = m_settings->value(settingsKey(key)).toString().trimmed();
    bool ok = false;
    // The text is parsed as a double, so " 12 " and "12.0" both read as 12. The cast truncates, so
    // "12.9" gives 12. An absent entry gives an empty string, which fails to parse and returns 0.
    const double number = text.toDouble(&ok);
    if (!ok)
        return 0;
    return qint64(number);
}

void LocalStorageService::setText(const QString &key, const QString &value) {
    m_settings->setValue(settingsKey(key), value);
}

QString LocalStorageService::getText(const QString &key, const QString &fallback) const {
    const QVariant stored = m_settings->value(settingsKey(key));
    // A stored empty string is returned as it is; the fallback applies only when the key is
    // absent.
    return stored.isValid() ? stored.toString() : fallback;
}

bool LocalStorageService::contains(const QString &key) const {
    return m_settings->contains(settingsKey(key));
}

void LocalStorageService::sync() {
    m_settings->sync();
}

} // namespace velmo::core
