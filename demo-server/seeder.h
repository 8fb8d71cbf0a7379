#pragma once

// The kit every area's seed step writes its part of the demo pharmacy with: one random sequence shared
// by all steps (so the same options always give the same rows), a prepared insert per table, and the
// rows earlier steps made that later ones build on. The steps themselves live in their areas'
// folders (areas/<area>/<area>seed.cpp) and are listed, in order, by areas.cpp.

#include "core/money.h"
#include "database.h"
#include "seed.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace velmo::demo {

// splitmix64: small, fast, and the same sequence on every platform and standard library (unlike the
// distributions of <random>), which is what makes the seed reproducible.
class Rng {
public:
    explicit Rng(quint64 seed)
        : m_state(seed) {}
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Inclusive range.
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    double real(double lo, double hi) { return lo + (hi - lo) * (double(next() >> 11) / double(1ULL << 53)); }
    bool chance(double p) { return real(0, 1) < p; }
    template <typename T>
    const T &pick(const QList<T> &list) {
        return list.at(range(0, int(list.size()) - 1));
    }

private:
    quint64 m_state;
};

inline QString digits(Rng &rng, int count) {
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + rng.range(0, 9));
    return s;
}

inline QString letters(Rng &rng, int count) {
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'A' + rng.range(0, 25));
    return s;
}

// Each draw is its own statement: the order in which operands of one expression are evaluated is
// unspecified, and the sequence must not depend on the compiler.
inline QString pan(Rng &rng, QChar entity, QChar initial) {
    QString value = letters(rng, 3);
    value += entity;
    value += initial.toUpper();
    value += digits(rng, 4);
    value += letters(rng, 1);
    return value;
}

inline QString gstin(Rng &rng, const QString &stateCode, QChar entity, QChar initial) {
    const QString first14 = stateCode + pan(rng, entity, initial) + QStringLiteral("1Z");
    return first14 + gstinCheckCharacter(first14);
}

// Money is rounded by the client's rule, like every figure the server stores.
inline double money(double value) {
    return core::r2(value);
}

// Prices on a pharmacy shelf end in whole or half rupees.
inline double shelfPrice(double value) {
    return std::max(1.0, std::round(value * 2.0) / 2.0);
}

inline QString lastDayOfMonth(const QDate &anyDay) {
    return QDate(anyDay.year(), anyDay.month(), anyDay.daysInMonth()).toString(Qt::ISODate);
}

// A prepared INSERT reused for every row of a table.
class Inserter {
public:
    Inserter(Database &db, const QString &tableName, const QStringList &columns)
        : m_query(db.handle())
        , m_count(int(columns.size())) {
        m_query.setForwardOnly(true);
        const QStringList marks(columns.size(), QStringLiteral("?"));
        m_ok = m_query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id")
                                   .arg(tableName, columns.join(u", "), marks.join(u", ")));
        if (!m_ok)
            m_error = m_query.lastError().text();
    }
    // Returns the new row's id, or 0 on failure.
    qint64 insert(const QVariantList &values) {
        if (!m_ok)
            return 0;
        Q_ASSERT(values.size() == m_count);
        for (int i = 0; i < m_count; ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec() || !m_query.next()) {
            m_ok = false;
            m_error = m_query.lastError().text();
            return 0;
        }
        const qint64 id = m_query.value(0).toLongLong();
        // Ends the statement (it stays prepared), so that a commit right after it finds nothing running.
        m_query.finish();
        return id;
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QSqlQuery m_query;
    int m_count;
    bool m_ok = false;
    QString m_error;
};

inline QString jsonText(const QJsonValue &value) {
    return fromJson(ColumnType::Json, value).value_or(QVariant()).toString();
}

// The state of one seeding: the database, the shared random sequence and clock, and the ids later steps
// need. Each step runs in its own transaction (inTransaction) and leaves the reason of a failure in
// `errorText`.
class Seeder {
public:
    Seeder(Database &database, const SeedOptions &seedOptions);

    Database &db;
    const SeedOptions options;
    Rng rng;
    const QDateTime now;
    const QString stamp; // created_at and updated_at of every seeded row
    QString errorText;

    // Written by the organisation's step.
    const qint64 tenant = 1;
    qint64 retail = 0, retailBranch1 = 0, retailBranch2 = 0, wholesale = 0, wholesaleBranch = 0;
    // Written by the catalogue's step.
    qint64 firstProduct = 0;
    QHash<QString, qint64> subcategories; // name -> id
    // Phone numbers given out so far: every person's is their own.
    QSet<QString> phones;

    template <typename Fn>
    bool inTransaction(Fn fn) {
        if (step(QStringLiteral("BEGIN")) && fn() && step(QStringLiteral("COMMIT")))
            return true;
        db.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    bool step(const QString &sql);
    bool fail(const Inserter &inserter);
    // Lets the query planner see the seeded tables.
    bool finish() { return step(QStringLiteral("ANALYZE")); }
};

// The base of an area's seed step: the seeder's state under the names the step's code uses.
class SeedStep {
protected:
    explicit SeedStep(Seeder &seeder)
        : m_seeder(seeder)
        , m_db(seeder.db)
        , m_options(seeder.options)
        , m_rng(seeder.rng)
        , m_now(seeder.now)
        , m_stamp(seeder.stamp)
        , m_error(seeder.errorText)
        , m_tenant(seeder.tenant)
        , m_retail(seeder.retail)
        , m_retailBranch1(seeder.retailBranch1)
        , m_retailBranch2(seeder.retailBranch2)
        , m_wholesale(seeder.wholesale)
        , m_wholesaleBranch(seeder.wholesaleBranch)
        , m_firstProduct(seeder.firstProduct) {}

    template <typename Fn>
    bool inTransaction(Fn fn) {
        return m_seeder.inTransaction(fn);
    }
    bool step(const QString &sql) { return m_seeder.step(sql); }
    bool fail(const Inserter &inserter) { return m_seeder.fail(inserter); }

    Seeder &m_seeder;
    Database &m_db;
    const SeedOptions &m_options;
    Rng &m_rng;
    const QDateTime &m_now;
    const QString &m_stamp;
    QString &m_error;
    const qint64 &m_tenant;
    qint64 &m_retail, &m_retailBranch1, &m_retailBranch2, &m_wholesale, &m_wholesaleBranch;
    qint64 &m_firstProduct;
};

// The seed steps of the areas, each defined in its area's folder and named in its `Area`.
bool seedOrganisation(Seeder &seeder);     // areas/context: tenant, companies, branches, counters, settings
bool seedSignIns(Seeder &seeder);          // areas/auth: employees and the demo sign-ins
bool seedCatalogue(Seeder &seeder);        // areas/catalogue: categories, products and their batches
bool seedCustomers(Seeder &seeder);        // areas/people: customers, doctors and discount policies
bool seedCounterBills(Seeder &seeder);     // areas/pos: three weeks of the counter's bills
bool seedSalesReturns(Seeder &seeder);     // areas/salesdocs: a couple of goods returned
bool seedCustomerReceipts(Seeder &seeder); // areas/customers: trade parties paying for their credit bills
bool seedPurchases(Seeder &seeder);        // areas/purchases: suppliers, their bills and payments

} // namespace velmo::demo
