#pragma once

#include "sales/checkout.h"
#include "sales/counterrules.h"

#include <QObject>
#include <QPointer>

namespace velmo::core {
class ApiRequest;
}

namespace velmo::sales {

class PosController;

// Checking out the counter's bill: the payment dialog's state (method, cash received, change, the
// quick-cash amounts), the customer's loyalty points and their redemption, and the completed sale
// handed to the bill's saving. The bill and its totals stay with the counter.
//
// Invariants: the change is never negative for a method other than cash; a bill already saved and
// waiting for the next one is never completed again; redeemed points never exceed what the settings
// and the customer's balance allow.
class PaymentDesk : public QObject {
    Q_OBJECT
public:
    explicit PaymentDesk(PosController &counter);

    bool openDialog();
    void closeDialog();
    bool isOpen() const { return m_open; }
    PaymentMode mode() const { return m_mode; }
    void selectMethod(PaymentMode mode);
    void setCashReceived(double amount);
    double cashReceived() const { return m_cashReceived; }
    // Total less the loyalty discount: what the customer pays.
    double amountPayable() const;
    double balance() const;
    QList<double> quickCash() const;
    void takeQuickCash(int index);
    void processPayment();
    void expressCheckout();

    const counter::LoyaltySummary &loyalty() const { return m_loyalty; }
    bool hasLoyalty() const { return m_loyaltyLoaded; }
    bool isLoyaltyLoading() const { return m_loyaltyLoading; }
    double loyaltyPoints() const { return m_loyaltyPoints; }
    double loyaltyDiscount() const { return m_loyaltyDiscount; }
    void loadLoyalty(qint64 customerId);
    void applyRedemption(double points);
    // The bill's totals changed: the redemption follows them, and the header carries the result.
    void refreshAfterTotals();
    // A fresh bill: no method, no cash, no loyalty.
    void reset();

private:
    void resetLoyalty();
    void completeSale(bool express);

    PosController &m_counter;
    bool m_open = false;
    PaymentMode m_mode = PaymentMode::None;
    double m_cashReceived = 0;
    counter::LoyaltySummary m_loyalty;
    bool m_loyaltyLoaded = false;
    bool m_loyaltyLoading = false;
    double m_loyaltyPoints = 0;
    double m_loyaltyDiscount = 0;
    QPointer<core::ApiRequest> m_loyaltyRequest;
};

} // namespace velmo::sales
