#pragma once

#include "core/widgets/csvservice.h"

#include <QJsonObject>
#include <QStringList>
#include <QVector>

namespace velmo::core {
struct ApiResult;
}

namespace velmo::catalogue {

// One line of an import file: the product it becomes and what is wrong with it, if anything.
struct ProductImportRow {
    int line = 0; // line in the file, the header being line 1
    QJsonObject payload;
    QStringList problems;
    QString serverProblem; // set when the server refused this line
    bool stored = false;   // the server created it

    bool ready() const { return problems.isEmpty(); }
};

struct ProductImportPlan {
    QStringList missingColumns; // captions of required columns the file lacks
    QStringList ignoredHeaders; // headers that match no product field
    QString fileProblem;        // the file as a whole cannot be imported
    QVector<ProductImportRow> rows;

    int readyCount() const;
    bool canImport() const { return fileProblem.isEmpty() && missingColumns.isEmpty() && readyCount() > 0; }
};

// At most this many products in one file; a bigger catalogue goes in several files.
inline constexpr int MaxImportRows = 5000;

// The product field a file header stands for ("Product Name", "product_name", "GST %", "HSN"...), or
// empty. The captions of the product report are understood, so an exported file imports again.
QString productImportField(const QString &header);
// The columns of the import template, in order, as captions.
QStringList productImportTemplateHeaders();
// The template file: the captions and one example line.
QByteArray productImportTemplate();

// Reads the parsed file into products with the save rules of the product form (schedule decides the
// prescription flag, units upper case, countable units sold loose) and checks each line.
ProductImportPlan planProductImport(const widgets::CsvParseResult &csv, qint64 companyId, qint64 tenantId);

// POST /products/bulk-store body: the ready lines only.
QJsonObject productBulkStoreBody(const ProductImportPlan &plan);

// Applies the server's answer to the plan: lines it refused get the server's message. Returns the
// number of products created.
int applyBulkStoreAnswer(ProductImportPlan &plan, const core::ApiResult &result);

} // namespace velmo::catalogue
