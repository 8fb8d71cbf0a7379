/*
 * Fetches the header's lists from `/pos/settings/header-data`, keeping the "companies" entries as
 * `m_branches` and the counter objects as `m_counters`. `switchBranch` and `switchCounter` write
 * the new context through AuthService and LocalStorageService, then emit `restartRequested`.
 * `switchBranch` first reloads the counters of the new company and drops a stored counter that is
 * not among them. Only the latest request is tracked in `m_request`; starting another schedules
 * the previous one for deletion. `idOf` accepts ids sent either as numbers or as numeric strings.
 */
#include "core/shell/headerdataservice.h"

#include "core/api/answershape.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"

#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcShellHeader, "velmo.shell")

namespace velmo::core {

HeaderDataService::HeaderDataService(AuthService *auth, QObject *parent)
    : QObject(parent)
    , m_auth(auth) {}

// For example, 12 and "12" both give 12. "abc", null and objects give 0, which callers treat as no
// id.
qint64 HeaderDataService::idOf(const QJsonValue &value) {
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString())
        return value.toString().toLongLong();
    return 0;
}

void HeaderDataService::load() {
    QUrlQuery query;
    // The company filter is sent only when a positive company id is stored.
    if (const qint64 company = m_auth->getCompanyId(); company > 0)
        query.addQueryItem(QStringLiteral("company_id"), QString::number(company));
    if (m_request)
        m_request->deleteLater();
    m_request = m_auth->client()->get(QStringLiteral("/pos/settings/header-data"), query, this);
    connect(m_request, &ApiRequest::finished, this, [this](const ApiResult &result) {
        // A failed request, or a success whose data is not an object, clears both lists and emits
        // `changed` so the switchers empty. The user-facing text depends on which case happened.
        if (!result.ok || !result.data.isObject()) {
            qCWarning(lcShellHeader) << "Error loading header data" << result.status;
            m_branches = {};
            m_counters = {};
            Q_EMIT changed();
            // A 401 has its own message (the session ends); anything else is said here.
            if (result.status != 401)
                Q_EMIT loadFailed(result.ok ? t(unreadableAnswerText()) : result.failureText());
            return;
        }
        const QJsonObject data = result.data.toObject();
        // The branch list is read from the answer's "companies" key.
        m_branches = data.value(QLatin1String("companies")).toArray();
        m_counters = {};
        // Entries that are not objects are skipped, so every kept counter can be read with
        // `toObject`.
        for (const QJsonValue &counter : data.value(QLatin1String("counters")).toArray()) {
            if (counter.isObject())
                m_counters.append(counter);
        }
        Q_EMIT changed();
    });
}

int HeaderDataService::currentBranchIndex() const {
    const qint64 current = m_auth->getCompanyId();
    if (current <= 0)
        return -1;
    for (int i = 0; i < m_branches.size(); ++i) {
        const QJsonObject branch = m_branches.at(i).toObject();
        // For example, {id: 3, company_id: 9} matches company 9, and {id: 9} with no company_id
        // also matches 9.
        qint64 id = idOf(branch.value(QLatin1String("company_id")));
        if (id <= 0)
            id = idOf(branch.value(QLatin1String("id")));
        if (id == current)
            return i;
    }
    return -1;
}

int HeaderDataService::currentCounterIndex() const {
    const qint64 current = m_auth->getCounterId();
    if (current <= 0)
        return -1;
    for (int i = 0; i < m_counters.size(); ++i) {
        // Counters are matched by `id` only; no counter is chosen when the stored counter id is 0
        // or negative.
        if (idOf(m_counters.at(i).toObject().value(QLatin1String("id"))) == current)
            return i;
    }
    return -1;
}

qint64 HeaderDataService::companyIdOf(const QJsonObject &record, qint64 currentCompanyId) {
    // The first positive candidate wins. For {company_id: "0", company: {id: 5}, id: 8},
    // company_id gives 0, companyId is absent, and company.id gives 5, so the result is 5.
    for (const QJsonValue &candidate :
         {record.value(QLatin1String("company_id")), record.value(QLatin1String("companyId")),
          record.value(QLatin1String("company")).toObject().value(QLatin1String("id")),
          record.value(QLatin1String("id"))}) {
        if (const qint64 id = idOf(candidate); id > 0)
            return id;
    }
    // Reached only when no field of the record holds a positive id.
    return currentCompanyId > 0 ? currentCompanyId : 0;
}

void HeaderDataService::switchBranch(const QJsonObject &record) {
    const qint64 companyId = companyIdOf(record, m_auth->getCompanyId());
    if (companyId <= 0) {
        qCWarning(lcShellHeader) << "a branch without a company id cannot be chosen";
        return;
    }
    LocalStorageService *storage = m_auth->storage();
    // `branch_id` takes the record's own `id`, which is 0 if that field is missing or unreadable.
    storage->setNumber(QStringLiteral("branch_id"), idOf(record.value(QLatin1String("id"))));
    m_auth->setCompanyId(companyId);
    m_auth->setBranch(record); // writes "branch" and "active_company"
    storage->setNumber(QStringLiteral("selectedCompanyId"), companyId);
    storage->setItem(QStringLiteral("selectedCompany"), record);
    storage->sync();

    if (m_request)
        m_request->deleteLater();
    // The counters of the new company are fetched before the restart is requested, so the stored
    // counter can be checked against them.
    m_request =
        m_auth->client()->get(QStringLiteral("/pos/settings/counters/%1").arg(companyId), QUrlQuery(), this);
    connect(m_request, &ApiRequest::finished, this, [this](const ApiResult &result) {
        QJsonArray counters;
        // The counters may arrive as a bare array or wrapped in an object's "data" field.
        const QJsonValue data =
            result.data.isObject() ? result.data.toObject().value(QLatin1String("data")) : result.data;
        for (const QJsonValue &counter : data.toArray()) {
            if (counter.isObject())
                counters.append(counter);
        }
        if (result.ok) {
            // Only a successful answer replaces the list; on failure the previous counters stay.
            m_counters = counters;
            const qint64 stored = m_auth->getCounterId();
            bool belongs = false;
            for (const QJsonValue &counter : counters)
                belongs = belongs || idOf(counter.toObject().value(QLatin1String("id"))) == stored;
            // A stored counter not found among the new company's counters is removed, leaving the
            // context incomplete so the working-context dialog asks again. A stored 0 means none
            // and is left alone.
            if (stored > 0 && !belongs) {
                m_auth->storage()->removeItem(QStringLiteral("counter_id"));
                m_auth->storage()->removeItem(QStringLiteral("counter"));
                m_auth->storage()->sync();
            }
        } else {
            qCWarning(lcShellHeader) << "Error loading counters" << result.status;
            if (result.status != 401)
                Q_EMIT loadFailed(result.failureText());
        }
        // Both signals fire on failure too, so the restart happens even when the counter check
        // could not run.
        Q_EMIT changed();
        Q_EMIT restartRequested();
    });
}

void HeaderDataService::switchCounter(const QJsonObject &record) {
    const qint64 id = idOf(record.value(QLatin1String("id")));
    // Records without a positive `id` are ignored, and no restart is requested.
    if (id <= 0)
        return;
    m_auth->setCounter(record);
    m_auth->setCounterId(id);
    LocalStorageService *storage = m_auth->storage();
    storage->setNumber(QStringLiteral("selectedCounterId"), id);
    storage->setItem(QStringLiteral("selectedCounter"), record);
    storage->sync();
    Q_EMIT restartRequested();
}

} // namespace velmo::core
