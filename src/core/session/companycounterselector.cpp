/*
 * Leads the choice of a company, then one of its branches, then a counter, loading each list from
 * the server once the level above it is chosen. Choosing at a level clears every level below it
 * and starts the next load. m_loading counts requests in flight, and m_generation, shared by all
 * three loads, lets only the latest request's answer take effect. Changes are announced through
 * changed, and confirm stores the choice in AuthService and emits confirmed.
 */
#include "core/session/companycounterselector.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcContext, "velmo.context")

namespace velmo::core {

// Reads ids as AuthService does: numbers truncated, strings parsed, anything else 0.
static qint64 idOf(const QJsonValue &value) {
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString())
        return value.toString().toLongLong();
    return 0;
}

CompanyCounterSelector::CompanyCounterSelector(AuthService *auth, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_companyService(auth->client())
    , m_branchService(auth->client())
    , m_counterService(auth->client()) {}

bool CompanyCounterSelector::canConfirm() const {
    // Confirming is refused while a list is still loading, even when all three records are set.
    return !m_company.isEmpty() && !m_branch.isEmpty() && !m_counter.isEmpty() && !isLoading();
}

bool CompanyCounterSelector::noCounters() const {
    return !m_branch.isEmpty() && !isLoading() && m_counters.isEmpty();
}

void CompanyCounterSelector::start() {
    ++m_loading;
    const int generation = ++m_generation;
    ApiRequest *request = m_companyService.getAll(QUrlQuery(), this);
    connect(request, &ApiRequest::finished, this, [this, generation](const ApiResult &result) {
        // Decremented before the generation check, so a stale answer still ends its share of the
        // loading count.
        --m_loading;
        // A later load at any level raises m_generation, so choosing a new company while counters
        // are loading makes that counter answer stale.
        if (generation != m_generation)
            return;
        if (!result.ok) {
            qCWarning(lcContext) << "Error loading companies" << result.status;
            m_companies = {};
        } else {
            // The list comes from data when data is an array, otherwise from result.list(), and
            // last from a bare array body.
            m_companies = result.data.isArray() ? result.data.toArray() : result.list();
            if (m_companies.isEmpty() && result.body.isArray())
                m_companies = result.body.toArray();
        }
        Q_EMIT changed();
        // A lone company is chosen with automatic set. That flag passes through the branch and
        // counter loads and ends in confirm when every level has a single entry.
        if (m_companies.size() == 1)
            chooseCompany(0, true);
    });
    Q_EMIT changed();
}

void CompanyCounterSelector::chooseCompany(int index, bool automatic) {
    if (index < 0 || index >= m_companies.size())
        return;
    m_company = m_companies.at(index).toObject();
    m_branch = {};
    m_counter = {};
    m_branches = {};
    m_counters = {};
    loadBranches(automatic);
}

void CompanyCounterSelector::loadBranches(bool automatic) {
    ++m_loading;
    const int generation = ++m_generation;
    ApiRequest *request = m_branchService.getByCompany(idOf(m_company.value(QLatin1String("id"))), this);
    connect(request, &ApiRequest::finished, this, [this, generation, automatic](const ApiResult &result) {
        --m_loading;
        if (generation != m_generation)
            return;
        if (!result.ok) {
            qCWarning(lcContext) << "Error loading branches" << result.status;
            m_branches = {};
        } else {
            m_branches = result.list();
        }
        Q_EMIT changed();
        if (m_branches.size() == 1)
            chooseBranch(0, automatic);
    });
    Q_EMIT changed();
}

void CompanyCounterSelector::chooseBranch(int index, bool automatic) {
    if (index < 0 || index >= m_branches.size())
        return;
    m_branch = m_branches.at(index).toObject();
    m_counter = {};
    m_counters = {};
    loadCounters(automatic);
}

void CompanyCounterSelector::loadCounters(bool automatic) {
    ++m_loading;
    const int generation = ++m_generation;
    // The branch's own company_id is preferred; the chosen company's id is used when the branch
    // has none.
    qint64 companyId = idOf(m_branch.value(QLatin1String("company_id")));
    if (companyId == 0)
        companyId = idOf(m_company.value(QLatin1String("id")));
    ApiRequest *request = m_counterService.getByCompanyId(companyId, this);
    connect(request, &ApiRequest::finished, this, [this, generation, automatic](const ApiResult &result) {
        --m_loading;
        if (generation != m_generation)
            return;
        QJsonArray all;
        if (!result.ok)
            qCWarning(lcContext) << "Error loading counters" << result.status;
        else
            all = result.list();
        // Counters without a branch serve every branch of the company. When no counter fits the
        // branch at all, all of them are offered rather than none.
        const qint64 branchId = idOf(m_branch.value(QLatin1String("id")));
        QJsonArray fitting;
        for (const QJsonValue &value : all) {
            const QJsonValue counterBranch = value.toObject().value(QLatin1String("branch_id"));
            const qint64 id = idOf(counterBranch);
            // With branch 5 and counters for branches 5, none and 7, the first two are offered. If
            // only the counter for 7 existed, it would be offered as the fallback.
            if (id == 0 || id == branchId)
                fitting.append(value);
        }
        m_counters = fitting.isEmpty() ? all : fitting;
        // A lone counter is preselected whether or not the flow is automatic, but only an
        // automatic flow confirms it.
        if (m_counters.size() == 1)
            m_counter = m_counters.at(0).toObject();
        Q_EMIT changed();
        if (m_counters.size() == 1 && automatic)
            confirm();
    });
    Q_EMIT changed();
}

void CompanyCounterSelector::chooseCounter(int index) {
    if (index < 0 || index >= m_counters.size())
        return;
    m_counter = m_counters.at(index).toObject();
    Q_EMIT changed();
}

void CompanyCounterSelector::keepCompanyAndBranch() {
    if (m_company.isEmpty() || m_branch.isEmpty())
        return;
    // Stores the company and branch without a counter; setCompanyId drops the stored terminal and
    // shift when the company differs.
    m_auth->setCompanyId(idOf(m_company.value(QLatin1String("id"))));
    m_auth->setBranchId(idOf(m_branch.value(QLatin1String("id"))));
    m_auth->setBranch(m_branch);
    m_auth->storage()->sync();
}

void CompanyCounterSelector::chooseFirstWhenLoaded() {
    // Each call adds one more handler. On each change with nothing loading, it fills the first
    // empty level from the first entry of its list, and confirms once all three are set.
    connect(this, &CompanyCounterSelector::changed, this, [this] {
        if (isLoading())
            return;
        if (m_company.isEmpty() && !m_companies.isEmpty())
            chooseCompany(0);
        else if (m_branch.isEmpty() && !m_branches.isEmpty())
            chooseBranch(0);
        else if (m_counter.isEmpty() && !m_counters.isEmpty())
            chooseCounter(0);
        else if (canConfirm())
            confirm();
    });
}

void CompanyCounterSelector::confirm() {
    if (!canConfirm())
        return;
    // The company id is written first. When it differs from the stored one, setCompanyId drops the
    // previous company's terminal and shift.
    m_auth->setCompanyId(idOf(m_company.value(QLatin1String("id"))));
    m_auth->setBranchId(idOf(m_branch.value(QLatin1String("id"))));
    m_auth->setBranch(m_branch);
    m_auth->setCounterId(idOf(m_counter.value(QLatin1String("id"))));
    m_auth->setCounter(m_counter);
    m_auth->storage()->sync();
    QJsonObject result;
    result.insert(QStringLiteral("company"), m_company);
    result.insert(QStringLiteral("branch"), m_branch);
    result.insert(QStringLiteral("counter"), m_counter);
    // The employee comes from the signed-in user, not from the selection.
    result.insert(QStringLiteral("employee"), m_auth->getEmployee());
    Q_EMIT confirmed(result);
}

} // namespace velmo::core
