#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

namespace velmo::core {

class LocalStorageService;

// Every caption, label, message and placeholder goes through this lookup. Tables are the JSON
// files under /assets/i18n in the resource bundle; the chosen language is kept under "app_lang".
class LanguageService : public QObject {
    Q_OBJECT
public:
    explicit LanguageService(LocalStorageService *storage, QObject *parent = nullptr);

    // The one instance the interface uses (set by the host at start).
    static LanguageService *instance();
    static void setInstance(LanguageService *service);

    void setLanguage(const QString &code);
    QString getCurrentLanguage() const { return m_current.isEmpty() ? QStringLiteral("en") : m_current; }

    // Display lookup: current table, then English, then the key itself.
    QString translate(const QString &key, const QVariantMap &params = {}) const;

    // Lookup in one table: the whole key first, then the walk through groups. Empty optional when
    // there is no text.
    static std::optional<QString> lookup(const QJsonObject &table, const QString &key);
    static QString interpolate(QString text, const QVariantMap &params);

    // Tables come from the resource bundle unless a test points elsewhere.
    void setTableDirectory(const QString &directory) { m_directory = directory; }
    void setTable(const QString &code, const QJsonObject &table) { m_tables.insert(code, table); }

Q_SIGNALS:
    void languageChanged(const QString &code);

private:
    const QJsonObject *table(const QString &code) const;

    LocalStorageService *m_storage;
    QString m_current;
    QString m_directory = QStringLiteral(":/assets/i18n");
    mutable QHash<QString, QJsonObject> m_tables;
    mutable QHash<QString, bool> m_failed;
};

// Short form used by every view: t("Sign In"), t("{{product}} has expired!", {{"product", name}}).
QString t(const QString &key, const QVariantMap &params = {});
inline QString t(const char *key, const QVariantMap &params = {}) {
    return t(QString::fromUtf8(key), params);
}

} // namespace velmo::core
