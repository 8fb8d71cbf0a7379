// Trade parties paying for what they bought on credit: for most of them a receipt that settles their
// older bills and part of the one after (the newest stays unpaid), made through the server's own receipt
// route as the owner would record it, so every balance is the server's reckoning.
#include "areas.h"
#include "seedcalls.h"
#include "seeder.h"

#include <QJsonArray>

namespace velmo::demo {

namespace {

class CustomerReceiptsSeed : public SeedStep {
public:
    explicit CustomerReceiptsSeed(Seeder &seeder)
        : SeedStep(seeder) {}

    bool run() {
        Backend *server = m_options.server;
        if (!server)
            return true;
        const auto owner = seedUser(m_db, QStringLiteral("owner"));
        if (!owner)
            return failWith(QStringLiteral("the owner's sign-in is missing"));
        auto parties = m_db.exec(QStringLiteral("SELECT id FROM customers WHERE company_id = ? AND "
                                                "outstanding_balance > 0 ORDER BY id"),
                                 {m_retail});
        if (!parties)
            return failWith(m_db.lastError());
        QList<qint64> ids;
        while (parties->next())
            ids << parties->value(0).toLongLong();
        parties.reset();
        const SeedCaller caller{*owner, m_retail, m_retailBranch1, 0};
        int number = 0;
        for (qint64 id : std::as_const(ids)) {
            if (m_rng.chance(0.3))
                continue; // some have paid nothing yet
            const Reply bills = seedCall(*server, caller, m_now, Method::Get,
                                         QStringLiteral("/customers/%1/invoices").arg(id));
            if (bills.status != 200)
                return failWith(QStringLiteral("a customer's bills were refused: ") + replyText(bills));
            // Oldest first, as the receipt dialog shares money out.
            QJsonArray open;
            const QJsonArray all = bills.body.value(QStringLiteral("data")).toArray();
            for (qsizetype i = all.size() - 1; i >= 0; --i) {
                if (all.at(i).toObject().value(QStringLiteral("balance_amount")).toDouble() > 0)
                    open.append(all.at(i));
            }
            // The newest bill stays unpaid: the party pays for what it bought before.
            if (open.size() < 2)
                continue;
            open.removeLast();
            QJsonArray allocations;
            double amount = 0;
            for (qsizetype i = 0; i < open.size(); ++i) {
                const QJsonObject bill = open.at(i).toObject();
                const double balance = bill.value(QStringLiteral("balance_amount")).toDouble();
                // The last bill paid for in part: half of it, to the paisa.
                const bool last = i == open.size() - 1 || m_rng.chance(0.4);
                const double share = last ? std::floor(balance * 50.0) / 100.0 : balance;
                if (share > 0) {
                    allocations.append(
                        QJsonObject{{QStringLiteral("sales_invoice_id"), bill.value(QStringLiteral("id"))},
                                    {QStringLiteral("amount"), share}});
                    amount += share;
                }
                if (last)
                    break;
            }
            if (allocations.isEmpty())
                continue;
            const QJsonObject body{
                {QStringLiteral("type"), QStringLiteral("payment")},
                {QStringLiteral("amount"), std::round(amount * 100.0) / 100.0},
                {QStringLiteral("receipt_type"),
                 m_rng.pick(
                     QStringList{QStringLiteral("cash"), QStringLiteral("upi"), QStringLiteral("neft")})},
                {QStringLiteral("allocation_mode"), QStringLiteral("fifo")},
                {QStringLiteral("notes"), QStringLiteral("Part payment against bills")},
                {QStringLiteral("idempotency_key"), QStringLiteral("seed-receipt-%1").arg(++number)},
                {QStringLiteral("allocations"), allocations}};
            const Reply saved = seedCall(*server, caller, m_now.addSecs(-3600), Method::Post,
                                         QStringLiteral("/customer-ledgers/%1/transactions").arg(id), body);
            if (saved.status != 201)
                return failWith(QStringLiteral("a receipt was refused: ") + replyText(saved));
        }
        return true;
    }

private:
    bool failWith(const QString &text) {
        m_error = text;
        return false;
    }
};

} // namespace

// Each receipt commits on its own, as when it is recorded, so the step runs outside a transaction.
bool seedCustomerReceipts(Seeder &seeder) {
    CustomerReceiptsSeed step(seeder);
    return step.run();
}

} // namespace velmo::demo
