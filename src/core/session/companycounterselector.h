#pragma once

#include "core/session/authservice.h"
#include "core/session/contextservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

namespace velmo::core {

// The logic of the working-context dialog: loads companies, branches and counters, picks the only
// choice automatically, and confirms by itself when the whole chain was automatic. The dialog is
// a thin view over it.
class CompanyCounterSelector : public QObject {
    Q_OBJECT
public:
    CompanyCounterSelector(AuthService *auth, QObject *parent = nullptr);

    void start(); // loads the companies

    QJsonArray companies() const { return m_companies; }
    QJsonArray branches() const { return m_branches; }
    QJsonArray counters() const { return m_counters; }
    QJsonObject company() const { return m_company; }
    QJsonObject branch() const { return m_branch; }
    QJsonObject counter() const { return m_counter; }
    bool isLoading() const { return m_loading > 0; }
    bool canConfirm() const;
    // A branch is chosen, nothing is loading, and it has no counters.
    bool noCounters() const;

    void chooseCompany(int index) { chooseCompany(index, false); }
    void chooseBranch(int index) { chooseBranch(index, false); }
    void chooseCounter(int index);

    // Stores the choice in the session and emits `confirmed`.
    void confirm();
    // Stores the company and branch chosen so far (no counter): where a first counter is to be added.
    void keepCompanyAndBranch();
    // From now on takes the first company, branch and counter as soon as each list is in, and
    // confirms: the context a person picks on a fresh till, for runs where nobody chooses (the
    // screenshot switch, tests whose subject is not the choice).
    void chooseFirstWhenLoaded();

Q_SIGNALS:
    void changed();
    // {company, branch, counter, employee}
    void confirmed(const QJsonObject &result);

private:
    void chooseCompany(int index, bool automatic);
    void chooseBranch(int index, bool automatic);
    void loadBranches(bool automatic);
    void loadCounters(bool automatic);

    AuthService *m_auth;
    CompanyService m_companyService;
    BranchService m_branchService;
    CounterService m_counterService;
    QJsonArray m_companies, m_branches, m_counters;
    QJsonObject m_company, m_branch, m_counter;
    int m_loading = 0;
    int m_generation = 0; // answers for an older choice are dropped
};

} // namespace velmo::core
