/*
 * Maps each counter operation to a REST call on the API client. Each method builds a path and a
 * percent-encoded query, hands them to the client's get, post, put or del, and returns the request
 * so the caller can connect to its answer. Only the counter session methods keep state here: the
 * stored session, a loading flag and an error text, each changed through a setter that signals
 * only on a real change. getCurrentSession writes the session from every answer,
 * refreshCurrentSession wraps it with loading and error, and cancelSession and checkout clear it
 * on success. Sale create and update and shift validation also mark their requests as expecting a
 * single record.
 */
#include "sales/posservice.h"

#include "core/api/answershape.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmo::sales {

namespace {

// Keys and values go in percent-encoded: QUrlQuery would take a bare '&' or '=' in a search text
// as a delimiter. The client re-encodes them uniformly when it sends.
void add(QUrlQuery &q, const QString &key, const QString &value) {
    // QUrl::toPercentEncoding leaves only unreserved characters bare. For example, the search
    // "a&b=c" goes in as "a%26b%3Dc", so the query keeps it as one value under one key.
    q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                   QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

// Booleans become "1" or "0" instead of QVariant's "true" or "false". Every other value goes
// through QVariant::toString.
QString queryText(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// QVariantMap iterates in key order, so filters land sorted by key. Values that isEmptyQueryValue
// judges empty are left out entirely rather than sent blank.
void addPlain(QUrlQuery &q, const QVariantMap &values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!core::isEmptyQueryValue(it.value()))
            add(q, it.key(), queryText(it.value()));
    }
}

// An id is data, never a path.
QString segment(qint64 id) {
    // A number's text holds only digits and an optional minus sign, so it can never add a '/' or
    // '?' to the path.
    return QString::number(id);
}

QString segment(const QString &text) {
    // A '/' or '?' in free text becomes %2F or %3F, so the text stays one path segment and cannot
    // reach another route.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// The base gets "pos/sales" as its resource. The methods below still give their own absolute
// paths.
PosService::PosService(core::ApiClient *client, QObject *parent)
    : BaseCrudService(client, QStringLiteral("pos/sales"), parent) {}

core::ApiRequest *PosService::get(const QString &path, const QUrlQuery &query, QObject *owner) {
    // Every GET in this service passes through here unchanged; only writes call the client
    // directly.
    return m_client->get(path, query, owner);
}

// ---- Sales ---------------------------------------------------------------------------------------

core::ApiRequest *PosService::getPosData(QObject *owner) {
    return get(QStringLiteral("/pos/sales"), {}, owner);
}

core::ApiRequest *PosService::paginateSales(int page, int perPage, const QString &search,
                                            const QVariantMap &filters, QObject *owner) {
    QUrlQuery q;
    // A page below 1 is sent as 1; for example, 0 or -3 both ask for page=1. perPage is sent as
    // given, even zero or negative.
    add(q, QStringLiteral("page"), QString::number(page < 1 ? 1 : page));
    add(q, QStringLiteral("per_page"), QString::number(perPage));
    // An empty search is omitted, not sent as "search=".
    if (!search.isEmpty())
        add(q, QStringLiteral("search"), search);
    // Filters go after page, per_page and search. A filter using one of those keys adds a second
    // item rather than replacing the first.
    addPlain(q, filters);
    return get(QStringLiteral("/pos/sales"), q, owner);
}

core::ApiRequest *PosService::getPosEntryById(qint64 id, QObject *owner) {
    return get(QStringLiteral("/pos/sales/") + segment(id), {}, owner);
}

core::ApiRequest *PosService::searchSales(const QString &name, QObject *owner) {
    QUrlQuery q;
    // Unlike paginateSales, the name is sent even when empty.
    add(q, QStringLiteral("name"), name);
    return get(QStringLiteral("/pos/sales"), q, owner);
}

core::ApiRequest *PosService::createPosEntry(const QJsonObject &sale, QObject *owner) {
    // New sales are posted to the collection path. The server's record comes back as the answer.
    core::ApiRequest *request = m_client->post(QStringLiteral("/pos/sales"), sale, owner);
    // The saved sale comes back as one record; anything else is an answer that cannot be read.
    core::expectAnswer(request, core::AnswerShape::Object);
    return request;
}

core::ApiRequest *PosService::updatePosEntry(qint64 id, const QJsonObject &sale, QObject *owner) {
    // An existing sale is updated with POST to its own path, while shifts, cash transactions and
    // wanted items use PUT.
    core::ApiRequest *request = m_client->post(QStringLiteral("/pos/sales/") + segment(id), sale, owner);
    core::expectAnswer(request, core::AnswerShape::Object);
    return request;
}

core::ApiRequest *PosService::deletePosEntry(qint64 id, QObject *owner) {
    return m_client->del(QStringLiteral("/pos/sales/") + segment(id), owner);
}

core::ApiRequest *PosService::getOldPendingSales(double hours, qint64 companyId, qint64 terminalId,
                                                 QObject *owner) {
    QUrlQuery q;
    // QString::number uses its default format, so 2 is sent as "2" and 2.5 as "2.5".
    add(q, QStringLiteral("hours"), QString::number(hours));
    // A zero company or terminal id leaves that key out of the query.
    if (companyId != 0)
        add(q, QStringLiteral("company_id"), QString::number(companyId));
    if (terminalId != 0)
        add(q, QStringLiteral("terminal_id"), QString::number(terminalId));
    return get(QStringLiteral("/pos/sales/pending-old"), q, owner);
}

// ---- Counter session -----------------------------------------------------------------------------

QJsonObject PosService::sessionFromAnswer(const core::ApiResult &result) {
    // A failed answer or a non-object answer gives an empty session, which setSession treats as no
    // session.
    if (!result.success() || !result.data.isObject())
        return {};
    const QJsonObject data = result.data.toObject();
    // A nested "session" object is unwrapped; otherwise the whole data object is taken as the
    // session. For example, {"id":5,"items":[]} is used as it stands. {"session":null} is also
    // kept whole, because null is not an object.
    const QJsonValue session = data.value(QLatin1String("session"));
    if (session.isObject())
        return session.toObject();
    return data;
}

core::ApiRequest *PosService::getCurrentSession(qint64 terminalId, QObject *owner) {
    QUrlQuery q;
    if (terminalId != 0)
        add(q, QStringLiteral("terminal_id"), QString::number(terminalId));
    core::ApiRequest *request = get(QStringLiteral("/pos/sessions/current"), q, owner);
    // This handler runs on every answer, success or failure. A failure therefore stores an empty
    // session.
    connect(request, &core::ApiRequest::finished, this,
            [this](const core::ApiResult &result) { setSession(sessionFromAnswer(result)); });
    return request;
}

core::ApiRequest *PosService::refreshCurrentSession(qint64 terminalId, QObject *owner) {
    // Loading is raised and the old error cleared before the request goes out, so the view never
    // shows a stale error next to a fresh load.
    setLoading(true);
    setError(QString());
    core::ApiRequest *request = getCurrentSession(terminalId, owner);
    // This second connection to the same finished signal runs after the one made in
    // getCurrentSession, because Qt calls slots in connection order. Loading drops on every
    // answer; if no answer ever arrives, it stays raised.
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        // This tests ok rather than success(). On failure it records the server's text (or the
        // fallback) and makes sure the session is empty.
        if (!result.ok) {
            setError(result.failureText(QStringLiteral("Failed to load session")));
            clearSession();
        }
        setLoading(false);
    });
    return request;
}

core::ApiRequest *PosService::startSession(const QJsonObject &body, QObject *owner) {
    // None of the session calls from here down to removeItem touch the stored session. Only
    // getCurrentSession writes it, and cancel and checkout clear it.
    return m_client->post(QStringLiteral("/pos/sessions/start"), body, owner);
}

core::ApiRequest *PosService::addItem(const QJsonObject &body, QObject *owner) {
    return m_client->post(QStringLiteral("/pos/sessions/add-item"), body, owner);
}

core::ApiRequest *PosService::updateItem(const QJsonObject &body, QObject *owner) {
    return m_client->post(QStringLiteral("/pos/sessions/update-item"), body, owner);
}

core::ApiRequest *PosService::removeItem(qint64 itemId, QObject *owner) {
    // The item id is a path segment, and removal uses the client's del.
    return m_client->del(QStringLiteral("/pos/sessions/remove-item/") + segment(itemId), owner);
}

core::ApiRequest *PosService::cancelSession(const QJsonObject &body, QObject *owner) {
    core::ApiRequest *request = m_client->post(QStringLiteral("/pos/sessions/cancel"), body, owner);
    // Only a successful cancel clears the session and error; a failed cancel leaves both as they
    // were.
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        if (result.success()) {
            clearSession();
            setError(QString());
        }
    });
    return request;
}

core::ApiRequest *PosService::checkout(const QJsonObject &body, QObject *owner) {
    core::ApiRequest *request = m_client->post(QStringLiteral("/pos/sessions/checkout"), body, owner);
    // Checkout clears the session and error the same way, and only on success.
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        if (result.success()) {
            clearSession();
            setError(QString());
        }
    });
    return request;
}

void PosService::clearSession() {
    setSession(QJsonObject());
}

void PosService::setSession(const QJsonObject &session) {
    // Each setter compares before assigning, so repeated calls with the same value signal once.
    // For example, calling clearSession twice emits sessionChanged only the first time.
    if (session == m_session)
        return;
    m_session = session;
    Q_EMIT sessionChanged(m_session);
}

void PosService::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(m_loading);
}

void PosService::setError(const QString &error) {
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged(m_error);
}

QJsonArray PosService::cartItems() const {
    // A missing "items" key or a non-array value gives an empty array.
    return m_session.value(QLatin1String("items")).toArray();
}

// ---- Shifts --------------------------------------------------------------------------------------

core::ApiRequest *PosService::getShiftSessions(const QVariantMap &query, QObject *owner) {
    QUrlQuery q;
    addPlain(q, query);
    return get(QStringLiteral("/pos/shifts"), q, owner);
}

core::ApiRequest *PosService::getShiftSessionById(qint64 id, QObject *owner) {
    return get(QStringLiteral("/pos/shifts/") + segment(id), {}, owner);
}

core::ApiRequest *PosService::startShift(const QJsonObject &shift, QObject *owner) {
    return m_client->post(QStringLiteral("/pos/shifts/start"), shift, owner);
}

core::ApiRequest *PosService::updateShiftSession(qint64 id, const QJsonObject &shift, QObject *owner) {
    return m_client->put(QStringLiteral("/pos/shifts/") + segment(id), shift, owner);
}

core::ApiRequest *PosService::deleteShiftSession(qint64 id, QObject *owner) {
    return m_client->del(QStringLiteral("/pos/shifts/") + segment(id), owner);
}

core::ApiRequest *PosService::validateShiftSession(qint64 companyId, qint64 counterId, qint64 shiftSessionId,
                                                   QObject *owner) {
    // The body always carries company_id and counter_id, even when they are zero. shift_session_id
    // is added only when it is nonzero.
    QJsonObject body{{QStringLiteral("company_id"), companyId}, {QStringLiteral("counter_id"), counterId}};
    if (shiftSessionId != 0)
        body.insert(QStringLiteral("shift_session_id"), shiftSessionId);
    core::ApiRequest *request = m_client->post(QStringLiteral("/pos/shifts/validate"), body, owner);
    // Only a readable record of the server tells about the context (see the counter's opening).
    core::expectAnswer(request, core::AnswerShape::Object);
    return request;
}

// ---- Cash transactions ---------------------------------------------------------------------------

core::ApiRequest *PosService::getCashTransactions(const QVariantMap &query, QObject *owner) {
    QUrlQuery q;
    addPlain(q, query);
    return get(QStringLiteral("/cash-transactions"), q, owner);
}

core::ApiRequest *PosService::getCashTransactionById(qint64 id, QObject *owner) {
    return get(QStringLiteral("/cash-transactions/") + segment(id), {}, owner);
}

core::ApiRequest *PosService::createCashTransaction(const QJsonObject &body, QObject *owner) {
    return m_client->post(QStringLiteral("/cash-transactions"), body, owner);
}

core::ApiRequest *PosService::updateCashTransaction(qint64 id, const QJsonObject &body, QObject *owner) {
    return m_client->put(QStringLiteral("/cash-transactions/") + segment(id), body, owner);
}

core::ApiRequest *PosService::deleteCashTransaction(qint64 id, QObject *owner) {
    return m_client->del(QStringLiteral("/cash-transactions/") + segment(id), owner);
}

// ---- People and prescriptions --------------------------------------------------------------------

namespace {
QUrlQuery peopleQuery(int page, int limit, const QString &search) {
    QUrlQuery q;
    // Like paginateSales, page is clamped to at least 1, and limit is sent as given.
    add(q, QStringLiteral("page"), QString::number(page < 1 ? 1 : page));
    add(q, QStringLiteral("limit"), QString::number(limit));
    if (!search.isEmpty())
        add(q, QStringLiteral("search"), search);
    return q;
}
} // namespace

core::ApiRequest *PosService::getDoctors(int page, int limit, const QString &search, QObject *owner) {
    return get(QStringLiteral("/pos/doctors"), peopleQuery(page, limit, search), owner);
}

core::ApiRequest *PosService::createDoctor(const QJsonObject &doctor, QObject *owner) {
    return m_client->post(QStringLiteral("/pos/doctors"), doctor, owner);
}

core::ApiRequest *PosService::getCustomers(int page, int limit, const QString &search, QObject *owner) {
    return get(QStringLiteral("/pos/customers"), peopleQuery(page, limit, search), owner);
}

core::ApiRequest *PosService::createCustomer(const QJsonObject &customer, QObject *owner) {
    return m_client->post(QStringLiteral("/pos/customers"), customer, owner);
}

core::ApiRequest *PosService::getCustomerLoyaltySummary(qint64 customerId, double billAmount,
                                                        QObject *owner) {
    QUrlQuery q;
    // bill_amount is sent with two decimals, for example 123.456 as "123.46". It is sent only when
    // not negative, so a negative amount leaves it out.
    if (billAmount >= 0)
        add(q, QStringLiteral("bill_amount"), QString::number(billAmount, 'f', 2));
    return get(QStringLiteral("/pos/customers/") + segment(customerId) + QStringLiteral("/loyalty-summary"),
               q, owner);
}

core::ApiRequest *PosService::getPrescriptionsByPhone(const QString &phone, qint64 customerId,
                                                      QObject *owner) {
    QUrlQuery q;
    if (customerId != 0)
        add(q, QStringLiteral("customer_id"), QString::number(customerId));
    // The phone number is percent-encoded into the path. customer_id is sent only when nonzero.
    return get(QStringLiteral("/clinic/pharmacy/prescriptions/") + segment(phone), q, owner);
}

core::ApiRequest *PosService::getPendingPrescriptionCount(QObject *owner) {
    return get(QStringLiteral("/clinic/pharmacy/prescriptions/pending-count"), {}, owner);
}

core::ApiRequest *PosService::searchPendingPrescriptions(const QString &text, QObject *owner) {
    QUrlQuery q;
    add(q, QStringLiteral("q"), text);
    return get(QStringLiteral("/clinic/pharmacy/prescriptions/search"), q, owner);
}

core::ApiRequest *PosService::markPrescriptionDispensed(qint64 id, QObject *owner) {
    // Dispensing posts an empty JSON object; the id in the path says which prescription.
    return m_client->post(QStringLiteral("/clinic/pharmacy/prescriptions/") + segment(id) +
                              QStringLiteral("/dispense"),
                          QJsonObject(), owner);
}

// ---- Stock and catalogue -------------------------------------------------------------------------

core::ApiRequest *PosService::searchStockBatches(const QString &search, int page, int perPage,
                                                 const QVariantMap &filters, QObject *owner) {
    QUrlQuery q;
    if (!search.isEmpty())
        add(q, QStringLiteral("search"), search);
    // page and per_page go in only when positive. Unlike paginateSales, zero or negative values
    // are dropped, not clamped.
    if (page > 0)
        add(q, QStringLiteral("page"), QString::number(page));
    if (perPage > 0)
        add(q, QStringLiteral("per_page"), QString::number(perPage));
    addPlain(q, filters);
    return get(QStringLiteral("/pos/stock/batches"), q, owner);
}

core::ApiRequest *PosService::getStockSuggestions(const QString &genericName, QObject *owner) {
    QUrlQuery q;
    add(q, QStringLiteral("generic_name"), genericName);
    return get(QStringLiteral("/pos/stock/suggestions"), q, owner);
}

core::ApiRequest *PosService::getStockSubstitutes(const QString &genericName, QObject *owner) {
    QUrlQuery q;
    add(q, QStringLiteral("generic_name"), genericName);
    return get(QStringLiteral("/pos/stock/substitutes"), q, owner);
}

core::ApiRequest *PosService::correctPricing(const QJsonObject &body, QObject *owner) {
    return m_client->post(QStringLiteral("/pos/stock/correct-pricing"), body, owner);
}

core::ApiRequest *PosService::getMedicineCombos(QObject *owner) {
    return get(QStringLiteral("/pos/combos"), {}, owner);
}

core::ApiRequest *PosService::getDiscountPolicies(QObject *owner) {
    return get(QStringLiteral("/pos/discount-policies"), {}, owner);
}

core::ApiRequest *PosService::getBulkSyncData(QObject *owner) {
    return get(QStringLiteral("/pos/bulk-sync"), {}, owner);
}

// ---- Compliance and settings ---------------------------------------------------------------------

core::ApiRequest *PosService::saveComplianceRegisters(const QJsonArray &entries, QObject *owner) {
    // The entries travel wrapped under one "registers" key, not as a bare array.
    return m_client->post(QStringLiteral("/pos/compliance/schedule-registers"),
                          QJsonObject{{QStringLiteral("registers"), entries}}, owner);
}

core::ApiRequest *PosService::getCompanyes(QObject *owner) {
    return get(QStringLiteral("/pos/settings/companies"), {}, owner);
}

core::ApiRequest *PosService::getCompanyById(qint64 id, QObject *owner) {
    return get(QStringLiteral("/companies/") + segment(id), {}, owner);
}

core::ApiRequest *PosService::getCounters(qint64 companyId, QObject *owner) {
    // The company id goes into the path as given, zero included.
    return get(QStringLiteral("/pos/settings/counters/") + segment(companyId), {}, owner);
}

core::ApiRequest *PosService::getExpiryAlerts(const QVariantMap &query, QObject *owner) {
    QUrlQuery q;
    addPlain(q, query);
    return get(QStringLiteral("/pos/settings/expiry-alerts"), q, owner);
}

core::ApiRequest *PosService::getHeaderData(qint64 companyId, QObject *owner) {
    QUrlQuery q;
    if (companyId != 0)
        add(q, QStringLiteral("company_id"), QString::number(companyId));
    return get(QStringLiteral("/pos/settings/header-data"), q, owner);
}

core::ApiRequest *PosService::verifyPosPin(const QString &pin, QObject *owner) {
    // The PIN travels in the POST body, not in the query.
    return m_client->post(QStringLiteral("/pos/settings/verify-pos-pin"),
                          QJsonObject{{QStringLiteral("pin"), pin}}, owner);
}

// ---- Wanted items and customer orders ------------------------------------------------------------

core::ApiRequest *PosService::getWantedItems(const QVariantMap &query, QObject *owner) {
    QUrlQuery q;
    addPlain(q, query);
    return get(QStringLiteral("/pos/wanted-items"), q, owner);
}

core::ApiRequest *PosService::createWantedItem(const QJsonObject &item, QObject *owner) {
    return m_client->post(QStringLiteral("/pos/wanted-items"), item, owner);
}

core::ApiRequest *PosService::updateWantedItem(qint64 id, const QJsonObject &item, QObject *owner) {
    return m_client->put(QStringLiteral("/pos/wanted-items/") + segment(id), item, owner);
}

core::ApiRequest *PosService::deleteWantedItem(qint64 id, QObject *owner) {
    return m_client->del(QStringLiteral("/pos/wanted-items/") + segment(id), owner);
}

core::ApiRequest *PosService::createOrder(const QJsonObject &order, QObject *owner) {
    return m_client->post(QStringLiteral("/customer-care/orders"), order, owner);
}

core::ApiRequest *PosService::getPendingOrders(const QString &search, QObject *owner) {
    QUrlQuery q;
    if (!search.isEmpty())
        add(q, QStringLiteral("search"), search);
    // status=arrived is always added after the optional search, so only arrived orders are asked
    // for.
    add(q, QStringLiteral("status"), QStringLiteral("arrived"));
    return get(QStringLiteral("/customer-care/orders"), q, owner);
}

} // namespace velmo::sales
