/*
 * Writes and reads CSV for the lists, and moves CSV files to and from the server. The csv
 * namespace does the text work: field quotes one value, write joins rows into UTF-8 bytes, and
 * parse turns bytes back into header-keyed records. CsvService adds file and network access on
 * top. Exports go through a save file that is committed only after every byte is written. Parsing
 * runs on a worker thread and hands its result back on the owner's thread. The API calls build a
 * GET download or a multipart upload.
 */
#include "core/widgets/csvservice.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/multipartbody.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace velmo::widgets {

namespace csv {

// Quotes only when needed. The text a,b becomes "a,b", and say "x" becomes "say ""x""", while
// plain text goes out unchanged.
QString field(const QJsonValue &value) {
    const QString text = plainText(value);
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return text;
}

QByteArray write(const QStringList &headers, const QVector<QVector<QJsonValue>> &rows) {
    QStringList lines;
    lines.reserve(rows.size() + 1);
    QStringList cells;
    for (const QString &header : headers)
        cells << field(header);
    lines << cells.join(QLatin1Char(','));
    for (const QVector<QJsonValue> &row : rows) {
        cells.clear();
        for (const QJsonValue &value : row)
            cells << field(value);
        lines << cells.join(QLatin1Char(','));
    }
    // The three leading bytes are the UTF-8 byte-order mark, the same bytes parse strips.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8();
}

QByteArray write(const QVector<ColumnDef> &columns, const QVector<QJsonObject> &rows) {
    QStringList headers;
    QStringList keys;
    // A column without a key or a header is left out of both lists, so headers and values stay
    // aligned.
    for (const ColumnDef &column : columns) {
        if (column.key.isEmpty() || column.header.isEmpty())
            continue;
        keys << column.key;
        headers << core::t(column.header);
    }
    QVector<QVector<QJsonValue>> values;
    values.reserve(rows.size());
    for (const QJsonObject &row : rows) {
        QVector<QJsonValue> line;
        line.reserve(keys.size());
        for (const QString &key : std::as_const(keys))
            line.append(valueAt(row, key));
        values.append(line);
    }
    return write(headers, values);
}

QByteArray writeRaw(const QVector<QJsonObject> &rows) {
    QStringList keys;
    // Builds the union of keys in first-seen order: rows {a,b} and {b,c} give the columns a, b, c.
    // A row without a key gets an undefined value in that column. Within one row, QJsonObject
    // yields its keys sorted.
    for (const QJsonObject &row : rows) {
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!keys.contains(it.key()))
                keys << it.key();
        }
    }
    QVector<QVector<QJsonValue>> values;
    for (const QJsonObject &row : rows) {
        QVector<QJsonValue> line;
        for (const QString &key : std::as_const(keys))
            line.append(row.value(key));
        values.append(line);
    }
    return write(keys, values);
}

CsvParseResult parse(const QByteArray &raw) {
    CsvParseResult result;
    QByteArray bytes = raw;
    // The leading byte-order mark that write adds is removed before the emptiness and binary
    // checks.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Binary data: a NUL byte or text that is not UTF-8.
    if (bytes.trimmed().isEmpty() || bytes.contains('\0'))
        return result;
    // The whole buffer is decoded in one call. Any invalid UTF-8 sequence sets hasError, which
    // fails the parse.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return result;

    QVector<QStringList> lines;
    QStringList fields;
    QString current;
    bool inQuotes = false;
    bool lineHasContent = false; // a quoted empty field makes the line non-blank
    // Closes the current line by adding the pending field. The line is kept unless it is a single
    // empty unquoted field, so blank lines are dropped while a line holding only "" or only commas
    // is kept.
    auto endLine = [&] {
        fields << current;
        current.clear();
        if (lineHasContent || fields.size() > 1 || !fields.constFirst().isEmpty())
            lines << fields;
        fields.clear();
        lineHasContent = false;
    };
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote is one literal quote and a single quote closes
                // the section. Text after the closing quote joins the same field.
                if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                    current += QLatin1Char('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current += c;
            }
            continue;
        }
        // A quote opens a quoted section only at the start of a field. A quote in the middle, as
        // in 5"x, stays a plain character.
        if (c == QLatin1Char('"') && current.isEmpty()) {
            inQuotes = true;
            lineHasContent = true;
        } else if (c == QLatin1Char(',')) {
            fields << current;
            current.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end, and a lone CR or a lone LF also ends a line.
            if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endLine();
        } else {
            current += c;
        }
    }
    // A quote still open here means the input ended inside a quoted field.
    if (inQuotes)
        return result; // unterminated quote
    // The last line needs no line end. After a trailing newline nothing is pending, so no extra
    // line is added.
    if (!current.isEmpty() || !fields.isEmpty() || lineHasContent)
        endLine();
    if (lines.isEmpty())
        return result;

    // The first kept line gives the headers, and each later line becomes one record. Missing
    // trailing values become empty strings, and values beyond the header count are dropped. When
    // two headers share a name, the later column's value wins. A record whose values are all empty
    // is skipped.
    for (const QString &header : lines.constFirst())
        result.headers << header.trimmed();
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const QStringList &values = lines.at(l);
        QJsonObject record;
        bool anyValue = false;
        for (qsizetype h = 0; h < result.headers.size(); ++h) {
            const QString value = h < values.size() ? values.at(h).trimmed() : QString();
            anyValue = anyValue || !value.isEmpty();
            record.insert(result.headers.at(h), value);
        }
        if (anyValue)
            result.records.append(record);
    }
    // A file with only a header line still succeeds, with no records.
    result.ok = true;
    return result;
}

} // namespace csv

CsvService::CsvService(QObject *parent)
    : QObject(parent) {}

QString CsvService::parseFailureText() {
    return core::t("Failed to parse CSV file. Please check the format.");
}

QString CsvService::noDataText() {
    return core::t("No data to export.");
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves an existing file as it was. The message names only the file, not its folder.
static bool writeFile(const QString &filePath, const QByteArray &bytes, QString *problem) {
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (problem)
            *problem = core::t("Could not write the file {{file}}.",
                               {{QStringLiteral("file"), QFileInfo(filePath).fileName()}});
        return false;
    }
    return true;
}

bool CsvService::exportToCsv(const QString &filePath, const QVector<ColumnDef> &columns,
                             const QVector<QJsonObject> &rows, QString *problem) {
    // Empty rows fail before any file is opened, so no empty file is created.
    if (rows.isEmpty()) {
        if (problem)
            *problem = noDataText();
        return false;
    }
    return writeFile(filePath, csv::write(columns, rows), problem);
}

bool CsvService::exportRawToCsv(const QString &filePath, const QVector<QJsonObject> &rows, QString *problem) {
    if (rows.isEmpty()) {
        if (problem)
            *problem = noDataText();
        return false;
    }
    return writeFile(filePath, csv::writeRaw(rows), problem);
}

void CsvService::parseCsvFile(const QString &filePath, QObject *owner,
                              std::function<void(const CsvParseResult &)> done) {
    // The watcher is a child of owner, and owner is also the connection's context. If owner is
    // destroyed before parsing ends, the watcher goes with it and done never runs.
    auto *watcher = new QFutureWatcher<CsvParseResult>(owner);
    QObject::connect(watcher, &QFutureWatcher<CsvParseResult>::finished, owner,
                     [watcher, done = std::move(done)] {
                         const CsvParseResult result = watcher->result();
                         watcher->deleteLater();
                         done(result);
                     });
    // The worker only reads and parses. A file that cannot be opened gives a default result, whose
    // ok is false.
    watcher->setFuture(QtConcurrent::run([filePath] {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return CsvParseResult{};
        return csv::parse(file.readAll());
    }));
}

void CsvService::exportFromApi(core::ApiClient *api, const QString &path, const QUrlQuery &query,
                               QObject *owner, std::function<void(const Download &)> done) {
    core::ApiRequest *request = api->send("GET", path, query, {}, {}, owner);
    QObject::connect(
        request, &core::ApiRequest::finished, owner, [done = std::move(done)](const core::ApiResult &r) {
            Download download;
            // Any status outside 200 to 299 is a failure that carries the result's own failure
            // text.
            if (r.status < 200 || r.status >= 300) {
                download.error = r.failureText();
            } else if (r.raw.isEmpty()) {
                download.error = core::t("Empty response");
            } else {
                download.ok = true;
                download.bytes = r.raw;
                // Static, so the pattern is compiled once. It takes the filename or filename*
                // parameter and skips a UTF-8'' prefix and surrounding quotes: attachment;
                // filename="sales.csv" gives sales.csv.
                static const QRegularExpression name(
                    QStringLiteral("filename\\*?=(?:UTF-8'')?\"?([^\";]+)\"?"),
                    QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch match = name.match(QString::fromUtf8(r.contentDisposition));
                // Only the last path segment: the name comes from the server and must not pick a folder.
                download.fileName =
                    match.hasMatch() ? QFileInfo(match.captured(1).trimmed()).fileName() : QString();
                if (download.fileName.isEmpty())
                    download.fileName = QStringLiteral("export.csv");
            }
            done(download);
        });
}

core::ApiRequest *CsvService::importToApi(core::ApiClient *api, const QString &path, const QString &filePath,
                                          const QMap<QString, QString> &mapping, QObject *owner,
                                          QString *problem) {
    MultipartBody body;
    // If the file cannot be added, the call fails with the parse failure text and no request is
    // sent.
    if (!body.addFileFromPath(QStringLiteral("file"), filePath)) {
        if (problem)
            *problem = parseFailureText();
        return nullptr;
    }
    QJsonObject map;
    // The mapping travels as compact JSON object text, such as {"Item Name":"name"}.
    for (auto it = mapping.begin(); it != mapping.end(); ++it)
        map.insert(it.key(), it.value());
    body.addField(QStringLiteral("mapping"),
                  QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
    return api->send("POST", path, {}, body.body(), body.contentType(), owner);
}

} // namespace velmo::widgets
