#pragma once

#include "core/views/router.h"
#include "core/views/workkeeper.h"
#include "sales/poscontroller.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace velmo::core {
class ApiClient;
class AuthService;
class Clock;
} // namespace velmo::core

namespace velmo::widgets {
class GenericSelectorDialog;
}

namespace velmo::sales {

class OfflineSyncPanel;
class PaymentDialog;
class PosBillingTable;
class PosBottomBar;
class PosHeader;
class PosMessageBox;
class PosService;
class PosToasts;
class ScannerKeyFilter;

// The billing screen (`app-pos`). It shows what its PosController says and tells it what the
// cashier did; every rule, request and number lives in the controller. It also owns the keyboard:
// the scanner first (anywhere, also over its dialogs), then the bill table's keys, then the
// screen's key map.
//
// When the server ends the session under an active bill, the bill is kept on this machine (a draft
// of the user and company) and comes back on the screen when the counter next opens for them.
class PosView : public QWidget, public core::LeaveGuard, public core::WorkKeeper {
    Q_OBJECT
public:
    // Prints a saved bill; calls `done` once printing is over (the screen then starts a new bill).
    using PrintHook =
        std::function<void(QWidget *parent, const PosPrintRequest &request, std::function<void()> done)>;
    // Set once by the printing module; without one, "Print Invoice" just starts the next bill.
    static void setPrintHook(PrintHook hook);

    PosView(core::ApiClient *api, core::AuthService *auth, const core::Clock *clock,
            QWidget *parent = nullptr);
    ~PosView() override;

    PosController *controller() const { return m_controller; }
    PosService *service() const { return m_service; }
    PosBillingTable *billingTable() const { return m_table; }
    PosHeader *header() const { return m_header; }
    PosBottomBar *bottomBar() const { return m_bottom; }
    PosToasts *toasts() const { return m_toasts; }
    ScannerKeyFilter *scanner() const { return m_scanner; }
    PaymentDialog *paymentDialog() const;
    QList<PosMessageBox *> messageBoxes() const;
    PosMessageBox *messageBox(const QString &id) const;
    widgets::GenericSelectorDialog *billList() const;

    // The opening sequence runs when the screen is first shown; tests and previews may skip it.
    void setAutoOpen(bool open) { m_autoOpen = open; }
    void retranslate();

    bool hasUnsavedChanges() const override;
    void confirmLeave(std::function<void(bool)> decided) override;
    void confirmClose(std::function<void(bool)> decided) override;
    void keepForLater() override;
    static inline const QString KeptBillKind = QStringLiteral("pos-bill");

    void openBillList(bool pendingOnly);
    void openCustomerPicker();
    void openDoctorPicker();
    void openShortcuts();
    // Gives the screen the offline store, the queue and the online state (the /pos route does).
    // `storeFile` empty: the store in the user's data folder.
    void enableOffline(const QString &storeFile = {});
    void toggleSyncPanel();
    OfflineSyncPanel *syncPanel() const;
    QLabel *offlineBanner() const { return m_offlineBanner; }
    QLabel *openingBanner() const { return m_openingBanner; }

Q_SIGNALS:
    void navigateRequested(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool commitEdits();
    bool handleScreenKey(QKeyEvent *event);
    void announcePending(const char *feature, const QString &keys);
    bool belongsHere(const QWidget *widget) const;
    bool anyBoxOpen() const;
    void showMessage(const PosMessage &message);
    void refreshHeader();
    void refreshBottom();
    void openPayment();
    void refreshPayment();
    void closePayment();
    void toggleFullScreen();
    void openAddCustomerForm();
    void choosePrescriptionFile();
    void showPendingBills(const QList<QJsonObject> &sales);
    void showIdleReminder();
    void submitEntry();
    void afterLineAdded(int row);
    void refreshOffline();
    void restoreKeptBill();
    void refreshOpening();

    PosService *m_service;
    PosController *m_controller;
    PosHeader *m_header;
    PosBillingTable *m_table;
    PosBottomBar *m_bottom;
    PosToasts *m_toasts;
    ScannerKeyFilter *m_scanner;
    QWidget *m_body;
    QPointer<PaymentDialog> m_payment;
    QPointer<QWidget> m_focusBeforePayment;
    QPointer<widgets::GenericSelectorDialog> m_billList;
    QHash<QString, QPointer<PosMessageBox>> m_boxes;
    QList<double> m_shownQuickCash;
    QLabel *m_offlineBanner = nullptr;
    QLabel *m_openingBanner = nullptr;
    QPointer<OfflineSyncPanel> m_syncPanel;
    bool m_autoOpen = true;
    bool m_opened = false;
};

} // namespace velmo::sales
