// The purchases' part of the demo pharmacy: the shop's suppliers, and three months of their bills and
// of the payments made on them. The bills and payments go through the server's own routes, as the
// invoice screen and the payment dialogs send them, so every figure and batch is the server's
// reckoning.
#include "areas.h"
#include "seedcalls.h"
#include "seeder.h"

#include <QJsonArray>

namespace velmo::demo {

namespace {

// One seeded supplier: its name, its payment-terms text and its licence offset.
struct SupplierSeed {
    const char *name;
    const char *terms;
    int licenceDays; // licence expiry, days from the seeding day
};

// The same wholesalers the seeded batches name.
const SupplierSeed kSuppliers[] = {{"Sri Murugan Pharma Distributors", "30 days", 400},
                                   {"Chennai Medical Agencies", "45 days", 20},
                                   {"Balaji Drug House", "15 days", 700},
                                   {"Anbu Pharma Traders", "30 days", -1},
                                   {"Kongu Medical Distributors", "60 days", 250},
                                   {"Meenakshi Surgicals", "On delivery", 500},
                                   {"Velan Healthcare Supplies", "21 days", 90},
                                   {"Pandian Pharma Agencies", "30 days", 1000}};

// Seeds the purchases data in two phases. suppliers() writes the supplier rows and keeps their ids
// in m_ids; bills() then posts bills and payments for those ids through the server, so suppliers()
// must run first.
class PurchasesSeed : public SeedStep {
public:
    explicit PurchasesSeed(Seeder &seeder)
        : SeedStep(seeder) {}

    // Inserts one row per kSuppliers entry, in that order. The offsets spread the licence states:
    // -1 has been expired since the day before seeding, 20 runs out 20 days after seeding, and the
    // rest expire later.
    bool suppliers() {
        Inserter rows(m_db, QStringLiteral("suppliers"),
                      {QStringLiteral("tenant_id"), QStringLiteral("company_id"), QStringLiteral("name"),
                       QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("whatsapp_number"),
                       QStringLiteral("gst"), QStringLiteral("address"), QStringLiteral("status"),
                       QStringLiteral("payment_terms"), QStringLiteral("license_number"),
                       QStringLiteral("license_expiry"), QStringLiteral("is_master"),
                       QStringLiteral("created_at"), QStringLiteral("updated_at")});
        const QStringList towns{QStringLiteral("Madurai"), QStringLiteral("Chennai"),
                                QStringLiteral("Coimbatore"), QStringLiteral("Tiruchirappalli"),
                                QStringLiteral("Salem")};
        int index = 0;
        for (const SupplierSeed &s : kSuppliers) {
            const QString name = QString::fromLatin1(s.name);
            QString phone;
            // Phones are redrawn until one is unused across the whole seeder and is then recorded,
            // so no two seeded parties share a phone.
            do {
                phone = QStringLiteral("9") + digits(m_rng, 9);
            } while (m_seeder.phones.contains(phone));
            m_seeder.phones.insert(phone);
            const QString gst = gstin(m_rng, QStringLiteral("33"), u'F', name.at(0));
            const QString town = m_rng.pick(towns);
            const QString licence =
                QStringLiteral("TN-%1-20B-%2").arg(m_rng.range(10, 99)).arg(digits(m_rng, 5));
            const qint64 id = rows.insert(
                {m_tenant, m_retail, name,
                 QString(name.section(u' ', 0, 0).toLower() + QStringLiteral("@example.in")), phone,
                 index % 3 == 0 ? QVariant() : QVariant(phone), gst,
                 QStringLiteral("%1, %2 Main Road, %3").arg(m_rng.range(2, 220)).arg(town).arg(town),
                 index == 7 ? QStringLiteral("Inactive") : QStringLiteral("Active"),
                 QString::fromLatin1(s.terms), licence,
                 m_now.date().addDays(s.licenceDays).toString(Qt::ISODate), 0, m_stamp, m_stamp});
            // A failed insert ends the step through fail(rows).
            if (id <= 0)
                return fail(rows);
            m_ids.append(id);
            ++index;
        }
        return true;
    }

    // Bills of the last three months from the first six suppliers; the older ones are paid, some in
    // part, the recent ones are still owed.
    bool bills() {
        // With no server to call, bills and payments are skipped and the step still succeeds.
        Backend *server = m_options.server;
        if (!server)
            return true;
        const auto owner = seedUser(m_db, QStringLiteral("admin"));
        if (!owner)
            return failWith(QStringLiteral("the store manager's sign-in is missing"));
        struct Shelf {
            qint64 product;
            QString packType;
            double mrp;
            double purchase;
        };
        QList<Shelf> shelves;
        // Takes one shelf per product: the highest MRP and lowest purchase price among its batches
        // with MRP above 1. Only the first 120 products by id are used.
        auto rows = m_db.exec(
            QStringLiteral("SELECT b.product_id, p.pack_type, MAX(b.mrp_per_unit), "
                           "MIN(b.purchase_price_per_unit) FROM stock_batches b JOIN products p ON "
                           "p.id = b.product_id WHERE b.company_id = ? AND b.mrp_per_unit > 1 GROUP "
                           "BY b.product_id, p.pack_type ORDER BY b.product_id LIMIT 120"),
            {m_retail});
        if (!rows)
            return failWith(m_db.lastError());
        while (rows->next())
            shelves.append(Shelf{rows->value(0).toLongLong(), rows->value(1).toString(),
                                 rows->value(2).toDouble(), rows->value(3).toDouble()});
        // No stock means no bills, not a failure.
        if (shelves.isEmpty())
            return true;
        // Every call is made as the admin user, on the retail company's first branch.
        const SeedCaller caller{*owner, m_retail, m_retailBranch1, 0};
        const QDate today = m_now.date();
        // Numbers the idempotency keys. It advances only when a payment is sent, so the keys run
        // seed-payment-1, seed-payment-2 and on without gaps.
        int number = 1;
        // Only the first six suppliers get bills, so the last two have none.
        for (int s = 0; s < 6 && s < m_ids.size(); ++s) {
            const int count = m_rng.range(2, 4);
            for (int b = 0; b < count; ++b) {
                const int daysAgo = m_rng.range(2, 90);
                // Each bill is dated and posted as if at 11:00 on a random day between 2 and 90
                // days back.
                const QDateTime moment(today.addDays(-daysAgo), QTime(11, 0));
                QJsonArray items;
                const int lines = m_rng.range(2, 5);
                for (int l = 0; l < lines; ++l) {
                    const Shelf &shelf = shelves.at(m_rng.range(0, int(shelves.size()) - 1));
                    const double mrp = shelf.mrp;
                    // Cost is the batch purchase price, or 60% of MRP when that price is not
                    // positive, capped at 80% of MRP. With MRP 100, a purchase price of 90 gives
                    // 80, and no purchase price gives 60.
                    const double price =
                        money(std::min(shelf.purchase > 0 ? shelf.purchase : mrp * 0.6, mrp * 0.8));
                    items.append(QJsonObject{
                        {QStringLiteral("product_id"), shelf.product},
                        {QStringLiteral("batch_no"),
                         QStringLiteral("P%1%2").arg(letters(m_rng, 2)).arg(m_rng.range(1000, 9999))},
                        {QStringLiteral("expiry_date"),
                         today.addMonths(m_rng.range(12, 30)).toString(QStringLiteral("yyyy-MM"))},
                        {QStringLiteral("selected_unit"), shelf.packType},
                        {QStringLiteral("quantity"), m_rng.range(2, 20)},
                        {QStringLiteral("free_quantity"), m_rng.chance(0.25) ? 1 : 0},
                        {QStringLiteral("purchase_price_per_unit"), price},
                        {QStringLiteral("purchase_discount_percent"), m_rng.chance(0.3) ? 5 : 0},
                        {QStringLiteral("mrp_per_unit"), mrp},
                        {QStringLiteral("selling_price_per_unit"), mrp}});
                }
                // Credit bills with exclusive tax, so the server reckons the due that the payments
                // are later held to.
                const QJsonObject body{
                    {QStringLiteral("supplier_id"), m_ids.at(s)},
                    {QStringLiteral("supplier_invoice_number"),
                     QStringLiteral("SI/%1/%2").arg(today.year()).arg(m_rng.range(1000, 99999))},
                    {QStringLiteral("invoice_date"), moment.date().toString(Qt::ISODate)},
                    {QStringLiteral("purchase_date"), moment.date().toString(Qt::ISODate)},
                    {QStringLiteral("tax_type"), QStringLiteral("exclusive")},
                    {QStringLiteral("payment_type"), QStringLiteral("credit")},
                    {QStringLiteral("items"), items}};
                const Reply saved = seedCall(*server, caller, moment, Method::Post,
                                             QStringLiteral("/purchase-invoices"), body);
                // Creation must answer 201; anything else stops the seeding and records the
                // server's reason.
                if (saved.status != 201)
                    return failWith(QStringLiteral("a supplier invoice was refused: ") + replyText(saved));
                const QJsonObject invoice = saved.body.value(QStringLiteral("data")).toObject();
                const double due = invoice.value(QStringLiteral("amount_due")).toDouble();
                // Older bills are settled a few days after they came, some only in part.
                if (daysAgo > 30 && due > 0) {
                    // The full due is paid with a chance of 0.6, otherwise half of it through
                    // money(). The payment is dated 3 to 20 days after the bill.
                    const double amount = m_rng.chance(0.6) ? due : money(due * 0.5);
                    const QDateTime paidAt = moment.addDays(m_rng.range(3, 20));
                    const QJsonObject payment{
                        {QStringLiteral("amount"), amount},
                        {QStringLiteral("payment_date"), paidAt.date().toString(Qt::ISODate)},
                        {QStringLiteral("payment_mode"),
                         m_rng.chance(0.5) ? QStringLiteral("bank_transfer") : QStringLiteral("upi")},
                        {QStringLiteral("reference_no"), QStringLiteral("UTR%1").arg(digits(m_rng, 10))},
                        {QStringLiteral("idempotency_key"), QStringLiteral("seed-payment-%1").arg(number++)}};
                    // Posted through the pay-invoice route, so the amount is checked against the
                    // invoice's due; the call must answer 200.
                    const Reply paid = seedCall(*server, caller, paidAt, Method::Post,
                                                QStringLiteral("/suppliers/pay-invoice/%1")
                                                    .arg(invoice.value(QStringLiteral("id")).toInteger()),
                                                payment);
                    if (paid.status != 200)
                        return failWith(QStringLiteral("a supplier payment was refused: ") + replyText(paid));
                }
            }
        }
        return true;
    }

private:
    // Keeps the reason for the seeder and returns false, so callers can return its result
    // directly.
    bool failWith(const QString &text) {
        m_error = text;
        return false;
    }

    // Ids of the inserted suppliers, in kSuppliers order.
    QList<qint64> m_ids;
};

} // namespace

// The suppliers are rows of the register; their bills and payments commit one by one, as from the
// screens, so that part runs outside a transaction.
bool seedPurchases(Seeder &seeder) {
    // && runs bills() only after the supplier transaction has succeeded.
    PurchasesSeed step(seeder);
    return seeder.inTransaction([&step] { return step.suppliers(); }) && step.bills();
}

} // namespace velmo::demo
