// The sales documents' part of the demo pharmacy: a couple of goods returned a day or two after their
// bill, made through the route the returns screen saves with, so the refund, its tax split and the
// stock put back are the server's own reckoning.
#include "areas.h"
#include "seedcalls.h"
#include "seeder.h"

#include <QJsonArray>

namespace velmo::demo {

namespace {

class ReturnsSeed : public SeedStep {
public:
    explicit ReturnsSeed(Seeder &seeder)
        : SeedStep(seeder) {}

    bool run() {
        Backend *server = m_options.server;
        if (!server)
            return true;
        const auto manager = seedUser(m_db, QStringLiteral("admin"));
        if (!manager) {
            m_error = QStringLiteral("the store manager's sign-in is missing");
            return false;
        }
        // Paid bills of three to twelve days ago; the first line of a few of them comes back.
        const QDate today = m_now.date();
        QList<std::tuple<qint64, qint64, QDate, qint64>> bills; // sale, branch, day, first line
        {
            auto rows = m_db.exec(
                QStringLiteral(
                    "SELECT s.id, s.branch_id, s.invoice_date, (SELECT MIN(i.id) FROM pos_sale_items i "
                    "WHERE i.sale_id = s.id) FROM pos_sales s WHERE s.company_id = ? AND "
                    "s.invoice_status = 'completed' AND s.payment_status = 'completed' AND "
                    "s.invoice_date >= ? AND s.invoice_date < ? ORDER BY s.id"),
                {m_retail, today.addDays(-12).toString(Qt::ISODate),
                 today.addDays(-2).toString(Qt::ISODate)});
            if (!rows) {
                m_error = m_db.lastError();
                return false;
            }
            while (rows->next())
                bills.append({rows->value(0).toLongLong(), rows->value(1).toLongLong(),
                              QDate::fromString(rows->value(2).toString().left(10), Qt::ISODate),
                              rows->value(3).toLongLong()});
        }
        const QStringList reasons{QStringLiteral("Returned unopened: the doctor changed the prescription."),
                                  QStringLiteral("Returned unopened: bought twice by mistake.")};
        for (const QString &reason : reasons) {
            if (bills.isEmpty())
                break;
            const auto [sale, branch, day, line] = bills.takeAt(m_rng.range(0, int(bills.size()) - 1));
            // One draw per statement, so the sequence does not depend on the compiler.
            const int later = m_rng.range(1, 2);
            const int hour = m_rng.range(10, 19);
            const int minute = m_rng.range(0, 59);
            const QDateTime moment(day.addDays(later), QTime(hour, minute));
            const QJsonObject body{{QStringLiteral("sales_invoice_id"), sale},
                                   {QStringLiteral("status"), QStringLiteral("approved")},
                                   {QStringLiteral("return_date"), moment.date().toString(Qt::ISODate)},
                                   {QStringLiteral("reason"), reason},
                                   {QStringLiteral("items"),
                                    QJsonArray{QJsonObject{{QStringLiteral("sales_invoice_item_id"), line},
                                                           {QStringLiteral("quantity"), 1}}}}};
            const SeedCaller caller{*manager, m_retail, branch, 0};
            const Reply saved =
                seedCall(*server, caller, moment, Method::Post, QStringLiteral("/sales-returns"), body);
            if (saved.status != 201) {
                m_error = QStringLiteral("a sales return was refused: ") + replyText(saved);
                return false;
            }
        }
        return true;
    }
};

} // namespace

// Each return commits on its own, as from the returns screen, so the step runs outside a transaction.
bool seedSalesReturns(Seeder &seeder) {
    ReturnsSeed step(seeder);
    return step.run();
}

} // namespace velmo::demo
