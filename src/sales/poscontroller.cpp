/*
 * Runs the sales counter's open bill. It holds the bill header as a JSON object, the tax settings,
 * customer, doctor, bill discount and totals, while the lines live in PosBillModel. It hands
 * opening the counter, messages and questions, saving and payment to CounterOpening,
 * CounterMessenger, BillSaver and PaymentDesk, and relays their signals. Every line change ends in
 * reprice, which recomputes the base totals, spreads any bill discount over them, then refreshes
 * the model, the payment desk and the view. Adds that arrive during a save wait in m_deferred
 * until saving ends, and after a save showOutcome sets m_awaitingNewBill so the next add starts a
 * fresh bill first.
 */
#include "sales/poscontroller.h"

#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinecounter.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/offline/syncqueueservice.h"

#include "core/api/answershape.h"
#include "core/api/apiclient.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/shell/routes.h"
#include "sales/billingcalculatorservice.h"
#include "sales/countermessenger.h"
#include "sales/countersearchsource.h"
#include "sales/intervalreminder.h"
#include "sales/lineadmission.h"
#include "sales/numbertext.h"
#include "sales/paymentdesk.h"
#include "sales/posservice.h"
#include "sales/searchzonemodel.h"
#include "sales/wirejson.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPos, "velmo.pos")

namespace velmo::sales {

namespace {

// Wraps a literal key as QLatin1String for the many JSON lookups below.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// Translates an English key through core::t; the {{name}} placeholders in the keys are filled from
// params.
QString txt(const char *key, const QVariantMap &params = {}) {
    return core::t(QString::fromUtf8(key), params);
}

// Shown in the header when the sale has no invoice number, token or status.
const QString kNotAvailable = QStringLiteral("N/A");

// The compare ignores case, so "Completed" and "completed" both count.
bool isCompleted(const QString &status) {
    return status.compare(QLatin1String("completed"), Qt::CaseInsensitive) == 0;
}

// A status as the header shows it: "pending" -> "Pending".
QString statusCaption(const QString &status) {
    // Empty gives N/A. Otherwise underscores become spaces and only the first letter is raised, so
    // "partially_paid" shows as "Partially paid".
    if (status.isEmpty())
        return kNotAvailable;
    QString text = status;
    text.replace(u'_', u' ');
    text[0] = text.at(0).toUpper();
    return text;
}

// Questions show at warning level; the fallback covers values outside the enum.
PosMessage::Level levelOf(AlertSeverity severity) {
    switch (severity) {
    case AlertSeverity::Notice:
        return PosMessage::Level::Info;
    case AlertSeverity::Warning:
        return PosMessage::Level::Warning;
    case AlertSeverity::Error:
        return PosMessage::Level::Error;
    case AlertSeverity::Question:
        return PosMessage::Level::Warning;
    }
    return PosMessage::Level::Info;
}

} // namespace

// A null clock falls back to the system clock. m_random draws from 0 to 999999 and is handed to
// newBillHeader in resetBill. The saver and the desk are given the controller itself and work on
// its bill through it.
PosController::PosController(PosService *pos, core::AuthService *auth, const core::Clock *clock,
                             QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_auth(auth)
    , m_clock(clock ? clock : core::SystemClock::instance())
    , m_random([] { return QRandomGenerator::global()->bounded(1000000u); })
    , m_messenger(new CounterMessenger(this))
    , m_opening(new CounterOpening(pos, auth, m_clock, m_messenger, this))
    , m_saver(new BillSaver(*this))
    , m_desk(new PaymentDesk(*this))
    , m_model(new PosBillModel(this))
    , m_search(new SearchZoneModel(pos, m_clock, this))
    , m_idle(new IntervalReminder(m_clock, IdleReminderMs, IdleCheckMs, true, this))
    , m_pendingReminder(new IntervalReminder(m_clock, PendingReminderMs, PendingCheckMs, false, this)) {
    // Registered so both types can travel through signal connections that queue their arguments.
    qRegisterMetaType<velmo::sales::PosMessage>();
    qRegisterMetaType<velmo::sales::PosPrintRequest>();
    // Every table edit lands in editLine, which checks the value, changes the line and reprices.
    m_model->setEditHandler([this](int row, PosBillModel::Column column, const QVariant &value) {
        return editLine(row, column, value);
    });
    connect(m_messenger, &CounterMessenger::message, this, &PosController::message);
    connect(m_opening, &CounterOpening::stateChanged, this, &PosController::openingStateChanged);
    connect(m_opening, &CounterOpening::headerChanged, this, &PosController::headerChanged);
    connect(m_opening, &CounterOpening::cashierIdentified, this, &PosController::takeCashier);
    connect(m_opening, &CounterOpening::shiftStartRequested, this, &PosController::shiftStartRequested);
    connect(m_opening, &CounterOpening::endShiftRequested, this, &PosController::endShiftRequested);
    connect(m_opening, &CounterOpening::leaveRequested, this, &PosController::leaveRequested);
    connect(m_opening, &CounterOpening::ready, this, &PosController::finishOpening);
    // Once the shift is closing, neither the idle prompt nor the pending-bills check may fire.
    connect(m_opening, &CounterOpening::shiftClosing, this, [this] {
        m_idle->stop();
        m_pendingReminder->stop();
    });
    connect(m_saver, &BillSaver::savingChanged, this, &PosController::onSavingChanged);
    connect(m_idle, &IntervalReminder::due, this, &PosController::idleReminderDue);
    connect(m_pendingReminder, &IntervalReminder::due, this, [this] {
        // Before the counter is opened the company and counter ids are 0, so the check is skipped
        // until both are known.
        const qint64 company = companyId();
        const qint64 counter = terminalId();
        if (company == 0 || counter == 0)
            return;
        core::ApiRequest *request = m_pos->getOldPendingSales(2, company, counter, this);
        connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
            // A failed check is only logged; the cashier sees nothing.
            if (!result.success()) {
                qCInfo(lcPos) << "pending bills check failed with status" << result.status;
                return;
            }
            QList<QJsonObject> sales;
            for (const QJsonValue &v : result.list())
                sales.append(v.toObject());
            // The view is told only when at least one old pending sale came back.
            if (!sales.isEmpty())
                Q_EMIT pendingBillsDue(sales);
        });
    });
    // The bill starts empty so the header, totals and status texts exist before the counter opens.
    resetBill();
}

PosController::~PosController() = default;

void PosController::setLocalSearch(CounterSearchSource *source) {
    m_local = source;
    // The same source answers barcode lookups in scanBarcode before the server is asked.
    m_search->setLocalSource(source);
}

void PosController::setOffline(offline::OfflineCounter *counter) {
    m_offline = counter;
    m_opening->setOffline(counter);
    // With null, the opening is detached, but a local search source set earlier stays in place.
    if (!counter)
        return;
    setLocalSearch(counter);
    // Connectivity, queue size and syncing changes all collapse into one offlineStateChanged.
    const auto changed = [this] { Q_EMIT offlineStateChanged(); };
    connect(counter->network(), &offline::NetworkStatusService::onlineChanged, this, changed);
    connect(counter->queue(), &offline::SyncQueueService::pendingCountChanged, this, changed);
    connect(counter->queue(), &offline::SyncQueueService::syncingChanged, this, changed);
}

bool PosController::isOffline() const {
    // Without an offline counter the counter always counts as online.
    return m_offline && !m_offline->isOnline();
}

int PosController::pendingSyncCount() const {
    // Reports 0 when there is no offline counter.
    return m_offline ? m_offline->queue()->pendingCount() : 0;
}

void PosController::setSaveDeadline(int ms) {
    m_saver->setDeadline(ms);
}

const QList<SaleLine> &PosController::lines() const {
    return m_model->lines();
}

QString PosController::todayIso() const {
    return m_clock->now().date().toString(Qt::ISODate);
}

const CounterMasterData &PosController::data() const {
    return m_opening->data();
}

CounterMasterData &PosController::data() {
    return m_opening->data();
}

// ---- Messages ------------------------------------------------------------------------------------

void PosController::notice(PosMessage::Level level, const QString &title, const QString &text, int seconds) {
    m_messenger->notice(level, title, text, seconds);
}

void PosController::ask(const QString &id, PosMessage::Level level, const QString &title, const QString &text,
                        const QList<PosMessage::Button> &buttons, Answer answer) {
    m_messenger->ask(id, level, title, text, buttons, std::move(answer));
}

void PosController::answer(const QString &id, const QString &action) {
    m_messenger->answer(id, action);
}

bool PosController::isAwaitingAnswer(const QString &id) const {
    return m_messenger->isAwaitingAnswer(id);
}

// ---- Opening -------------------------------------------------------------------------------------

PosController::Opening PosController::openingState() const {
    return m_opening->state();
}

bool PosController::isOpeningUnfinished() const {
    return m_opening->isUnfinished();
}

QString PosController::cashierName() const {
    return m_opening->cashierName();
}

QDateTime PosController::loginTime() const {
    return m_opening->loginTime();
}

qint64 PosController::companyId() const {
    return m_opening->companyId();
}

qint64 PosController::terminalId() const {
    return m_opening->terminalId();
}

QJsonObject PosController::shift() const {
    return m_opening->shift();
}

QString PosController::counterName() const {
    return m_opening->counterName();
}

bool PosController::headerPinned() const {
    // Pinned unless the stored text is exactly "0", so a key that was never written counts as
    // pinned.
    return m_auth->storage()->getText(HeaderPinnedKey) != QLatin1String("0");
}

void PosController::toggleHeaderPinned() {
    m_auth->storage()->setText(HeaderPinnedKey, headerPinned() ? QStringLiteral("0") : QStringLiteral("1"));
    Q_EMIT headerChanged();
}

void PosController::open() {
    const Opening state = m_opening->state();
    // Calling open again while the opening runs or is done does nothing; the idle reminder starts
    // before the opening begins.
    if (state == Opening::Running || state == Opening::Ready)
        return;
    m_idle->start();
    m_opening->open();
}

void PosController::takeCashier(const QString &name, qint64 userId) {
    // The cashier is recorded as both creator and last updater of the bill.
    m_header.insert(k("created_by_name"), name);
    m_header.insert(k("updated_by_name"), name);
    m_header.insert(k("created_by"), userId);
    m_header.insert(k("updated_by"), userId);
}

void PosController::finishOpening() {
    // The pending-bills check starts only once the counter is ready.
    m_pendingReminder->start();
    Q_EMIT headerChanged();
    Q_EMIT openingFinished();
}

void PosController::submitShiftStart(double openingCash) {
    m_opening->submitShiftStart(openingCash);
}

void PosController::cancelShiftStart() {
    m_opening->cancelShiftStart();
}

void PosController::requestEndShift() {
    m_opening->requestEndShift();
}

void PosController::submitEndShift(double closingCash, const QString &status) {
    m_opening->submitEndShift(closingCash, status);
}

void PosController::cancelEndShift() {
    m_opening->cancelEndShift();
}

// ---- Tax, discount, customer ---------------------------------------------------------------------

void PosController::toggleInvoiceType() {
    // Flips between GST and non-GST. counter::setInvoiceType returns the new settings and whether
    // the lines must be priced again; the header gets the wire form of the type either way.
    const InvoiceType next = m_tax.invoiceType == InvoiceType::Gst ? InvoiceType::NonGst : InvoiceType::Gst;
    const auto change = counter::setInvoiceType(m_tax, next);
    m_tax = change.settings;
    m_header.insert(k("invoice_type"), toWire(m_tax.invoiceType));
    if (change.repriceNeeded)
        reprice();
    Q_EMIT headerChanged();
}

void PosController::setTaxDetermination(TaxDetermination mode) {
    // The tax mode follows from the chosen determination together with the business's and the
    // customer's tax ids.
    const auto change = counter::setTaxDeterminationMode(
        m_tax, mode, data().business.value(k("tax_id")).toString(), m_customer.value(k("tax_id")).toString());
    m_tax = change.settings;
    if (change.repriceNeeded)
        reprice();
    Q_EMIT headerChanged();
}

void PosController::setBillDiscount(double entry) {
    // Any unanswered confirmation from an earlier entry is dropped first, so its Yes can no longer
    // apply.
    m_pendingDiscount.reset();
    m_messenger->forget(QStringLiteral("additional-discount"));
    counter::BillDiscountOutcome outcome =
        counter::applyDiscount(m_baseTotals, entry, m_discountType, data().highDiscountThreshold);
    QList<CounterAlert> shown;
    // Question alerts are held back from the notices, because the last alert becomes the Yes/No
    // question below.
    for (const CounterAlert &alert : std::as_const(outcome.alerts)) {
        if (alert.severity != AlertSeverity::Question)
            shown.append(alert);
    }
    showAlerts(shown);
    m_discountEntry = outcome.entry;
    // While the question is open the totals stay without the discount; the answer resolves it
    // against the stored outcome.
    if (outcome.state == counter::BillDiscountState::AwaitingConfirmation) {
        m_pendingDiscount = outcome;
        m_totals = m_baseTotals;
        const CounterAlert question = outcome.alerts.last();
        ask(QStringLiteral("additional-discount"), PosMessage::Level::Warning, question.titleText(),
            question.text(),
            {{txt("Yes"), QStringLiteral("yes"), true, QStringLiteral("1")},
             {txt("No"), QStringLiteral("no"), false, QStringLiteral("2")}},
            [this](const QString &action) {
                // A new entry or a bill reset clears the pending outcome, so a late answer to the
                // old question is ignored.
                if (!m_pendingDiscount)
                    return;
                const auto resolved =
                    counter::resolveBillDiscount(*m_pendingDiscount, action == QLatin1String("yes"));
                m_pendingDiscount.reset();
                m_discountEntry = resolved.entry;
                m_totals = resolved.totals;
                m_desk->refreshAfterTotals();
                Q_EMIT totalsChanged();
            });
    } else if (outcome.state == counter::BillDiscountState::Refused) {
        m_totals = m_baseTotals; // the bill stays as it was, without the refused discount
    } else {
        m_totals = outcome.totals;
    }
    m_desk->refreshAfterTotals();
    Q_EMIT totalsChanged();
}

void PosController::toggleBillDiscountType() {
    // The same entry is applied again under the other type: an entry of 10 goes from 10 rupees off
    // to 10 percent off, or back.
    m_discountType = m_discountType == counter::BillDiscountType::Flat ? counter::BillDiscountType::Percentage
                                                                       : counter::BillDiscountType::Flat;
    setBillDiscount(m_discountEntry);
}

void PosController::chooseCustomer(const QJsonObject &chosen) {
    // The pick may wrap the record in a "customer" object; an empty record changes nothing.
    QJsonObject customer = chosen;
    if (chosen.value(k("customer")).isObject())
        customer = chosen.value(k("customer")).toObject();
    if (customer.isEmpty())
        return;
    m_customer = customer;
    m_header.insert(k("customer_id"), customer.value(k("id")));
    m_header.insert(k("customer_name"), customer.value(k("name")).toString());
    m_header.insert(k("customer_phone"), customer.value(k("phone")).toString());
    m_header.insert(k("customer_address"), customer.value(k("address")).toString());
    m_header.insert(k("customer_email"), customer.value(k("email")).toString());
    m_header.insert(k("customer_gst"), customer.value(k("tax_id")).toString());
    m_header.insert(k("customer_points"), customer.value(k("loyalty_points")));
    // The customer's tax id can change the tax mode, so the mode is derived again and the lines
    // are repriced when it changed.
    const auto change = counter::rederiveTaxMode(m_tax, data().business.value(k("tax_id")).toString(),
                                                 customer.value(k("tax_id")).toString());
    m_tax = change.settings;
    if (change.repriceNeeded)
        reprice();
    Q_EMIT customerChanged();
    const qint64 id = wire::integer(customer, k("id"));
    // Loyalty is loaded only for a customer with a positive id.
    if (id > 0)
        loadLoyaltyForCustomer(id);
}

void PosController::chooseDoctor(const QJsonObject &chosen) {
    // As for customers, a wrapped "doctor" object is unwrapped and an empty one is ignored;
    // choosing a doctor never reprices.
    QJsonObject doctor = chosen;
    if (chosen.value(k("doctor")).isObject())
        doctor = chosen.value(k("doctor")).toObject();
    if (doctor.isEmpty())
        return;
    m_doctor = doctor;
    m_header.insert(k("doctor_id"), doctor.value(k("id")));
    m_header.insert(k("doctor_name"), doctor.value(k("name")).toString());
    m_header.insert(k("doctor_specialization"), doctor.value(k("specialization")).toString());
    m_header.insert(k("doctor_address"), doctor.value(k("address")).toString());
    Q_EMIT doctorChanged();
}

core::ApiRequest *PosController::createCustomer(const QJsonObject &values, QObject *owner) {
    // On success the saved record goes to the top of the cached customer list; when the answer
    // carries no record, the submitted values are stored instead. The caller gets the request and
    // can follow it too.
    core::ApiRequest *request = m_pos->createCustomer(values, owner);
    connect(request, &core::ApiRequest::finished, this, [this, values](const core::ApiResult &result) {
        if (!result.success())
            return;
        QJsonObject record = result.data.toObject();
        if (record.value(k("customer")).isObject())
            record = record.value(k("customer")).toObject();
        if (record.isEmpty())
            record = values;
        data().customers.prepend(record);
    });
    return request;
}

core::ApiRequest *PosController::createDoctor(const QJsonObject &values, QObject *owner) {
    core::ApiRequest *request = m_pos->createDoctor(values, owner);
    connect(request, &core::ApiRequest::finished, this, [this, values](const core::ApiResult &result) {
        if (!result.success())
            return;
        QJsonObject record = result.data.toObject();
        if (record.value(k("doctor")).isObject())
            record = record.value(k("doctor")).toObject();
        // Uses the same fallback to the submitted values as customers do.
        data().doctors.prepend(record.isEmpty() ? values : record);
    });
    return request;
}

core::ApiRequest *PosController::fetchCustomers(int page, const QString &search, QObject *owner) {
    // Customers and doctors are fetched in pages of 10.
    return m_pos->getCustomers(page, 10, search, owner);
}

core::ApiRequest *PosController::fetchDoctors(int page, const QString &search, QObject *owner) {
    return m_pos->getDoctors(page, 10, search, owner);
}

void PosController::attachPrescriptionFile(const QString &fileName) {
    // An empty file name leaves any earlier attachment in place.
    if (fileName.isEmpty())
        return;
    m_header.insert(k("prescription_file_path"), fileName);
    m_header.insert(k("prescription_attached"), true);
    Q_EMIT headerChanged();
}

QString PosController::prescriptionFile() const {
    return m_header.value(k("prescription_file_path")).toString();
}

void PosController::toggleRefillMode() {
    // Refill mode can always be turned off, but turning it on needs a chosen customer.
    if (!m_refill && m_customer.isEmpty()) {
        notice(
            PosMessage::Level::Warning, txt("Customer Required"),
            txt("Please select a customer before enabling Refill Mode. Refill reminders will be sent to the "
                "selected customer."),
            4);
        return;
    }
    m_refill = !m_refill;
    Q_EMIT refillModeChanged(m_refill);
}

// ---- Lines ---------------------------------------------------------------------------------------

bool PosController::hasMissingPricing(const QJsonObject &batch) const {
    // MRP comes from mrp_per_unit, else mrp. The selling price comes from selling_price_per_unit,
    // else sale_price, else the MRP. A batch with mrp 50 and no selling price passes and sells at
    // 50; one with no MRP at all fails.
    double mrp = wire::number(batch, k("mrp_per_unit"));
    if (mrp == 0.0)
        mrp = wire::number(batch, k("mrp"));
    double selling = wire::number(batch, k("selling_price_per_unit"));
    if (selling == 0.0)
        selling = wire::number(batch, k("sale_price"));
    if (selling == 0.0)
        selling = mrp;
    return mrp <= 0 || selling <= 0;
}

bool PosController::refuseExpired(const QJsonObject &raw) {
    // The batch is flattened first, so nested and flat search results are read the same way.
    const QJsonObject batch = flattenBatch(raw);
    const QString expiry = wire::text(batch, k("expiry_date"));
    if (!admission::isExpired(expiry, m_clock->nowMs()))
        return false;
    QString name = wire::text(batch, k("display_name"));
    if (name.isEmpty())
        name = wire::text(batch, k("product_name"));
    notice(PosMessage::Level::Error, txt("Expired Batch"),
           admission::expiredRefusal(name, wire::text(batch, k("batch_no")), expiry), 5);
    return true;
}

SaleLine PosController::lineFromBatch(const QJsonObject &raw) const {
    // Each text is taken from the batch itself, then from its nested product. Missing values get
    // defaults: name "Item", type "medicine", schedule "NONE", pack size 1. Prices use the same
    // fallbacks as hasMissingPricing, and landed cost falls back to the purchase price.
    const QJsonObject batch = flattenBatch(raw);
    const QJsonObject product = batch.value(k("product")).toObject();
    const auto pick = [&](const char *key) {
        const QString own = wire::text(batch, k(key));
        return own.isEmpty() ? wire::text(product, k(key)) : own;
    };
    SaleLine l;
    l.id = wire::integer(batch, k("id"));
    // The line id and the stock batch id are both the batch's id.
    l.stock_batch_id = l.id;
    l.product_id = wire::integer(batch, k("product_id"));
    if (l.product_id == 0)
        l.product_id = wire::integer(product, k("id"));
    l.product_name = wire::text(batch, k("display_name"));
    if (l.product_name.isEmpty())
        l.product_name = pick("product_name");
    if (l.product_name.isEmpty())
        l.product_name = QStringLiteral("Item");
    l.generic_name = pick("generic_name");
    l.brand_name = pick("brand_name");
    l.manufacturer = pick("manufacturer");
    l.supplier_name = wire::text(batch, k("supplier_name"));
    l.hsn_code = pick("hsn_code");
    l.product_type = pick("product_type");
    if (l.product_type.isEmpty())
        l.product_type = QStringLiteral("medicine");
    l.category_id = wire::integer(batch, k("category_id"), wire::integer(product, k("category_id")));
    l.batch_no = wire::text(batch, k("batch_no"));
    l.expiry_date = expiryShort(wire::text(batch, k("expiry_date")));
    l.drug_schedule = pick("drug_schedule");
    if (l.drug_schedule.isEmpty())
        l.drug_schedule = QStringLiteral("NONE");
    l.pack_type = pick("pack_type");
    l.pack_size = wire::number(batch, k("pack_size"), wire::number(product, k("pack_size"), 1));
    l.base_unit = pick("base_unit");
    l.purchased_unit = wire::text(batch, k("purchased_unit"));
    if (l.purchased_unit.isEmpty())
        l.purchased_unit = l.pack_type.isEmpty() ? l.base_unit : l.pack_type;
    QStringList listed = wire::textList(batch, k("allowed_units"));
    if (listed.isEmpty())
        listed = wire::textList(product, k("allowed_units"));
    const admission::SaleUnits units =
        admission::saleUnits(l.pack_type, l.base_unit, listed, admission::allowBaseUnitSale(batch));
    l.allowed_units = units.allowed;
    l.selected_unit = units.selected;
    l.mrp_per_unit = wire::number(batch, k("mrp_per_unit"));
    if (l.mrp_per_unit == 0.0)
        l.mrp_per_unit = wire::number(batch, k("mrp"));
    l.selling_price_per_unit = wire::number(batch, k("selling_price_per_unit"));
    if (l.selling_price_per_unit == 0.0)
        l.selling_price_per_unit = wire::number(batch, k("sale_price"));
    if (l.selling_price_per_unit == 0.0)
        l.selling_price_per_unit = l.mrp_per_unit;
    l.purchase_price_per_unit = wire::number(batch, k("purchase_price_per_unit"));
    l.landed_cost = wire::number(batch, k("landed_cost"));
    if (l.landed_cost == 0.0)
        l.landed_cost = l.purchase_price_per_unit;
    l.ptr_per_unit = wire::number(batch, k("ptr_per_unit"));
    l.gst_percent = wire::number(batch, k("gst_percent"), wire::number(product, k("gst_percent")));
    l.gst_rate = l.gst_percent;
    // A line is a service when its type is "service" or its batch is "SERVICE". Services get
    // 999999 as their limit, which the add and insert paths read as not bound to stock.
    const bool service = l.product_type.compare(QLatin1String("service"), Qt::CaseInsensitive) == 0 ||
                         l.batch_no.compare(QLatin1String("SERVICE"), Qt::CaseInsensitive) == 0;
    if (service) {
        l.max_quantity = 999999;
    } else if (const auto stock = wire::optNumber(batch, k("current_quantity"))) {
        l.current_quantity = *stock;
        l.max_quantity = *stock;
    }
    return l;
}

bool PosController::insertNewLine(int row, SaleLine line) {
    // Only lines with a known stock that are not services go through the whole-pack check.
    if (line.current_quantity && line.max_quantity < 999999) {
        const double size = line.effectivePackSize();
        const double stock = *line.current_quantity;
        const bool baseOffered = line.allowed_units.contains(line.base_unit, Qt::CaseInsensitive);
        switch (admission::fitWholePacks(stock, size, line.sellsPacks(), baseOffered)) {
        case admission::PackFit::Fits:
            break;
        case admission::PackFit::Loose:
            // What is left of the opened pack, in the base unit: never more than the packs asked.
            for (const QString &unit : std::as_const(line.allowed_units)) {
                if (unit.compare(line.base_unit, Qt::CaseInsensitive) == 0)
                    line.selected_unit = unit;
            }
            // Quantity is the packs asked times the pack size, capped at the stock. Asking 2 packs
            // of 10 with 7 left sells 7; with 25 left it sells 20. A quantity below 1 counts as
            // one pack.
            line.quantity = std::min(stock, std::max(1.0, line.quantity) * size);
            notice(PosMessage::Level::Info, txt("Part Pack"),
                   txt("Less than one {{pack}} of {{name}} is left: sold by the {{unit}}.",
                       {{QStringLiteral("pack"), line.pack_type},
                        {QStringLiteral("name"), line.product_name},
                        {QStringLiteral("unit"), line.selected_unit}}),
                   4);
            break;
        case admission::PackFit::Refused:
            notice(PosMessage::Level::Error, txt("Part Pack"),
                   admission::partPackRefusal(line.product_name, stock, line.base_unit, line.pack_type), 5);
            // A refused line is not added, and the caller learns this from the false return.
            return false;
        }
    }
    m_model->insertLine(row, line);
    // The new row is passed so advisory warnings about this line are shown.
    reprice(row);
    Q_EMIT lineAdded(row);
    // A scheduled drug may need its register entry as soon as it is on the bill.
    checkScheduleRegister(line);
    return true;
}

void PosController::addBatchFromSearch(const QJsonObject &batch, double quantity, double discount) {
    if (isOpeningUnfinished())
        return; // no bill before the counter is open
    // During a save the same pick is queued with its arguments and replayed when saving ends.
    if (isSaving()) {
        m_deferred.append(
            [this, batch, quantity, discount] { addBatchFromSearch(batch, quantity, discount); });
        return;
    }
    // A quantity that is not a positive finite number becomes 1; a discount that is not finite or
    // is negative becomes 0.
    if (!std::isfinite(quantity) || quantity <= 0)
        quantity = 1;
    if (!std::isfinite(discount) || discount < 0)
        discount = 0;
    // After a finished save, the next pick first clears the old bill without asking.
    if (m_awaitingNewBill)
        createNewBill(true);
    if (batch.isEmpty() || wire::integer(batch, k("id")) == 0)
        return;
    if (refuseExpired(batch))
        return;
    if (hasMissingPricing(batch)) {
        notice(PosMessage::Level::Error, txt("Missing Pricing"),
               txt("Cannot sell item: MRP or Selling Price is missing. Please update inventory."), 5);
        return;
    }
    // A batch already on the bill only gains quantity, keeping its row and discount.
    const int existing = m_model->rowOfBatch(wire::integer(batch, k("id")));
    if (existing >= 0) {
        SaleLine &line = m_model->mutableLine(existing);
        line.quantity += quantity;
        reprice(existing);
        Q_EMIT lineAdded(existing);
        return;
    }
    SaleLine line = lineFromBatch(batch);
    if (line.product_id == 0)
        return;
    line.quantity = quantity;
    line.discount_percent = discount;
    // The policy's default discount applies only when none was entered, and never while correcting
    // a completed bill.
    if (discount == 0 && m_mode != Mode::CompletedEdit)
        counter::applyDefaultDiscount(line, data().policies);
    // Search picks go to the top of the bill, newest first.
    insertNewLine(0, line);
}

void PosController::addBatchToBill(const QJsonObject &batch, double quantity) {
    if (isOpeningUnfinished())
        return; // no bill before the counter is open
    if (isSaving()) {
        m_deferred.append([this, batch, quantity] { addBatchToBill(batch, quantity); });
        return;
    }
    if (m_awaitingNewBill)
        createNewBill(true);
    if (batch.isEmpty())
        return;
    if (refuseExpired(batch))
        return;
    if (hasMissingPricing(batch)) {
        notice(PosMessage::Level::Error, txt("Missing Pricing"),
               txt("Cannot sell item: MRP or Selling Price is missing. Please update inventory."), 5);
        return;
    }
    if (!std::isfinite(quantity) || quantity <= 0)
        quantity = 1;
    SaleLine line = lineFromBatch(batch);
    // Services are recognised by the 999999 limit that lineFromBatch gives them.
    const bool service = line.max_quantity >= 999999;
    int existing = -1;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const SaleLine &l = m_model->line(i);
        // Services are matched by product and the SERVICE batch; other lines are matched by stock
        // batch.
        const bool same = service ? (l.product_id == line.product_id &&
                                     l.batch_no.compare(QLatin1String("SERVICE"), Qt::CaseInsensitive) == 0)
                                  : l.stock_batch_id == line.stock_batch_id;
        if (same) {
            existing = i;
            break;
        }
    }
    if (existing >= 0) {
        SaleLine &old = m_model->mutableLine(existing);
        const double total = old.quantity + quantity;
        // The summed quantity may not exceed the batch's stock. With 3 on the bill and 6 in stock,
        // adding 5 is refused with a warning and the line stays at 3.
        if (line.current_quantity && total > *line.current_quantity) {
            notice(PosMessage::Level::Warning, txt("Stock Warning"),
                   txt("Cannot add ") + plainNumber(quantity) + txt(". Total ") + plainNumber(total) +
                       txt(" exceeds available stock: ") + plainNumber(*line.current_quantity),
                   4);
            return;
        }
        old.quantity = total;
        reprice(existing);
        Q_EMIT lineAdded(existing);
        return;
    }
    line.quantity = quantity;
    if (m_mode != Mode::CompletedEdit)
        counter::applyDefaultDiscount(line, data().policies);
    // Unlike a search pick, this line is appended at the bottom of the bill.
    insertNewLine(m_model->rowCount(), line);
}

void PosController::scanBarcode(const QString &code) {
    if (isOpeningUnfinished())
        return; // no bill before the counter is open
    if (isSaving()) {
        m_deferred.append([this, code] { scanBarcode(code); });
        return;
    }
    // The answer may come after a save has started, so the saving check is made again when it
    // arrives.
    const auto found = [this, code](const std::optional<QJsonObject> &match) {
        if (isSaving()) {
            m_deferred.append([this, match, code] {
                if (match)
                    addScanned(*match);
                else
                    scanNotFound(code);
            });
            return;
        }
        if (match)
            addScanned(*match);
        else
            scanNotFound(code);
    };
    // The server knows stock received since the counter's copy was made: a code the copy does not
    // know is asked of it before the cashier is told it is unknown.
    const auto askServer = [this, code, found] {
        // Asks for the first page of up to 50 batches matching the code.
        core::ApiRequest *request = m_pos->searchStockBatches(code, 1, 50, {}, this);
        connect(
            request, &core::ApiRequest::finished, this, [this, code, found](const core::ApiResult &result) {
                QList<QJsonObject> matches;
                if (result.success()) {
                    for (const QJsonValue &v : result.list()) {
                        const QJsonObject batch = flattenBatch(v.toObject());
                        // Only batches whose scan code equals the code exactly and that have stock
                        // are kept; a batch that reports no quantity counts as 1 and is kept.
                        // offline::pickForSale chooses among them using the current time.
                        if (scanCodeOf(batch) == code && wire::number(batch, k("current_quantity"), 1) > 0)
                            matches.append(batch);
                    }
                }
                found(matches.isEmpty()
                          ? std::nullopt
                          : std::optional<QJsonObject>(offline::pickForSale(matches, m_clock->nowMs())));
            });
    };
    if (m_local) {
        // The local copy is tried first, and only a miss goes to the server.
        m_local->findByBarcode(code, this, [found, askServer](const std::optional<QJsonObject> &match) {
            if (match)
                found(match);
            else
                askServer();
        });
        return;
    }
    askServer();
}

void PosController::scanNotFound(const QString &code) {
    notice(PosMessage::Level::Warning, txt("Barcode Not Found"),
           txt("No stock batch found for barcode: {{barcode}}", {{QStringLiteral("barcode"), code}}), 4);
}

void PosController::addScanned(const QJsonObject &batch) {
    if (m_awaitingNewBill)
        createNewBill(true);
    if (refuseExpired(batch))
        return;
    if (hasMissingPricing(batch)) {
        notice(PosMessage::Level::Error, txt("Missing Pricing"),
               txt("Cannot sell item: MRP or Selling Price is missing. Please update inventory."), 5);
        return;
    }
    const qint64 id = wire::integer(batch, k("id"));
    const int existing = m_model->rowOfBatch(id);
    QString name;
    if (existing >= 0) {
        SaleLine &line = m_model->mutableLine(existing);
        // A scan adds one unit to a batch already on the bill, with no stock check here.
        line.quantity += 1;
        name = line.product_name;
        reprice(existing);
        Q_EMIT lineAdded(existing);
    } else {
        SaleLine line = lineFromBatch(batch);
        // A new line whose batch and product both name no type is typed "branded", replacing
        // lineFromBatch's "medicine" default.
        if (wire::text(batch, k("product_type")).isEmpty() &&
            wire::text(batch.value(k("product")).toObject(), k("product_type")).isEmpty())
            line.product_type = QStringLiteral("branded");
        // The batch's own unit when it names one the line may be sold in.
        const QString unit = wire::text(batch, k("selected_unit"));
        if (!unit.isEmpty() && line.allowed_units.contains(unit, Qt::CaseInsensitive))
            line.selected_unit = unit;
        line.quantity = 1;
        // Scanned lines start with no discount and get no policy default.
        line.discount_percent = 0;
        name = line.product_name;
        // A refused part pack ends the scan without the success notice.
        if (!insertNewLine(0, line))
            return;
    }
    notice(PosMessage::Level::Success, txt("Barcode Scanned"),
           txt("Added {{name}} to bill.", {{QStringLiteral("name"), name}}), 3);
}

bool PosController::editLine(int row, PosBillModel::Column column, const QVariant &value) {
    // Edits during a save are refused, so the bill being saved and the table stay the same.
    if (row < 0 || row >= m_model->rowCount() || isSaving())
        return false;
    SaleLine &line = m_model->mutableLine(row);
    const QString text = value.toString().trimmed();
    switch (column) {
    case PosBillModel::QuantityColumn: {
        bool ok = false;
        const double q = text.toDouble(&ok);
        if (!ok || !std::isfinite(q) || q <= 0) {
            notice(PosMessage::Level::Warning, txt("Invalid Quantity"),
                   txt("Quantity must be a number above 0."), 4);
            m_model->lineChanged(row); // the cell shows the kept value again
            return false;
        }
        // Re-entering the same value is accepted without repricing.
        if (q == line.quantity)
            return true;
        line.quantity = q;
        break;
    }
    case PosBillModel::DiscountColumn: {
        // An empty discount means 0 and needs no parsing.
        bool ok = text.isEmpty();
        const double d = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d < 0) {
            notice(PosMessage::Level::Warning, txt("Invalid Discount"),
                   txt("Discount must be a number of 0 or more."), 4);
            m_model->lineChanged(row);
            return false;
        }
        if (d == line.discount_percent)
            return true;
        line.discount_percent = d;
        break;
    }
    case PosBillModel::PackColumn: {
        // The unit must be one the line allows, matched without regard to case; it is stored as
        // typed.
        if (!line.allowedUnitsOrDefault().contains(text, Qt::CaseInsensitive))
            return false;
        if (text == line.selected_unit)
            return true;
        line.selected_unit = text;
        break;
    }
    case PosBillModel::DurationColumn: {
        // Clearing the days breaks out to the reprice below, while setting them only refreshes the
        // row.
        if (text.isEmpty()) {
            line.duration_days.reset();
            break;
        }
        bool ok = false;
        const int days = text.toInt(&ok);
        if (!ok || days <= 0)
            return false;
        line.duration_days = days;
        m_model->lineChanged(row);
        return true; // refill days do not change the price
    }
    default:
        return false;
    }
    reprice(row);
    return true;
}

void PosController::increaseQuantity(int row) {
    if (row < 0 || row >= m_model->rowCount() || isSaving())
        return;
    // There is no stock check here; the line rules in reprice judge the new quantity.
    m_model->mutableLine(row).quantity += 1;
    reprice(row);
}

void PosController::decreaseQuantity(int row) {
    if (row < 0 || row >= m_model->rowCount() || isSaving())
        return;
    SaleLine &line = m_model->mutableLine(row);
    // A line at 1 or less is left alone.
    if (line.quantity <= 1)
        return;
    line.quantity -= 1;
    reprice(row);
}

void PosController::requestDelete(int row) {
    // The row is only marked here; confirmDelete removes it once the view confirms.
    if (row < 0 || row >= m_model->rowCount() || isSaving())
        return;
    m_model->setPendingDeleteRow(row);
    Q_EMIT deleteRequested(row);
}

int PosController::pendingDeleteRow() const {
    return m_model->pendingDeleteRow();
}

void PosController::confirmDelete() {
    const int row = m_model->pendingDeleteRow();
    if (row < 0)
        return;
    // The mark is cleared before the removal, so the model has no mark left to shift.
    m_model->setPendingDeleteRow(-1);
    removeLine(row);
}

void PosController::cancelDelete() {
    m_model->setPendingDeleteRow(-1);
}

void PosController::removeLine(int row) {
    if (row < 0 || row >= m_model->rowCount() || isSaving())
        return;
    m_model->removeLine(row);
    // Called without a row, so advisory warnings for the remaining lines are not repeated.
    reprice();
}

void PosController::showAlerts(const QList<CounterAlert> &alerts) {
    for (const CounterAlert &alert : alerts)
        notice(levelOf(alert.severity), alert.titleText(), alert.text(),
               alert.severity == AlertSeverity::Notice ? 3 : 5);
}

// Recomputes the bill after every line change. In normal mode, counter::applyLineRules checks the
// lines against the company policies and the discount threshold and reports alerts, and the base
// totals come from its summary.
void PosController::reprice(int changedRow) {
    QList<SaleLine> &lines = m_model->mutableLines();
    if (m_mode == Mode::CompletedEdit) {
        // A completed bill is corrected as it was sold: no policy caps, no stock limit.
        m_baseTotals =
            BillingCalculatorService::calculatePOSTableSubtotal(lines, m_tax.taxMode, m_tax.invoiceType);
    } else {
        const auto outcome = counter::applyLineRules(lines, data().policies, m_tax.taxMode, m_tax.invoiceType,
                                                     data().highDiscountThreshold);
        m_baseTotals = outcome.summary;
        // Warnings that change nothing (a double or a high discount) are about the line the cashier
        // just touched; repeating them for every other line on each key press would drown them.
        // Alerts that changed a value are always shown.
        QList<CounterAlert> shown;
        for (const CounterAlert &alert : outcome.alerts) {
            const bool advisory =
                alert.code == AlertCode::DoubleDiscount || alert.code == AlertCode::HighLineDiscount;
            if (!advisory || alert.lineIndex == changedRow)
                shown.append(alert);
        }
        showAlerts(shown);
    }
    m_totals = m_baseTotals;
    // A bill discount stays with the bill while its lines change: it is spread over the new totals.
    // A refusal (the discount now exceeds the profit, or a flat discount the subtotal) is shown.
    if (m_pendingDiscount) {
        // A discount still waiting for Yes or No is moved onto the new totals and is resolved when
        // answered.
        m_pendingDiscount->base = m_baseTotals;
    } else if (m_discountEntry > 0) {
        counter::BillDiscountOutcome outcome = counter::applyDiscount(
            m_baseTotals, m_discountEntry, m_discountType, data().highDiscountThreshold);
        if (outcome.state == counter::BillDiscountState::AwaitingConfirmation)
            outcome = counter::resolveBillDiscount(outcome, true); // confirmed when it was entered
        // Only errors, the refusals, are shown again; other discount alerts were shown when the
        // discount was entered.
        QList<CounterAlert> refusals;
        for (const CounterAlert &alert : std::as_const(outcome.alerts)) {
            if (alert.severity == AlertSeverity::Error)
                refusals.append(alert);
        }
        showAlerts(refusals);
        // The outcome may change the stored entry, so later reprices reapply the changed value.
        m_discountEntry = outcome.entry;
        // A refused discount leaves the bill without it, never with empty totals.
        m_totals = outcome.state == counter::BillDiscountState::Refused ? m_baseTotals : outcome.totals;
    }
    // The model, the payment desk and the view are refreshed only after both totals are final.
    m_model->linesRepriced();
    m_desk->refreshAfterTotals();
    Q_EMIT totalsChanged();
}

void PosController::writeHeaderTotals() {
    // Copies the final totals, the discount type, the line count and the desk's loyalty discount
    // into the header.
    writeTotals(m_header, m_totals, counter::toWire(m_discountType), m_model->rowCount(),
                m_desk->loyaltyDiscount());
}

double PosController::amountPayable() const {
    return m_desk->amountPayable();
}

// ---- Loyalty and checkout: the payment desk ------------------------------------------------------

void PosController::loadLoyaltyForCustomer(qint64 customerId) {
    m_desk->loadLoyalty(customerId);
}

void PosController::applyLoyaltyRedemption(double points) {
    m_desk->applyRedemption(points);
}

void PosController::resetLoyalty() {
    m_desk->reset();
}

const counter::LoyaltySummary &PosController::loyalty() const {
    return m_desk->loyalty();
}

bool PosController::hasLoyalty() const {
    return m_desk->hasLoyalty();
}

bool PosController::isLoyaltyLoading() const {
    return m_desk->isLoyaltyLoading();
}

double PosController::loyaltyPoints() const {
    return m_desk->loyaltyPoints();
}

double PosController::loyaltyDiscount() const {
    return m_desk->loyaltyDiscount();
}

bool PosController::openPaymentModal() {
    return m_desk->openDialog();
}

void PosController::closePaymentModal() {
    m_desk->closeDialog();
}

bool PosController::isPaymentOpen() const {
    return m_desk->isOpen();
}

PaymentMode PosController::paymentMode() const {
    return m_desk->mode();
}

void PosController::selectPaymentMethod(PaymentMode mode) {
    m_desk->selectMethod(mode);
}

void PosController::setCashReceived(double amount) {
    m_desk->setCashReceived(amount);
}

double PosController::cashReceived() const {
    return m_desk->cashReceived();
}

double PosController::balance() const {
    return m_desk->balance();
}

QList<double> PosController::quickCash() const {
    return m_desk->quickCash();
}

void PosController::takeQuickCash(int index) {
    m_desk->takeQuickCash(index);
}

void PosController::processPayment() {
    m_desk->processPayment();
}

void PosController::expressCheckout() {
    m_desk->expressCheckout();
}

// ---- Bill lifecycle -------------------------------------------------------------------------------

bool PosController::hasActiveBill() const {
    // A bill just saved as pending no longer counts as active, even while it is still on screen.
    if (m_pendingSaved)
        return false;
    const QString status = m_header.value(k("invoice_status")).toString().toLower();
    if (status == QLatin1String("completed") || status == QLatin1String("cancelled") ||
        status == QLatin1String("hold"))
        return false;
    // Lines without a product id do not make a bill active.
    for (const SaleLine &line : m_model->lines()) {
        if (line.product_id != 0)
            return true;
    }
    return false;
}

// Returns the counter to an empty bill: lines, search, mode, saver identity, totals, discount,
// payment desk, customer, doctor, prescription and register are all cleared, then every signal is
// emitted so each part of the screen redraws.
void PosController::resetBill() {
    m_model->replaceLines({});
    m_search->clear();
    m_mode = Mode::Create;
    m_pendingSaved = false;
    m_awaitingNewBill = false;
    m_saver->forgetBill();
    m_saleId = 0;
    m_totals = PaymentSummary();
    m_baseTotals = PaymentSummary();
    m_discountEntry = 0;
    m_discountType = counter::BillDiscountType::Flat;
    m_pendingDiscount.reset();
    m_messenger->forget(QStringLiteral("additional-discount"));
    m_desk->reset();
    m_customer = {};
    m_doctor = {};
    m_prescriptionId.reset();
    m_register.clear();
    m_tax.invoiceType = InvoiceType::Gst;
    // The tax mode follows from the business tax id alone, since no customer is chosen.
    m_tax.taxMode = counter::updateTaxModeFromGstins(
        m_tax.determination, data().business.value(k("tax_id")).toString(), QString());
    const QJsonObject user = m_auth->getUser();
    // Builds a fresh header from today's date, the signed-in user's id, the cashier name and
    // m_random.
    m_header = newBillHeader(todayIso(), wire::integer(user, k("id")), m_opening->cashierName(), m_random);
    // These texts stay as placeholders until a save or a loaded bill fills them through
    // setDisplayedStatus.
    m_invoiceNoText = QStringLiteral("INV-000000");
    m_tokenText = QStringLiteral("000000");
    m_statusText = QStringLiteral("Pending");
    m_paymentText = QStringLiteral("Unpaid");
    Q_EMIT billReset();
    Q_EMIT scheduleRegisterChanged();
    Q_EMIT headerChanged();
    Q_EMIT totalsChanged();
    Q_EMIT customerChanged();
    Q_EMIT doctorChanged();
    Q_EMIT paymentChanged();
}

void PosController::askUnsavedBill(std::function<void(const QString &choice)> chosen) {
    ask(QStringLiteral("unsaved-bill"), PosMessage::Level::Warning, txt("Unsaved Bill Detected"),
        txt("You are currently working on an active bill. What would you like to do before proceeding?"),
        {{txt("Stay on Bill"), QStringLiteral("stay"), false, QStringLiteral("Esc")},
         {txt("Cancel Bill"), QStringLiteral("cancel"), false, QStringLiteral("Del")},
         {txt("Move to Pending"), QStringLiteral("pending"), true, QStringLiteral("Enter")}},
        [chosen = std::move(chosen)](const QString &action) {
            // A dismissed dialog answers "close", which is treated as staying on the bill.
            chosen(action == QLatin1String("close") ? QStringLiteral("stay") : action);
        });
}

void PosController::startNextBill() {
    // A scan or a pick made while the outcome was showing has already started the next bill.
    if (m_awaitingNewBill)
        resetBill();
}

void PosController::createNewBill(bool force) {
    // With force, or when no active bill would be lost, the bill is cleared at once; otherwise the
    // cashier chooses, and "stay" does nothing.
    if (force || !hasActiveBill()) {
        resetBill();
        return;
    }
    askUnsavedBill([this](const QString &choice) {
        if (choice == QLatin1String("cancel"))
            m_saver->save(SaveKind::Cancel,
                          QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("cancelled")}});
        else if (choice == QLatin1String("pending"))
            saveAsPending();
    });
}

void PosController::saveAsPending() {
    if (isSaving())
        return;
    // A bill whose total is zero or less is not saved.
    if (m_totals.total_amount <= 0) {
        notice(PosMessage::Level::Warning, txt("Empty Bill"),
               txt("Please add items to the bill before saving."), 3);
        return;
    }
    // The payment dialog is closed so it does not stay open over a bill being parked.
    closePaymentModal();
    m_saver->save(SaveKind::Pending,
                  QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("pending")},
                              {QStringLiteral("payment_status"), QStringLiteral("pending")}});
}

void PosController::confirmLeave(std::function<void(bool leave)> decided) {
    if (!hasActiveBill()) {
        decided(true);
        return;
    }
    askUnsavedBill([this, decided = std::move(decided)](const QString &choice) {
        if (choice == QLatin1String("cancel")) {
            // m_leaving keeps showOutcome from showing the cancelled dialog, and the leave itself
            // waits for the save result.
            m_leaving = true;
            m_saver->save(SaveKind::Cancel,
                          QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("cancelled")}},
                          [this, decided](bool saved) {
                              m_leaving = false;
                              decided(saved);
                          });
        } else if (choice == QLatin1String("pending")) {
            saveAsPending();
            decided(false); // the cashier stays with a fresh bill once it is saved
        } else {
            decided(false);
        }
    });
}

void PosController::confirmClose(std::function<void(bool leave)> decided) {
    if (!hasActiveBill()) {
        decided(true);
        return;
    }
    // The cashier can only stay or leave; nothing is saved.
    ask(QStringLiteral("close-window"), PosMessage::Level::Warning, txt("Unsaved Bill Detected"),
        txt("You have an active bill. Are you sure you want to leave?"),
        {{txt("Stay on Bill"), QStringLiteral("stay"), false, QStringLiteral("Esc")},
         {txt("Leave"), QStringLiteral("leave"), true, QStringLiteral("Enter")}},
        [decided = std::move(decided)](const QString &action) { decided(action == QLatin1String("leave")); });
}

// ---- Saving ---------------------------------------------------------------------------------------

SaleContext PosController::saleContext() const {
    // The ids saying where, in which shift and by whom the sale was made, passed to
    // buildSalePayload.
    SaleContext c;
    c.companyId = companyId();
    c.terminalId = terminalId();
    c.shiftSessionId = m_auth->getShiftSessionId();
    c.employeeId = m_auth->getEmployeeId();
    c.clinicPrescriptionId = m_prescriptionId;
    return c;
}

bool PosController::isSaving() const {
    return m_saver->isSaving();
}

void PosController::onSavingChanged(bool saving) {
    Q_EMIT savingChanged(saving);
    // Deferred work runs only once saving has ended. The list is emptied before it runs, so an add
    // that is queued again goes onto a fresh list.
    if (!saving && !m_deferred.isEmpty()) {
        // Scans and picks that arrived while the bill was being saved go onto the bill now.
        const auto deferred = std::exchange(m_deferred, {});
        for (const auto &run : deferred)
            run();
    }
}

void PosController::abandonSave() {
    m_saver->abandon();
}

QJsonObject PosController::payload(bool creating) const {
    QJsonObject payload =
        buildSalePayload(m_header, m_model->lines(), m_totals, saleContext(),
                         LoyaltyOnBill{m_desk->loyaltyPoints(), m_desk->loyaltyDiscount()}, creating);
    // A completed sale carries its register entries, so the register is written with the bill in
    // one step — also for a bill queued offline, which has no invoice number yet.
    if (isCompleted(m_header.value(k("invoice_status")).toString()) && !m_register.entries().isEmpty()) {
        QJsonArray entries;
        for (const ScheduleEntry &entry : m_register.entries())
            entries.append(entry.toJson());
        payload.insert(QStringLiteral("schedule_registers"), entries);
    }
    return payload;
}

void PosController::takeSavedSale(const QJsonObject &sale, SaveKind kind) {
    // Only these four fields are taken, and only when the answer has them; the rest of the header
    // stays.
    m_saleId = wire::integer(sale, k("id"));
    for (const char *key : {"invoice_no", "token_number", "invoice_status", "payment_status"}) {
        if (sale.contains(k(key)))
            m_header.insert(k(key), sale.value(k(key)));
    }
    setDisplayedStatus(sale);
    // From now on the bill is an existing sale, so the next save updates it.
    m_mode = Mode::Edit;
    m_idle->reset();
    Q_EMIT headerChanged();
    if (isCompleted(wire::text(sale, k("invoice_status"))))
        submitScheduleRegisters(sale);
    showOutcome(sale, kind);
}

void PosController::takeQueuedSale(const QJsonObject &sale, const QString &tempNo, SaveKind kind) {
    // The temporary number is shown as the invoice number and is also kept as temp_invoice_no.
    m_header.insert(k("invoice_no"), tempNo);
    m_header.insert(k("temp_invoice_no"), tempNo);
    m_header.insert(k("invoice_status"), sale.value(k("invoice_status")));
    m_header.insert(k("payment_status"), sale.value(k("payment_status")));
    setDisplayedStatus(sale);
    m_idle->reset();
    Q_EMIT headerChanged();
    // The queued bill carries its register entries; they are written when it is sent.
    if (isCompleted(wire::text(sale, k("invoice_status"))))
        m_register.clear();
    showOutcome(sale, kind);
    // Whatever its status, a queued bill is never sent from the screen again.
    m_awaitingNewBill = true;
}

// ---- Schedule register ------------------------------------------------------------------------------

void PosController::checkScheduleRegister(const SaleLine &line) {
    // A completed bill being corrected was registered when it was sold.
    if (m_mode == Mode::CompletedEdit || !ScheduleRegisterBook::needsEntry(line.drug_schedule) ||
        m_register.has(line.stock_batch_id))
        return;
    // A stored template for the line fills in the entry without asking.
    if (const auto entry = m_register.fromTemplate(line)) {
        m_register.store(*entry, false);
        Q_EMIT scheduleRegisterChanged();
        return;
    }
    // Otherwise the view is asked for the entry, prefilled from the line, the cashier, the
    // customer and the doctor.
    Q_EMIT scheduleRegisterRequested(
        ScheduleRegisterBook::draftFor(line, m_opening->cashierName(), m_customer, m_doctor), line.quantity,
        true);
}

void PosController::submitScheduleRegister(const ScheduleEntry &entry, bool sameForRemaining) {
    bool onBill = false;
    double quantity = 0;
    // The entry's quantity is checked against that batch's line on the bill; an entry for a batch
    // no longer on the bill is ignored.
    for (const SaleLine &line : m_model->lines()) {
        if (line.stock_batch_id == entry.stock_batch_id) {
            onBill = true;
            quantity = line.quantity;
        }
    }
    if (!onBill || !entry.canSave(quantity))
        return;
    m_register.store(entry, sameForRemaining);
    Q_EMIT scheduleRegisterChanged();
}

void PosController::cancelScheduleRegister(qint64 stockBatchId, bool removeLine) {
    // The line is removed only when the caller asks and no entry was stored for it; the first row
    // holding the batch goes.
    if (!removeLine || m_register.has(stockBatchId))
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->line(row).stock_batch_id == stockBatchId) {
            this->removeLine(row);
            return;
        }
    }
}

bool PosController::refuseUnregistered() {
    if (m_mode == Mode::CompletedEdit)
        return false;
    // Completed bills were registered when they were sold.
    const QStringList missing = m_register.missing(m_model->lines());
    if (missing.isEmpty())
        return false;
    notice(PosMessage::Level::Error, txt("Schedule Register Pending"),
           txt("Schedule Register entries are required for scheduled drugs before checkout. Please complete "
               "Schedule Register for: ") +
               missing.join(QStringLiteral(", ")) + u'.',
           5);
    // Only the first line lacking an entry is asked for; the others come up on the next checkout
    // attempt.
    for (const SaleLine &line : m_model->lines()) {
        if (line.product_id != 0 && ScheduleRegisterBook::needsEntry(line.drug_schedule) &&
            !m_register.has(line.stock_batch_id)) {
            Q_EMIT scheduleRegisterRequested(
                ScheduleRegisterBook::draftFor(line, m_opening->cashierName(), m_customer, m_doctor),
                line.quantity, false);
            break;
        }
    }
    // Returning true stops the checkout.
    return true;
}

void PosController::submitScheduleRegisters(const QJsonObject &sale) {
    const QString invoice = wire::text(sale, k("invoice_no"));
    QJsonArray items = sale.value(k("items")).toArray();
    // When the answer lists no items, the bill's lines are used instead, with their batch and
    // quantity.
    if (items.isEmpty()) {
        for (const SaleLine &line : m_model->lines())
            items.append(QJsonObject{{QStringLiteral("stock_batch_id"), double(line.stock_batch_id)},
                                     {QStringLiteral("quantity"), line.quantity}});
    }
    const QJsonArray entries = m_register.toSend(invoice, items, m_auth->getTenantId(), companyId());
    if (entries.isEmpty())
        return;
    // The sale id is captured so that an answer arriving after the next bill has started does not
    // clear that bill's register.
    const qint64 saleId = m_saleId;
    core::ApiRequest *request = m_pos->saveComplianceRegisters(entries, this);
    connect(request, &core::ApiRequest::finished, this, [this, saleId](const core::ApiResult &result) {
        if (!result.success()) {
            // The completed sale carried the same entries; the server keeps one per bill and batch.
            qCWarning(lcPos) << "schedule register entries were not taken, status" << result.status;
            return;
        }
        if (m_saleId == saleId) {
            m_register.clear();
            Q_EMIT scheduleRegisterChanged();
        }
    });
}

QJsonObject PosController::keptBill() const {
    // There is nothing to keep when no bill is active.
    if (!hasActiveBill())
        return {};
    QJsonArray lines;
    for (const SaleLine &line : m_model->lines())
        lines.append(line.toJson());
    // Holds everything restoreKeptBill needs to rebuild the bill, including the saver's bill key
    // and whether a create was left without an answer.
    QJsonObject kept{{QStringLiteral("header"), m_header},
                     {QStringLiteral("lines"), lines},
                     {QStringLiteral("sale_id"), double(m_saleId)},
                     {QStringLiteral("completed_edit"), m_mode == Mode::CompletedEdit},
                     {QStringLiteral("bill_key"), m_saver->billKey()},
                     {QStringLiteral("uncertain_create"), m_saver->uncertainCreate()},
                     {QStringLiteral("customer"), m_customer},
                     {QStringLiteral("doctor"), m_doctor},
                     {QStringLiteral("discount_entry"), m_discountEntry},
                     {QStringLiteral("discount_type"), counter::toWire(m_discountType)},
                     {QStringLiteral("invoice_type"), toWire(m_tax.invoiceType)},
                     {QStringLiteral("tax_determination"), toWire(m_tax.determination)}};
    if (m_prescriptionId)
        kept.insert(QStringLiteral("clinic_prescription_id"), double(*m_prescriptionId));
    return kept;
}

bool PosController::restoreKeptBill(const QJsonObject &kept) {
    const QJsonArray items = kept.value(k("lines")).toArray();
    // Nothing is restored over a bill in progress.
    if (items.isEmpty() || hasActiveBill())
        return false;
    resetBill();
    m_saleId = wire::integer(kept, k("sale_id"));
    // A sale id of 0 restores a new bill; otherwise the snapshot says whether it was a completed
    // bill being corrected.
    m_mode = m_saleId == 0                              ? Mode::Create
             : kept.value(k("completed_edit")).toBool() ? Mode::CompletedEdit
                                                        : Mode::Edit;
    const QJsonObject header = kept.value(k("header")).toObject();
    // Saved keys overwrite the fresh header; keys the snapshot lacks keep their new-bill values.
    for (auto it = header.begin(); it != header.end(); ++it)
        m_header.insert(it.key(), it.value());
    // A create that got no answer before the session ended may have reached the server.
    m_saver->restoreIdentity(kept.value(k("bill_key")).toString(),
                             kept.value(k("uncertain_create")).toBool());
    if (const qint64 prescription = wire::integer(kept, k("clinic_prescription_id")); prescription > 0)
        m_prescriptionId = prescription;
    m_customer = kept.value(k("customer")).toObject();
    m_doctor = kept.value(k("doctor")).toObject();
    m_discountEntry = wire::number(kept, k("discount_entry"));
    m_discountType = counter::billDiscountTypeFromWire(kept.value(k("discount_type")).toString());
    m_tax.determination = taxDeterminationFromWire(kept.value(k("tax_determination")).toString());
    m_tax.invoiceType = invoiceTypeFromWire(kept.value(k("invoice_type")).toString());
    // The tax mode is derived again from the restored determination and both tax ids.
    m_tax = counter::rederiveTaxMode(m_tax, data().business.value(k("tax_id")).toString(),
                                     m_customer.value(k("tax_id")).toString())
                .settings;
    QList<SaleLine> lines;
    for (const QJsonValue &v : items)
        lines.append(SaleLine::fromJson(v.toObject()));
    // Lines whose batch has expired since the snapshot are dropped, each with a notice.
    m_model->replaceLines(admitSavedLines(lines));
    if (m_saleId != 0)
        setDisplayedStatus(m_header);
    reprice();
    Q_EMIT headerChanged();
    Q_EMIT customerChanged();
    Q_EMIT doctorChanged();
    // When every line was dropped, the counter goes back to an empty bill and reports that nothing
    // was restored.
    if (!hasActiveBill()) {
        resetBill();
        return false;
    }
    notice(PosMessage::Level::Info, txt("Bill Restored"),
           txt("The bill that was open when your session ended is back on the counter."), 5);
    return true;
}

void PosController::setDisplayedStatus(const QJsonObject &sale) {
    // Missing values show as N/A.
    const auto shown = [&sale](const char *key) {
        const QString value = wire::text(sale, k(key));
        return value.isEmpty() ? kNotAvailable : value;
    };
    m_invoiceNoText = shown("invoice_no");
    m_tokenText = shown("token_number");
    m_statusText = statusCaption(wire::text(sale, k("invoice_status")));
    m_paymentText = statusCaption(wire::text(sale, k("payment_status")));
}

void PosController::showOutcome(const QJsonObject &sale, SaveKind kind) {
    const QString status = sale.value(k("invoice_status")).toString().toLower();
    const QString payment = sale.value(k("payment_status")).toString().toLower();
    const QString invoice = sale.value(k("invoice_no")).toString();
    const auto newBillAfter = [this](const QString &) { startNextBill(); };

    // Only a sale whose invoice and payment statuses are both completed counts as finished and
    // offers a print.
    if (status == QLatin1String("completed") && payment == QLatin1String("completed")) {
        m_awaitingNewBill = true;
        // The print request copies the bill as it stands, so the receipt does not depend on the
        // bill still being open.
        PosPrintRequest print;
        print.sale = sale;
        print.lines = m_model->lines();
        print.totals = m_totals;
        print.invoiceType = toWire(m_tax.invoiceType);
        print.taxMode = toWire(m_tax.taxMode);
        print.customer = m_customer;
        print.doctor = m_doctor;
        print.autoPrint = kind == SaveKind::Express;
        const qint64 customer = wire::integer(m_customer, k("id"));
        // The customer's loyalty is loaded again after the sale.
        if (customer > 0)
            loadLoyaltyForCustomer(customer);
        if (m_prescriptionId) {
            core::ApiRequest *dispensed = m_pos->markPrescriptionDispensed(*m_prescriptionId, this);
            connect(dispensed, &core::ApiRequest::finished, this, [](const core::ApiResult &result) {
                if (!result.success())
                    qCInfo(lcPos) << "prescription could not be marked dispensed, status" << result.status;
            });
            // The id is dropped so the prescription is not marked dispensed a second time.
            m_prescriptionId.reset();
        }
        if (kind == SaveKind::Express) {
            // Express checkout prints at once; the print side starts the next bill when it is done.
            Q_EMIT printRequested(print);
            return;
        }
        ask(QStringLiteral("sale-completed"), PosMessage::Level::Success, txt("Sale Completed"),
            txt("Sale #{{invoice}} has been recorded successfully. Would you like to print the invoice?",
                {{QStringLiteral("invoice"), invoice}}),
            {{txt("Print Invoice"), QStringLiteral("print"), true, QStringLiteral("Enter")},
             {txt("Done (New Bill)"), QStringLiteral("done"), false, QStringLiteral("Esc")}},
            [this, print](const QString &action) {
                if (action == QLatin1String("print"))
                    Q_EMIT printRequested(print); // the print side starts the next bill when done
                else
                    startNextBill();
            });
        return;
    }
    if (status == QLatin1String("pending") && payment == QLatin1String("pending")) {
        // m_pendingSaved makes hasActiveBill false at once, before the next bill starts.
        m_pendingSaved = true;
        m_awaitingNewBill = true;
        ask(QStringLiteral("pending-saved"), PosMessage::Level::Success, txt("Bill Saved as Pending"),
            txt("Bill #{{invoice}} has been saved. You can resume it later from Pending Bills (F7).",
                {{QStringLiteral("invoice"), invoice}}),
            {{txt("OK"), QStringLiteral("ok"), true, QStringLiteral("Enter")}}, newBillAfter);
        return;
    }
    if (status == QLatin1String("hold")) {
        m_awaitingNewBill = true;
        ask(QStringLiteral("on-hold"), PosMessage::Level::Info, txt("POS On Hold"),
            txt("Your POS entry is on hold. You can resume it later."),
            {{txt("OK"), QStringLiteral("ok"), true, QStringLiteral("Enter")}}, newBillAfter);
        return;
    }
    if (status == QLatin1String("cancelled")) {
        m_awaitingNewBill = true;
        if (m_leaving)
            return; // the screen is being left; nothing to show
        ask(QStringLiteral("cancelled"), PosMessage::Level::Info, txt("POS Cancelled"),
            txt("Your POS entry has been cancelled."),
            {{txt("OK"), QStringLiteral("ok"), true, QStringLiteral("Enter")}}, newBillAfter);
        return;
    }
    // Any other mix of statuses gets a plain notice with no callback and leaves the bill open.
    ask(QStringLiteral("updated"), PosMessage::Level::Info,
        txt("POS Updated with status: {{bill}}, Payment Status: {{payment}}",
            {{QStringLiteral("bill"), status}, {QStringLiteral("payment"), payment}}),
        txt("Your POS entry has been updated."),
        {{txt("OK"), QStringLiteral("ok"), true, QStringLiteral("Enter")}}, {});
}

// ---- Bill list ------------------------------------------------------------------------------------

core::ApiRequest *PosController::fetchBills(int page, int perPage, const QString &search,
                                            const QVariantMap &filters, QObject *owner) {
    return m_pos->paginateSales(page, perPage, search, filters, owner);
}

void PosController::loadBill(const QJsonObject &row) {
    const qint64 id = wire::integer(row, k("id"));
    // A row without an id is ignored.
    if (id == 0)
        return;
    // The cashier is asked only when a different bill is active; reopening the same sale goes
    // straight on.
    if (hasActiveBill() && id != m_saleId) {
        askUnsavedBill([this, row](const QString &choice) {
            if (choice == QLatin1String("pending")) {
                // The open bill is kept as pending, then the chosen one is opened.
                m_saver->save(SaveKind::Pending,
                              QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("pending")},
                                          {QStringLiteral("payment_status"), QStringLiteral("pending")}},
                              [this, row](bool saved) {
                                  if (saved) {
                                      // The saved bill's outcome dialog is dropped and the
                                      // awaiting flag is cleared, so that dialog cannot start a
                                      // new bill over the one about to load; the retry then finds
                                      // no active bill.
                                      m_messenger->forget(QStringLiteral("pending-saved"));
                                      m_awaitingNewBill = false;
                                      loadBill(row);
                                  }
                              });
            } else if (choice == QLatin1String("cancel")) {
                m_saver->save(SaveKind::Cancel,
                              QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("cancelled")}},
                              [this, row](bool saved) {
                                  if (saved) {
                                      m_messenger->forget(QStringLiteral("cancelled"));
                                      m_awaitingNewBill = false;
                                      loadBill(row);
                                  }
                              });
            }
        });
        return;
    }
    resetBill();
    const QString status = row.value(k("invoice_status")).toString();
    // A completed bill is corrected as it was sold; any other status is edited normally.
    m_mode = isCompleted(status) ? Mode::CompletedEdit : Mode::Edit;
    m_saleId = id;
    const QStringList headerKeys = m_header.keys();
    // Only keys the fresh header already has are copied, and null values keep their defaults.
    for (const QString &key : headerKeys) {
        if (row.contains(key) && !row.value(key).isNull())
            m_header.insert(key, row.value(key));
    }
    m_header.insert(k("invoice_status"), status);
    if (const auto prescription = wire::optInteger(row, k("clinic_prescription_id"));
        prescription && *prescription > 0)
        m_prescriptionId = prescription;
    // The stored discount is taken as flat rupees.
    m_discountEntry = wire::number(row, k("discount"));
    m_discountType = counter::BillDiscountType::Flat;
    m_tax.invoiceType = invoiceTypeFromWire(row.value(k("invoice_type")).toString());
    setDisplayedStatus(row);
    const QJsonArray items = row.value(k("items")).toArray();
    // Lines from the list row show at once when it has them; the full record replaces them when it
    // arrives.
    if (!items.isEmpty()) {
        m_model->replaceLines(admitSavedLines(linesFromSavedItems(items)));
        reprice();
    }
    Q_EMIT headerChanged();

    core::ApiRequest *request = m_pos->getPosEntryById(id, this);
    connect(request, &core::ApiRequest::finished, this, [this, id](const core::ApiResult &result) {
        // An answer for a bill that is no longer open is dropped.
        if (m_saleId != id)
            return;
        const QJsonObject full = result.data.toObject();
        if (!result.success() || full.isEmpty()) {
            qCInfo(lcPos) << "saved bill could not be read, status" << result.status;
            return;
        }
        QJsonObject customer = full.value(k("customer")).toObject();
        // When the record lacks a nested customer, one is rebuilt from the flat customer fields;
        // the doctor is handled the same way below.
        if (customer.isEmpty() && wire::integer(full, k("customer_id")) > 0)
            customer = QJsonObject{{QStringLiteral("id"), full.value(k("customer_id"))},
                                   {QStringLiteral("name"), full.value(k("customer_name"))},
                                   {QStringLiteral("phone"), full.value(k("customer_phone"))},
                                   {QStringLiteral("tax_id"), full.value(k("customer_gst"))}};
        m_customer = customer;
        QJsonObject doctor = full.value(k("doctor")).toObject();
        if (doctor.isEmpty() && wire::integer(full, k("doctor_id")) > 0)
            doctor = QJsonObject{{QStringLiteral("id"), full.value(k("doctor_id"))},
                                 {QStringLiteral("name"), full.value(k("doctor_name"))},
                                 {QStringLiteral("specialization"), full.value(k("doctor_specialization"))}};
        m_doctor = doctor;
        m_model->replaceLines(admitSavedLines(linesFromSavedItems(full.value(k("items")).toArray())));
        // Uses the customer's tax id, else the bill's customer_gst.
        const QString customerGstin = !m_customer.value(k("tax_id")).toString().isEmpty()
                                          ? m_customer.value(k("tax_id")).toString()
                                          : full.value(k("customer_gst")).toString();
        m_tax = counter::rederiveTaxMode(m_tax, data().business.value(k("tax_id")).toString(), customerGstin)
                    .settings;
        reprice();
        Q_EMIT customerChanged();
        Q_EMIT doctorChanged();
        Q_EMIT headerChanged();
    });
}

QList<SaleLine> PosController::admitSavedLines(QList<SaleLine> lines) {
    // A completed bill is corrected as it was sold; a pending one is still to be sold, and a batch
    // that expired since it was saved may not go with it.
    if (m_mode == Mode::CompletedEdit)
        return lines;
    QList<SaleLine> kept;
    for (const SaleLine &line : lines) {
        // Each expired line is reported in its own notice.
        if (admission::isExpired(line.expiry_date, m_clock->nowMs())) {
            notice(PosMessage::Level::Error, txt("Expired Batch"),
                   admission::expiredRefusal(line.product_name, line.batch_no, line.expiry_date), 5);
            continue;
        }
        kept.append(line);
    }
    return kept;
}

void PosController::resolvePendingBill(const QJsonObject &sale) {
    const qint64 id = wire::integer(sale, k("id"));
    if (id == 0)
        return;
    QString customer = sale.value(k("customer_name")).toString();
    // A generic label is used when the sale names no customer.
    if (customer.isEmpty())
        customer = txt("Customer");
    ask(QStringLiteral("resolve-pending"), PosMessage::Level::Warning, txt("Resolve Pending Bill"),
        txt("Invoice {{invoice_no}} for {{customer}} is pending. What do you want to do?",
            {{QStringLiteral("invoice_no"), sale.value(k("invoice_no")).toString()},
             {QStringLiteral("customer"), customer}}),
        {{txt("Complete (No Stock Change)"), QStringLiteral("complete"), true, QStringLiteral("1")},
         {txt("Cancel & Restock"), QStringLiteral("restock"), false, QStringLiteral("2")},
         {txt("Close"), QStringLiteral("close"), false, QStringLiteral("Esc")}},
        [this, id](const QString &action) {
            // Both choices open the sales page with the sale id; Close does nothing.
            if (action == QLatin1String("complete") || action == QLatin1String("restock"))
                Q_EMIT leaveRequested(core::DASHBOARD_ROUTES::SALES::ALL + QStringLiteral("?sale_id=") +
                                      QString::number(id));
        });
}

} // namespace velmo::sales
