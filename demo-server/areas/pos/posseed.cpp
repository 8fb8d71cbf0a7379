// The counter's part of the demo pharmacy: three weeks of completed bills at the retail chain's
// counters, up to the moment of seeding. Each bill is priced by the counter's own arithmetic and saved
// through the route the counter saves with, so its totals, tax split, stock taken from the batches and
// invoice number are the server's own, exactly as for a bill made at the counter.
#include "areas.h"
#include "sales/billingcalculatorservice.h"
#include "sales/saleline.h"
#include "seedcalls.h"
#include "seeder.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>

namespace velmo::demo {

namespace {

constexpr int kDays = 21; // today and the twenty days before it

// A batch the counter could sell from, as the counter's batch list shows it.
struct Shelf {
    QJsonObject batch;
    qint64 branch = 0;
    double left = 0; // base units not yet sold by this step
};

struct Counter {
    qint64 id = 0;
    qint64 branch = 0;
};

struct Party {
    qint64 id = 0;
    QString name, phone, address, gstin;
};

struct Doctor {
    qint64 id = 0;
    QString name, specialization, address;
};

class CounterBillsSeed : public SeedStep {
public:
    explicit CounterBillsSeed(Seeder &seeder)
        : SeedStep(seeder) {}

    bool run() {
        Backend *server = m_options.server;
        if (!server)
            return true;
        const auto cashier = seedUser(m_db, QStringLiteral("cashier"));
        const auto pharmacist = seedUser(m_db, QStringLiteral("pharmacist"));
        if (!cashier || !pharmacist)
            return failWith(QStringLiteral("the counter's sign-ins are missing"));
        if (!loadCounters() || !loadShelves(*server, *cashier) || !loadPeople())
            return false;
        if (m_counters.isEmpty() || m_shelves.isEmpty())
            return true;

        const QDate today = m_now.date();
        for (int back = kDays - 1; back >= 0; --back) {
            const QDate day = today.addDays(-back);
            const int bills = m_rng.range(4, 9);
            // Opening hours, 09:30 to 21:00, the bills in the order they were made.
            QList<int> minutes;
            for (int i = 0; i < bills; ++i)
                minutes << m_rng.range(9 * 60 + 30, 21 * 60);
            std::sort(minutes.begin(), minutes.end());
            for (int minute : std::as_const(minutes)) {
                const QDateTime moment(day, QTime(minute / 60, minute % 60, m_rng.range(0, 59)));
                // Today's bills stop a little before the moment of seeding.
                if (moment.secsTo(m_now) < 10 * 60)
                    continue;
                if (!bill(*server, moment, *cashier, *pharmacist))
                    return false;
            }
        }
        return true;
    }

private:
    bool failWith(const QString &text) {
        m_error = text;
        return false;
    }

    bool loadCounters() {
        auto rows = m_db.exec(QStringLiteral("SELECT id, branch_id FROM counters WHERE company_id = ? AND "
                                             "is_active = 1 ORDER BY id"),
                              {m_retail});
        if (!rows)
            return failWith(m_db.lastError());
        while (rows->next())
            m_counters.append({rows->value(0).toLongLong(), rows->value(1).toLongLong()});
        return true;
    }

    // Every batch of the retail company the counter lists, kept only when well in date (three months
    // or more), priced, and not a schedule X drug (those go through their own register, not a counter).
    bool loadShelves(Backend &server, const AuthUser &cashier) {
        const SeedCaller caller{cashier, m_retail, m_retailBranch1, 0};
        const QString until = m_now.date().addMonths(3).toString(Qt::ISODate);
        for (int page = 1;; ++page) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("page"), QString::number(page));
            query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("500"));
            const Reply answer =
                seedCall(server, caller, m_now, Method::Get, QStringLiteral("/pos/stock/batches"), {}, query);
            if (answer.status != 200)
                return failWith(QStringLiteral("the counter's batches: ") + replyText(answer));
            const QJsonObject record = answer.body.value(QStringLiteral("data")).toObject();
            const QJsonArray rows = record.value(QStringLiteral("data")).toArray();
            for (const QJsonValue &value : rows) {
                const QJsonObject batch = value.toObject();
                if (batch.value(QStringLiteral("expiry_date")).toString() < until ||
                    batch.value(QStringLiteral("mrp_per_unit")).toDouble() <= 0 ||
                    batch.value(QStringLiteral("pack_size")).toDouble() <= 0 ||
                    batch.value(QStringLiteral("drug_schedule")).toString() == u"X")
                    continue;
                m_shelves.append({batch, batch.value(QStringLiteral("branch_id")).toInteger(),
                                  batch.value(QStringLiteral("current_quantity")).toDouble()});
            }
            if (page >= record.value(QStringLiteral("last_page")).toInt())
                break;
        }
        return true;
    }

    // The trade parties in the state that buy on credit, and the doctors whose prescriptions come in.
    bool loadPeople() {
        auto parties = m_db.exec(
            QStringLiteral("SELECT id, name, phone, address, tax_id FROM customers WHERE company_id = ? AND "
                           "customer_type = 'wholesale' AND allow_credit = 1 AND status = 1 AND "
                           "substr(tax_id, 1, 2) = '33' ORDER BY id"),
            {m_retail});
        if (!parties)
            return failWith(m_db.lastError());
        while (parties->next())
            m_parties.append({parties->value(0).toLongLong(), parties->value(1).toString(),
                              parties->value(2).toString(), parties->value(3).toString(),
                              parties->value(4).toString()});
        parties.reset();
        auto doctors = m_db.exec(QStringLiteral("SELECT id, name, specialization, address FROM doctors WHERE "
                                                "company_id = ? AND status = 'Active' ORDER BY id"),
                                 {m_retail});
        if (!doctors)
            return failWith(m_db.lastError());
        while (doctors->next())
            m_doctors.append({doctors->value(0).toLongLong(), doctors->value(1).toString(),
                              doctors->value(2).toString(), doctors->value(3).toString()});
        return true;
    }

    // A line of `shelf` as the cashier picks it: whole packs, or loose units where the product sells them.
    std::optional<sales::SaleLine> pick(Shelf &shelf) {
        sales::SaleLine line = sales::SaleLine::fromJson(shelf.batch);
        line.stock_batch_id = line.id;
        const double packSize = line.pack_size > 0 ? line.pack_size : 1;
        const bool loose = line.allowed_units.contains(line.base_unit) && line.base_unit != line.pack_type &&
                           m_rng.chance(0.3);
        if (loose) {
            line.selected_unit = line.base_unit;
            line.quantity = std::min(double(m_rng.range(2, 10)), std::floor(shelf.left));
            if (line.quantity < 1)
                return std::nullopt;
            shelf.left -= line.quantity;
        } else {
            line.selected_unit = line.pack_type;
            line.quantity = std::min(double(m_rng.range(1, 3)), std::floor(shelf.left / packSize));
            if (line.quantity < 1)
                return std::nullopt;
            shelf.left -= line.quantity * packSize;
        }
        // Now and then the pharmacist gives a little off.
        if (m_rng.chance(0.15))
            line.discount_percent = m_rng.pick(QList<double>{2, 5, 10});
        line.is_prescription_item = line.drug_schedule != u"NONE" && line.drug_schedule != u"OTC";
        return line;
    }

    bool bill(Backend &server, const QDateTime &moment, const AuthUser &cashier, const AuthUser &pharmacist) {
        const Counter &counter = m_counters.at(m_rng.range(0, int(m_counters.size()) - 1));
        QList<sales::SaleLine> lines;
        const int wanted = m_rng.chance(0.5) ? 1 : m_rng.range(2, 4);
        for (int tries = 0; lines.size() < wanted && tries < 12; ++tries) {
            Shelf &shelf = m_shelves[m_rng.range(0, int(m_shelves.size()) - 1)];
            if (shelf.branch != counter.branch)
                continue;
            bool taken = false;
            for (const sales::SaleLine &line : std::as_const(lines))
                taken = taken || line.stock_batch_id == shelf.batch.value(QStringLiteral("id")).toInteger();
            if (taken)
                continue;
            if (auto line = pick(shelf))
                lines.append(*line);
        }
        if (lines.isEmpty())
            return true;

        sales::PaymentSummary totals = sales::BillingCalculatorService::finalizePOSPaymentSummary(
            sales::BillingCalculatorService::calculatePOSTableSubtotal(lines));
        QJsonArray items;
        bool prescribed = false;
        for (const sales::SaleLine &line : std::as_const(lines)) {
            QJsonObject item = line.toJson();
            item.insert(QStringLiteral("sale_price"), line.final_price);
            item.insert(QStringLiteral("sold_unit"), line.selected_unit);
            item.insert(QStringLiteral("total_base_units"), line.total_units);
            item.insert(QStringLiteral("total"), line.subtotal);
            items.append(item);
            prescribed = prescribed || line.is_prescription_item;
        }

        const double net = totals.total_amount;
        QJsonObject body{{QStringLiteral("invoice_type"), QStringLiteral("gst")},
                         {QStringLiteral("invoice_date"), moment.date().toString(Qt::ISODate)},
                         {QStringLiteral("invoice_status"), QStringLiteral("completed")},
                         {QStringLiteral("order_status"), QStringLiteral("completed")},
                         {QStringLiteral("terminal_id"), counter.id},
                         {QStringLiteral("counter_id"), counter.id},
                         {QStringLiteral("tax_type"), QStringLiteral("inclusive")},
                         {QStringLiteral("subtotal"), totals.subtotal},
                         {QStringLiteral("discount"), totals.discount},
                         {QStringLiteral("round_off"), totals.round_off},
                         {QStringLiteral("taxable_amount"), totals.taxable_amount},
                         {QStringLiteral("cgst_amount"), totals.cgst_amount},
                         {QStringLiteral("sgst_amount"), totals.sgst_amount},
                         {QStringLiteral("igst_amount"), totals.igst_amount},
                         {QStringLiteral("net_amount"), net},
                         {QStringLiteral("items"), items}};

        // Most customers pay in cash, by UPI or by card; a trade party now and then takes it on credit.
        const double roll = m_rng.real(0, 1);
        if (roll < 0.05 && !m_parties.isEmpty()) {
            const Party &party = m_rng.pick(m_parties);
            body.insert(QStringLiteral("customer_id"), party.id);
            body.insert(QStringLiteral("customer_type"), QStringLiteral("wholesale"));
            body.insert(QStringLiteral("customer_name"), party.name);
            body.insert(QStringLiteral("customer_phone"), party.phone);
            body.insert(QStringLiteral("customer_address"), party.address);
            body.insert(QStringLiteral("customer_gst"), party.gstin);
            body.insert(QStringLiteral("payment_mode"), QStringLiteral("credit"));
            body.insert(QStringLiteral("payment_status"), QStringLiteral("unpaid"));
            body.insert(QStringLiteral("amount_paid"), 0);
            body.insert(QStringLiteral("amount_due"), net);
        } else {
            const QString mode = roll < 0.55   ? QStringLiteral("cash")
                                 : roll < 0.85 ? QStringLiteral("upi")
                                               : QStringLiteral("card");
            // Cash is handed over in round notes; the counter keeps what it received.
            const double step = net > 500 ? 100 : 10;
            const double paid = mode == u"cash" ? std::ceil(net / step) * step : net;
            body.insert(QStringLiteral("payment_mode"), mode);
            body.insert(QStringLiteral("payment_status"), QStringLiteral("completed"));
            body.insert(QStringLiteral("amount_paid"), paid);
            body.insert(QStringLiteral("amount_due"), 0);
            if (m_rng.chance(0.4)) {
                QString name = m_rng.pick(QStringList{QStringLiteral("Anitha"), QStringLiteral("Murugan"),
                                                      QStringLiteral("Selvi"), QStringLiteral("Harish"),
                                                      QStringLiteral("Revathi"), QStringLiteral("Joseph")});
                body.insert(QStringLiteral("customer_name"), name);
                QString phone = QString::number(m_rng.range(6, 9));
                phone += digits(m_rng, 9);
                body.insert(QStringLiteral("customer_phone"), phone);
            }
        }
        // A prescription drug is sold on a doctor's prescription, which the pharmacist enters.
        if (prescribed && !m_doctors.isEmpty()) {
            const Doctor &doctor = m_rng.pick(m_doctors);
            body.insert(QStringLiteral("doctor_id"), doctor.id);
            body.insert(QStringLiteral("doctor_name"), doctor.name);
            body.insert(QStringLiteral("doctor_specialization"), doctor.specialization);
            body.insert(QStringLiteral("doctor_address"), doctor.address);
            body.insert(QStringLiteral("prescription_attached"), true);
            body.insert(QStringLiteral("prescription_date"), moment.date().toString(Qt::ISODate));
            body.insert(
                QStringLiteral("prescription_number"),
                QStringLiteral("RX-%1-%2").arg(moment.toString(QStringLiteral("yyMMdd"))).arg(++m_rx));
        }

        const SeedCaller caller{prescribed ? pharmacist : cashier, m_retail, counter.branch, counter.id};
        const Reply saved =
            seedCall(server, caller, moment, Method::Post, QStringLiteral("/pos/sales"), body);
        if (saved.status != 201)
            return failWith(QStringLiteral("a counter bill was refused: ") + replyText(saved));
        return true;
    }

    QList<Counter> m_counters;
    QList<Shelf> m_shelves;
    QList<Party> m_parties;
    QList<Doctor> m_doctors;
    int m_rx = 0;
};

} // namespace

// Each bill commits on its own, as at the counter, so the step runs outside a transaction.
bool seedCounterBills(Seeder &seeder) {
    CounterBillsSeed step(seeder);
    return step.run();
}

} // namespace velmo::demo
