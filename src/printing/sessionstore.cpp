/*
 * Keeps session data in one process-wide in-memory hash. The schedule register's print data is
 * stored there as compact JSON text under a fixed key. Reading it back parses that text, and a
 * parse failure is logged without the content.
 */
#include "printing/sessionstore.h"

#include "printing/printlog.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace velmo::printing {

SessionStore &SessionStore::instance() {
    // A function-local static: built on first call, and initialised safely even if first reached
    // from several threads.
    static SessionStore store;
    return store;
}

std::optional<QString> SessionStore::getItem(const QString &key) const {
    const auto it = m_items.constFind(key);
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}

void ScheduleRegisterPrintStore::setScheduleData(const QJsonObject &data) {
    // Overwrites whatever the key held before.
    m_store->setItem(Key, QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
}

std::optional<QJsonObject> ScheduleRegisterPrintStore::getScheduleData() const {
    const std::optional<QString> text = m_store->getItem(Key);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON that is not an object, such as an array, is rejected too.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // The text may hold patients' names: log only that it failed.
        qCWarning(lcPrint) << "Stored schedule register print data is not readable:" << error.errorString();
        return std::nullopt;
    }
    return doc.object();
}

void ScheduleRegisterPrintStore::clearData() {
    m_store->removeItem(Key);
}

} // namespace velmo::printing
