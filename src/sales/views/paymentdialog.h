#pragma once

#include "sales/checkout.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmo::sales {

// "Payment & Checkout": the totals on the left, the payment mode, the cash received with its
// quick amounts and the change on the right. Passive: it shows what it is given and reports what
// the cashier did; the controller decides. Keys: Ctrl+1..5 take a quick amount and complete, F12
// completes, F6 saves as pending, Escape cancels, ArrowLeft/ArrowRight go round the modes.
class PaymentDialog : public QDialog {
    Q_OBJECT
public:
    struct Totals {
        double netAmount = 0; // the bill subtotal
        double productDiscount = 0;
        double billDiscount = 0;
        double loyaltyDiscount = 0;
        double loyaltyPoints = 0;
        double tax = 0;
        double profit = 0;
        double payable = 0;
    };
    struct Loyalty {
        bool visible = false; // a customer, an active programme, online
        double balance = 0;
        bool canRedeem = false; // redemption as a discount allowed and points to redeem
        double maxPoints = 0;
        double maxDiscount = 0;
        double points = 0;
        double discount = 0;
    };

    explicit PaymentDialog(QWidget *parent = nullptr);

    void setTotals(const Totals &totals);
    void setLoyalty(const Loyalty &loyalty);
    void setMode(PaymentMode mode);
    void setCashReceived(double amount);
    void setBalance(double balance);
    void setQuickCash(const QList<double> &amounts);
    void focusCash();
    void retranslate();

    QLineEdit *cashInput() const { return m_cash; }
    QLineEdit *pointsInput() const { return m_points; }
    QList<QPushButton *> quickCashButtons() const { return m_quick; }
    PaymentMode mode() const { return m_mode; }
    QString payableText() const;
    QString balanceText() const;

Q_SIGNALS:
    void modeChosen(velmo::sales::PaymentMode mode);
    void cashEdited(double amount);
    void quickCashTaken(int index);
    void loyaltyPointsEdited(double points);
    void completeRequested();
    void saveRequested();
    void cancelRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    bool handleKey(QKeyEvent *event);
    QLabel *valueLabel(const QString &name);

    PaymentMode m_mode = PaymentMode::Cash;
    QLabel *m_title;
    QLabel *m_subtitle;
    QList<QPair<QLabel *, QLabel *>> m_rows; // caption, value
    QWidget *m_loyaltyRow;
    QLabel *m_payable;
    QLabel *m_payableCaption;
    QWidget *m_loyaltyCard;
    QLabel *m_loyaltyTitle;
    QLabel *m_loyaltyBalance;
    QLineEdit *m_points;
    QLabel *m_pointsValue;
    QLabel *m_modeCaption;
    QPushButton *m_modeButtons[3];
    QWidget *m_cashPanel;
    QLabel *m_cashCaption;
    QLineEdit *m_cash;
    QLabel *m_quickCaption;
    QWidget *m_quickRow;
    QList<QPushButton *> m_quick;
    QLabel *m_balanceCaption;
    QLabel *m_balance;
    QPushButton *m_complete;
    QPushButton *m_save;
    QPushButton *m_cancel;
    Totals m_totals;
    Loyalty m_loyalty;
    bool m_updating = false;
};

} // namespace velmo::sales
