/*
 * Wraps one named Qt SQLite connection and converts values between JSON and SQL by column type.
 * exec prepares and binds positional values and records the last error, and insert, scalar and the
 * transaction calls all go through it. rowToJson chooses each column's type from the TableSpec,
 * then the implicit columns, then the extra types, before falling back to SQLite's storage class.
 * Transaction begins on construction and rolls back on destruction unless commit succeeded.
 */
#include "database.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlRecord>

#include <cmath>

Q_LOGGING_CATEGORY(lcDemoSql, "velmo.demo.sql")

namespace velmo::demo {

// This is a linear search by exact name; it gives nullptr when the table does not declare the
// column.
const Column *TableSpec::column(QStringView columnName) const {
    for (const Column &c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

QStringList TableSpec::columnNames() const {
    QStringList names;
    names.reserve(columns.size());
    for (const Column &c : columns)
        names << c.name;
    return names;
}

bool isImplicitColumn(QStringView name) {
    return implicitColumnType(name).has_value();
}

// These columns are typed even when a TableSpec does not list them.
std::optional<ColumnType> implicitColumnType(QStringView name) {
    if (name == u"id" || name == u"tenant_id" || name == u"company_id")
        return ColumnType::Int;
    if (name == u"created_at" || name == u"updated_at")
        return ColumnType::Text;
    return std::nullopt;
}

QJsonValue toJson(ColumnType type, const QVariant &value) {
    // An invalid value or SQL NULL becomes JSON null, whatever the type.
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (type) {
    case ColumnType::Int:
        return QJsonValue(value.toLongLong());
    case ColumnType::Real:
        return QJsonValue(value.toDouble());
    case ColumnType::Text:
        return QJsonValue(value.toString());
    case ColumnType::Bool:
        // Text reads as true only for "1" or "true" in any case; a number reads as true when it is
        // nonzero.
        if (value.typeId() == QMetaType::QString)
            return QJsonValue(value.toString() == u"1" ||
                              value.toString().compare(u"true", Qt::CaseInsensitive) == 0);
        return QJsonValue(value.toLongLong() != 0);
    case ColumnType::Json: {
        const QByteArray text = value.toString().toUtf8();
        if (text.isEmpty())
            return QJsonValue::Null;
        // Wrapped so that scalars (a JSON string or number) parse as well as objects and lists.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]"));
        if (!doc.isArray() || doc.array().isEmpty())
            return QJsonValue::Null;
        return doc.array().first();
    }
    }
    return QJsonValue::Null;
}

// Objects and arrays give nullopt. Strings are trimmed and must parse to a finite number.
static std::optional<double> numberFrom(const QJsonValue &value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<QVariant> fromJson(ColumnType type, const QJsonValue &value) {
    // QVariant() means store NULL, while nullopt means the value is refused.
    if (value.isNull() || value.isUndefined())
        return QVariant();
    // A blank string stores NULL for Int and Real but 0 for Bool.
    const bool blank = value.isString() && value.toString().trimmed().isEmpty();
    switch (type) {
    case ColumnType::Int: {
        if (blank)
            return QVariant();
        const auto n = numberFrom(value);
        // The limit 9e15 stays within the range of integers that a double holds exactly. 3, 3.0
        // and "3" pass; 3.5 is refused.
        if (!n || std::abs(*n) > 9.0e15 || std::floor(*n) != *n)
            return std::nullopt;
        return QVariant(static_cast<qlonglong>(*n));
    }
    case ColumnType::Real: {
        if (blank)
            return QVariant();
        const auto n = numberFrom(value);
        if (!n)
            return std::nullopt;
        return QVariant(*n);
    }
    case ColumnType::Text:
        if (value.isString())
            return QVariant(value.toString());
        if (value.isDouble()) {
            const double d = value.toDouble();
            // A whole number such as 12.0 becomes "12"; any other number keeps 15 significant
            // digits, so 0.1 becomes "0.1".
            if (std::floor(d) == d && std::abs(d) < 9.0e15)
                return QVariant(QString::number(static_cast<qlonglong>(d)));
            return QVariant(QString::number(d, 'g', 15));
        }
        if (value.isBool())
            return QVariant(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return std::nullopt;
    case ColumnType::Bool: {
        if (value.isBool())
            return QVariant(value.toBool() ? 1 : 0);
        if (value.isDouble())
            return QVariant(value.toDouble() != 0.0 ? 1 : 0);
        if (value.isString()) {
            const QString s = value.toString().trimmed().toLower();
            if (s == u"1" || s == u"true" || s == u"yes" || s == u"on" || s == u"active")
                return QVariant(1);
            // Any other word, such as "maybe", is refused.
            if (s.isEmpty() || s == u"0" || s == u"false" || s == u"no" || s == u"off" || s == u"inactive")
                return QVariant(0);
        }
        return std::nullopt;
    }
    case ColumnType::Json: {
        QJsonArray wrapper{value};
        QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
        // Wrapping lets a lone string or number be serialised; the compact form ["abc"] becomes
        // "abc" with its quotes.
        text = text.mid(1, text.size() - 2); // strip the wrapping brackets
        return QVariant(QString::fromUtf8(text));
    }
    }
    return std::nullopt;
}

Database::Database(QString connectionName)
    : m_connectionName(std::move(connectionName)) {}

Database::~Database() {
    close();
}

bool Database::open(const QString &file, QString *error) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // An empty name opens a private in-memory database for this connection.
        db.setDatabaseName(file.isEmpty() ? QStringLiteral(":memory:") : file);
        if (!db.open()) {
            if (error)
                *error = QStringLiteral("Cannot open %1: %2").arg(file, db.lastError().text());
            return false;
        }
    }
    // WAL lets a reader (a test, an inspection tool) look at the file while the server writes;
    // NORMAL is durable across application crashes, which is all a demo needs.
    const QStringList pragmas{
        QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
        QStringLiteral("PRAGMA foreign_keys=ON"), QStringLiteral("PRAGMA busy_timeout=5000")};
    for (const QString &pragma : pragmas) {
        if (!exec(pragma)) {
            if (error)
                *error = m_lastError;
            return false;
        }
    }
    return true;
}

// The version lives in the file's header (SQLite's user_version), so a copied file carries it.
int Database::schemaVersion() {
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

bool Database::setSchemaVersion(int version) {
    // PRAGMA takes no bound value; the number is this program's own constant.
    return exec(QStringLiteral("PRAGMA user_version=%1").arg(version)).has_value();
}

bool Database::hasTables() {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")).toInt() > 0;
}

void Database::close() {
    // Closing is a no-op when nothing was registered, so the destructor after a failed or skipped
    // open does nothing.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The handle lives in its own scope so that no copy of it remains when removeDatabase
        // runs.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_connectionName, false);
}

std::optional<QSqlQuery> Database::exec(const QString &sql, const QVariantList &args) {
    QSqlQuery query(handle());
    // A forward-only query can only advance, so callers read each row as next() reaches it.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        m_lastError = query.lastError().text();
        qCWarning(lcDemoSql).noquote() << "prepare failed:" << m_lastError << "in" << sql;
        return std::nullopt;
    }
    // Values bind in order to the ? placeholders.
    for (const QVariant &value : args)
        query.addBindValue(value);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        qCWarning(lcDemoSql).noquote() << "exec failed:" << m_lastError << "in" << sql;
        return std::nullopt;
    }
    // m_lastError is cleared on success, so it always describes the latest call.
    m_lastError.clear();
    return query;
}

qint64 Database::insert(const QString &sql, const QVariantList &args) {
    // This works only for a single INSERT without its own RETURNING clause or trailing semicolon.
    // A failure gives 0, which is never a real id here.
    auto query = exec(sql + QStringLiteral(" RETURNING id"), args);
    if (!query)
        return 0;
    const qint64 id = query->next() ? query->value(0).toLongLong() : 0;
    // Ends the statement here, so that a commit right after it finds nothing still running.
    query->finish();
    return id;
}

// No row and a failed query both give an invalid value; resolveScope tells them apart with ok().
QVariant Database::scalar(const QString &sql, const QVariantList &args) {
    auto query = exec(sql, args);
    if (!query || !query->next())
        return QVariant();
    return query->value(0);
}

QJsonObject Database::rowToJson(const QSqlQuery &query, const TableSpec *spec,
                                const QHash<QString, ColumnType> &extraTypes) const {
    QJsonObject row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const QVariant value = query.value(i);
        std::optional<ColumnType> type;
        // The spec's declared type wins over the implicit columns, which win over extraTypes.
        if (spec) {
            if (const Column *c = spec->column(name))
                type = c->type;
        }
        if (!type)
            type = implicitColumnType(name);
        if (!type) {
            auto it = extraTypes.constFind(name);
            if (it != extraTypes.constEnd())
                type = it.value();
        }
        if (type) {
            row.insert(name, toJson(*type, value));
            continue;
        }
        // Computed columns without a declared type keep SQLite's own storage class.
        if (value.isNull())
            row.insert(name, QJsonValue::Null);
        else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            row.insert(name, value.toLongLong());
        else if (value.typeId() == QMetaType::Double)
            row.insert(name, value.toDouble());
        else
            row.insert(name, value.toString());
    }
    return row;
}

bool Database::beginTransaction() {
    // IMMEDIATE takes the write lock at BEGIN, so contention surfaces there, within busy_timeout,
    // rather than midway through the writes.
    return exec(QStringLiteral("BEGIN IMMEDIATE")).has_value();
}

bool Database::commit() {
    return exec(QStringLiteral("COMMIT")).has_value();
}

bool Database::rollback() {
    return exec(QStringLiteral("ROLLBACK")).has_value();
}

Transaction::Transaction(Database &db)
    : m_db(db) {
    // When BEGIN fails, m_active stays false, commit returns false and the destructor does not
    // roll back.
    m_active = m_db.beginTransaction();
}

Transaction::~Transaction() {
    // The transaction rolls back when commit was never called or when commit failed.
    if (m_active && !m_done)
        m_db.rollback();
}

// A second commit returns false.
bool Transaction::commit() {
    if (!m_active || m_done)
        return false;
    m_done = m_db.commit();
    return m_done;
}

static QString escapeLike(const QString &text) {
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        // Each backslash, % and _ gets a backslash in front of it, so "50%_a" becomes "50\%\_a".
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// The pattern matches the text anywhere in the value.
QString likeContains(const QString &text) {
    return u'%' + escapeLike(text) + u'%';
}

QString likePrefix(const QString &text) {
    return escapeLike(text) + u'%';
}

QString likeClause(const QString &expr) {
    // The ESCAPE character is the backslash that escapeLike inserts. lower() on both sides makes
    // the match ignore case.
    return QStringLiteral("lower(%1) LIKE lower(?) ESCAPE '\\'").arg(expr);
}

} // namespace velmo::demo
