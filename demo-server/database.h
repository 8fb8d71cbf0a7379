#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcDemoSql)

namespace velmo::demo {

// How a column travels between SQLite and JSON. SQLite itself is loosely typed, so the declared type
// here decides what a client sees: 0/1 becomes false/true for Bool, JSON text becomes a value for Json.
enum class ColumnType { Int, Real, Text, Bool, Json };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    QJsonValue defaultValue = QJsonValue::Undefined; // applied on insert when the body has no value
    int since = 1;                                   // the migration step that added the column
};

// Every table has the implicit columns id, tenant_id, company_id, created_at and updated_at in addition
// to the ones listed here; the rule "every row belongs to a tenant" is therefore structural.
struct TableSpec {
    QString name;
    QList<Column> columns;
    QStringList indexes; // "CREATE INDEX ..." statements, run after the table exists

    const Column *column(QStringView name) const;
    QStringList columnNames() const;
};

bool isImplicitColumn(QStringView name);
std::optional<ColumnType> implicitColumnType(QStringView name);

// Converts a SQLite value of the given type into its JSON form.
QJsonValue toJson(ColumnType type, const QVariant &value);
// Converts a JSON value from a request body into a bindable value; nullopt when the value does not fit
// the column (a word where a number belongs), which callers turn into a 422.
std::optional<QVariant> fromJson(ColumnType type, const QJsonValue &value);

// The one place SQL runs. Statements are always prepared and every value is bound; SQL text is only
// ever assembled from constants of this program, never from request input.
class Database {
public:
    explicit Database(QString connectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool open(const QString &file, QString *error);
    void close();
    QSqlDatabase handle() const;

    // Runs one statement with positional values. On failure logs the driver's text and returns nullopt.
    std::optional<QSqlQuery> exec(const QString &sql, const QVariantList &args = {});
    // First column of the first row, or an invalid QVariant when there is none (or on failure).
    QVariant scalar(const QString &sql, const QVariantList &args = {});
    // Runs an INSERT and answers the new row's id, read back through `RETURNING id` (SQLite from 3.35
    // and PostgreSQL both take it, where a driver's last-insert id is SQLite's alone); 0 on failure.
    qint64 insert(const QString &sql, const QVariantList &args = {});
    bool ok() const { return m_lastError.isEmpty(); }
    QString lastError() const { return m_lastError; }

    // Rows of a query as JSON, typed by the table spec where a column is known to it.
    QJsonObject rowToJson(const QSqlQuery &query, const TableSpec *spec,
                          const QHash<QString, ColumnType> &extraTypes = {}) const;

    // The number of the last migration step applied to the file (0: none).
    int schemaVersion();
    bool setSchemaVersion(int version);
    // Whether the file holds any table at all.
    bool hasTables();

    bool beginTransaction();
    bool commit();
    bool rollback();

private:
    QString m_connectionName;
    QString m_lastError;
};

// Leaving the scope without commit() rolls the work back, so an early return on a refused sale can
// never leave half of it written.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();

private:
    Database &m_db;
    bool m_active = false;
    bool m_done = false;
};

// A WHERE clause assembled from trusted SQL fragments with positional values kept in order.
struct Where {
    QStringList clauses;
    QVariantList args;

    void add(const QString &clause, const QVariantList &values = {}) {
        clauses << clause;
        args << values;
    }
    QString sql() const {
        return clauses.isEmpty() ? QString() : QStringLiteral(" WHERE ") + clauses.join(u" AND ");
    }
};

// Escapes LIKE wildcards so that a search for "50%" finds the text 50% and not everything.
QString likeContains(const QString &text);
QString likePrefix(const QString &text);
// A case-blind match of `expr` against one bound pattern (likeContains/likePrefix). SQLite's LIKE
// ignores case and PostgreSQL's minds it, so both sides are lowered: the same rows in either.
QString likeClause(const QString &expr);

} // namespace velmo::demo
