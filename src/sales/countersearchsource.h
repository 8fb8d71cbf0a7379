#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmo::sales {

// The counter's own copy of the stock batches (the offline store), searched before the server.
// Answers arrive through the callbacks, bound to `context`: when the context is gone they never run.
class CounterSearchSource {
public:
    using Batches = QList<QJsonObject>;
    virtual ~CounterSearchSource() = default;

    // Batches with stock whose product name (or display name), batch number, generic name or
    // barcode contains `text`, ignoring case, sorted by product name.
    virtual void searchBatches(const QString &text, QObject *context,
                               std::function<void(const Batches &)> done) = 0;
    // Of the batches with stock whose barcode (else batch_barcode, else batch_no) equals `code`
    // exactly, the one to sell: in date, earliest expiry first (an expired one only when no other
    // is left, so the counter can say why it refuses it).
    virtual void findByBarcode(const QString &code, QObject *context,
                               std::function<void(const std::optional<QJsonObject> &)> done) = 0;
};

// The code a batch is scanned by: its barcode, else its batch barcode, else its batch number.
QString scanCodeOf(const QJsonObject &batch);

} // namespace velmo::sales
