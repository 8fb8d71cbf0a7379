#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

namespace velmo::core {

class ApiRequest;
class AuthService;

// The header's branch and counter switchers: GET /pos/settings/header-data for the lists, and the
// switch itself, which stores the new context and asks for the interface to restart with it.
class HeaderDataService : public QObject {
    Q_OBJECT
public:
    explicit HeaderDataService(AuthService *auth, QObject *parent = nullptr);

    // Loads the lists for the current company. A failure leaves them empty.
    void load();

    QJsonArray branches() const { return m_branches; }
    QJsonArray counters() const { return m_counters; }
    // Index of the current branch (by `company_id`, else `id`) and counter (by `id`); -1 for none.
    int currentBranchIndex() const;
    int currentCounterIndex() const;

    // The company a branch record belongs to: `company_id`, else `companyId`, else `company.id`,
    // else `id`, else the current company id. 0 when none of them is positive.
    static qint64 companyIdOf(const QJsonObject &record, qint64 currentCompanyId);

    // Stores the branch as the working company and asks for a restart once that company's counters
    // are known. A stored counter of another company is dropped, so the working-context dialog asks
    // for one of the new company's counters instead of billing on a foreign one.
    void switchBranch(const QJsonObject &record);
    void switchCounter(const QJsonObject &record);

Q_SIGNALS:
    void changed();
    // The branches and counters could not be loaded; `reason` is the failure text.
    void loadFailed(const QString &reason);
    // The context changed: every view must reload with it.
    void restartRequested();

private:
    static qint64 idOf(const QJsonValue &value);

    AuthService *m_auth;
    QJsonArray m_branches;
    QJsonArray m_counters;
    QPointer<ApiRequest> m_request;
};

} // namespace velmo::core
