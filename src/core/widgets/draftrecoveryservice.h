#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmo::core {
class AuthService;
class Clock;
class LocalStorageService;
} // namespace velmo::core

namespace velmo::widgets {

struct Draft {
    QString id;
    qint64 timestamp = 0;
    QString title;
    QJsonValue state;

    QJsonObject toJson() const;
    static Draft fromJson(const QJsonObject &object);
};

// Unfinished entries kept locally, per user, company and kind, newest first, at most 15. Drafts
// never go to the server. Stateless apart from the store: views make one when they need it.
class DraftRecoveryService {
public:
    static constexpr int MaxDrafts = 15;

    struct Identity {
        QString userId;    // "guest" when nobody is signed in
        QString companyId; // "none" without a company
    };
    using IdentityProvider = std::function<Identity()>;

    DraftRecoveryService(core::LocalStorageService *storage, const core::Clock *clock,
                         IdentityProvider identity);
    // Bound to the application's session and store.
    static DraftRecoveryService fromServices();
    static IdentityProvider identityOf(const core::AuthService *auth);

    QString getDraftKey(const QString &kind) const;
    QVector<Draft> getAllDrafts(const QString &kind) const;
    // `title` null: "Untitled Draft"; empty: "Draft " and the local time of day.
    QString saveDraft(const QString &kind, const QJsonValue &state, const QString &title = QString(),
                      const QString &id = QString());
    std::optional<Draft> getDraftById(const QString &kind, const QString &id) const;
    void deleteDraft(const QString &kind, const QString &id);
    void clearAllDrafts(const QString &kind);
    void clearDraft(const QString &kind) { clearAllDrafts(kind); }
    // The newest draft of a kind.
    std::optional<Draft> getDraft(const QString &kind) const;

private:
    void store(const QString &kind, const QVector<Draft> &drafts);

    core::LocalStorageService *m_storage;
    const core::Clock *m_clock;
    IdentityProvider m_identity;
};

} // namespace velmo::widgets

#include <QMetaType>
Q_DECLARE_METATYPE(velmo::widgets::Draft)
