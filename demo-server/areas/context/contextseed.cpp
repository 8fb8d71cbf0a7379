// The organisation's part of the demo pharmacy: the tenant, its retail chain (two branches) and its
// wholesaler (one depot), their counters, invoice numbering and loyalty settings.
#include "areas.h"
#include "seeder.h"

#include <QJsonObject>

namespace velmo::demo {

namespace {

// Seeds the organisation rows. The ids it stores in m_retail, m_retailBranch1, m_retailBranch2,
// m_wholesale and m_wholesaleBranch are not declared in this class.
class OrganisationSeed : public SeedStep {
public:
    explicit OrganisationSeed(Seeder &seeder)
        : SeedStep(seeder) {}

    // Inserts in order: the tenant, five companies, four counters, two invoice sequences and two
    // loyalty settings. Later inserts need the company ids from earlier ones. It returns false at
    // the first failure.
    bool organisation() {
        // The tenant row uses m_tenant as both its own id and its tenant_id.
        Inserter tenants(m_db, QStringLiteral("tenants"),
                         {QStringLiteral("id"), QStringLiteral("tenant_id"), QStringLiteral("name"),
                          QStringLiteral("status"), QStringLiteral("created_at"),
                          QStringLiteral("updated_at")});
        if (!tenants.insert({m_tenant, m_tenant, QStringLiteral("Kaveri Health Group"),
                             QStringLiteral("active"), m_stamp, m_stamp}))
            return fail(tenants);

        // The value lists in addSite must follow this column order one for one.
        const QStringList columns{QStringLiteral("tenant_id"),
                                  QStringLiteral("company_id"),
                                  QStringLiteral("parent_id"),
                                  QStringLiteral("name"),
                                  QStringLiteral("legal_name"),
                                  QStringLiteral("type"),
                                  QStringLiteral("operation_mode"),
                                  QStringLiteral("status"),
                                  QStringLiteral("location"),
                                  QStringLiteral("address"),
                                  QStringLiteral("city"),
                                  QStringLiteral("state"),
                                  QStringLiteral("state_code"),
                                  QStringLiteral("pincode"),
                                  QStringLiteral("tax_id"),
                                  QStringLiteral("tax_enabled"),
                                  QStringLiteral("pan_number"),
                                  QStringLiteral("owner_name"),
                                  QStringLiteral("email"),
                                  QStringLiteral("phone"),
                                  QStringLiteral("contact_number"),
                                  QStringLiteral("country_code"),
                                  QStringLiteral("currency"),
                                  QStringLiteral("timezone"),
                                  QStringLiteral("preferred_language"),
                                  QStringLiteral("billing_prefix"),
                                  QStringLiteral("metadata"),
                                  QStringLiteral("default_print_format"),
                                  QStringLiteral("footer_note"),
                                  QStringLiteral("created_at"),
                                  QStringLiteral("updated_at")};
        Inserter companies(m_db, QStringLiteral("companies"), columns);

        // parent is 0 for a top-level company, or the id of the company a branch belongs to.
        struct Site {
            QString name, legal, type, mode, address, city, pincode, prefix, print;
            qint64 parent;
        };
        const QString retailPan = pan(m_rng, u'C', u'K');
        // The text after "33" is built from the PAN, and gstinCheckCharacter appends one more
        // character. The same "33" is written to state_code below. Branches reuse their company's
        // tax id and PAN.
        const QString retailGstin = QStringLiteral("33") + retailPan + QStringLiteral("1Z");
        const QString retailTax = retailGstin + gstinCheckCharacter(retailGstin);
        const QString wholesalePan = pan(m_rng, u'F', u'N');
        const QString wholesaleGstin = QStringLiteral("33") + wholesalePan + QStringLiteral("1Z");
        const QString wholesaleTax = wholesaleGstin + gstinCheckCharacter(wholesaleGstin);

        // Returns the new id, or 0 if the follow-up UPDATE fails. A failed insert passes through
        // the inserter's own result.
        auto addSite = [&](const Site &site, const QString &taxId, const QString &panNo,
                           const QString &licence) -> qint64 {
            // Stored as JSON text. The context routes' liftMetadata raises these keys to the top
            // level, except pan_number, which is shadowed by the real column.
            const QJsonObject metadata{
                {QStringLiteral("drug_license_number"), licence},
                {QStringLiteral("fssai_number"), QStringLiteral("124%1").arg(digits(m_rng, 11))},
                {QStringLiteral("pan_number"), panNo},
                {QStringLiteral("smse_number"), QString()},
                {QStringLiteral("pos_settings"),
                 QJsonObject{{QStringLiteral("high_discount_warning_threshold"), 50}}}};
            const qint64 id =
                companies.insert({m_tenant,
                                  site.parent > 0 ? QVariant(site.parent) : QVariant(),
                                  site.parent > 0 ? QVariant(site.parent) : QVariant(),
                                  site.name,
                                  site.legal,
                                  site.type,
                                  site.mode,
                                  QStringLiteral("active"),
                                  site.address,
                                  site.address,
                                  site.city,
                                  QStringLiteral("Tamil Nadu"),
                                  QStringLiteral("33"),
                                  site.pincode,
                                  taxId,
                                  1,
                                  panNo,
                                  demoAccounts().first().name,
                                  QStringLiteral("accounts@%1.example").arg(site.prefix.toLower()),
                                  QStringLiteral("+9144%1").arg(digits(m_rng, 8)),
                                  QStringLiteral("+9198%1").arg(digits(m_rng, 8)),
                                  QStringLiteral("IN"),
                                  QStringLiteral("INR"),
                                  QStringLiteral("Asia/Kolkata"),
                                  QStringLiteral("en"),
                                  site.prefix,
                                  jsonText(metadata),
                                  site.print,
                                  QStringLiteral("Thank you! Get well soon."),
                                  m_stamp,
                                  m_stamp});
            // Sets company_id to the row's own id on top-level companies. For example, Kaveri
            // Medicals with id 1 gets company_id 1, and its branches then carry company_id 1 and
            // parent_id 1.
            if (id > 0 && site.parent <= 0 &&
                !m_db.exec(QStringLiteral("UPDATE companies SET company_id = id WHERE id = ?"), {id}))
                return 0;
            return id;
        };

        // Only the two top-level companies get a licencePair. Each branch gets a single number
        // with a random five-digit suffix.
        m_retail =
            addSite({QStringLiteral("Kaveri Medicals"), QStringLiteral("Kaveri Medicals Private Limited"),
                     QStringLiteral("shop"), QStringLiteral("retail"),
                     QStringLiteral("14, Usman Road, T. Nagar, Chennai - 600017"), QStringLiteral("Chennai"),
                     QStringLiteral("600017"), QStringLiteral("KVM"), QStringLiteral("thermal"), 0},
                    retailTax, retailPan, licencePair(QStringLiteral("TN/CHN")));
        m_retailBranch1 = addSite(
            {QStringLiteral("Kaveri Medicals - T. Nagar"), QStringLiteral("Kaveri Medicals Private Limited"),
             QStringLiteral("shop"), QStringLiteral("retail"),
             QStringLiteral("14, Usman Road, T. Nagar, Chennai - 600017"), QStringLiteral("Chennai"),
             QStringLiteral("600017"), QStringLiteral("KVT"), QStringLiteral("thermal"), m_retail},
            retailTax, retailPan, QStringLiteral("TN/CHN/20B/%1").arg(digits(m_rng, 5)));
        m_retailBranch2 = addSite(
            {QStringLiteral("Kaveri Medicals - Anna Nagar"),
             QStringLiteral("Kaveri Medicals Private Limited"), QStringLiteral("shop"),
             QStringLiteral("retail"), QStringLiteral("AC-52, 2nd Avenue, Anna Nagar, Chennai - 600040"),
             QStringLiteral("Chennai"), QStringLiteral("600040"), QStringLiteral("KVA"), QStringLiteral("a5"),
             m_retail},
            retailTax, retailPan, QStringLiteral("TN/CHN/20B/%1").arg(digits(m_rng, 5)));
        m_wholesale = addSite({QStringLiteral("Nilgiri Pharma Distributors"),
                               QStringLiteral("Nilgiri Pharma Distributors"), QStringLiteral("wholesale"),
                               QStringLiteral("wholesale"),
                               QStringLiteral("7, Mettupalayam Road, R.S. Puram, Coimbatore - 641002"),
                               QStringLiteral("Coimbatore"), QStringLiteral("641002"), QStringLiteral("NPD"),
                               QStringLiteral("a4"), 0},
                              wholesaleTax, wholesalePan, licencePair(QStringLiteral("TN/CBE")));
        m_wholesaleBranch =
            addSite({QStringLiteral("Nilgiri Pharma Distributors - Coimbatore Depot"),
                     QStringLiteral("Nilgiri Pharma Distributors"), QStringLiteral("wholesale"),
                     QStringLiteral("wholesale"),
                     QStringLiteral("7, Mettupalayam Road, R.S. Puram, Coimbatore - 641002"),
                     QStringLiteral("Coimbatore"), QStringLiteral("641002"), QStringLiteral("NPC"),
                     QStringLiteral("a4"), m_wholesale},
                    wholesaleTax, wholesalePan, QStringLiteral("TN/CBE/20B/%1").arg(digits(m_rng, 5)));
        // A zero id means either the insert failed, reported through the inserter, or the
        // company_id UPDATE failed, whose error is read from the database.
        if (!m_retail || !m_retailBranch1 || !m_retailBranch2 || !m_wholesale || !m_wholesaleBranch) {
            if (!companies.ok())
                return fail(companies);
            m_error = m_db.lastError();
            return false;
        }

        Inserter counters(
            m_db, QStringLiteral("counters"),
            {QStringLiteral("tenant_id"), QStringLiteral("company_id"), QStringLiteral("branch_id"),
             QStringLiteral("counter_code"), QStringLiteral("name"), QStringLiteral("device_name"),
             QStringLiteral("location_note"), QStringLiteral("is_active"), QStringLiteral("is_locked"),
             QStringLiteral("created_at"), QStringLiteral("updated_at")});
        // Each tuple holds the company, branch, counter code, name and location note. Every
        // counter belongs to a branch: two at T. Nagar, one at Anna Nagar and one at the depot.
        const QList<std::tuple<qint64, qint64, QString, QString, QString>> counterRows{
            {m_retail, m_retailBranch1, QStringLiteral("TNG-C1"), QStringLiteral("Counter 1"),
             QStringLiteral("Front desk, left")},
            {m_retail, m_retailBranch1, QStringLiteral("TNG-C2"), QStringLiteral("Counter 2"),
             QStringLiteral("Front desk, right")},
            {m_retail, m_retailBranch2, QStringLiteral("ANN-C1"), QStringLiteral("Counter 1"),
             QStringLiteral("Main counter")},
            {m_wholesale, m_wholesaleBranch, QStringLiteral("CBE-D1"), QStringLiteral("Dispatch Desk"),
             QStringLiteral("Order dispatch")}};
        for (const auto &[company, branch, code, name, note] : counterRows) {
            // Every counter is seeded active and unlocked, with the same device name.
            if (!counters.insert({m_tenant, company, branch, code, name, QStringLiteral("Billing PC"), note,
                                  1, 0, m_stamp, m_stamp}))
                return fail(counters);
        }

        Inserter sequences(m_db, QStringLiteral("invoice_sequences"),
                           {QStringLiteral("tenant_id"), QStringLiteral("company_id"),
                            QStringLiteral("prefix"), QStringLiteral("next_number"),
                            QStringLiteral("created_at"), QStringLiteral("updated_at")});
        // Only the two top-level companies get a sequence. Each prefix matches that company's
        // billing_prefix, and numbering starts at 1.
        if (!sequences.insert({m_tenant, m_retail, QStringLiteral("KVM"), 1, m_stamp, m_stamp}) ||
            !sequences.insert({m_tenant, m_wholesale, QStringLiteral("NPD"), 1, m_stamp, m_stamp}))
            return fail(sequences);

        Inserter loyalty(
            m_db, QStringLiteral("loyalty_settings"),
            {QStringLiteral("tenant_id"), QStringLiteral("company_id"), QStringLiteral("is_active"),
             QStringLiteral("min_purchase_amount"), QStringLiteral("amount_per_point"),
             QStringLiteral("points_value"), QStringLiteral("min_redemption_points"),
             QStringLiteral("allow_redemption_as_discount"), QStringLiteral("allow_redemption_for_product"),
             QStringLiteral("max_redemption_per_bill"), QStringLiteral("max_discount_percent_from_loyalty"),
             QStringLiteral("created_at"), QStringLiteral("updated_at")});
        // Retail loyalty is active, with redemption capped at 500 per bill and 20 percent of the
        // discount. Wholesale loyalty is seeded inactive, with both caps NULL.
        if (!loyalty.insert(
                {m_tenant, m_retail, 1, 100.0, 100.0, 1.0, 100, 1, 0, 500, 20.0, m_stamp, m_stamp}) ||
            !loyalty.insert({m_tenant, m_wholesale, 0, 100.0, 100.0, 1.0, 100, 1, 0, QVariant(), QVariant(),
                             m_stamp, m_stamp}))
            return fail(loyalty);
        return true;
    }

    // Retail (Form 20/21) licence numbers of a site.
    QString licencePair(const QString &district) {
        // Two independent random five-digit strings; for example, "TN/CHN" becomes
        // "TN/CHN/20B/12345, 21B/67890".
        const QString first = digits(m_rng, 5);
        const QString second = digits(m_rng, 5);
        return QStringLiteral("%1/20B/%2, 21B/%3").arg(district, first, second);
    }
};

} // namespace

// Runs the whole organisation step inside one Seeder transaction and returns its result.
bool seedOrganisation(Seeder &seeder) {
    OrganisationSeed step(seeder);
    return seeder.inTransaction([&step] { return step.organisation(); });
}

} // namespace velmo::demo
