#pragma once

#include "core/widgets/definitions.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

namespace velmo::core {
class ApiClient;
class ApiRequest;
} // namespace velmo::core

namespace velmo::widgets {

// The records of a CSV file, or why it could not be read.
struct CsvParseResult {
    bool ok = false;
    QStringList headers;
    QVector<QJsonObject> records; // header -> trimmed text
};

// CSV as the lists write it: a byte-order mark, the header captions, then one line per row, lines
// separated by CR LF; a value with a comma, a double quote, CR or LF is quoted, inner quotes
// doubled.
namespace csv {
QString field(const QJsonValue &value);
QByteArray write(const QStringList &headers, const QVector<QVector<QJsonValue>> &rows);
// Column keys and headers from list columns (those with both), values by key path.
QByteArray write(const QVector<ColumnDef> &columns, const QVector<QJsonObject> &rows);
// Records keyed by the union of the rows' keys, in first-seen order.
QByteArray writeRaw(const QVector<QJsonObject> &rows);
// Reading drops a leading byte-order mark, splits lines on CR, LF or CR LF outside quotes, drops
// blank lines and lines whose values are all blank. Empty input, binary data or an unterminated
// quote is a failure.
CsvParseResult parse(const QByteArray &bytes);
} // namespace csv

// File-level CSV work. Writing goes to a path the view has chosen; parsing a file runs on a worker
// thread so a large file never stalls the window.
class CsvService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *MimeType = "text/csv;charset=utf-8;";

    explicit CsvService(QObject *parent = nullptr);

    // False (with nothing written) when there are no rows or the file cannot be written;
    // `problem` gets the text to show.
    static bool exportToCsv(const QString &filePath, const QVector<ColumnDef> &columns,
                            const QVector<QJsonObject> &rows, QString *problem = nullptr);
    static bool exportRawToCsv(const QString &filePath, const QVector<QJsonObject> &rows,
                               QString *problem = nullptr);

    // Reads and parses on a worker thread; `done` runs on `owner`'s thread unless owner is gone.
    static void parseCsvFile(const QString &filePath, QObject *owner,
                             std::function<void(const CsvParseResult &)> done);

    // A server file download (GET). The answer carries the bytes and the file name from the
    // Content-Disposition header ("export.csv" without one); an empty body is an "Empty response".
    struct Download {
        bool ok = false;
        QByteArray bytes;
        QString fileName;
        QString error;
    };
    static void exportFromApi(core::ApiClient *api, const QString &path, const QUrlQuery &query,
                              QObject *owner, std::function<void(const Download &)> done);

    // Uploads the file as multipart form data with the column mapping (CSV header -> field name)
    // beside it, as a JSON text part named "mapping".
    static core::ApiRequest *importToApi(core::ApiClient *api, const QString &path, const QString &filePath,
                                         const QMap<QString, QString> &mapping, QObject *owner,
                                         QString *problem = nullptr);

    static QString parseFailureText();
    static QString noDataText();
};

} // namespace velmo::widgets
