// The people of the demo pharmacy: walk-in customers, trade parties (a third of them across a state
// border), doctors, and the discount policies of both companies.
#include "areas.h"
#include "seeder.h"

namespace velmo::demo {

namespace {

// Given names that personName draws from; picks are independent, so names repeat across rows and
// are never unique.
const QStringList kFirstNames{
    QStringLiteral("Arun"),       QStringLiteral("Karthik"),  QStringLiteral("Priya"),
    QStringLiteral("Lakshmi"),    QStringLiteral("Murugan"),  QStringLiteral("Senthil"),
    QStringLiteral("Divya"),      QStringLiteral("Meena"),    QStringLiteral("Ravi"),
    QStringLiteral("Suresh"),     QStringLiteral("Anitha"),   QStringLiteral("Kavitha"),
    QStringLiteral("Vignesh"),    QStringLiteral("Prakash"),  QStringLiteral("Deepa"),
    QStringLiteral("Saravanan"),  QStringLiteral("Gayathri"), QStringLiteral("Balaji"),
    QStringLiteral("Revathi"),    QStringLiteral("Ganesh"),   QStringLiteral("Selvi"),
    QStringLiteral("Manikandan"), QStringLiteral("Nandhini"), QStringLiteral("Dinesh"),
    QStringLiteral("Bhuvana"),    QStringLiteral("Ashok"),    QStringLiteral("Sangeetha"),
    QStringLiteral("Rajesh"),     QStringLiteral("Vasanthi"), QStringLiteral("Harish"),
    QStringLiteral("Malathi"),    QStringLiteral("Sathish"),  QStringLiteral("Janani"),
    QStringLiteral("Mohan"),      QStringLiteral("Ilakkiya"), QStringLiteral("Tamilselvan"),
    QStringLiteral("Abdul"),      QStringLiteral("Fathima"),  QStringLiteral("Joseph"),
    QStringLiteral("Mary")};

// Surnames serve twice: as the second half of a person's name and as the first word of a trade
// party's name, such as a surname followed by "Pharmacy".
const QStringList kLastNames{
    QStringLiteral("Kumar"),     QStringLiteral("Raman"),     QStringLiteral("Subramanian"),
    QStringLiteral("Krishnan"),  QStringLiteral("Natarajan"), QStringLiteral("Pandian"),
    QStringLiteral("Rajendran"), QStringLiteral("Shankar"),   QStringLiteral("Velu"),
    QStringLiteral("Arumugam"),  QStringLiteral("Balan"),     QStringLiteral("Chandran"),
    QStringLiteral("Ganesan"),   QStringLiteral("Ismail"),    QStringLiteral("Xavier"),
    QStringLiteral("Sekar"),     QStringLiteral("Mani"),      QStringLiteral("Raja")};

// Street names for address(), which pairs one of them with a door number from m_rng.range(1, 180)
// and one kAreas entry.
const QStringList kStreets{QStringLiteral("Usman Road"),
                           QStringLiteral("Pondy Bazaar"),
                           QStringLiteral("2nd Avenue"),
                           QStringLiteral("Shanthi Colony Main Road"),
                           QStringLiteral("Arcot Road"),
                           QStringLiteral("Gandhi Street"),
                           QStringLiteral("Nehru Nagar 3rd Street"),
                           QStringLiteral("Kamarajar Salai"),
                           QStringLiteral("Bharathiyar Street"),
                           QStringLiteral("Temple Street")};

// Each locality is paired with its postal code, so the code in an address always matches its
// locality; address() indexes into the list because it needs both halves of one pair.
const QList<QPair<QString, QString>> kAreas{
    {QStringLiteral("T. Nagar, Chennai"), QStringLiteral("600017")},
    {QStringLiteral("Anna Nagar, Chennai"), QStringLiteral("600040")},
    {QStringLiteral("Mylapore, Chennai"), QStringLiteral("600004")},
    {QStringLiteral("Velachery, Chennai"), QStringLiteral("600042")},
    {QStringLiteral("Tambaram, Chennai"), QStringLiteral("600045")},
    {QStringLiteral("Porur, Chennai"), QStringLiteral("600116")},
    {QStringLiteral("R.S. Puram, Coimbatore"), QStringLiteral("641002")},
    {QStringLiteral("Gandhipuram, Coimbatore"), QStringLiteral("641012")}};

// Doctor specializations; "General Physician" is the only value that gets the plain MBBS
// qualification in customersAndDoctors, and every other one gets "MBBS, MD".
const QStringList kSpecializations{QStringLiteral("General Physician"), QStringLiteral("Paediatrics"),
                                   QStringLiteral("Cardiology"),        QStringLiteral("Diabetology"),
                                   QStringLiteral("Dermatology"),       QStringLiteral("Orthopaedics"),
                                   QStringLiteral("Gynaecology"),       QStringLiteral("ENT"),
                                   QStringLiteral("Pulmonology"),       QStringLiteral("Psychiatry")};

// Other states' GST codes for out-of-state parties: Karnataka, Kerala, Puducherry, Telangana, Andhra Pradesh.
const QStringList kOtherStates{QStringLiteral("29"), QStringLiteral("32"), QStringLiteral("34"),
                               QStringLiteral("36"), QStringLiteral("37")};

// Seed step that fills customers, doctors and discount_policies for the tenant's retail and
// wholesale companies, drawing every random value from m_rng and reading the seeder's shared
// phones set and subcategories map through m_seeder.
class PeopleSeed : public SeedStep {
public:
    // The Seeder is handed to SeedStep, which is how m_seeder, the random source and the ids used
    // below reach this step.
    explicit PeopleSeed(Seeder &seeder)
        : SeedStep(seeder) {}

    // Builds "First Last" from the two pools; walk-in customers use it directly, and doctors use
    // it with a "Dr. " prefix.
    QString personName() {
        QString name = m_rng.pick(kFirstNames);
        name += u' ';
        name += m_rng.pick(kLastNames);
        return name;
    }

    // Draws a leading digit from range(6, 9) followed by 9 random digits, giving a 10-digit
    // number, and redraws until the number is absent from the seeder-wide phones set.
    QString uniquePhone() {
        QString phone;
        do {
            phone = QString::number(m_rng.range(6, 9));
            phone += digits(m_rng, 9);
        } while (m_seeder.phones.contains(phone));
        // Registering the number here, rather than in the callers, stops every later customer or
        // doctor in the same seeding run from reusing it.
        m_seeder.phones.insert(phone);
        return phone;
    }

    // Formats "door, street, locality - postcode"; for example door 42 in the first kAreas entry
    // gives "42, <street>, T. Nagar, Chennai - 600017".
    QString address() {
        // Indexes run from 0 to size - 1, so the upper bound passed to range is treated as
        // reachable.
        const auto &area = kAreas.at(m_rng.range(0, int(kAreas.size()) - 1));
        // The first arg fills %1 with the door number; the three strings in the second call fill
        // %2, %3 and %4 in order.
        return QStringLiteral("%1, %2, %3 - %4")
            .arg(m_rng.range(1, 180))
            .arg(m_rng.pick(kStreets), area.first, area.second);
    }

    // Writes 200 customer rows and then 50 doctor rows, stopping at the first rejected insert with
    // fail(); seedCustomers runs it before policies, inside inTransaction.
    bool customersAndDoctors() {
        // Values are passed by position, so each insert below must list them in exactly this
        // column order.
        Inserter customers(m_db, QStringLiteral("customers"),
                           {QStringLiteral("tenant_id"),
                            QStringLiteral("company_id"),
                            QStringLiteral("name"),
                            QStringLiteral("phone"),
                            QStringLiteral("email"),
                            QStringLiteral("address"),
                            QStringLiteral("tax_id"),
                            QStringLiteral("customer_type"),
                            QStringLiteral("drug_license_number"),
                            QStringLiteral("allow_credit"),
                            QStringLiteral("credit_limit"),
                            QStringLiteral("credit_days"),
                            QStringLiteral("status"),
                            QStringLiteral("member_since"),
                            QStringLiteral("age"),
                            QStringLiteral("loyalty_points"),
                            QStringLiteral("number_of_visits"),
                            QStringLiteral("number_of_orders"),
                            QStringLiteral("membership_id"),
                            QStringLiteral("created_at"),
                            QStringLiteral("updated_at")});
        // Second words for trade party names.
        const QStringList partyKinds{QStringLiteral("Medicals"), QStringLiteral("Pharmacy"),
                                     QStringLiteral("Clinic"), QStringLiteral("Nursing Home"),
                                     QStringLiteral("Drug House")};
        // The index i also supplies the email suffix and the membership number, which keeps both
        // distinct per row even when names repeat.
        for (int i = 0; i < 200; ++i) {
            // 160 walk-in customers and 10 parties at the retail company; 30 trade buyers at the wholesaler.
            const bool wholesaleCompany = i >= 170;
            // party covers both index ranges, so every row at the wholesale company is also a
            // party.
            const bool party = i >= 160;
            // Parties overwrite this name below, but the call still advances m_rng; removing it
            // would shift every later random value.
            QString name = personName();
            // taxId and licence stay null QVariants for walk-ins, because only the party branch
            // assigns them.
            QVariant taxId;
            QVariant licence;
            if (party) {
                name = m_rng.pick(kLastNames);
                name += u' ';
                name += m_rng.pick(partyKinds);
                // A third of the parties are across a state border, so their bills carry IGST.
                const QString state = m_rng.chance(0.33) ? m_rng.pick(kOtherStates) : QStringLiteral("33");
                // The GSTIN is built from the chosen state code, the letter 'F' and the first
                // character of the party name; the name always has at least "<surname> <kind>", so
                // at(0) exists.
                taxId = gstin(m_rng, state, u'F', name.at(0));
                // The licence reads "<prefix>/20B/<6 digits>"; the prefix is "TN" when the state
                // is "33", the in-state code, and "DL" for any kOtherStates code.
                licence =
                    QStringLiteral("%1/20B/%2")
                        .arg(state == u"33" ? QStringLiteral("TN") : QStringLiteral("DL"), digits(m_rng, 6));
            }
            // Every row gets a unique phone, parties included.
            const QString phone = uniquePhone();
            // member_since falls between 0 and 1095 days before today's date.
            const QDate since = m_now.date().addDays(-m_rng.range(0, 3 * 365));
            // About half the rows get an email made from the lower-cased first word of the name
            // plus i + 1. The rest get an empty string, which is passed as a null QVariant below.
            const QString email =
                m_rng.chance(0.5)
                    ? QStringLiteral("%1.%2@mail.example").arg(name.section(u' ', 0, 0).toLower()).arg(i + 1)
                    : QString();
            // Parties get allow_credit 1, a limit of range(5, 40) × 5000 (25,000 to 200,000), and
            // 15, 30 or 45 credit days, with no age and no loyalty points. Walk-ins get zeros.
            // About 95% get status 1, the only status bulkSync sends. The membership id is the
            // company prefix plus i + 1 padded to five digits: i = 0 gives "KVM-00001" and i = 170
            // gives "NPD-00171".
            if (!customers.insert({m_tenant,
                                   wholesaleCompany ? m_wholesale : m_retail,
                                   name,
                                   phone,
                                   email.isEmpty() ? QVariant() : QVariant(email),
                                   address(),
                                   taxId,
                                   party ? QStringLiteral("wholesale") : QStringLiteral("retail"),
                                   licence,
                                   party ? 1 : 0,
                                   party ? double(m_rng.range(5, 40) * 5000) : 0.0,
                                   party ? m_rng.pick(QList<int>{15, 30, 45}) : 0,
                                   m_rng.chance(0.95) ? 1 : 0,
                                   since.toString(Qt::ISODate),
                                   party ? QVariant() : QVariant(m_rng.range(18, 85)),
                                   party ? 0 : m_rng.range(0, 3000),
                                   m_rng.range(1, 60),
                                   m_rng.range(1, 45),
                                   QStringLiteral("%1-%2")
                                       .arg(wholesaleCompany ? QStringLiteral("NPD") : QStringLiteral("KVM"))
                                       .arg(i + 1, 5, 10, QLatin1Char('0')),
                                   m_stamp,
                                   m_stamp}))
                return fail(customers);
        }

        // Doctors are inserted the same way, with values listed by position in this column order.
        Inserter doctors(m_db, QStringLiteral("doctors"),
                         {QStringLiteral("tenant_id"), QStringLiteral("company_id"), QStringLiteral("name"),
                          QStringLiteral("registration_no"), QStringLiteral("specialization"),
                          QStringLiteral("qualification"), QStringLiteral("phone"),
                          QStringLiteral("commission_percentage"), QStringLiteral("address"),
                          QStringLiteral("status"), QStringLiteral("created_at"),
                          QStringLiteral("updated_at")});
        const QStringList commissions{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("5"),
                                      QStringLiteral("7.5"), QStringLiteral("10")};
        // Holds the registration numbers already used in this run so that the 50 doctors never
        // share one.
        QSet<QString> registrations;
        for (int i = 0; i < 50; ++i) {
            QString registration;
            do {
                // The retry loop works like uniquePhone; there are 120,000 possible numbers for 50
                // doctors.
                registration = QStringLiteral("TNMC %1").arg(m_rng.range(40000, 159999));
            } while (registrations.contains(registration));
            registrations.insert(registration);
            const QString specialization = m_rng.pick(kSpecializations);
            const QString qualification =
                specialization == u"General Physician" ? QStringLiteral("MBBS") : QStringLiteral("MBBS, MD");
            // The join time falls 0 to 900 days before m_now and is stored as created_at, while
            // updated_at gets the common seed stamp.
            const QDateTime joined = m_now.addDays(-m_rng.range(0, 900));
            // Doctors 0 to 44 go to the retail company and 45 to 49 to the wholesaler. About 90%
            // are "Active", the only status bulkSync sends to the counter.
            if (!doctors.insert({m_tenant, i < 45 ? m_retail : m_wholesale,
                                 QString(QStringLiteral("Dr. ") + personName()), registration, specialization,
                                 qualification, uniquePhone(), m_rng.pick(commissions).toDouble(), address(),
                                 m_rng.chance(0.9) ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                                 joined.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), m_stamp}))
                return fail(doctors);
        }
        return true;
    }

    // Inserts eight discount policies across the two companies; the product-scoped one is skipped
    // when there is no seeded product.
    bool policies() {
        Inserter policies(m_db, QStringLiteral("discount_policies"),
                          {QStringLiteral("tenant_id"), QStringLiteral("company_id"),
                           QStringLiteral("scope_type"), QStringLiteral("product_type"),
                           QStringLiteral("category_id"), QStringLiteral("product_id"),
                           QStringLiteral("discount_type"), QStringLiteral("discount_value"),
                           QStringLiteral("min_discount_percent"), QStringLiteral("max_discount_percent"),
                           QStringLiteral("is_active"), QStringLiteral("priority"),
                           QStringLiteral("created_at"), QStringLiteral("updated_at")});
        // A null value for the scope columns a row does not use, such as category_id on a
        // product_type policy.
        const QVariant none;
        // Each row fills the first 12 columns; the two timestamps are appended in the loop.
        // Priorities rise from 5 to 70, and bulkSync sends active policies ordered by priority and
        // then id. The Baby Food row has is_active 0, so bulkSync never includes it.
        const QList<QVariantList> rows{
            {m_tenant, m_retail, QStringLiteral("product"), none, none,
             m_firstProduct > 0 ? QVariant(m_firstProduct) : none, QStringLiteral("flat"), 10.0, 0.0, 0.0, 1,
             5},
            {m_tenant, m_retail, QStringLiteral("category"), none,
             m_seeder.subcategories.value(QStringLiteral("Vitamins & Minerals")), none,
             QStringLiteral("percentage"), 8.0, 0.0, 12.0, 1, 30},
            {m_tenant, m_retail, QStringLiteral("category"), none,
             m_seeder.subcategories.value(QStringLiteral("Skin Care")), none, QStringLiteral("percentage"),
             5.0, 0.0, 10.0, 1, 40},
            {m_tenant, m_retail, QStringLiteral("product_type"), QStringLiteral("generic"), none, none,
             QStringLiteral("percentage"), 10.0, 5.0, 20.0, 1, 50},
            {m_tenant, m_retail, QStringLiteral("product_type"), QStringLiteral("branded"), none, none,
             QStringLiteral("percentage"), 5.0, 0.0, 10.0, 1, 60},
            {m_tenant, m_retail, QStringLiteral("category"), none,
             m_seeder.subcategories.value(QStringLiteral("Baby Food")), none, QStringLiteral("percentage"),
             3.0, 0.0, 5.0, 0, 70},
            {m_tenant, m_wholesale, QStringLiteral("product_type"), QStringLiteral("generic"), none, none,
             QStringLiteral("percentage"), 15.0, 5.0, 25.0, 1, 50},
            {m_tenant, m_wholesale, QStringLiteral("product_type"), QStringLiteral("branded"), none, none,
             QStringLiteral("percentage"), 8.0, 0.0, 12.0, 1, 60}};
        // row is a copy, so appending the stamps leaves the const list untouched.
        for (QVariantList row : rows) {
            row << m_stamp << m_stamp;
            // With no positive m_firstProduct the product-scoped row would have no product_id, so
            // it is skipped. Appending the stamps first does not affect the check on index 2.
            if (m_firstProduct <= 0 && row.at(2).toString() == u"product")
                continue;
            if (!policies.insert(row))
                return fail(policies);
        }
        return true;
    }
};

} // namespace

// Seeds people and policies in a single inTransaction call; && skips policies() when
// customersAndDoctors() returns false.
bool seedCustomers(Seeder &seeder) {
    // The step lives on the stack and the lambda captures it by reference, so inTransaction's call
    // runs while step is still in scope.
    PeopleSeed step(seeder);
    return seeder.inTransaction([&step] { return step.customersAndDoctors() && step.policies(); });
}

} // namespace velmo::demo
