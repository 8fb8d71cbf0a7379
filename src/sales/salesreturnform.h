#pragma once

#include "sales/taxrule.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmo::sales {

// One line of the return screen: a sold item of the loaded bill with what is being returned of it.
//
// Quantities are in the unit the line was sold in; base units are what moves in stock. The refund
// is what was actually paid for the units: the line's share of the bill's paid amount (after the
// bill discount, round-off and loyalty deduction), in proportion to the units, never the MRP.
struct ReturnLine {
    QJsonObject item; // the sale item as the server sent it
    qint64 itemId = 0;
    bool selected = false;
    double returnQuantity = 0;
    double returnTotalUnits = 0;
    double quantity = 0;   // sold quantity
    double totalUnits = 0; // sold base units
    double packSize = 1;
    double gstPercent = 0;
    double subtotal = 0;  // the line's amount on the bill, before the bill discount
    double paidShare = 0; // the line's share of what the bill was paid
    double discountAmount = 0;
    double mrp = 0;
    double mrpPerUnit = 0;   // net price paid per sold unit
    bool interState = false; // the bill's tax: IGST when inter-state, else CGST and SGST
    // Quantity, base units and refund of this line already taken back by other returns of the bill.
    double returnedQuantity = 0;
    double returnedUnits = 0;
    double returnedAmount = 0;

    // What may still be returned: sold minus already returned, never below 0.
    double returnable() const;
    // Sold in packs: the sold unit is the pack type (case ignored).
    bool soldInPacks() const;
    double baseUnitsFor(double quantity) const;
    // The refund of this line at its return quantity, to the paisa. Returning everything that is
    // left refunds what is left of the paid share, so partial returns add up to what was paid.
    double refund() const;
    // The refund split by the tax rule in the bill's own tax mode.
    taxrule::TaxSplit taxSplit() const;
};

ReturnLine returnLineFromSaleItem(const QJsonObject &item);

// The return screen's state: the bill, its lines, the header fields, and the rules between them.
//
// What a bill was paid is shared over its lines by their amounts (taxrule::shareOut), the same
// reckoning the server makes, so the screen shows the refund the server stores.
class SalesReturnForm {
public:
    // Loads a bill (the `data` of GET /sales/{id}); every item becomes an unselected line.
    void loadInvoice(const QJsonObject &invoice);
    // Selects the lines of a saved return with their quantities. The return's own quantities are
    // given back to what may be returned, so editing can keep or lower them.
    void applyExistingReturn(const QJsonObject &saved);

    bool hasInvoice() const { return !m_invoice.isEmpty(); }
    const QJsonObject &invoice() const { return m_invoice; }
    const QList<ReturnLine> &lines() const { return m_lines; }
    int lineIndexOfItem(qint64 itemId) const;

    // Ticking a line returns all of what is left of it; unticking returns nothing.
    void setSelected(int index, bool selected);
    // Every line at its full quantity, or none when every line already is selected.
    void toggleSelectAll();
    bool allSelected() const;
    // A quantity is cut to [0, returnable]; the base units follow it.
    void setReturnQuantity(int index, double quantity);

    int selectedCount() const;
    double totalReturnAmount() const;

    QString reason;
    QDate returnDate;
    QString status = QStringLiteral("draft");

    // The payload of POST /sales-returns (or PUT when editing). Empty with `error` set (an English
    // key for the screen to translate) when nothing may be sent.
    QJsonObject payload(qint64 companyId, QString *error) const;

    // Header figures of the loaded bill.
    double grossTotal() const;
    double totalDiscount() const;

private:
    QJsonObject m_invoice;
    QList<ReturnLine> m_lines;
};

// "YYYY-MM-DD", or a "DD-MM-YYYY" date turned round; invalid when neither.
QDate returnDateFromWire(const QString &text);

} // namespace velmo::sales
