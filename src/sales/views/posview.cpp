/*
 * Builds the counter screen: header, bill table with its search zone, bottom bar, toast column and
 * opening banner. All of them are wired to a PosController that holds the bill and its totals.
 * Cashier actions go to the controller, and its signals redraw the screen through refreshHeader,
 * refreshBottom, refreshPayment and refreshOpening. The view also opens the dialogs the controller
 * asks for: payment, message boxes, shift, schedule register and printing. An application-wide
 * event filter reads the keys, in this order: the scanner filter, then Shift+F12 and Shift+F11,
 * then the table, then handleScreenKey. commitEdits runs before each save so that a value still
 * being typed is on the bill, and open message boxes are tracked by id in m_boxes.
 */
#include "sales/views/posview.h"

#include "sales/views/counterprint.h"

#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/routes.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/theme.h"
#include "core/widgets/draftrecoveryservice.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/dynamicformdialog.h"
#include "core/widgets/views/genericselectordialog.h"
#include "sales/numbertext.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinecounter.h"
#include "sales/offline/syncqueueservice.h"
#include "sales/posservice.h"
#include "sales/searchzonemodel.h"
#include "sales/views/offlinesyncpanel.h"
#include "sales/views/paymentdialog.h"
#include "sales/views/posbillingtable.h"
#include "sales/views/poschrome.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/possearchzone.h"
#include "sales/views/postoasts.h"
#include "sales/views/scannerkeyfilter.h"
#include "sales/views/scheduleregisterdialog.h"
#include "sales/views/shiftdialogs.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {

// A single hook, shared by every PosView; when it is set, it replaces printSavedBill for each
// print request.
PosView::PrintHook &printHook() {
    static PosView::PrintHook hook;
    return hook;
}

QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// Matches the key and the exact modifiers, ignoring only the keypad flag. So the keypad's Enter
// matches Enter, and a plain F12 does not match Shift+F12.
bool is(const QKeyEvent *e, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return e->key() == key && (e->modifiers() & ~Qt::KeypadModifier) == mods;
}

// The keys of the counter and what they do, for "Keyboard Shortcuts".
const QList<QPair<QString, const char *>> &shortcutList() {
    // The action texts are untranslated keys; openShortcuts passes each one through core::t when
    // it builds the dialog.
    static const QList<QPair<QString, const char *>> list{
        {QStringLiteral("F2 / Alt+H"), "Pin or unpin the header"},
        {QStringLiteral("F3 / Ctrl+N"), "New Bill"},
        {QStringLiteral("F4"), "Row Focus"},
        {QStringLiteral("F6"), "Save as pending"},
        {QStringLiteral("F7"), "Pending Bills"},
        {QStringLiteral("F8 / Alt+S"), "Search product"},
        {QStringLiteral("F10"), "Add customer"},
        {QStringLiteral("F12"), "CHECKOUT"},
        {QStringLiteral("Shift+F12"), "Express checkout (cash, exact amount)"},
        {QStringLiteral("Shift+F11"), "Full Screen"},
        {QStringLiteral("Alt+C"), "Choose customer"},
        {QStringLiteral("Alt+D"), "Choose doctor"},
        {QStringLiteral("Alt+I"), "Bill History"},
        {QStringLiteral("Alt+F"), "Refill"},
        {QStringLiteral("Ctrl+G / Alt+G"), "Bill Type"},
        {QStringLiteral("Ctrl+D / Alt+T"), "Switch discount between percent and amount"},
        {QStringLiteral("Alt+B"), "Global Discount"},
        {QStringLiteral("Ctrl+F"), "Rx Upload"},
        {QStringLiteral("+ / −"), "Change the quantity of the selected row"},
        {QStringLiteral("Del, Shift+Del"), "Remove Row"},
        {QStringLiteral("Enter"), "Next Field"},
        {QStringLiteral("Ctrl+Enter"), "Add Item"},
    };
    return list;
}

// A bill of a list as the cashier reads it: money with its two decimals, statuses as the header
// words them, a walk-in customer named as such.
QJsonObject shownBillRow(const QJsonObject &row) {
    // Copies the row and rewrites only the shown fields. Amounts go through rupees. A status such
    // as "pending" becomes "Pending" and is then translated. The payment mode is upper-cased. The
    // invoice date keeps its first 16 characters.
    QJsonObject shown = row;
    for (const char *key : {"subtotal", "discount", "net_amount"})
        shown.insert(QLatin1String(key), rupees(row.value(QLatin1String(key)).toVariant().toDouble()));
    for (const char *key : {"invoice_status", "payment_status"}) {
        QString status = row.value(QLatin1String(key)).toString();
        if (!status.isEmpty())
            status[0] = status.at(0).toUpper();
        shown.insert(QLatin1String(key), core::t(status));
    }
    shown.insert(QStringLiteral("payment_mode"),
                 row.value(QStringLiteral("payment_mode")).toString().toUpper());
    shown.insert(QStringLiteral("invoice_date"),
                 row.value(QStringLiteral("invoice_date")).toString().left(16));
    if (row.value(QStringLiteral("customer_name")).toString().isEmpty())
        shown.insert(QStringLiteral("customer_name"), core::t("Walk-in customer"));
    return shown;
}

} // namespace

void PosView::setPrintHook(PrintHook hook) {
    printHook() = std::move(hook);
}

// The service and controller are children of this view, and the controller is built on the
// service. The scanner filter is created here and then consulted first in eventFilter.
PosView::PosView(core::ApiClient *api, core::AuthService *auth, const core::Clock *clock, QWidget *parent)
    : QWidget(parent)
    , m_service(new PosService(api, this))
    , m_controller(new PosController(m_service, auth, clock, this))
    , m_scanner(new ScannerKeyFilter(this)) {
    setObjectName(QStringLiteral("app-pos"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#app-pos { background: %1; }").arg(core::theme::Background.name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new PosHeader(this);
    layout->addWidget(m_header);

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(12, 10, 12, 10);
    body->setSpacing(10);
    // The table draws the controller's bill model and hosts the controller's search zone. This
    // view is passed along as the overlay host, so the drop-down can cover the bill.
    m_table = new PosBillingTable(m_controller->model(), m_controller->searchZone(), this, m_body);
    body->addWidget(m_table, 1);
    m_bottom = new PosBottomBar(m_body);
    body->addWidget(m_bottom);
    layout->addWidget(m_body, 1);
    // The toast column takes m_body as its host and places itself at that host's top right.
    m_toasts = new PosToasts(m_body); // under the header, over the top of the bill
    // Until the counter's opening has passed, the screen says it is busy and takes no bill.
    m_openingBanner = new QLabel(m_body);
    m_openingBanner->setObjectName(QStringLiteral("posOpeningBanner"));
    m_openingBanner->setWordWrap(true);
    m_openingBanner->setStyleSheet(QStringLiteral(
        "QLabel#posOpeningBanner { background: #eff6ff; color: #1e40af; border: 1px solid #93c5fd; "
        "border-radius: 8px; padding: 8px 12px; font-weight: 600; }"));
    m_openingBanner->hide();
    // Inserted at index 0 so the banner sits above the bill table.
    body->insertWidget(0, m_openingBanner);
    connect(m_controller, &PosController::openingStateChanged, this, &PosView::refreshOpening);
    // The counter's keyboard home: whatever gives the screen itself the focus (the window coming
    // back after a dialog, the shell showing it) gives it to the search box.
    setFocusProxy(m_table->searchZone()->input());

    // Header and bottom bar.
    connect(m_header, &PosHeader::pinToggled, m_controller, &PosController::toggleHeaderPinned);
    connect(m_header, &PosHeader::fullScreenToggled, this, &PosView::toggleFullScreen);
    connect(m_header, &PosHeader::endShiftRequested, m_controller, &PosController::requestEndShift);
    connect(m_bottom, &PosBottomBar::newBill, m_controller, [this] { m_controller->createNewBill(); });
    connect(m_bottom, &PosBottomBar::pendingBills, this, [this] { openBillList(true); });
    connect(m_bottom, &PosBottomBar::billHistory, this, [this] { openBillList(false); });
    connect(m_bottom, &PosBottomBar::toggleRefill, m_controller, &PosController::toggleRefillMode);
    connect(m_bottom, &PosBottomBar::wantedItems, this,
            [this] { announcePending("Wanted Items", QStringLiteral("Alt+W")); });
    connect(m_bottom, &PosBottomBar::prescriptions, this,
            [this] { announcePending("Prescriptions", QStringLiteral("Alt+R")); });
    connect(m_bottom, &PosBottomBar::chooseCustomer, this, &PosView::openCustomerPicker);
    connect(m_bottom, &PosBottomBar::chooseDoctor, this, &PosView::openDoctorPicker);
    connect(m_bottom, &PosBottomBar::attachPrescription, this, &PosView::choosePrescriptionFile);
    connect(m_bottom, &PosBottomBar::toggleInvoiceType, m_controller, &PosController::toggleInvoiceType);
    connect(m_bottom, &PosBottomBar::toggleDiscountType, m_controller,
            &PosController::toggleBillDiscountType);
    connect(m_bottom, &PosBottomBar::discountEdited, m_controller, &PosController::setBillDiscount);
    // commitEdits is false while a message box is open, for example one raised by the edit itself;
    // the payment dialog then waits until it is answered and checkout is pressed again.
    connect(m_bottom, &PosBottomBar::checkout, this, [this] {
        if (commitEdits())
            m_controller->openPaymentModal();
    });

    // The bill table.
    connect(m_table, &PosBillingTable::increaseQuantity, m_controller, &PosController::increaseQuantity);
    connect(m_table, &PosBillingTable::decreaseQuantity, m_controller, &PosController::decreaseQuantity);
    connect(m_table, &PosBillingTable::deleteRequested, m_controller, &PosController::requestDelete);
    connect(m_table, &PosBillingTable::removeItem, m_controller, &PosController::requestDelete);
    // The row index is read before confirmDelete acts on it, then reused to select the row that
    // took its place. Example: deleting row 4 of 5 leaves 4 rows, and qBound selects row 3. An
    // emptied bill sends the keyboard to the search box instead.
    connect(m_table, &PosBillingTable::deleteConfirmed, this, [this] {
        const int row = m_controller->pendingDeleteRow();
        m_controller->confirmDelete();
        m_table->hideDeleteConfirmation();
        // The selection stays inside the table and the focus on the row now in that place.
        const int rows = m_controller->model()->rowCount();
        if (rows > 0) {
            m_table->selectRow(qBound(0, row, rows - 1));
            m_table->table()->setFocus();
        } else {
            m_table->focusSearchZone();
        }
    });
    connect(m_table, &PosBillingTable::deleteCancelled, this, [this] {
        m_controller->cancelDelete();
        m_table->hideDeleteConfirmation();
        m_table->table()->setFocus();
    });
    connect(m_controller, &PosController::deleteRequested, m_table, &PosBillingTable::showDeleteConfirmation);
    connect(m_table, &PosBillingTable::submitEntry, this, &PosView::submitEntry);
    connect(m_table, &PosBillingTable::editItemPricing, this,
            [this] { announcePending("Edit Item Pricing", QStringLiteral("Ctrl+E / F9")); });
    connect(m_table, &PosBillingTable::shortcutsRequested, this, &PosView::openShortcuts);
    connect(m_table->searchZone(), &PosSearchZone::batchSelected, this, [this](const QJsonObject &batch) {
        // The quantity and discount typed into the entry fields travel with the chosen batch.
        m_controller->addBatchFromSearch(batch, m_table->entryQuantityValue(), m_table->entryDiscountValue());
    });
    connect(m_table->searchZone(), &PosSearchZone::enterPressed, this, &PosView::submitEntry);

    // The controller.
    connect(m_controller, &PosController::message, this, &PosView::showMessage);
    connect(m_controller, &PosController::headerChanged, this, &PosView::refreshHeader);
    connect(m_controller, &PosController::headerChanged, this, &PosView::refreshBottom);
    connect(m_controller, &PosController::totalsChanged, this, &PosView::refreshBottom);
    connect(m_controller, &PosController::totalsChanged, this, &PosView::refreshPayment);
    connect(m_controller, &PosController::customerChanged, this, &PosView::refreshBottom);
    connect(m_controller, &PosController::customerChanged, this, &PosView::refreshPayment);
    connect(m_controller, &PosController::doctorChanged, this, &PosView::refreshBottom);
    connect(m_controller, &PosController::scheduleRegisterChanged, this, &PosView::refreshBottom);
    connect(m_controller, &PosController::scheduleRegisterRequested, this,
            [this](const ScheduleEntry &draft, double quantity, bool removeOnCancel) {
                auto *dialog = new ScheduleRegisterDialog(draft, quantity, this);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                connect(dialog, &QDialog::finished, this, [this] { window()->activateWindow(); });
                connect(dialog, &ScheduleRegisterDialog::submitted, m_controller,
                        &PosController::submitScheduleRegister);
                const qint64 batch = draft.stock_batch_id;
                connect(dialog, &ScheduleRegisterDialog::cancelled, m_controller,
                        [this, batch, removeOnCancel] {
                            m_controller->cancelScheduleRegister(batch, removeOnCancel);
                        });
                dialog->open();
            });
    connect(m_controller, &PosController::paymentChanged, this, &PosView::refreshPayment);
    connect(m_controller, &PosController::savingChanged, this, &PosView::refreshBottom);
    connect(m_controller, &PosController::paymentDialogRequested, this, &PosView::openPayment);
    connect(m_controller, &PosController::paymentDialogClosed, this, &PosView::closePayment);
    connect(m_controller, &PosController::lineAdded, this, &PosView::afterLineAdded);
    connect(m_controller, &PosController::refillModeChanged, this, [this](bool on) {
        m_table->setRefillMode(on);
        refreshBottom();
    });
    // After a reset the search box takes the keyboard, except while a modal is up, so an open
    // question keeps its focus.
    connect(m_controller, &PosController::billReset, this, [this] {
        m_table->hideDeleteConfirmation();
        m_table->clearEntry();
        if (!QApplication::activeModalWidget())
            m_table->focusSearchZone();
    });
    connect(m_controller, &PosController::leaveRequested, this, &PosView::navigateRequested);
    // Once the counter is open (after the opening-cash dialog too) the keyboard is in the search box.
    connect(m_controller, &PosController::openingFinished, this, [this] {
        // A kept bill is restored before focusing; restoreKeptBill skips it if a bill is already
        // active.
        restoreKeptBill();
        if (!QApplication::activeModalWidget())
            m_table->focusSearchZone();
    });
    connect(m_controller, &PosController::pendingBillsDue, this, &PosView::showPendingBills);
    connect(m_controller, &PosController::idleReminderDue, this, &PosView::showIdleReminder);
    connect(m_controller, &PosController::printRequested, this, [this](const PosPrintRequest &request) {
        // Printing may finish after the controller is gone; the QPointer lets `next` start the
        // next bill only while the controller still exists.
        QPointer<PosController> controller = m_controller;
        const auto next = [controller] {
            if (controller)
                controller->startNextBill();
        };
        // A set hook takes over printing completely; otherwise the app's print context, with the
        // controller's business filled in, goes to printSavedBill.
        if (printHook()) {
            printHook()(this, request, next);
            return;
        }
        CounterPrintContext context = appPrintContext();
        context.business = m_controller->business();
        printSavedBill(this, context, request, next);
    });
    connect(m_controller, &PosController::shiftStartRequested, this, [this](const QJsonObject &form) {
        auto *dialog = new StartShiftDialog(form, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The counter takes the keyboard back when the dialog is answered.
        connect(dialog, &QDialog::finished, this, [this] { window()->activateWindow(); });
        connect(dialog, &StartShiftDialog::submitted, m_controller, &PosController::submitShiftStart);
        connect(dialog, &StartShiftDialog::cancelled, m_controller, &PosController::cancelShiftStart);
        dialog->open();
    });
    connect(m_controller, &PosController::endShiftRequested, this, [this](const QJsonObject &form) {
        auto *dialog = new EndShiftDialog(form, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &EndShiftDialog::submitted, m_controller, &PosController::submitEndShift);
        connect(dialog, &EndShiftDialog::cancelled, m_controller, &PosController::cancelEndShift);
        dialog->open();
    });
    // Keys that the scanner filter recognises as a barcode scan arrive here as a whole code.
    connect(m_scanner, &ScannerKeyFilter::scanned, m_controller, &PosController::scanBarcode);

    // The language service may be absent, and the screen then stays in its first language.
    if (auto *language = core::LanguageService::instance())
        connect(language, &core::LanguageService::languageChanged, this, &PosView::retranslate);
    // Every key press in the application passes through eventFilter; the destructor removes the
    // filter.
    qApp->installEventFilter(this);
    refreshHeader();
    refreshBottom();
}

PosView::~PosView() {
    qApp->removeEventFilter(this);
}

void PosView::refreshOpening() {
    // The banner text depends on whether the controller is waiting for an answer to the
    // "context-unreachable" box. While the opening is unfinished, the banner shows and the search
    // box is read-only, so no batch can be searched or added.
    const bool busy = m_controller->isOpeningUnfinished();
    // While the cashier is asked to try again, the banner says the counter is not open yet.
    m_openingBanner->setText(
        m_controller->isAwaitingAnswer(QStringLiteral("context-unreachable"))
            ? core::t("The counter is not open yet: the server could not be reached or read. Bills can be "
                      "taken once it answers.")
            : core::t("Opening the counter: checking your company, counter and shift with the server. Bills "
                      "can be taken once it answers."));
    m_openingBanner->setVisible(busy);
    m_table->searchZone()->input()->setReadOnly(busy);
}

void PosView::retranslate() {
    // The banner, the child widgets, the payment dialog if open and every refresh are redone,
    // because each builds its text with core::t.
    refreshOpening();
    m_header->retranslate();
    m_bottom->retranslate();
    m_table->retranslate();
    if (m_payment)
        m_payment->retranslate();
    refreshHeader();
    refreshBottom();
    refreshOffline();
}

PaymentDialog *PosView::paymentDialog() const {
    return m_payment;
}

widgets::GenericSelectorDialog *PosView::billList() const {
    return m_billList;
}

// ---- Leave guard ---------------------------------------------------------------------------------

bool PosView::hasUnsavedChanges() const {
    // Any active bill counts as unsaved when leaving the screen.
    return m_controller->hasActiveBill();
}

void PosView::confirmLeave(std::function<void(bool)> decided) {
    // A value still being typed is committed first so that the controller's decision sees it; the
    // result of commitEdits is not used here.
    commitEdits();
    m_controller->confirmLeave(std::move(decided));
}

void PosView::confirmClose(std::function<void(bool)> decided) {
    m_controller->confirmClose(std::move(decided));
}

// Stores the controller's kept bill as a draft under KeptBillKind, labelled with the invoice
// number; an empty kept bill stores nothing.
void PosView::keepForLater() {
    commitEdits();
    const QJsonObject kept = m_controller->keptBill();
    if (kept.isEmpty())
        return;
    widgets::DraftRecoveryService::fromServices().saveDraft(KeptBillKind, kept,
                                                            m_controller->invoiceNoText());
}

void PosView::restoreKeptBill() {
    widgets::DraftRecoveryService drafts = widgets::DraftRecoveryService::fromServices();
    const QVector<widgets::Draft> kept = drafts.getAllDrafts(KeptBillKind);
    // Nothing is restored over a bill already on screen, and the draft stays for a later opening.
    if (kept.isEmpty() || m_controller->hasActiveBill())
        return;
    // The newest first; an older one comes back the next time the counter opens.
    const widgets::Draft &newest = kept.first();
    m_controller->restoreKeptBill(newest.state.toObject());
    // Only the restored draft is deleted; the others stay stored.
    drafts.deleteDraft(KeptBillKind, newest.id);
}

// The bill that is saved is the bill on the screen: a quantity, unit or discount still being typed
// goes onto the bill (and is priced) before any save. False when that edit raised a question (a
// high bill discount): the save waits for the cashier's answer.
bool PosView::commitEdits() {
    // The table editor is committed first, then the bill discount. Either may raise a question, so
    // the boxes are checked only after both.
    m_table->commitOpenEditor();
    m_bottom->commitDiscount();
    return !anyBoxOpen();
}

// ---- Showing the controller's state ---------------------------------------------------------------

void PosView::refreshHeader() {
    // Gathers every header field from the controller at once; the header is hidden whenever it is
    // not pinned, which F2 and Alt+H toggle.
    PosHeader::State s;
    s.counter = m_controller->counterName();
    s.invoiceNo = m_controller->invoiceNoText();
    s.token = m_controller->tokenText();
    s.status = m_controller->statusText();
    s.payment = m_controller->paymentStatusText();
    s.cashier = m_controller->cashierName();
    s.loginTime = m_controller->loginTime();
    s.shiftCode = m_controller->shift().value(k("shift_code")).toString();
    s.pinned = m_controller->headerPinned();
    // Read from the window itself, because changeEvent calls this method on every window-state
    // change.
    s.fullScreen = window()->isFullScreen();
    m_header->setState(s);
    m_header->setVisible(s.pinned);
}

void PosView::refreshBottom() {
    const PosController *c = m_controller;
    const PaymentSummary &t = c->totals();
    PosBottomBar::State s;
    s.refill = c->refillMode();
    s.customerName = c->customer().value(k("name")).toString();
    // An active loyalty summary's balance comes first; otherwise the customer record's
    // loyalty_points are used, such as "120 pts". With no customer the text stays empty.
    if (c->hasLoyalty() && c->loyalty().is_active)
        s.loyaltyText = plainNumber(c->loyalty().balance) + u' ' + core::t("pts");
    else if (!c->customer().isEmpty())
        s.loyaltyText =
            plainNumber(c->customer().value(k("loyalty_points")).toDouble()) + u' ' + core::t("pts");
    s.doctorName = c->doctor().value(k("name")).toString();
    s.doctorSpeciality = c->doctor().value(k("specialization")).toString();
    // The patient and the register's doctor default to the bill's customer and doctor; the first
    // schedule register entry overrides both.
    s.patientName = s.customerName;
    s.registerDoctorName = s.doctorName;
    if (const QList<ScheduleEntry> &entries = c->scheduleRegister().entries(); !entries.isEmpty()) {
        s.patientName = entries.first().patient_name;
        s.registerDoctorName = entries.first().doctor_name;
    }
    if (!c->prescriptionFile().isEmpty())
        s.prescriptionHint = QFileInfo(c->prescriptionFile()).fileName();
    s.customerSelected = !c->customer().isEmpty();
    // The invoice date is parsed as ISO and shown as dd/MM/yy; an unparsable date gives an empty
    // text.
    const QDate date = QDate::fromString(c->header().value(k("invoice_date")).toString(), Qt::ISODate);
    s.date = date.toString(QStringLiteral("dd/MM/yy"));
    s.gst = c->taxSettings().invoiceType == InvoiceType::Gst;
    s.loyaltyDiscount = c->loyaltyDiscount();
    s.gstAmount = t.gst_amount;
    s.profit = t.total_profit;
    s.percentDiscount = c->billDiscountType() == counter::BillDiscountType::Percentage;
    s.discountEntry = c->billDiscountEntry();
    s.productDiscount = t.product_discount_total;
    s.billDiscount = t.discount;
    s.items = c->model()->rowCount();
    s.payable = c->amountPayable();
    s.saving = c->isSaving();
    // The sync texts are set only after enableOffline. While offline, both read Offline. Otherwise
    // a queue of 3 shows a chip "3 Pending" and an entry "Sync 3 [Alt+Y]", and an empty queue
    // shows Synced.
    if (c->offline()) {
        const QString pending = QString::number(c->pendingSyncCount());
        s.syncChip = c->isOffline()              ? core::t("Offline")
                     : c->pendingSyncCount() > 0 ? pending + u' ' + core::t("Pending")
                                                 : core::t("Synced");
        s.syncEntry = (c->isOffline()              ? core::t("Offline")
                       : c->pendingSyncCount() > 0 ? core::t("Sync") + u' ' + pending
                                                   : core::t("Synced")) +
                      QStringLiteral(" [Alt+Y]");
    }
    m_bottom->setState(s);
}

void PosView::afterLineAdded(int row) {
    // The entry fields are cleared at once; focusing the new row's quantity cell waits for the
    // next event-loop turn.
    m_table->clearEntry();
    // The next event-loop turn: the row exists and its editor can open. Not while a dialog is up.
    QTimer::singleShot(0, this, [this, row] {
        // The row is checked again because the bill may have shrunk before the timer fired.
        if (QApplication::activeModalWidget() || row >= m_controller->model()->rowCount())
            return;
        m_table->focusCell(row, PosBillModel::QuantityColumn);
    });
}

// Enter in the entry does something only while the drop-down is open and the model's answer is a
// pick. The drop-down is closed before the batch is added with the typed quantity and discount;
// any other answer does nothing.
void PosView::submitEntry() {
    SearchZoneModel *zone = m_controller->searchZone();
    if (!zone->isOpen())
        return;
    const auto action = zone->enter();
    if (action.kind == SearchZoneModel::EnterAction::Pick) {
        zone->close();
        m_controller->addBatchFromSearch(action.batch, m_table->entryQuantityValue(),
                                         m_table->entryDiscountValue());
    }
}

// ---- Messages -------------------------------------------------------------------------------------

QList<PosMessageBox *> PosView::messageBoxes() const {
    // Boxes already deleted (null pointers) or hidden are left out, so a closing box no longer
    // counts as open.
    QList<PosMessageBox *> boxes;
    for (const auto &box : m_boxes) {
        if (box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

PosMessageBox *PosView::messageBox(const QString &id) const {
    const auto box = m_boxes.value(id);
    return box && box->isVisible() ? box.data() : nullptr;
}

bool PosView::anyBoxOpen() const {
    return !messageBoxes().isEmpty();
}

void PosView::showMessage(const PosMessage &message) {
    // Notices go to the toast column; every other kind opens a modal box.
    if (message.kind == PosMessage::Kind::Notice) {
        m_toasts->show(message);
        return;
    }
    // A box with the same id replaces the old one. The old box is disconnected first, so its
    // closing does not report an answer to the controller.
    if (auto old = m_boxes.take(message.id)) {
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    auto *box = new PosMessageBox(message, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The answer removes the box from the map before the controller sees it. refreshOpening
    // follows because the answer may end the wait that the banner text describes.
    connect(box, &PosMessageBox::chosen, this, [this](const QString &id, const QString &action) {
        m_boxes.remove(id);
        m_controller->answer(id, action);
        refreshOpening();
    });
    m_boxes.insert(message.id, box);
    // The box is window-modal through open(); showMessage returns without waiting for the answer.
    box->open();
    // The question takes the keyboard at once, whatever cell had the focus.
    box->activateWindow();
    box->setFocus(Qt::ActiveWindowFocusReason);
    // A new box can be the one the opening banner describes, so the banner is refreshed.
    refreshOpening();
}

// ---- Payment -------------------------------------------------------------------------------------

void PosView::openPayment() {
    // Only one payment dialog exists at a time; a second request while it is open does nothing.
    if (m_payment)
        return;
    // Remembered so closePayment can return the keyboard to the same widget.
    m_focusBeforePayment = QApplication::focusWidget();
    m_payment = new PaymentDialog(this);
    m_payment->setAttribute(Qt::WA_DeleteOnClose);
    // Emptied so that the first refreshPayment sends the quick-cash amounts to the new dialog.
    m_shownQuickCash.clear();
    connect(m_payment, &PaymentDialog::modeChosen, this, [this](PaymentMode mode) {
        // After a mode is chosen, the cash field takes the keyboard again, if the dialog still
        // exists.
        m_controller->selectPaymentMethod(mode);
        if (m_payment)
            m_payment->focusCash();
    });
    connect(m_payment, &PaymentDialog::cashEdited, m_controller, &PosController::setCashReceived);
    connect(m_payment, &PaymentDialog::quickCashTaken, m_controller, &PosController::takeQuickCash);
    connect(m_payment, &PaymentDialog::loyaltyPointsEdited, m_controller,
            &PosController::applyLoyaltyRedemption);
    connect(m_payment, &PaymentDialog::completeRequested, m_controller, &PosController::processPayment);
    connect(m_payment, &PaymentDialog::saveRequested, m_controller, &PosController::saveAsPending);
    connect(m_payment, &PaymentDialog::cancelRequested, m_controller, &PosController::closePaymentModal);
    refreshPayment();
    m_payment->open();
    m_payment->focusCash();
}

void PosView::refreshPayment() {
    // Runs on every totals, customer or payment change, and does nothing while no payment dialog
    // is open.
    if (!m_payment)
        return;
    const PosController *c = m_controller;
    const PaymentSummary &t = c->totals();
    PaymentDialog::Totals totals;
    totals.netAmount = t.subtotal;
    totals.productDiscount = t.product_discount_total;
    totals.billDiscount = t.discount;
    totals.loyaltyDiscount = c->loyaltyDiscount();
    totals.loyaltyPoints = c->loyaltyPoints();
    totals.tax = t.gst_amount;
    totals.profit = t.total_profit;
    totals.payable = c->amountPayable();
    m_payment->setTotals(totals);
    PaymentDialog::Loyalty loyalty;
    const counter::LoyaltySummary &summary = c->loyalty();
    loyalty.visible = !c->customer().isEmpty() && c->hasLoyalty() && summary.is_active;
    loyalty.balance = summary.balance;
    // Without a redemption cap, the whole balance may be redeemed. Redeeming needs the summary's
    // permission and more than 0 redeemable points.
    loyalty.maxPoints = summary.max_redeemable_points.value_or(summary.balance);
    loyalty.maxDiscount = summary.max_discount_amount;
    loyalty.canRedeem = summary.allow_redemption_as_discount && loyalty.maxPoints > 0;
    loyalty.points = c->loyaltyPoints();
    loyalty.discount = c->loyaltyDiscount();
    m_payment->setLoyalty(loyalty);
    m_payment->setMode(c->paymentMode());
    m_payment->setCashReceived(c->cashReceived());
    m_payment->setBalance(c->balance());
    const QList<double> quick = c->quickCash();
    // setQuickCash runs only when the amounts change, not on every totals update.
    if (quick != m_shownQuickCash) {
        m_shownQuickCash = quick;
        m_payment->setQuickCash(quick);
    }
}

void PosView::closePayment() {
    if (!m_payment)
        return;
    // Disconnected first, so nothing the dialog emits while it goes away reaches the controller.
    m_payment->disconnect(this);
    // Hidden, not closed: closing a dialog asks it to reject, which is the cashier's "Cancel".
    m_payment->hide();
    m_payment->deleteLater();
    m_payment = nullptr;
    // The counter window takes the keyboard back, and the widget that had the focus before payment
    // gets it again when there was one.
    window()->activateWindow();
    if (m_focusBeforePayment)
        m_focusBeforePayment->setFocus();
}

// ---- Pickers and lists ----------------------------------------------------------------------------

void PosView::openBillList(bool pendingOnly) {
    // Only one bill list is open at a time; the old list is closed before the new one is built.
    if (m_billList)
        m_billList->close();
    widgets::SelectorConfig config;
    config.title = QStringLiteral("Select Bill");
    config.displayedColumns = {QStringLiteral("invoice_no"),    QStringLiteral("invoice_date"),
                               QStringLiteral("customer_name"), QStringLiteral("subtotal"),
                               QStringLiteral("discount"),      QStringLiteral("net_amount"),
                               QStringLiteral("payment_mode"),  QStringLiteral("invoice_status")};
    config.columnHeaders = {{QStringLiteral("invoice_no"), core::t("Invoice No")},
                            {QStringLiteral("invoice_date"), core::t("Invoice Date")},
                            {QStringLiteral("customer_name"), core::t("Customer Name")},
                            {QStringLiteral("subtotal"), core::t("Subtotal")},
                            {QStringLiteral("discount"), core::t("Discount")},
                            {QStringLiteral("net_amount"), core::t("Net Amount")},
                            {QStringLiteral("payment_mode"), core::t("Payment Mode")},
                            {QStringLiteral("invoice_status"), core::t("Invoice Status")}};
    config.filterColumns = {
        {QStringLiteral("invoice_no"), core::t("Invoice No"), QStringLiteral("input"), {}},
        {QStringLiteral("customer_name"), core::t("Customer Name"), QStringLiteral("input"), {}}};
    config.pageSize = 10;
    config.widthFraction = 0.8;
    // Each fetched row is formatted by shownBillRow before it is shown.
    config.dataMapper = shownBillRow;

    // Typing waits for half a second and needs 4 characters; clearing the box reloads.
    config.queryOptions.searchPauseMs = 500;
    config.queryOptions.minSearchLength = 4;
    config.queryOptions.searchKeys = {QStringLiteral("invoice_no")};
    config.queryOptions.typedFilterKeys = {QStringLiteral("customer_name")};
    // F7 and the pending button list only bills whose invoice_status is pending; history lists
    // them all.
    if (pendingOnly)
        config.queryOptions.fixedFilters.insert(QStringLiteral("invoice_status"), QStringLiteral("pending"));
    // Each page is fetched through the controller. The QPointer makes the source return no request
    // once the controller is gone. The query's filters are copied into the QVariantMap that
    // fetchBills takes.
    config.source = [controller = QPointer<PosController>(m_controller)](
                        const core::ListQuery &query, QObject *owner) -> core::ApiRequest * {
        if (!controller)
            return nullptr;
        QVariantMap filters;
        for (auto it = query.filters.begin(); it != query.filters.end(); ++it)
            filters.insert(it.key(), it.value());
        return controller->fetchBills(query.page, query.perPage, query.search, filters, owner);
    };
    m_billList = new widgets::GenericSelectorDialog(config, this);
    m_billList->setObjectName(pendingOnly ? QStringLiteral("posPendingBillList")
                                          : QStringLiteral("posBillList"));
    m_billList->setAttribute(Qt::WA_DeleteOnClose);
    // The chosen bill row goes to the controller, which loads it onto the counter.
    connect(m_billList, &widgets::GenericSelectorDialog::chosen, m_controller, &PosController::loadBill);
    m_billList->open();
}

void PosView::openCustomerPicker() {
    widgets::SelectorConfig config;
    config.title = core::t("Select Customer");
    config.displayedColumns = {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("id")};
    config.columnHeaders = {{QStringLiteral("id"), core::t("ID")},
                            {QStringLiteral("name"), core::t("Name")},
                            {QStringLiteral("phone"), core::t("Phone")}};
    config.filterColumns = {{QStringLiteral("name"), core::t("Name"), QStringLiteral("input"), {}},
                            {QStringLiteral("phone"), core::t("Phone"), QStringLiteral("input"), {}}};
    // The picker lists the customers the controller already knows. Its quick-create form requires
    // both name and phone and sends them to createCustomer.
    config.data = m_controller->knownCustomers();
    config.gridView = true;
    config.allowQuickCreate = true;
    widgets::FieldDef name;
    name.name = QStringLiteral("name");
    name.label = core::t("Full Name");
    name.placeholder = core::t("Enter patient / customer name");
    name.required = true;
    name.colSize = 6;
    widgets::FieldDef phone;
    phone.name = QStringLiteral("phone");
    phone.label = core::t("Phone Number");
    phone.placeholder = core::t("10-digit mobile number");
    phone.required = true;
    phone.colSize = 6;
    config.quickCreateFields = {name, phone};
    config.quickCreateFn = [this](const QJsonObject &values, QObject *owner) {
        return m_controller->createCustomer(values, owner);
    };
    auto *dialog = new widgets::GenericSelectorDialog(config, this);
    dialog->setObjectName(QStringLiteral("posCustomerPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &widgets::GenericSelectorDialog::chosen, m_controller, &PosController::chooseCustomer);
    dialog->open();
}

void PosView::openDoctorPicker() {
    widgets::SelectorConfig config;
    config.title = core::t("Select Doctor");
    config.displayedColumns = {QStringLiteral("name"), QStringLiteral("specialization"),
                               QStringLiteral("id")};
    config.columnHeaders = {{QStringLiteral("id"), core::t("ID")},
                            {QStringLiteral("name"), core::t("Name")},
                            {QStringLiteral("specialization"), core::t("Specialization")}};
    config.filterColumns = {{QStringLiteral("name"), core::t("Name"), QStringLiteral("input"), {}}};
    // Same pattern as the customer picker, but only the doctor's name is required; specialization
    // and phone are optional.
    config.data = m_controller->knownDoctors();
    config.gridView = true;
    config.allowQuickCreate = true;
    widgets::FieldDef name;
    name.name = QStringLiteral("name");
    name.label = core::t("Doctor Name");
    name.placeholder = core::t("Enter doctor name");
    name.required = true;
    widgets::FieldDef speciality;
    speciality.name = QStringLiteral("specialization");
    speciality.label = core::t("Specialization");
    speciality.placeholder = core::t("e.g. General Physician");
    speciality.colSize = 6;
    widgets::FieldDef phone;
    phone.name = QStringLiteral("phone");
    phone.label = core::t("Phone Number");
    phone.placeholder = core::t("Enter phone number");
    phone.colSize = 6;
    config.quickCreateFields = {name, speciality, phone};
    config.quickCreateFn = [this](const QJsonObject &values, QObject *owner) {
        return m_controller->createDoctor(values, owner);
    };
    auto *dialog = new widgets::GenericSelectorDialog(config, this);
    dialog->setObjectName(QStringLiteral("posDoctorPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &widgets::GenericSelectorDialog::chosen, m_controller, &PosController::chooseDoctor);
    dialog->open();
}

// F10's form requires only the contact number. It stays open on submit, so finishSaving can show
// the server's result in it.
void PosView::openAddCustomerForm() {
    QVector<widgets::FieldDef> fields;
    const auto field = [&fields](const char *name, const char *label, bool required, int cols) {
        widgets::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.label = core::t(label);
        f.required = required;
        f.colSize = cols;
        fields.append(f);
    };
    field("name", "Customer Name", false, 6);
    field("phone", "Contact Number", true, 6);
    field("address", "Address", false, 12);
    field("email", "Email", false, 6);
    field("tax_id", "GST Number", false, 6);
    auto *dialog = new widgets::DynamicFormDialog(core::t("Customer"), fields, this);
    dialog->setObjectName(QStringLiteral("posAddCustomer"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setKeepOpenOnSubmit(true);
    QPointer<widgets::DynamicFormDialog> guard = dialog;
    // The guard stops work for a dialog already closed. The request is parented to the dialog and
    // its result is delivered only while the dialog exists.
    connect(dialog, &widgets::DynamicFormDialog::completed, this, [this, guard](const QJsonObject &values) {
        if (!guard)
            return;
        core::ApiRequest *request =
            m_controller->createCustomer(values.value(QStringLiteral("data")).toObject(), guard.data());
        connect(request, &core::ApiRequest::finished, guard.data(),
                [guard](const core::ApiResult &result) { guard->finishSaving(result); });
    });
    dialog->open();
}

void PosView::choosePrescriptionFile() {
    QPointer<PosView> self = this;
    // Only the file name, not the full path, is passed to the controller; a cancelled choice
    // (empty path) or a destroyed view does nothing.
    widgets::DialogSeams::chooseOpenFile(
        this, core::t("Rx Upload"), QStringLiteral("Images and PDF (*.png *.jpg *.jpeg *.pdf)"),
        [self](const QString &path) {
            if (self && !path.isEmpty())
                self->m_controller->attachPrescriptionFile(QFileInfo(path).fileName());
        });
}

// Shows the bills the controller passed in, with no fetching; a chosen row goes to
// resolvePendingBill.
void PosView::showPendingBills(const QList<QJsonObject> &sales) {
    widgets::SelectorConfig config;
    config.title = core::t("Resolve Pending Bills");
    config.displayedColumns = {QStringLiteral("invoice_no"),    QStringLiteral("invoice_date"),
                               QStringLiteral("customer_name"), QStringLiteral("subtotal"),
                               QStringLiteral("discount"),      QStringLiteral("net_amount"),
                               QStringLiteral("payment_status")};
    config.columnHeaders = {{QStringLiteral("invoice_no"), core::t("Invoice No")},
                            {QStringLiteral("invoice_date"), core::t("Date")},
                            {QStringLiteral("customer_name"), core::t("Customer")},
                            {QStringLiteral("subtotal"), core::t("Subtotal")},
                            {QStringLiteral("discount"), core::t("Discount")},
                            {QStringLiteral("net_amount"), core::t("Net Amount")},
                            {QStringLiteral("payment_status"), core::t("Payment Status")}};
    config.data = sales;
    config.dataMapper = shownBillRow;
    config.pageSize = 10;
    auto *dialog = new widgets::GenericSelectorDialog(config, this);
    dialog->setObjectName(QStringLiteral("posResolvePending"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &widgets::GenericSelectorDialog::chosen, m_controller,
            &PosController::resolvePendingBill);
    dialog->open();
}

void PosView::showIdleReminder() {
    QApplication::beep();
    PosMessage m;
    m.kind = PosMessage::Kind::Box;
    m.level = PosMessage::Level::Info;
    // A fixed id, so a repeat reminder replaces the box still open instead of stacking a second
    // one.
    m.id = QStringLiteral("idle-reminder");
    m.title = core::t("Maximize Your Company Potential! 🚀");
    m.text = core::t("Don't let your investment go to waste—start billing to see your company grow!") +
             QStringLiteral("\n\n• ") + core::t("Automatically track and manage your inventory") +
             QStringLiteral("\n• ") + core::t("Prevent stock loss and avoid theft") + QStringLiteral("\n• ") +
             core::t("Get deep insights into your daily profits");
    // A single primary "ok" button, marked for Enter, is the only answer.
    m.buttons = {{core::t("Got it, I will use POS!"), QStringLiteral("ok"), true, QStringLiteral("Enter")}};
    showMessage(m);
}

void PosView::openShortcuts() {
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("posShortcuts"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(core::t("Keyboard Shortcuts"));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(22, 18, 22, 18);
    auto *title = new QLabel(core::t("Keyboard Shortcuts"), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    auto *subtitle = new QLabel(core::t("All keyboard shortcuts"), dialog);
    subtitle->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(title);
    layout->addWidget(subtitle);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    int row = 0;
    for (const auto &[keys, action] : shortcutList()) {
        auto *key = new QLabel(keys, dialog);
        key->setStyleSheet(QStringLiteral("font-family: monospace; font-weight: 600; color: %1;")
                               .arg(core::theme::PrimaryDark.name()));
        // Two shortcuts per grid row: entry i goes to row i / 2, in columns 0 and 1 when i is even
        // and 2 and 3 when odd. The fifth entry (i = 4) lands in row 2, columns 0 and 1.
        grid->addWidget(key, row / 2, (row % 2) * 2);
        grid->addWidget(new QLabel(core::t(action), dialog), row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    layout->addLayout(grid);
    dialog->open();
}

// A counter key whose dialog is not on this counter yet says so instead of doing nothing.
void PosView::announcePending(const char *feature, const QString &keys) {
    // The keys fill {{key}} in the translated sentence; the message is shown for 4 seconds.
    PosMessage message;
    message.level = PosMessage::Level::Info;
    message.title = core::t(feature);
    message.text = core::t("Not set up on this counter yet; {{key}} will open it here.",
                           {{QStringLiteral("key"), keys}});
    message.seconds = 4;
    showMessage(message);
}

void PosView::toggleFullScreen() {
    QWidget *w = window();
    if (w->isFullScreen())
        w->showNormal();
    else
        w->showFullScreen();
    // The header shows the full-screen state, so it is refreshed after the switch.
    refreshHeader();
}

// ---- Keyboard -------------------------------------------------------------------------------------

bool PosView::belongsHere(const QWidget *widget) const {
    // Walks from the widget's window up through each parent's window. A dialog opened on this
    // counter reaches the view's own window and counts; another top-level window does not. Even a
    // match counts only while the view is visible.
    const QWidget *mine = window();
    for (const QWidget *w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == mine)
            return isVisible();
    }
    return false;
}

bool PosView::eventFilter(QObject *watched, QEvent *event) {
    // Only key presses on widgets are read; all other events pass untouched.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // A key travels up from the focus widget to its parents; it is read once, at the first stop.
    QWidget *focus = QApplication::focusWidget();
    // With a focus widget, only its own event is read. Without one, only the window's is read, so
    // the copies seen by parents are skipped.
    if (focus ? widget != focus : !widget->isWindow())
        return false;
    // Keys that the scanner sends again when a burst turns out to be typing pass through
    // untouched.
    if (!belongsHere(widget) || m_scanner->isReplaying())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The scanner filter may hold or swallow keys that belong to a scan.
    if (m_scanner->handleKeyPress(widget, key))
        return true;

    const bool boxOpen = anyBoxOpen();
    // Shift+F12 and Shift+F11 also work while a dialog of this counter has the focus. Express
    // checkout is skipped while a box is open, on auto-repeat or when commitEdits refuses, but the
    // key is consumed in every case.
    if (is(key, Qt::Key_F12, Qt::ShiftModifier)) {
        if (!boxOpen && !key->isAutoRepeat() && commitEdits())
            m_controller->expressCheckout();
        return true;
    }
    if (is(key, Qt::Key_F11, Qt::ShiftModifier)) {
        if (!key->isAutoRepeat())
            toggleFullScreen();
        return true;
    }
    // Only the counter's own window goes on to the table and screen keys.
    if (widget->window() != window())
        return false; // a dialog answers its own keys
    if (m_table->handleKey(widget, key))
        return true;
    return handleScreenKey(key);
}

bool PosView::handleScreenKey(QKeyEvent *e) {
    // Auto-repeat of checkout, save-as-pending and new-bill keys is swallowed.
    if (e->isAutoRepeat() && (e->key() == Qt::Key_F12 || e->key() == Qt::Key_F6 || e->key() == Qt::Key_F3))
        return true; // a held key must not save or reset twice
    const auto alt = Qt::AltModifier;
    const auto ctrl = Qt::ControlModifier;
    if (is(e, Qt::Key_F2) || is(e, Qt::Key_H, alt)) {
        m_controller->toggleHeaderPinned();
    } else if (is(e, Qt::Key_F12)) {
        if (commitEdits())
            m_controller->openPaymentModal();
    } else if (is(e, Qt::Key_F3) || is(e, Qt::Key_N, ctrl)) {
        m_controller->createNewBill();
    } else if (is(e, Qt::Key_F4)) {
        m_table->focusSelectedRowEditableCell();
    } else if (is(e, Qt::Key_F6)) {
        if (commitEdits())
            m_controller->saveAsPending();
    } else if (is(e, Qt::Key_F8) || is(e, Qt::Key_S, alt)) {
        m_table->focusSearchZone();
    } else if (is(e, Qt::Key_F10)) {
        openAddCustomerForm();
    } else if (is(e, Qt::Key_C, alt)) {
        openCustomerPicker();
    } else if (is(e, Qt::Key_D, alt)) {
        openDoctorPicker();
    } else if (is(e, Qt::Key_F, alt)) {
        m_controller->toggleRefillMode();
    } else if (is(e, Qt::Key_G, ctrl) || is(e, Qt::Key_G, alt)) {
        m_controller->toggleInvoiceType();
    } else if (is(e, Qt::Key_F7)) {
        openBillList(true);
    } else if (is(e, Qt::Key_I, alt)) {
        openBillList(false);
    } else if (is(e, Qt::Key_D, ctrl) || is(e, Qt::Key_T, alt)) {
        m_controller->toggleBillDiscountType();
    } else if (is(e, Qt::Key_F, ctrl)) {
        choosePrescriptionFile();
    } else if (is(e, Qt::Key_B, alt)) {
        m_bottom->discountInput()->setFocus(Qt::ShortcutFocusReason);
        m_bottom->discountInput()->selectAll();
    } else if (is(e, Qt::Key_Y, alt)) {
        toggleSyncPanel();
    } else if (is(e, Qt::Key_F9)) {
        announcePending("Medicine Combos", QStringLiteral("F9"));
    } else if (is(e, Qt::Key_F11)) {
        announcePending("New Customer Order", QStringLiteral("F11"));
    } else if (is(e, Qt::Key_W, alt)) {
        announcePending("Wanted Items", QStringLiteral("Alt+W"));
    } else if (is(e, Qt::Key_O, alt)) {
        announcePending("Load Customer Order", QStringLiteral("Alt+O"));
    } else if (is(e, Qt::Key_R, alt)) {
        announcePending("Prescriptions", QStringLiteral("Alt+R"));
    } else if (is(e, Qt::Key_L, alt)) {
        announcePending("Customer Prescriptions", QStringLiteral("Alt+L"));
    } else {
        return false;
    }
    // Every matched shortcut is accepted and consumed; unmatched keys return false and reach the
    // focused widget.
    e->accept();
    return true;
}

void PosView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first show focuses the search box and, when m_autoOpen is set, opens the counter.
    // Both wait one event-loop turn so the screen is shown first.
    if (m_opened)
        return;
    m_opened = true;
    QTimer::singleShot(0, this, [this] {
        m_table->focusSearchZone();
        if (m_autoOpen)
            m_controller->open();
    });
}

void PosView::changeEvent(QEvent *event) {
    // Full screen can also change from outside the view, so every window-state change refreshes
    // the header's full-screen flag.
    if (event->type() == QEvent::WindowStateChange)
        refreshHeader();
    QWidget::changeEvent(event);
}

// ---- Offline ---------------------------------------------------------------------------------------

void PosView::enableOffline(const QString &storeFile) {
    // Runs once: a controller that already has an offline counter is left as it is. The clock
    // comes from the app services when set, otherwise the system clock.
    if (m_controller->offline())
        return;
    const core::Clock *clock =
        core::services().clock ? core::services().clock : core::SystemClock::instance();
    auto *counter =
        new offline::OfflineCounter(m_service->client(), m_service, clock, storeFile, nullptr, this);
    m_controller->setOffline(counter);
    m_offlineBanner = new QLabel(m_body);
    m_offlineBanner->setObjectName(QStringLiteral("posOfflineBanner"));
    m_offlineBanner->setWordWrap(true);
    m_offlineBanner->setStyleSheet(QStringLiteral(
        "QLabel#posOfflineBanner { background: #fffbeb; color: #92400e; border: 1px solid #fcd34d; "
        "border-radius: 8px; padding: 8px 12px; font-weight: 600; }"));
    m_offlineBanner->hide();
    // Inserted at index 0, so the offline banner sits above the opening banner, which was inserted
    // at index 0 earlier.
    static_cast<QVBoxLayout *>(m_body->layout())->insertWidget(0, m_offlineBanner);
    connect(m_controller, &PosController::offlineStateChanged, this, &PosView::refreshOffline);
    connect(m_bottom, &PosBottomBar::syncPanelRequested, this, &PosView::toggleSyncPanel);
    refreshOffline();
}

void PosView::refreshOffline() {
    // Nothing is shown before enableOffline creates the banner.
    if (!m_offlineBanner)
        return;
    m_offlineBanner->setText(core::t("Offline Mode — Sales will sync when connected") +
                             QStringLiteral("  ·  ") + QString::number(m_controller->pendingSyncCount()) +
                             u' ' + core::t("pending"));
    // The banner shows only while offline; the pending count is refreshed in its text and in the
    // bottom bar either way.
    m_offlineBanner->setVisible(m_controller->isOffline());
    refreshBottom();
}

OfflineSyncPanel *PosView::syncPanel() const {
    return m_syncPanel;
}

void PosView::toggleSyncPanel() {
    // Without an offline counter, Alt+Y does nothing. A second call while the panel is open closes
    // it instead of opening another.
    offline::OfflineCounter *counter = m_controller->offline();
    if (!counter)
        return;
    if (m_syncPanel) {
        m_syncPanel->close();
        return;
    }
    m_syncPanel = new OfflineSyncPanel(counter->queue(), counter->network(), this);
    m_syncPanel->setAttribute(Qt::WA_DeleteOnClose);
    m_syncPanel->show();
    // The panel's table takes the keyboard, so the queue can be browsed at once.
    m_syncPanel->table()->setFocus();
}

} // namespace velmo::sales
