#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace velmo::sales {

// The counter's header: the bill's number, token and statuses, the cashier's shift, and the pin,
// full-screen and "End Shift" buttons.
class PosHeader : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString counter;
        QString invoiceNo, token, status, payment;
        QString cashier;
        QDateTime loginTime;
        QString shiftCode;
        bool pinned = true;
        bool fullScreen = false;
    };

    explicit PosHeader(QWidget *parent = nullptr);
    void setState(const State &state);
    void retranslate();
    const State &state() const { return m_state; }

Q_SIGNALS:
    void pinToggled();
    void fullScreenToggled();
    void endShiftRequested();

private:
    State m_state;
    QLabel *m_brand;
    QLabel *m_counter;
    QLabel *m_fields[4];
    QLabel *m_captions[4];
    QLabel *m_cashier;
    QLabel *m_shift;
    QPushButton *m_pin;
    QPushButton *m_fullScreen;
    QPushButton *m_endShift;
};

// The bottom bar: actions, customer, doctor, the schedule register card, date and bill type, the
// summary, the bill discount and the checkout button.
class PosBottomBar : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString syncChip;  // "Synced", "3 Pending", "Offline"
        QString syncEntry; // the menu's sync entry: "Sync 3 [Alt+Y]", "Synced [Alt+Y]", "Offline [Alt+Y]"
        bool refill = false;
        QString customerName;
        QString loyaltyText; // "120 pts" or empty
        QString doctorName;
        QString doctorSpeciality;
        QString patientName;
        QString registerDoctorName; // the register card's prescriber: the first entry's, else the doctor
        QString prescriptionHint;
        bool customerSelected = false;
        QString date;
        bool gst = true;
        double loyaltyDiscount = 0;
        double gstAmount = 0;
        double profit = 0;
        bool percentDiscount = false;
        double discountEntry = 0;
        double productDiscount = 0;
        double billDiscount = 0;
        int items = 0;
        double payable = 0;
        bool saving = false;
    };

    // The content shrinks to fit the width, never below this share of its size.
    static constexpr double MinScale = 0.62;
    // min(1, available / content), never below MinScale, kept to four decimals.
    static double scaleFor(double available, double content);

    explicit PosBottomBar(QWidget *parent = nullptr);
    double scale() const { return m_scale; }
    void setState(const State &state);
    void retranslate();
    QLineEdit *discountInput() const { return m_discount; }
    // Hands on a bill discount still being typed (the box has not been left yet).
    void commitDiscount();
    QPushButton *checkoutButton() const { return m_checkout; }
    QString payableText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    void newBill();
    void pendingBills();
    void billHistory();
    void wantedItems();
    void toggleRefill();
    void prescriptions();
    void chooseCustomer();
    void chooseDoctor();
    void attachPrescription();
    void toggleInvoiceType();
    void toggleDiscountType();
    void discountEdited(double entry);
    void checkout();
    void syncPanelRequested();

private:
    void rebuildMenu(bool refill, const QString &key);
    void applyFonts();
    void fit();
    void setStateTexts(const State &state);

    State m_state;
    QLabel *m_actionsTitle;
    QLabel *m_chip;
    QPushButton *m_newBill;
    QPushButton *m_pending;
    QToolButton *m_more;
    QMenu *m_menu;
    QLabel *m_customerCaption, *m_customer, *m_loyaltyCaption, *m_loyalty;
    QPushButton *m_customerButton;
    QLabel *m_doctorCaption, *m_doctor, *m_specialityCaption, *m_speciality;
    QPushButton *m_doctorButton;
    QLabel *m_registerTitle, *m_patientCaption, *m_patient, *m_rxCaption, *m_rx;
    QPushButton *m_rxUpload;
    QLabel *m_dateCaption, *m_date, *m_typeCaption;
    QPushButton *m_gst, *m_nonGst;
    QLabel *m_summaryLoyalty, *m_summaryGst, *m_summaryProfit;
    QLabel *m_discountTitle;
    QPushButton *m_percent, *m_amount;
    QLineEdit *m_discount;
    QLabel *m_productDisc, *m_billDisc;
    QLabel *m_items, *m_payable;
    QPushButton *m_checkout;
    bool m_updating = false;
    double m_scale = 1.0;
};

} // namespace velmo::sales
