#pragma once

#include "sales/numbertext.h"

#include <QFrame>
#include <QJsonObject>
#include <QString>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace velmo::core {
struct ApiResult;
}

// Small pieces the sales-area screens share: money text, cards of label/value pairs, state colours.
namespace velmo::sales::docs {

using velmo::sales::rupees;
// A figure with up to two decimals and no trailing zeros (quantities).
QString quantityText(double value);
// The failure text of a call: the server's words, else the transport's, else the status text, else
// the generic sentence.
QString failureText(const core::ApiResult &result);

// A white card with a heading and a grid of "label: value" rows.
class InfoCard : public QFrame {
    Q_OBJECT
public:
    explicit InfoCard(const QString &title, QWidget *parent = nullptr);
    // Adds a row (the label a translation key) and returns its value label.
    QLabel *addRow(const QString &labelKey, const QString &objectName = {});
    QVBoxLayout *body() const { return m_body; }
    // For a card beside a taller one: the rows stay under the heading, the space goes below.
    void keepRowsAtTop();

private:
    QVBoxLayout *m_body;
    QGridLayout *m_grid;
    int m_rows = 0;
};

// The status tables of the bill, payment and return states (core/widgets/statustones.h), registered
// on first use; a StatusChip of the sales screens names one of these.
QString invoiceStatuses();
QString paymentStatuses();
QString returnStatuses();

} // namespace velmo::sales::docs
