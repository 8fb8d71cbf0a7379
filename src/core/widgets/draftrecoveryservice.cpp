/*
 * Keeps a short list of drafts for each kind of work in local storage. The storage key is built
 * from the signed-in user and company, so one account does not see another's drafts. Each change
 * reads the whole stored list, edits it and writes it back, with the newest draft at the front.
 * Time comes from an injected clock, or the system clock when none is given. Identity comes from
 * an injected provider, which fromServices builds from the application's auth service.
 */
#include "core/widgets/draftrecoveryservice.h"

#include "core/appservices.h"
#include "core/clock.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/widgets/jsonvalues.h"

#include <QJsonArray>
#include <QLocale>

namespace velmo::widgets {

QJsonObject Draft::toJson() const {
    // The timestamp is stored as a JSON double, which holds millisecond epoch values exactly up to
    // 2^53.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("timestamp"), double(timestamp)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("state"), state}};
}

Draft Draft::fromJson(const QJsonObject &object) {
    Draft draft;
    draft.id = plainText(object.value(QLatin1String("id")));
    draft.timestamp = qint64(object.value(QLatin1String("timestamp")).toDouble());
    draft.title = object.value(QLatin1String("title")).toString();
    draft.state = object.value(QLatin1String("state"));
    return draft;
}

DraftRecoveryService::DraftRecoveryService(core::LocalStorageService *storage, const core::Clock *clock,
                                           IdentityProvider identity)
    : m_storage(storage)
    , m_clock(clock ? clock : core::SystemClock::instance())
    , m_identity(std::move(identity)) {}

DraftRecoveryService::IdentityProvider DraftRecoveryService::identityOf(const core::AuthService *auth) {
    return [auth] {
        // Falls back piece by piece. No auth gives guest and none, a user without an id keeps
        // guest, and a company id of 0 keeps none.
        Identity identity{QStringLiteral("guest"), QStringLiteral("none")};
        if (!auth)
            return identity;
        const QString user = plainText(auth->getUser().value(QLatin1String("id")));
        if (!user.isEmpty())
            identity.userId = user;
        if (const qint64 company = auth->getCompanyId(); company != 0)
            identity.companyId = QString::number(company);
        return identity;
    };
}

DraftRecoveryService DraftRecoveryService::fromServices() {
    core::AppServices &app = core::services();
    return DraftRecoveryService(app.storage, app.clock, identityOf(app.auth));
}

QString DraftRecoveryService::getDraftKey(const QString &kind) const {
    // The key has the form drafts_user_company_kind: user 7 in company 3 saving kind bill gives
    // drafts_7_3_bill.
    const Identity identity =
        m_identity ? m_identity() : Identity{QStringLiteral("guest"), QStringLiteral("none")};
    return QStringLiteral("drafts_") + identity.userId + QLatin1Char('_') + identity.companyId +
           QLatin1Char('_') + kind;
}

QVector<Draft> DraftRecoveryService::getAllDrafts(const QString &kind) const {
    QVector<Draft> drafts;
    // Without storage, every read is empty and store writes nothing.
    if (!m_storage)
        return drafts;
    // Missing, unreadable or not a list: no drafts; the next save overwrites the entry.
    const QJsonValue stored = m_storage->getItem(getDraftKey(kind));
    if (!stored.isArray())
        return drafts;
    for (const QJsonValue &item : stored.toArray()) {
        if (item.isObject())
            drafts.append(Draft::fromJson(item.toObject()));
    }
    return drafts;
}

void DraftRecoveryService::store(const QString &kind, const QVector<Draft> &drafts) {
    if (!m_storage)
        return;
    QJsonArray array;
    for (const Draft &draft : drafts)
        array.append(draft.toJson());
    m_storage->setItem(getDraftKey(kind), array);
}

QString DraftRecoveryService::saveDraft(const QString &kind, const QJsonValue &state, const QString &title,
                                        const QString &id) {
    const QDateTime now = m_clock->now();
    Draft draft;
    // Without an id, the save time in milliseconds becomes the id. Two id-less saves in the same
    // millisecond therefore share an id, and the second replaces the first.
    draft.id = id.isEmpty() ? QString::number(now.toMSecsSinceEpoch()) : id;
    draft.timestamp = now.toMSecsSinceEpoch();
    // A null title gives Untitled Draft. An empty but non-null title gives Draft plus the local
    // short time, such as Draft 14:05.
    if (title.isNull())
        draft.title = QStringLiteral("Untitled Draft");
    else if (title.isEmpty())
        draft.title =
            QStringLiteral("Draft ") + QLocale().toString(now.toLocalTime().time(), QLocale::ShortFormat);
    else
        draft.title = title;
    draft.state = state;

    // Saving an existing id removes the old entry and puts the new one at the front. The list is
    // then cut to MaxDrafts, dropping the least recently saved entries at the back.
    QVector<Draft> drafts = getAllDrafts(kind);
    drafts.removeIf([&](const Draft &existing) { return existing.id == draft.id; });
    drafts.prepend(draft);
    if (drafts.size() > MaxDrafts)
        drafts.resize(MaxDrafts);
    store(kind, drafts);
    return draft.id;
}

std::optional<Draft> DraftRecoveryService::getDraftById(const QString &kind, const QString &id) const {
    for (const Draft &draft : getAllDrafts(kind)) {
        if (draft.id == id)
            return draft;
    }
    return std::nullopt;
}

// Deleting an unknown id still writes the unchanged list back.
void DraftRecoveryService::deleteDraft(const QString &kind, const QString &id) {
    QVector<Draft> drafts = getAllDrafts(kind);
    drafts.removeIf([&](const Draft &existing) { return existing.id == id; });
    store(kind, drafts);
}

void DraftRecoveryService::clearAllDrafts(const QString &kind) {
    // Removes the whole storage entry, whereas deleteDraft writes back a shortened list.
    if (m_storage)
        m_storage->removeItem(getDraftKey(kind));
}

// Returns the front draft, which is the most recently saved one.
std::optional<Draft> DraftRecoveryService::getDraft(const QString &kind) const {
    const QVector<Draft> drafts = getAllDrafts(kind);
    if (drafts.isEmpty())
        return std::nullopt;
    return drafts.constFirst();
}

} // namespace velmo::widgets
