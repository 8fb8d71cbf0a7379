#pragma once

#include "attempts.h"
#include "database.h"
#include "http.h"

#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>

namespace velmo::demo {

// Everything the demo server does apart from the socket: storage, routing, authentication and scope.
// Lives on one thread, like the SQL connection it owns.
class Backend {
public:
    explicit Backend(const QString &connectionName);
    ~Backend();
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;

    // Opens (or creates and seeds) the data file. An empty file name keeps the data in memory.
    bool open(const QString &dataFile, bool fresh, int products, QString *error);

    struct RawRequest {
        Method method = Method::Unknown;
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QHostAddress peer;
    };
    Reply handle(const RawRequest &request);

    Database &db() { return m_db; }
    Router &router() { return m_router; }
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    qint64 seedMilliseconds() const { return m_seedMs; }
    // Failed guesses per account (or phone, or PIN holder) and per address.
    // Guesses of a secret (kind: "login", "pin", "otp", ...) are limited per account (the name as
    // typed, so an unknown name is limited like a known one) and per address. guessWait answers the
    // seconds still to wait, 0 when the caller may try.
    qint64 guessWait(const RequestContext &ctx, const QString &kind, const QString &account) const;
    void recordGuess(const RequestContext &ctx, const QString &kind, const QString &account, bool right);

    // Runs `work` on the hashing threads and then `then` on the server's thread; the server keeps
    // answering other requests meanwhile. False (and nothing run) when too much work is queued.
    bool offThread(std::function<void()> work, std::function<void()> then);
    // Runs on the hashing thread before each piece of work; tests hold work back with it.
    void setWorkGate(std::function<void()> gate) { m_workGate = std::move(gate); }

private:
    bool authenticate(RequestContext &ctx);
    std::optional<Reply> resolveScope(RequestContext &ctx);

    Database m_db;
    Router m_router;
    std::function<QDateTime()> m_clock;
    qint64 m_seedMs = 0;
    // Password and PIN hashing: a few threads and a short queue, so guesses cannot pile up work.
    QThreadPool m_hashing;
    std::unique_ptr<QObject> m_context; // lives on the server's thread; receives finished work
    int m_pendingHashing = 0;
    std::function<void()> m_workGate;
    AttemptLimiter m_accountAttempts{AttemptLimiter::Rules{}};
    // An address may be a whole shop behind one router: it gets more tries than one account.
    AttemptLimiter m_addressAttempts{AttemptLimiter::Rules{20, 30, 60 * 60, 60 * 60}};
};

// Route registration of each area of the server.
void registerAuthRoutes(Backend &backend);
void registerContextRoutes(Backend &backend);
void registerCatalogueRoutes(Backend &backend);
void registerStockRoutes(Backend &backend);
void registerPeopleRoutes(Backend &backend);
void registerPurchasesRoutes(Backend &backend);
void registerPosRoutes(Backend &backend);
void registerSalesRoutes(Backend &backend);
void registerSalesDocsRoutes(Backend &backend);
void registerReportRoutes(Backend &backend);
void registerCustomerAccountRoutes(Backend &backend);
void registerComplianceRoutes(Backend &backend);

// Takes what a bill gave its customer back off the customer (points earned, points redeemed come
// back, one order and visit fewer, its net amount off the lifetime spend, never below zero) and drops
// the bill's loyalty entries; for a bill undone or deactivated.
bool takeBackFromCustomer(Database &db, qint64 saleId, qint64 customerId, qint64 pointsEarned,
                          qint64 pointsRedeemed, double netAmount, const QString &timestamp);

// Works a customer's account figures out again from the bills and receipts (what is outstanding, the
// amount due and the number of unpaid bills) and stores them on the customer; after any change of a
// credit bill or a receipt.
bool refreshCustomerAccount(Database &db, qint64 customerId, const QString &timestamp);

// The user record as the login answer and the session carry it.
QJsonObject userRecord(Database &db, qint64 userId);
// A company or branch record of the tenant with its pharmacy fields lifted out of metadata; empty when
// the id is unknown or belongs to another tenant.
QJsonObject companyRecord(Database &db, qint64 tenantId, qint64 companyId);

} // namespace velmo::demo
