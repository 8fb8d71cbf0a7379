#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmo::printing {

// The session-scoped key-value store: texts under keys, kept in memory only, gone when the
// program ends. One instance for the process.
class SessionStore {
public:
    static SessionStore &instance();

    void setItem(const QString &key, const QString &value) { m_items.insert(key, value); }
    std::optional<QString> getItem(const QString &key) const;
    void removeItem(const QString &key) { m_items.remove(key); }
    void clear() { m_items.clear(); }

private:
    QHash<QString, QString> m_items;
};

// The schedule register's print data under "velmo_schedule_print_data": `entries` (the register
// rows), `branch` (the business), `filters` (range, from, to, schedule) and `generatedAt`.
class ScheduleRegisterPrintStore {
public:
    static inline const QString Key = QStringLiteral("velmo_schedule_print_data");

    explicit ScheduleRegisterPrintStore(SessionStore *store = &SessionStore::instance())
        : m_store(store) {}

    void setScheduleData(const QJsonObject &data);
    // Nothing when no data is stored; stored text that does not parse is logged and counts as none.
    std::optional<QJsonObject> getScheduleData() const;
    void clearData();

private:
    SessionStore *m_store;
};

} // namespace velmo::printing
