// POST /reports/{module}: the report files the lists ask for. The demo answers a handful of modules
// from its own tables with real files (CSV, an Excel workbook, a plain PDF) or, for json and table,
// with the rows in the envelope. SQL comes only from the constants below; the request chooses a
// module, a period and which of the module's known columns to keep, never SQL text.
#include "backend.h"
#include "pdf.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <optional>

namespace velmo::demo {

namespace {

// One reportable module: its base query, the permission a user needs, the optional period column
// and the ordering tail.
struct ReportSource {
    const char *module;
    const char *permission; // the key of the screen that lists the same records
    const char *select;     // up to the WHERE clause's scope conditions (tenant, and company when two ?)
    const char *dateColumn; // the column the period applies to; nullptr: none
    const char *tail;       // GROUP BY / ORDER BY
    // When true, the query has a second ? for the company, and generate binds companyId after
    // tenantId.
    bool companyScoped;
};

// The modules the demo server can report on.
constexpr ReportSource kSources[] = {
    {"products", "view_products",
     "SELECT p.* FROM products p WHERE (p.tenant_id = ? OR (p.tenant_id = 0 AND p.is_global = 1))", nullptr,
     " ORDER BY p.id", false},
    {"categories", "view_categories",
     "SELECT c.* FROM categories c WHERE (c.tenant_id = ? OR (c.tenant_id = 0 AND c.is_master = 1))", nullptr,
     " ORDER BY c.id", false},
    {"customers", "manage_customers",
     "SELECT c.* FROM customers c WHERE c.tenant_id = ? AND c.company_id = ?", "c.member_since",
     " ORDER BY c.id", true},
    {"doctors", "view_clinic", "SELECT d.* FROM doctors d WHERE d.tenant_id = ? AND d.company_id = ?",
     "d.created_at", " ORDER BY d.id", true},
    {"sales_invoices", "view_sales_invoices",
     "SELECT s.* FROM pos_sales s WHERE s.tenant_id = ? AND s.company_id = ?", "s.invoice_date",
     " ORDER BY s.invoice_date, s.id", true},
    {"stock_batches", "view_inventory",
     "SELECT b.*, p.product_name, p.prescription_required, c.name AS category, sc.name AS subcategory "
     "FROM stock_batches b JOIN products p ON p.id = b.product_id "
     "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN categories sc ON sc.id = p.subcategory_id "
     "WHERE b.tenant_id = ? AND b.company_id = ?",
     "b.expiry_date", " ORDER BY b.expiry_date, b.id", true},
    {"stock-list", "view_inventory",
     "SELECT p.id, p.product_name, p.generic_name, p.display_name, c.name AS category, sc.name AS "
     "subcategory, "
     "SUM(b.received_quantity + b.free_quantity) AS total_quantity, SUM(b.current_quantity) AS "
     "total_current_quantity, SUM(b.opening_quantity) AS total_opening_quantity, p.reorder_level, "
     "p.hsn_code, "
     "p.base_unit, p.pack_type, p.pack_size, b.tenant_id "
     "FROM stock_batches b JOIN products p ON p.id = b.product_id "
     "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN categories sc ON sc.id = p.subcategory_id "
     "WHERE b.tenant_id = ? AND b.company_id = ?",
     nullptr, " GROUP BY p.id ORDER BY p.product_name", true},
};

// A report is a list for people to read; the demo keeps files to a size a laptop opens at once.
constexpr int kRowLimit = 20000;
// The PDF shows at most this many rows, even when the query returns up to kRowLimit.
constexpr int kPdfRowLimit = 1000;

// Linear search by exact module name; it returns nullptr for any name not in kSources.
const ReportSource *sourceFor(const QString &module) {
    for (const ReportSource &source : kSources) {
        if (module == QLatin1String(source.module))
            return &source;
    }
    return nullptr;
}

// The inclusive date range of a period, relative to today. Calendar spans: the week from Monday,
// the month and the year as on the calendar.
struct Range {
    QDate from;
    QDate to;
};

// An empty period or daily gives today alone. Weekly runs Monday to Sunday: on a Wednesday
// (dayOfWeek 3), Monday is today minus 2. Monthly runs from the 1st to the day before the next
// month's 1st, which is the month's true last day.
std::optional<Range> periodRange(const QString &period, const QJsonObject &body, const QDate &today,
                                 QString *problem) {
    if (period.isEmpty() || period == QLatin1String("daily"))
        return Range{today, today};
    if (period == QLatin1String("weekly")) {
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return Range{monday, monday.addDays(6)};
    }
    if (period == QLatin1String("monthly")) {
        const QDate first(today.year(), today.month(), 1);
        return Range{first, first.addMonths(1).addDays(-1)};
    }
    if (period == QLatin1String("yearly"))
        return Range{QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    // custom reads from and to out of the body. A missing, empty or non-string bound stays an
    // invalid QDate, which generate treats as open, so giving only from returns everything since
    // that day.
    if (period == QLatin1String("custom")) {
        const QString fromText = body.value(QStringLiteral("from")).toString();
        const QString toText = body.value(QStringLiteral("to")).toString();
        Range range{QDate::fromString(fromText.left(10), Qt::ISODate),
                    QDate::fromString(toText.left(10), Qt::ISODate)};
        // Only a non-empty text that fails to parse is an error; an empty one just leaves that
        // side open.
        if ((!fromText.isEmpty() && !range.from.isValid()) || (!toText.isEmpty() && !range.to.isValid())) {
            *problem = QStringLiteral("The from and to dates must be dates (YYYY-MM-DD).");
            return std::nullopt;
        }
        // Reversed bounds are refused only when both are given.
        if (range.from.isValid() && range.to.isValid() && range.from > range.to) {
            *problem = QStringLiteral("The from date must not be after the to date.");
            return std::nullopt;
        }
        return range;
    }
    *problem = QStringLiteral("Unknown report period.");
    return std::nullopt;
}

// The columns to print: keys pick the values from each row and labels head the columns, in the
// same order.
struct Table {
    QStringList keys;
    QStringList labels;
    QVector<QJsonObject> rows;
};

// Gives the text for one cell. Whole numbers print without decimals (3.0 as 3) and others with two
// (2.5 as 2.50); booleans print as Yes or No, null as empty, and arrays and objects as compact
// JSON.
QString cellText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == double(qint64(number)) ? QString::number(qint64(number))
                                                : QString::number(number, 'f', 2);
    }
    if (value.isNull() || value.isUndefined())
        return QString();
    return QString::fromUtf8(value.isArray()
                                 ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QByteArray csvFile(const Table &table) {
    // Quotes a field only when it holds a comma, a quote or a line break, doubling any inner
    // quotes: a"b,c becomes "a""b,c".
    auto field = [](const QString &text) -> QString {
        if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
            text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
            QString quoted = text;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
        return text;
    };
    QStringList lines;
    QStringList header;
    for (const QString &label : table.labels)
        header << field(spreadsheetSafe(label));
    lines << header.join(QLatin1Char(','));
    for (const QJsonObject &row : table.rows) {
        QStringList cells;
        for (const QString &key : table.keys) {
            const QJsonValue value = row.value(key);
            // String cells pass through spreadsheetSafe before quoting; numbers and booleans go
            // through cellText.
            cells << field(value.isString() ? spreadsheetSafe(value.toString()) : cellText(value));
        }
        lines << cells.join(QLatin1Char(','));
    }
    // Every line ends with CRLF, the last one too, and the text after the three leading bytes is
    // UTF-8.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// libxlsxwriter writes to a file path, so the workbook is built in a temporary directory and read
// back. The directory goes when dir leaves scope, which is after the read. Any failure returns an
// empty array, which generate turns into a 500.
QByteArray excelFile(const Table &table, const QString &title) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("report.xlsx")));
    lxw_workbook *workbook = workbook_new(path.constData());
    if (!workbook)
        return {};
    // Cut to 31 characters, the longest sheet name Excel takes.
    const QByteArray sheetName = title.left(31).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.constData());
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (int c = 0; c < table.labels.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c),
                               spreadsheetSafe(table.labels.at(c)).toUtf8().constData(), bold);
        // Every column is set to width 18.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 18, nullptr);
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const QJsonObject &row = table.rows.at(r);
        for (int c = 0; c < table.keys.size(); ++c) {
            const QJsonValue value = row.value(table.keys.at(c));
            // Numbers stay numeric cells and everything else is written as text. Table row r goes
            // to sheet row r + 1, below the header.
            if (value.isDouble())
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                       spreadsheetSafe(cellText(value)).toUtf8().constData(), nullptr);
        }
    }
    // workbook_close writes the file and frees the workbook, so the workbook is not touched after
    // this point.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return {};
    QFile file(dir.filePath(QStringLiteral("report.xlsx")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A4 landscape: a title line, the generation time and the table as text columns, 36 rows a page.
QByteArray pdfFile(const Table &table, const QString &title, const QString &generatedOn) {
    // Columns share the printable width equally. With five columns, each gets 156.4 points, and
    // text is clipped to int(156.4 / 4.4) = 35 characters, the last one shown as ~.
    const int columns = qMax(1, int(table.keys.size()));
    const double width = 842.0 - 60.0;
    const double columnWidth = width / columns;
    const int maxChars = qMax(3, int(columnWidth / 4.4));
    auto clip = [maxChars](const QString &text) -> QString {
        return text.size() > maxChars ? text.left(maxChars - 1) + QStringLiteral("~") : text;
    };
    const int rowsPerPage = 36;
    const int rowCount = int(qMin<qsizetype>(table.rows.size(), kPdfRowLimit));
    // Page count rounded up, with at least one page: 100 rows give 3 pages, and no rows give 1
    // page with the empty notice.
    const int pages = qMax(1, (rowCount + rowsPerPage - 1) / rowsPerPage);

    PdfWriter pdf(842, 595);
    for (int page = 0; page < pages; ++page) {
        pdf.newPage();
        double y = 595.0 - 40.0;
        // Only the first page carries the title and the generation time; every page repeats the
        // header row.
        if (page == 0) {
            pdf.text(30, y, title, 16, true);
            y -= 18;
            pdf.text(30, y, generatedOn, 10);
            y -= 22;
        }
        for (int c = 0; c < table.labels.size(); ++c)
            pdf.text(30 + c * columnWidth, y, clip(table.labels.at(c)), 8, true);
        y -= 4;
        pdf.rule(30, y, 812, y);
        y -= 10;
        const int first = page * rowsPerPage;
        for (int r = first; r < qMin(rowCount, first + rowsPerPage); ++r) {
            const QJsonObject &row = table.rows.at(r);
            for (int c = 0; c < table.keys.size(); ++c)
                pdf.text(30 + c * columnWidth, y, clip(cellText(row.value(table.keys.at(c)))), 8);
            y -= 12;
        }
        if (table.rows.isEmpty())
            pdf.text(30, y, QStringLiteral("No records for this period."), 10);
        // When more rows came back than kPdfRowLimit, the footer notes the cut.
        pdf.text(
            30, 20,
            QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages) +
                (table.rows.size() > rowCount ? QStringLiteral(" - first %1 rows").arg(rowCount) : QString()),
            8);
    }
    return pdf.finish();
}

Reply fileReply(const QByteArray &bytes, const QByteArray &type, const QString &module,
                const char *extension) {
    Reply reply;
    reply.file = bytes;
    reply.fileType = type;
    // The file name comes from the module, as stock-list_report.csv.
    reply.fileName = module.toLatin1() + "_report." + extension;
    return reply;
}

// Handles a report request. It resolves the module and checks its permission and the format,
// builds the scoped SQL with bound values and runs it, then picks the columns and answers in the
// chosen format.
Reply generate(Backend &backend, RequestContext &ctx) {
    const QString module = ctx.params.value(QStringLiteral("module"));
    const ReportSource *source = sourceFor(module);
    if (!source)
        return Reply::fail(404,
                           QStringLiteral("The %1 report is not available on the demo server.").arg(module));
    // The route is registered without a permission, so each module's own key is checked here.
    if (!ctx.user.can(QString::fromLatin1(source->permission)))
        return Reply::forbidden();
    // A missing or non-string format means pdf.
    const QString format = ctx.body.value(QStringLiteral("format")).toString(QStringLiteral("pdf"));
    static const QStringList formats = {QStringLiteral("pdf"), QStringLiteral("excel"), QStringLiteral("csv"),
                                        QStringLiteral("table"), QStringLiteral("json")};
    if (!formats.contains(format))
        return Reply::invalidField(QStringLiteral("format"), QStringLiteral("Unknown report format."));

    QString sql = QString::fromLatin1(source->select);
    QVariantList args{ctx.tenantId};
    if (source->companyScoped)
        args << ctx.companyId;
    if (source->dateColumn) {
        QString problem;
        const auto range = periodRange(ctx.body.value(QStringLiteral("period")).toString(), ctx.body,
                                       ctx.now.date(), &problem);
        if (!range)
            return Reply::invalidField(QStringLiteral("period"), problem);
        const QString column = QString::fromLatin1(source->dateColumn);
        if (range->from.isValid()) {
            // Compares the first ten characters of the column, so a timestamp column matches by
            // its day. The dates are bound as ISO text, never written into the SQL.
            sql += QStringLiteral(" AND substr(") + column + QStringLiteral(", 1, 10) >= ?");
            args << range->from.toString(Qt::ISODate);
        }
        if (range->to.isValid()) {
            sql += QStringLiteral(" AND substr(") + column + QStringLiteral(", 1, 10) <= ?");
            args << range->to.toString(Qt::ISODate);
        }
    }
    // Beyond the constants, the only text added to the SQL is the integer row limit.
    sql += QString::fromLatin1(source->tail) + QStringLiteral(" LIMIT %1").arg(kRowLimit);
    auto query = backend.db().exec(sql, args);
    if (!query)
        return Reply::serverError();

    Table table;
    QStringList known;
    while (query->next()) {
        const QJsonObject row = backend.db().rowToJson(*query, nullptr);
        // QJsonObject keeps its keys sorted, so without a field choice the columns come out in
        // alphabetical order, not in SELECT order.
        if (known.isEmpty())
            known = row.keys();
        table.rows.append(row);
    }
    // With no rows, the column names come from the query's record in SELECT order, so an empty
    // report still has headers.
    if (known.isEmpty()) {
        const QSqlRecord record = query->record();
        for (int i = 0; i < record.count(); ++i)
            known << record.fieldName(i);
    }
    // Only the chosen columns, in the order they came; none chosen means every column.
    for (const QJsonValue &value : ctx.body.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = value.toObject();
        const QString key = field.value(QStringLiteral("key")).toString();
        // Skips empty and repeated keys. A key that is not a result column is kept and gives empty
        // cells in the files.
        if (key.isEmpty() || table.keys.contains(key))
            continue;
        table.keys << key;
        const QString label = field.value(QStringLiteral("label")).toString();
        table.labels << (label.isEmpty() ? fieldLabel(key) : label);
    }
    if (table.keys.isEmpty()) {
        table.keys = known;
        for (const QString &key : std::as_const(known))
            table.labels << fieldLabel(key);
    }

    // json and table return the picked rows with total, the number of rows returned, which is at
    // most kRowLimit.
    if (format == QLatin1String("json") || format == QLatin1String("table")) {
        QJsonArray rows;
        for (const QJsonObject &row : std::as_const(table.rows)) {
            QJsonObject picked;
            for (const QString &key : std::as_const(table.keys))
                picked.insert(key, row.value(key));
            rows.append(picked);
        }
        return Reply::ok(QJsonObject{{QStringLiteral("data"), rows}, {QStringLiteral("total"), rows.size()}});
    }
    // The title comes from fieldLabel(module), with hyphens turned into spaces.
    const QString title =
        fieldLabel(module).replace(QLatin1Char('-'), QLatin1Char(' ')) + QStringLiteral(" report");
    if (format == QLatin1String("csv"))
        return fileReply(csvFile(table), "text/csv; charset=utf-8", module, "csv");
    if (format == QLatin1String("excel")) {
        const QByteArray workbook = excelFile(table, title);
        // An empty result from excelFile means any failure in writing the workbook.
        if (workbook.isEmpty())
            return Reply::fail(500, QStringLiteral("The spreadsheet could not be written."));
        return fileReply(workbook, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                         module, "xlsx");
    }
    // pdf is the only format left at this point.
    const QString generatedOn = QStringLiteral("Generated on: ") + ctx.timestamp();
    return fileReply(pdfFile(table, title, generatedOn), "application/pdf", module, "pdf");
}

} // namespace

// backend is captured by reference, so it must outlive every call the router makes to this
// handler.
void registerReportRoutes(Backend &backend) {
    backend.router().add(Method::Post, QStringLiteral("/reports/{module}"),
                         [&backend](RequestContext &ctx) { return generate(backend, ctx); });
}

} // namespace velmo::demo
