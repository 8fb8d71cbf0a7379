/*
 * Resolves translation keys against JSON tables that are loaded on demand from a directory and
 * cached per language code. Codes that fail are remembered, so each is tried at most once.
 * translate looks in the current language, then in English, then falls back to the key itself, and
 * fills {{name}} placeholders from the parameters. A global instance set by the host backs the
 * free function t; without one, t only interpolates the key.
 */
#include "core/i18n/languageservice.h"

#include "core/session/localstorageservice.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

Q_LOGGING_CATEGORY(lcI18n, "velmo.i18n")

namespace velmo::core {

namespace {
LanguageService *g_instance = nullptr;
const QString kLang = QStringLiteral("app_lang");
} // namespace

LanguageService::LanguageService(LocalStorageService *storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage) {
    // A stored choice wins over the default "en"; without storage, the service starts in English.
    const QString stored = m_storage ? m_storage->getText(kLang) : QString();
    m_current = stored.isEmpty() ? QStringLiteral("en") : stored;
}

LanguageService *LanguageService::instance() {
    return g_instance;
}

void LanguageService::setInstance(LanguageService *service) {
    g_instance = service;
}

void LanguageService::setLanguage(const QString &code) {
    if (m_storage) {
        m_storage->setText(kLang, code);
        // The code is stored and synced even when it is unchanged, while the signal fires only on
        // an actual change.
        m_storage->sync();
    }
    const bool changed = code != m_current;
    m_current = code;
    // The table is read now, at the switch, rather than on the first translation. Its result is
    // ignored; a failure is only logged and remembered.
    table(code);
    if (changed)
        Q_EMIT languageChanged(code);
}

const QJsonObject *LanguageService::table(const QString &code) const {
    auto it = m_tables.constFind(code);
    if (it != m_tables.cend())
        return &it.value();
    if (m_failed.value(code))
        return nullptr;
    // Only two or three lowercase letters are accepted, so a code such as "../x" or "pt-BR" never
    // reaches the file path and is marked failed.
    static const QRegularExpression validCode(QStringLiteral("^[a-z]{2,3}$"));
    if (!validCode.match(code).hasMatch()) {
        m_failed.insert(code, true);
        return nullptr;
    }
    QFile file(m_directory + QLatin1Char('/') + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcI18n) << "no translation table for" << code;
        m_failed.insert(code, true);
        return nullptr;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        qCWarning(lcI18n) << "unreadable translation table for" << code;
        m_failed.insert(code, true);
        return nullptr;
    }
    return &m_tables.insert(code, document.object()).value();
}

std::optional<QString> LanguageService::lookup(const QJsonObject &table, const QString &key) {
    const QJsonValue whole = table.value(key);
    if (whole.isString())
        return whole.toString();

    // For "menu.file.open" with no whole match, the walk tries "menu" first. If that is an object,
    // it continues inside it with "file". If "menu" is missing or a string, the name grows to
    // "menu.file" in the same group, so dotted names inside a group are found too.
    const QStringList pieces = key.split(QLatin1Char('.'));
    QJsonObject group = table;
    QString name;
    for (int i = 0; i < pieces.size(); ++i) {
        name = name.isNull() ? pieces.at(i) : name + QLatin1Char('.') + pieces.at(i);
        const QJsonValue entry = group.value(name);
        const bool last = i == pieces.size() - 1;
        if (entry.isObject() && !last) {
            group = entry.toObject();
            // The name is reset to a null string, which the isNull test above reads as the start
            // of a new name.
            name = QString();
        } else if (entry.isString() && last) {
            return entry.toString();
        }
        // Otherwise keep the longer name and try with the next piece appended.
    }
    return std::nullopt;
}

QString LanguageService::interpolate(QString text, const QVariantMap &params) {
    for (auto it = params.begin(); it != params.end(); ++it)
        text.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value().toString());
    return text;
}

QString LanguageService::translate(const QString &key, const QVariantMap &params) const {
    std::optional<QString> text;
    if (const QJsonObject *current = table(getCurrentLanguage()))
        text = lookup(*current, key);
    if (!text && getCurrentLanguage() != QLatin1String("en")) {
        if (const QJsonObject *english = table(QStringLiteral("en")))
            text = lookup(*english, key);
    }
    // A key found in no table is shown as it is, still interpolated.
    return interpolate(text ? *text : key, params);
}

QString t(const QString &key, const QVariantMap &params) {
    if (LanguageService *service = LanguageService::instance())
        return service->translate(key, params);
    return LanguageService::interpolate(key, params);
}

} // namespace velmo::core
