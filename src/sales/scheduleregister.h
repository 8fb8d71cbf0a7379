#pragma once

#include "sales/saleline.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo::sales {

// One sale of a Schedule H, H1 or X drug as the drug register records it: who it was for, who
// prescribed it and who dispensed it. Kept per batch on the counter until the sale completes.
struct ScheduleEntry {
    qint64 stock_batch_id = 0;
    QString drug_name;
    QString batch_no;
    QString drug_schedule; // "H", "H1" or "X"
    QString exp_date;      // "MM/YY"
    double qty_sold = 0;   // 0 on the counter; the sold quantity once sent
    QString patient_name;
    QString patient_address;
    QString doctor_name;
    QString doctor_reg_no;
    QString pharmacist;

    // What the register dialog needs before it may be saved: every required field, a quantity of
    // at least one.
    bool canSave(double quantity) const;
    QJsonObject toJson() const;
    static ScheduleEntry fromJson(const QJsonObject &json);
};

// "Use the same details for the remaining scheduled items": the people of an entry, without the drug.
struct ScheduleTemplate {
    QString patient_name;
    QString patient_address;
    QString doctor_name;
    QString doctor_reg_no;
    QString pharmacist;
};

// The counter's register entries for the open bill, one per batch.
//
// Invariants: a scheduled line (H, H1, X) may not be checked out without its batch's entry; an
// entry is sent only for a batch that was sold, with the sold quantity and the bill's number.
class ScheduleRegisterBook {
public:
    // The schedule, trimmed and upper-cased, is one the law asks a register entry for.
    static bool needsEntry(const QString &schedule);
    // An expiry date (yyyy-MM-dd, or already MM/YY) as the register writes it: "MM/YY".
    static QString expiryText(const QString &expiry);
    // The drug columns of an entry for a line, with no people in it.
    static ScheduleEntry entryFor(const SaleLine &line);
    // The entry the dialog opens with: today's pharmacist (the cashier, else "Pharmacist"), the
    // chosen customer as the patient, the chosen doctor as the prescriber.
    static ScheduleEntry draftFor(const SaleLine &line, const QString &cashier, const QJsonObject &customer,
                                  const QJsonObject &doctor);

    bool has(qint64 stockBatchId) const;
    std::optional<ScheduleEntry> entry(qint64 stockBatchId) const;
    const QList<ScheduleEntry> &entries() const { return m_entries; }
    bool hasTemplate() const { return m_template.has_value(); }
    // An entry for the line made from the template, when there is one.
    std::optional<ScheduleEntry> fromTemplate(const SaleLine &line) const;
    // Stores the entry (replacing one of the same batch); with `sameForRemaining`, its people become
    // the template for the next scheduled lines.
    void store(const ScheduleEntry &entry, bool sameForRemaining);
    void remove(qint64 stockBatchId);
    void clear();

    // The names of the scheduled lines still without an entry (product, else drug, else "Item").
    QStringList missing(const QList<SaleLine> &lines) const;
    // The entries of the batches among the saved items, as the register receives them.
    QJsonArray toSend(const QString &billNo, const QJsonArray &savedItems, qint64 tenantId,
                      qint64 companyId) const;

private:
    QList<ScheduleEntry> m_entries;
    std::optional<ScheduleTemplate> m_template;
};

} // namespace velmo::sales

Q_DECLARE_METATYPE(velmo::sales::ScheduleEntry)
