/*
 * Builds the print input for a saved sale, reading the server's answer first and falling back to
 * what the sale screen still holds. It fills one PrintInput in order: the business, then the tax
 * figures, the bill header, the items and the payment summary. The business is the first non-empty
 * stored record among three keys. Each saved item is overlaid with the screen line of the same
 * product and batch, keeping its saved id. Reprints get a copy mark, and the tax mode follows
 * whether any IGST was charged.
 */
#include "sales/savedsaleprint.h"

#include "core/money.h"
#include "core/session/localstorageservice.h"
#include "printing/posprintservice.h"
#include "sales/wirejson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <initializer_list>

namespace velmo::sales {

using printing::unwrapCompany;
using wire::firstText;

namespace {

QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// Zero when none of the keys holds a non-zero number, so a missing figure and a zero one read the
// same.
double firstNumber(const QJsonObject &o, std::initializer_list<const char *> keys) {
    return wire::firstNonZero(o, keys).value_or(0.0);
}

// A stored business record: kept as JSON, sometimes as text holding JSON.
QJsonObject storedCompany(const core::LocalStorageService *storage, const QString &key) {
    const QJsonValue value = storage->getItem(key);
    QJsonObject record;
    if (value.isObject()) {
        record = value.toObject();
    } else if (value.isString()) {
        // A string that does not parse as a JSON object gives an empty object, so the record stays
        // empty.
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
        record = doc.object();
    }
    // An empty or unreadable record comes back empty, which lets the caller go on to the next key.
    return record.isEmpty() ? QJsonObject() : unwrapCompany(record);
}

// Lines match on product id first. When both sides carry a batch id, the ids decide. When either
// side lacks one, the batch numbers are compared as text.
bool sameLine(const QJsonObject &saved, const QJsonObject &screen) {
    if (wire::integer(saved, k("product_id")) != wire::integer(screen, k("product_id")))
        return false;
    const qint64 savedBatch = wire::integer(saved, k("stock_batch_id"));
    const qint64 screenBatch = wire::integer(screen, k("stock_batch_id"));
    if (savedBatch != 0 && screenBatch != 0)
        return savedBatch == screenBatch;
    return wire::text(saved, k("batch_no")) == wire::text(screen, k("batch_no"));
}

} // namespace

PrintInput printInputFromSavedSale(const QJsonObject &sale, const SaleScreenState &screen,
                                   const core::LocalStorageService *storage, const QDateTime &now) {
    PrintInput input;

    // 1. The business.
    if (storage) {
        // The first key whose record is non-empty wins; later keys are read only when the earlier
        // ones gave nothing.
        for (const QString &key : {QStringLiteral("active_company"), QStringLiteral("branch"),
                                   QStringLiteral("selectedCompany")}) {
            input.company = storedCompany(storage, key);
            if (!input.company.isEmpty())
                break;
        }
    }
    // Without storage, or with no stored record, the bulk data's business is used, and it may be
    // empty too.
    if (input.company.isEmpty())
        input.company = unwrapCompany(screen.businessDetails);

    // 2. The tax split, under whichever names the server used.
    const double cgst = firstNumber(sale, {"cgst_amount", "cgst", "cgst_amt"});
    const double sgst = firstNumber(sale, {"sgst_amount", "sgst", "sgst_amt"});
    const double igst = firstNumber(sale, {"igst_amount", "igst", "igst_amt"});
    const double tax = cgst + sgst + igst;
    const double roundOff = wire::number(sale, k("round_off"));
    const double netAmount = wire::number(sale, k("net_amount"));
    double taxable = firstNumber(sale, {"taxable_amount", "taxable_amt"});
    // With no taxable figure sent, it is derived from the net amount. For example, net 118.00 with
    // 9.00 CGST, 9.00 SGST and round-off 0.00 gives taxable 100.00.
    if (taxable == 0.0)
        taxable = core::r2(netAmount - tax - roundOff);

    // 3. The bill header.
    const QString invoiceDate = wire::text(sale, k("invoice_date")).trimmed();
    // A value with no space is all date; otherwise the trimmed text after the first space is the
    // time.
    const qsizetype blank = invoiceDate.indexOf(QLatin1Char(' '));
    QString date = blank < 0 ? invoiceDate : invoiceDate.left(blank);
    QString time = blank < 0 ? QString() : invoiceDate.mid(blank + 1).trimmed();
    // A sale saved without a date or time takes the date or the hour and minute of `now`.
    if (date.isEmpty())
        date = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (time.isEmpty())
        time = now.time().toString(QStringLiteral("HH:mm"));

    const QJsonObject &customer = screen.selectedCustomer;
    const QJsonObject &doctor = screen.selectedDoctor;
    const QJsonObject savedDoctor = sale.value(k("doctor")).toObject();
    // Names prefer the saved sale, then the screen's selection; the doctor finally falls back to
    // the name typed in the header.
    QString customerName = firstText(sale, {"customer_name"});
    if (customerName.isEmpty())
        customerName = firstText(customer, {"name"});
    QString doctorName = firstText(sale, {"doctor_name"});
    if (doctorName.isEmpty())
        doctorName = firstText(doctor, {"name"});
    if (doctorName.isEmpty())
        doctorName = screen.headerDoctorName;
    QString cashier = firstText(sale, {"cashier_name", "created_by_name", "staff_name"});
    // On a reprint the signed-in user is never put in as cashier, so a bill with no saved cashier
    // prints as Admin.
    if (cashier.isEmpty() && !screen.reprint)
        cashier = screen.userName;

    const auto orElse = [](const QString &value, const QString &fallback) {
        return value.isEmpty() ? fallback : value;
    };
    // Each header field prefers the saved sale and falls back to the screen's customer or doctor.
    // The payment mode is upper-cased and defaults to CASH.
    input.billInfo = {
        {k("billNo"), orElse(firstText(sale, {"invoice_no"}), QStringLiteral("—"))},
        {k("date"), date},
        {k("time"), time},
        {k("paymentMode"), orElse(firstText(sale, {"payment_mode"}).toUpper(), QStringLiteral("CASH"))},
        {k("customerName"), orElse(customerName, QStringLiteral("CASH"))},
        {k("customerPhone"), orElse(firstText(sale, {"customer_phone"}), firstText(customer, {"phone"}))},
        {k("customerAddress"),
         orElse(firstText(sale, {"customer_address"}), firstText(customer, {"address"}))},
        {k("customerGSTIN"), orElse(firstText(sale, {"customer_gst", "customer_gstin"}),
                                    firstText(customer, {"tax_id", "gstin"}))},
        {k("doctorName"), doctorName},
        {k("doctorSpecialization"),
         orElse(firstText(sale, {"doctor_specialization"}), firstText(doctor, {"specialization"}))},
        {k("doctorRegNo"), orElse(firstText(savedDoctor, {"registration_number", "reg_no"}),
                                  firstText(doctor, {"registration_number", "reg_no"}))},
        {k("cashierName"), orElse(cashier, QStringLiteral("Admin"))},
    };

    // 4. Items: the screen's values win, the saved item keeps its id.
    const QJsonArray savedItems = sale.value(k("items")).toArray();
    double quantity = 0;
    double productDiscount = 0;
    for (const QJsonValue &value : savedItems) {
        QJsonObject item = value.toObject();
        // The first screen line of the same product and batch is merged in, its values overwriting
        // the saved ones key by key.
        for (const QJsonObject &line : screen.lines) {
            if (!sameLine(item, line))
                continue;
            // The saved id is taken before the merge, since a screen line carrying an id would
            // otherwise replace it.
            const QJsonValue id = item.value(k("id"));
            for (auto it = line.begin(); it != line.end(); ++it)
                item.insert(it.key(), it.value());
            if (!id.isUndefined())
                item.insert(k("id"), id);
            break;
        }
        // Quantity and product discount are summed after the merge, so they take the screen's
        // values where a line matched.
        quantity += wire::number(item, k("quantity"));
        productDiscount += wire::number(item, k("discount_amount"));
        input.items.append(item);
    }

    // 5. Totals: the net amount is what the customer pays after any loyalty deduction.
    PaymentSummary &s = input.summary;
    // The saved item count is used unless it is missing or 0, when the saved items are counted
    // instead.
    s.total_items = int(wire::integer(sale, k("total_items"), savedItems.size()));
    if (s.total_items == 0)
        s.total_items = int(savedItems.size());
    s.total_quantity = quantity;
    s.subtotal = wire::number(sale, k("subtotal"));
    s.discount = wire::number(sale, k("discount"));
    s.product_discount_total = core::r2(productDiscount);
    s.taxable_amount = taxable;
    s.gst_amount = core::r2(tax);
    s.cgst_amount = cgst;
    s.sgst_amount = sgst;
    s.igst_amount = igst;
    s.round_off = roundOff;
    // The total is the saved net amount; the loyalty deduction is carried beside it, not taken off
    // here.
    s.total_amount = netAmount;
    input.loyaltyDiscount = wire::number(sale, k("loyalty_discount"));

    if (screen.reprint) {
        // Only a status of cancelled, in any letter case, marks the copy CANCELLED; every other
        // reprint is DUPLICATE.
        const bool cancelled =
            wire::text(sale, k("invoice_status")).compare(QLatin1String("cancelled"), Qt::CaseInsensitive) ==
            0;
        input.copyMark = cancelled ? QStringLiteral("CANCELLED") : QStringLiteral("DUPLICATE");
    }

    // 6. Invoice type and tax mode.
    input.invoiceType = orElse(firstText(sale, {"invoice_type"}), QStringLiteral("gst"));
    // Any IGST above zero makes the print inter-state; otherwise it is intra-state.
    input.taxMode = igst > 0 ? QStringLiteral("inter") : QStringLiteral("intra");
    return input;
}

} // namespace velmo::sales
