#pragma once

#include "backend.h"

#include <memory>
#include <optional>

namespace velmo::demo {

enum class Scope {
    Tenant,  // visible to the whole tenant (catalogue, company structure)
    Company, // visible only inside the company of the request (stock, customers, bills)
};

enum class FilterKind { Exact, Like, Bool, Custom };

// One accepted filters[key]. `expr` is trusted SQL naming a column of the query; the value is always bound.
struct Filter {
    QString expr;
    FilterKind kind = FilterKind::Exact;
    std::function<void(const RequestContext &, Where &, const QString &value)> custom = {};
};

// A plain resource: one table, the list conventions and the base verbs. Anything in here that is SQL is
// a constant of this program; request input only ever reaches the database as a bound value.
struct Resource {
    QString path;  // "/customers"
    QString table; // "customers"
    QString label; // "Customer", used in messages
    Scope scope = Scope::Company;
    // Rows of the shared tenant carrying this flag are visible to every tenant but read-only to them.
    QString sharedFlag;

    QStringList required;
    QStringList readOnly; // columns a client cannot write
    // Inclusive bounds of numeric columns; a value outside answers 422 naming the column.
    struct Bounds {
        double min;
        double max;
    };
    QHash<QString, Bounds> bounds;
    // Columns only a user with `privilegedPermission` may set; for anyone else they are dropped from
    // the body (the stored value, or the column's default, stays).
    QStringList privilegedColumns;
    QString privilegedPermission;
    QStringList searchColumns;
    // Replaces the plain "column LIKE" search over searchColumns when a table needs a cheaper plan.
    std::function<void(Where &, const QString &term)> searchClause = {};
    QHash<QString, Filter> filters;
    QStringList queryFilters;      // filter keys also accepted as plain query parameters (?company_id=3)
    QList<QStringList> uniqueKeys; // each a set of columns unique inside the scope; a clash answers 409
    QString orderBy = QStringLiteral("t.id DESC");
    bool pagedByDefault = true; // false: a plain list unless page or per_page is asked for

    QString joins;       // trusted SQL, without values
    QString selectExtra; // trusted SQL added to the select list; values come from selectArgs
    std::function<QVariantList(const RequestContext &)> selectArgs = {};
    QHash<QString, ColumnType> extraTypes;
    std::function<void(const RequestContext &, Where &)> baseWhere = {};

    // Normalises a body before it is written (existing is the stored row on update, else null); an
    // answer here refuses the write.
    std::function<std::optional<Reply>(const RequestContext &, QJsonObject &body,
                                       const QJsonObject *existing)>
        prepare = {};
    std::function<void(const RequestContext &, QJsonObject &row)> decorate = {};
    // Called instead of an update when the row is a shared master row.
    std::function<Reply(RequestContext &, const QJsonObject &existing)> updateShared = {};

    bool canList = true, canGet = true, canCreate = true, canUpdate = true, canDelete = true;
    QString readPermission, createPermission, updatePermission, deletePermission;
};

struct ListOptions {
    int page = 1;
    int perPage = 200;
    bool paged = true;
    QString search;
    QList<QPair<QString, QString>> filters; // non-empty values only
};

inline constexpr int kDefaultPerPage = 200;
inline constexpr int kMaxPerPage = 1000;

// Reads page, per_page (or another page-size key), search (or name) and filters[key] from the query.
ListOptions listOptions(const RequestContext &ctx, bool pagedByDefault,
                        const QString &perPageKey = QStringLiteral("per_page"),
                        const QStringList &queryFilters = {});
QJsonObject pageRecord(const QJsonArray &rows, qint64 total, int page, int perPage);

// A list over any query, for lists that are not one resource (a joined document list, a history).
// Every piece is trusted SQL of this program; values travel in `where`.
struct ListQuery {
    QString select; // the select list
    QString from;   // the table with its joins
    Where where;
    QString orderBy;
};
// The one paging of such lists: the page record of `options` (or every row when the list is not
// paged). Rows are converted by `toRow`, by default each column as the driver gives it. nullopt on a
// database failure.
std::optional<QJsonValue> listPage(Database &db, const ListQuery &query, const ListOptions &options,
                                   const std::function<QJsonObject(const QSqlQuery &)> &toRow = {});

class ResourceStore : public std::enable_shared_from_this<ResourceStore> {
public:
    ResourceStore(Backend &backend, Resource resource);

    const Resource &resource() const { return m_resource; }
    const TableSpec &spec() const { return *m_spec; }

    // Registers the verbs the resource allows under its path.
    void registerRoutes();

    // The visibility rule of the scope plus the resource's own base condition.
    Where visibility(const RequestContext &ctx) const;
    // Search and filters of a list request added to `where`; unknown filter keys are ignored.
    void applyListOptions(const RequestContext &ctx, const ListOptions &options, Where &where) const;

    // Rows of one page (or all rows when not paged), decorated. nullopt on a database failure.
    std::optional<QJsonArray> rows(const RequestContext &ctx, const Where &where, const ListOptions &options,
                                   const QString &orderBy = QString()) const;
    std::optional<qint64> count(const Where &where) const;
    // The page record of a list over `where`; nullopt on a database failure.
    std::optional<QJsonObject> page(const RequestContext &ctx, const Where &where, const ListOptions &options,
                                    const QString &orderBy = QString()) const;
    // The joins a query over `where` needs: none unless the condition names a joined table.
    QString joinsFor(const Where &where) const {
        return referencesJoins(where.sql()) ? m_resource.joins : QString();
    }
    // One visible row by id; an empty object when it does not exist for this request.
    std::optional<QJsonObject> find(const RequestContext &ctx, qint64 id) const;

    Reply list(RequestContext &ctx) const;
    Reply get(RequestContext &ctx) const;
    Reply create(RequestContext &ctx) const;
    Reply update(RequestContext &ctx) const;
    Reply remove(RequestContext &ctx) const;

    // Converts the writable columns of a body; errors go into `errors`. Text longer than
    // kMaxTextLength and numbers outside the resource's bounds are errors too.
    QHash<QString, QVariant> columnValues(const QJsonObject &body, FieldErrors &errors) const;
    // Drops the columns the request's user may not set.
    void dropPrivileged(const RequestContext &ctx, QJsonObject &body) const;
    // Inserts a row for the request's tenant and company; returns its id or 0.
    qint64 insert(const RequestContext &ctx, const QHash<QString, QVariant> &values) const;

private:
    QString selectSql() const;
    // True when the SQL names one of the tables joined to the resource (by its alias).
    bool referencesJoins(const QString &sql) const;
    std::optional<Reply> checkUnique(const RequestContext &ctx, const QHash<QString, QVariant> &values,
                                     qint64 exceptId) const;

    Backend &m_backend;
    Resource m_resource;
    const TableSpec *m_spec;
    QStringList m_joinAliases;
};

// Registers a plain resource; the store lives as long as the routes that use it.
std::shared_ptr<ResourceStore> registerResource(Backend &backend, Resource resource);

bool isBlank(const QJsonValue &value);

} // namespace velmo::demo
