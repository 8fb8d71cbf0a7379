#pragma once

#include <QJsonValue>
#include <QSettings>
#include <QString>

#include <memory>

namespace velmo::core {

// The persistent key-value store: JSON texts under fixed keys in an INI file. Secrets never go
// here (see SecretStore).
class LocalStorageService {
public:
    // `fileName` empty: the user's settings file for the application.
    explicit LocalStorageService(const QString &fileName = {});

    void setItem(const QString &key, const QJsonValue &value);
    // Absent, "undefined", "null" and unreadable entries all read as null; an unreadable entry is
    // logged by key only (its text may be private).
    QJsonValue getItem(const QString &key) const;
    void removeItem(const QString &key);
    void clear();

    // "number" entries: a decimal string; 0, empty or not a number read as 0 ("none").
    void setNumber(const QString &key, qint64 value);
    qint64 getNumber(const QString &key) const;

    // Plain text preferences ("app_lang", "app_font_size").
    void setText(const QString &key, const QString &value);
    QString getText(const QString &key, const QString &fallback = {}) const;

    bool contains(const QString &key) const;
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace velmo::core
