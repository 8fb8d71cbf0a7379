#pragma once

#include "core/api/basecrudservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

namespace velmo::sales {

// The counter's door to the server: bills (POS entries), the counter session, the cashier's shift,
// and the people, stock and settings the counter reads. Every operation returns the request, owned
// by `owner`; its `finished` carries the server's envelope. Views never build these paths.
//
// The service also keeps the counter session it last read (the server-side cart), with a loading
// flag and an error text, because the header and the billing screen both show it.
class PosService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit PosService(core::ApiClient *client, QObject *parent = nullptr);

    // ---- Sales (POS entries) -----------------------------------------------------------------
    core::ApiRequest *getPosData(QObject *owner);
    // GET /pos/sales?page=&per_page=[&search=][&<filter>=<value>...]: each non-empty filter is a
    // query parameter of its own name (invoice_status=pending).
    core::ApiRequest *paginateSales(int page, int perPage, const QString &search, const QVariantMap &filters,
                                    QObject *owner);
    core::ApiRequest *getPosEntryById(qint64 id, QObject *owner);
    core::ApiRequest *searchSales(const QString &name, QObject *owner);
    core::ApiRequest *createPosEntry(const QJsonObject &sale, QObject *owner);
    // An update is a POST to /pos/sales/{id}, never a PUT.
    core::ApiRequest *updatePosEntry(qint64 id, const QJsonObject &sale, QObject *owner);
    core::ApiRequest *deletePosEntry(qint64 id, QObject *owner);
    // GET /pos/sales/pending-old?hours=[&company_id=][&terminal_id=]; ids of 0 are left out.
    core::ApiRequest *getOldPendingSales(double hours, qint64 companyId, qint64 terminalId, QObject *owner);

    // ---- Counter session ---------------------------------------------------------------------
    // GET /pos/sessions/current[?terminal_id=]. A successful answer with data makes data.session
    // (or data itself) the current session; any other answer empties it.
    core::ApiRequest *getCurrentSession(qint64 terminalId, QObject *owner);
    // Sets loading, clears the error and reads the session again; a failure sets the error text.
    core::ApiRequest *refreshCurrentSession(qint64 terminalId, QObject *owner);
    core::ApiRequest *startSession(const QJsonObject &body, QObject *owner);
    core::ApiRequest *addItem(const QJsonObject &body, QObject *owner);
    core::ApiRequest *updateItem(const QJsonObject &body, QObject *owner);
    core::ApiRequest *removeItem(qint64 itemId, QObject *owner);
    // Both clear the current session and the error on success.
    core::ApiRequest *cancelSession(const QJsonObject &body, QObject *owner);
    core::ApiRequest *checkout(const QJsonObject &body, QObject *owner);

    void clearSession();
    void setSession(const QJsonObject &session);
    void setLoading(bool loading);
    void setError(const QString &error);
    QJsonObject currentSession() const { return m_session; }
    bool hasSession() const { return !m_session.isEmpty(); }
    QJsonArray cartItems() const;
    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }

    // The session out of an answer to getCurrentSession: data.session, else data; empty when the
    // answer failed or carried no data.
    static QJsonObject sessionFromAnswer(const core::ApiResult &result);

    // ---- Shifts --------------------------------------------------------------------------------
    core::ApiRequest *getShiftSessions(const QVariantMap &query, QObject *owner);
    core::ApiRequest *getShiftSessionById(qint64 id, QObject *owner);
    core::ApiRequest *startShift(const QJsonObject &shift, QObject *owner);
    core::ApiRequest *createShiftSession(const QJsonObject &shift, QObject *owner) {
        return startShift(shift, owner);
    }
    core::ApiRequest *updateShiftSession(qint64 id, const QJsonObject &shift, QObject *owner);
    core::ApiRequest *deleteShiftSession(qint64 id, QObject *owner);
    // POST /pos/shifts/validate with company_id, counter_id and, when held (non-zero), shift_session_id.
    core::ApiRequest *validateShiftSession(qint64 companyId, qint64 counterId, qint64 shiftSessionId,
                                           QObject *owner);

    // ---- Cash transactions ---------------------------------------------------------------------
    core::ApiRequest *getCashTransactions(const QVariantMap &query, QObject *owner);
    core::ApiRequest *getCashTransactionById(qint64 id, QObject *owner);
    core::ApiRequest *createCashTransaction(const QJsonObject &body, QObject *owner);
    core::ApiRequest *updateCashTransaction(qint64 id, const QJsonObject &body, QObject *owner);
    core::ApiRequest *deleteCashTransaction(qint64 id, QObject *owner);

    // ---- People and prescriptions at the counter -----------------------------------------------
    // GET /pos/doctors?page=&limit=[&search=]
    core::ApiRequest *getDoctors(int page, int limit, const QString &search, QObject *owner);
    core::ApiRequest *createDoctor(const QJsonObject &doctor, QObject *owner);
    core::ApiRequest *getCustomers(int page, int limit, const QString &search, QObject *owner);
    core::ApiRequest *createCustomer(const QJsonObject &customer, QObject *owner);
    // GET /pos/customers/{id}/loyalty-summary[?bill_amount=]; a negative amount is "not given".
    core::ApiRequest *getCustomerLoyaltySummary(qint64 customerId, double billAmount, QObject *owner);
    core::ApiRequest *getPrescriptionsByPhone(const QString &phone, qint64 customerId, QObject *owner);
    core::ApiRequest *getPendingPrescriptionCount(QObject *owner);
    core::ApiRequest *searchPendingPrescriptions(const QString &text, QObject *owner);
    core::ApiRequest *markPrescriptionDispensed(qint64 id, QObject *owner);

    // ---- Stock and catalogue at the counter ----------------------------------------------------
    // GET /pos/stock/batches?[search=][&page=][&per_page=][&<filter>=...]
    core::ApiRequest *searchStockBatches(const QString &search, int page, int perPage,
                                         const QVariantMap &filters, QObject *owner);
    core::ApiRequest *getStockSuggestions(const QString &genericName, QObject *owner);
    core::ApiRequest *getStockSubstitutes(const QString &genericName, QObject *owner);
    core::ApiRequest *correctPricing(const QJsonObject &body, QObject *owner);
    core::ApiRequest *getMedicineCombos(QObject *owner);
    core::ApiRequest *getDiscountPolicies(QObject *owner);
    core::ApiRequest *getBulkSyncData(QObject *owner);

    // ---- Compliance and settings ---------------------------------------------------------------
    core::ApiRequest *saveComplianceRegisters(const QJsonArray &entries, QObject *owner);
    core::ApiRequest *getCompanyes(QObject *owner);
    core::ApiRequest *getCompanyById(qint64 id, QObject *owner);
    core::ApiRequest *getCounters(qint64 companyId, QObject *owner);
    core::ApiRequest *getExpiryAlerts(const QVariantMap &query, QObject *owner);
    core::ApiRequest *getHeaderData(qint64 companyId, QObject *owner);
    core::ApiRequest *verifyPosPin(const QString &pin, QObject *owner);

    // ---- Wanted items and customer orders ------------------------------------------------------
    core::ApiRequest *getWantedItems(const QVariantMap &query, QObject *owner);
    core::ApiRequest *createWantedItem(const QJsonObject &item, QObject *owner);
    core::ApiRequest *updateWantedItem(qint64 id, const QJsonObject &item, QObject *owner);
    core::ApiRequest *deleteWantedItem(qint64 id, QObject *owner);
    core::ApiRequest *createOrder(const QJsonObject &order, QObject *owner);
    // GET /customer-care/orders?[search=&]status=arrived
    core::ApiRequest *getPendingOrders(const QString &search, QObject *owner);

Q_SIGNALS:
    void sessionChanged(const QJsonObject &session);
    void loadingChanged(bool loading);
    void errorChanged(const QString &error);

private:
    core::ApiRequest *get(const QString &path, const QUrlQuery &query, QObject *owner);

    QJsonObject m_session;
    bool m_loading = false;
    QString m_error;
};

} // namespace velmo::sales
