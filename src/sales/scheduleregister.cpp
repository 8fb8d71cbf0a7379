/*
 * Keeps the counter's drug-register entries for scheduled lines and turns them into what the
 * register receives. An entry starts from a sale line's drug columns (entryFor). Its people come
 * from the screen's customer and doctor (draftFor) or from a stored template (fromTemplate).
 * Storing keeps one entry per batch id and may save its people as the template. missing lists the
 * scheduled lines still without an entry, and toSend pairs the entries with the saved items of a
 * numbered bill.
 */
#include "sales/scheduleregister.h"

#include "sales/wirejson.h"

#include <QDate>

namespace velmo::sales {

namespace {

QLatin1String k(const char *key) {
    return QLatin1String(key);
}

} // namespace

// Whitespace-only fields count as empty. The quantity checked is the one passed in, not qty_sold.
bool ScheduleEntry::canSave(double quantity) const {
    return !patient_name.trimmed().isEmpty() && !patient_address.trimmed().isEmpty() &&
           !doctor_name.trimmed().isEmpty() && !pharmacist.trimmed().isEmpty() && quantity >= 1;
}

QJsonObject ScheduleEntry::toJson() const {
    // QJsonValue holds numbers as doubles, so the batch id goes in as one.
    return QJsonObject{{QStringLiteral("stock_batch_id"), double(stock_batch_id)},
                       {QStringLiteral("drug_name"), drug_name},
                       {QStringLiteral("batch_no"), batch_no},
                       {QStringLiteral("drug_schedule"), drug_schedule},
                       {QStringLiteral("exp_date"), exp_date},
                       {QStringLiteral("qty_sold"), qty_sold},
                       {QStringLiteral("patient_name"), patient_name},
                       {QStringLiteral("patient_address"), patient_address},
                       {QStringLiteral("doctor_name"), doctor_name},
                       {QStringLiteral("doctor_reg_no"), doctor_reg_no},
                       {QStringLiteral("pharmacist"), pharmacist}};
}

ScheduleEntry ScheduleEntry::fromJson(const QJsonObject &json) {
    ScheduleEntry e;
    e.stock_batch_id = wire::integer(json, k("stock_batch_id"));
    e.drug_name = wire::text(json, k("drug_name"));
    e.batch_no = wire::text(json, k("batch_no"));
    e.drug_schedule = wire::text(json, k("drug_schedule"));
    e.exp_date = wire::text(json, k("exp_date"));
    e.qty_sold = wire::number(json, k("qty_sold"));
    e.patient_name = wire::text(json, k("patient_name"));
    e.patient_address = wire::text(json, k("patient_address"));
    e.doctor_name = wire::text(json, k("doctor_name"));
    e.doctor_reg_no = wire::text(json, k("doctor_reg_no"));
    e.pharmacist = wire::text(json, k("pharmacist"));
    return e;
}

bool ScheduleRegisterBook::needsEntry(const QString &schedule) {
    const QString s = schedule.trimmed().toUpper();
    // Only H, H1 and X need an entry; an empty schedule or "NONE" does not.
    return s == QLatin1String("H") || s == QLatin1String("H1") || s == QLatin1String("X");
}

QString ScheduleRegisterBook::expiryText(const QString &expiry) {
    const QString text = expiry.trimmed();
    // A date in the first ten characters wins, so a full date-time reads by its date part. Failing
    // that, a year and month in the first seven characters are tried.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (date.isValid())
        return date.toString(QStringLiteral("MM/yy"));
    const QDate month = QDate::fromString(text.left(7), QStringLiteral("yyyy-MM"));
    if (month.isValid())
        return month.toString(QStringLiteral("MM/yy"));
    return text; // already "MM/YY", or nothing to read
}

ScheduleEntry ScheduleRegisterBook::entryFor(const SaleLine &line) {
    ScheduleEntry e;
    e.stock_batch_id = line.stock_batch_id;
    e.drug_name = line.product_name;
    e.batch_no = line.batch_no;
    // The schedule is stored trimmed and upper-cased, the same form needsEntry compares.
    e.drug_schedule = line.drug_schedule.trimmed().toUpper();
    e.exp_date = expiryText(line.expiry_date);
    return e;
}

ScheduleEntry ScheduleRegisterBook::draftFor(const SaleLine &line, const QString &cashier,
                                             const QJsonObject &customer, const QJsonObject &doctor) {
    ScheduleEntry e = entryFor(line);
    // A blank cashier falls back to the word Pharmacist, so the pharmacist field canSave requires
    // starts filled.
    e.pharmacist = cashier.trimmed().isEmpty() ? QStringLiteral("Pharmacist") : cashier;
    e.patient_name = wire::text(customer, k("name"));
    e.patient_address = wire::text(customer, k("address"));
    e.doctor_name = wire::text(doctor, k("name"));
    e.doctor_reg_no = wire::text(doctor, k("registration_no"));
    return e;
}

bool ScheduleRegisterBook::has(qint64 stockBatchId) const {
    return entry(stockBatchId).has_value();
}

// Linear search returning the first entry of the batch; store keeps at most one per batch.
std::optional<ScheduleEntry> ScheduleRegisterBook::entry(qint64 stockBatchId) const {
    for (const ScheduleEntry &e : m_entries) {
        if (e.stock_batch_id == stockBatchId)
            return e;
    }
    return std::nullopt;
}

std::optional<ScheduleEntry> ScheduleRegisterBook::fromTemplate(const SaleLine &line) const {
    if (!m_template)
        return std::nullopt;
    // The drug columns come from the line; only the five people fields come from the template.
    ScheduleEntry e = entryFor(line);
    e.patient_name = m_template->patient_name;
    e.patient_address = m_template->patient_address;
    e.doctor_name = m_template->doctor_name;
    e.doctor_reg_no = m_template->doctor_reg_no;
    e.pharmacist = m_template->pharmacist;
    return e;
}

void ScheduleRegisterBook::store(const ScheduleEntry &entry, bool sameForRemaining) {
    // Removing first keeps one entry per batch id, so storing again replaces the entry rather than
    // adding a second.
    remove(entry.stock_batch_id);
    m_entries.append(entry);
    // Without the flag, any existing template is left as it was.
    if (sameForRemaining)
        m_template = ScheduleTemplate{entry.patient_name, entry.patient_address, entry.doctor_name,
                                      entry.doctor_reg_no, entry.pharmacist};
}

void ScheduleRegisterBook::remove(qint64 stockBatchId) {
    m_entries.removeIf([stockBatchId](const ScheduleEntry &e) { return e.stock_batch_id == stockBatchId; });
}

void ScheduleRegisterBook::clear() {
    m_entries.clear();
    // The template is dropped with the entries, so the next bill starts without one.
    m_template.reset();
}

QStringList ScheduleRegisterBook::missing(const QList<SaleLine> &lines) const {
    QStringList names;
    for (const SaleLine &line : lines) {
        // Lines with product id 0, unscheduled lines and lines whose batch already has an entry
        // are skipped. Two lines of the same batch share one entry.
        if (line.product_id == 0 || !needsEntry(line.drug_schedule) || has(line.stock_batch_id))
            continue;
        QString name = line.product_name.trimmed();
        if (name.isEmpty())
            name = line.generic_name.trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Item");
        names << name;
    }
    return names;
}

QJsonArray ScheduleRegisterBook::toSend(const QString &billNo, const QJsonArray &savedItems, qint64 tenantId,
                                        qint64 companyId) const {
    QJsonArray out;
    // Nothing is sent without a bill number.
    if (billNo.isEmpty())
        return out;
    for (const ScheduleEntry &e : m_entries) {
        for (const QJsonValue &v : savedItems) {
            const QJsonObject item = v.toObject();
            // An entry whose batch is not among the saved items is left out. For a batch saved on
            // two items, only the first item's quantity is used.
            if (wire::integer(item, k("stock_batch_id")) != e.stock_batch_id)
                continue;
            QJsonObject sent = e.toJson();
            // The counter's qty_sold of 0 is replaced by the quantity the saved item carries.
            sent.insert(QStringLiteral("qty_sold"), wire::number(item, k("quantity")));
            sent.insert(QStringLiteral("bill_no"), billNo);
            sent.insert(QStringLiteral("tenant_id"), double(tenantId));
            sent.insert(QStringLiteral("company_id"), double(companyId));
            out.append(sent);
            break;
        }
    }
    return out;
}

} // namespace velmo::sales
