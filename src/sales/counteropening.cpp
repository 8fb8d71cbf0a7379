/*
 * Opens the sales counter through a chain of steps and later closes its shift. open() checks the
 * user, then validateContext asks the server whether the stored company, counter and shift still
 * stand. checkShift waits for the screen to start a shift or goes on; openCounterSession reuses or
 * starts a counter session, and loadScreenData requests the counter's lists before finish marks it
 * Ready. Each step hands on from a request's finished handler, and failures speak through the
 * messenger and ask to leave for the dashboard. Ending a shift runs requestEndShift, then
 * submitEndShift or cancelEndShift.
 */
#include "sales/counteropening.h"

#include "sales/countermessenger.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinecounter.h"
#include "sales/posservice.h"
#include "sales/wirejson.h"

#include "core/api/apiclient.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/shell/routes.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOpening, "velmo.pos.opening")

namespace velmo::sales {

namespace {

// Wraps a C string key for JSON lookups; every key passed here is a plain ASCII literal.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// Translates an English text key that has no placeholders.
QString txt(const char *key) {
    return core::t(QString::fromUtf8(key));
}

// Only a readable answer of the server that refuses the context may make the counter forget it:
// a transport failure, a server error, a missing route or a page that is not the envelope says
// nothing about the context.
bool saysContextInvalid(const core::ApiResult &result) {
    // A 401 refuses the session, not the context: the session's end keeps the counter's context.
    if (result.status < 200 || result.status >= 500 || result.status == 401 || result.status == 404 ||
        result.status == 405 || result.status == 408 || result.status == 429)
        return false;
    // Past the status filter, only an envelope whose "success" is a JSON boolean false counts. A
    // 400 with {"success":false} forgets the context; a 400 whose body is not a JSON object, or
    // lacks a boolean success, does not.
    const QJsonObject body = result.body.toObject();
    return body.value(QLatin1String("success")).isBool() && !body.value(QLatin1String("success")).toBool();
}

QJsonObject unwrapBusiness(const QJsonObject &stored) {
    // The nested "branch" object is preferred over "company"; an empty or non-object value is
    // passed over, and with neither the stored object is returned unchanged.
    for (const char *key : {"branch", "company"}) {
        const QJsonValue inner = stored.value(k(key));
        if (inner.isObject() && !inner.toObject().isEmpty())
            return inner.toObject();
    }
    return stored;
}

QList<QJsonObject> objectList(const QJsonValue &value) {
    // Accepts a bare array or an object holding the array under "data"; anything else gives an
    // empty list, and elements that are not objects become empty objects.
    QJsonArray array = value.toArray();
    if (!value.isArray())
        array = value.toObject().value(k("data")).toArray();
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &v : std::as_const(array))
        out.append(v.toObject());
    return out;
}

} // namespace

CounterOpening::CounterOpening(PosService *pos, core::AuthService *auth, const core::Clock *clock,
                               CounterMessenger *messenger, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_auth(auth)
    , m_clock(clock)
    , m_messenger(messenger) {}

qint64 CounterOpening::companyId() const {
    return m_auth->getCompanyId();
}

qint64 CounterOpening::terminalId() const {
    // A terminal id of 0 means none is stored; the counter id is used in its place.
    const qint64 terminal = m_auth->getTerminalId();
    return terminal != 0 ? terminal : m_auth->getCounterId();
}

QJsonObject CounterOpening::shift() const {
    return m_auth->getShiftSession();
}

QString CounterOpening::counterName() const {
    const QJsonObject counter = m_auth->getCounter();
    // The first non-empty of name, counter_name and code; empty when the counter has none of them.
    for (const char *key : {"name", "counter_name", "code"}) {
        const QString name = counter.value(k(key)).toString();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

bool CounterOpening::isUnfinished() const {
    // Failed counts as unfinished, and open() accepts it, so a failed opening can be started again
    // from the first step.
    return m_state == State::Running || m_state == State::AwaitingShift || m_state == State::Failed;
}

void CounterOpening::setState(State state) {
    // No signal is sent when the state is unchanged.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void CounterOpening::fail(const QString &title, const QString &text) {
    setState(State::Failed);
    // The only button is OK, and whatever answer comes back, including a dismissal, asks to leave
    // for the dashboard.
    m_messenger->ask(QStringLiteral("opening-failed"), PosMessage::Level::Error, title, text,
                     {{txt("OK"), QStringLiteral("ok"), true, QStringLiteral("Enter")}},
                     [this](const QString &) { Q_EMIT leaveRequested(core::DASHBOARD_ROUTES::DASHBOARD); });
}

void CounterOpening::open() {
    // An opening in progress or already done is not started twice; from Failed or AwaitingShift it
    // starts again from the user check.
    if (m_state == State::Running || m_state == State::Ready)
        return;
    setState(State::Running);

    const QJsonObject user = m_auth->getUser();
    // An employee id of 0 means the user has no employee record, and the opening stops here.
    if (user.isEmpty() || m_auth->getEmployeeId() == 0) {
        fail(txt("Employee Not Found"),
             txt("User is not associated with any employee record! Please contact admin."));
        return;
    }
    m_cashier = user.value(k("name")).toString();
    if (m_cashier.isEmpty())
        m_cashier = QStringLiteral("Unknown");
    Q_EMIT cashierIdentified(m_cashier, wire::integer(user, k("id")));
    // When only a counter id is stored, it is saved as the terminal id, so later getTerminalId
    // reads find it.
    if (m_auth->getTerminalId() == 0 && m_auth->getCounterId() != 0)
        m_auth->setTerminalId(m_auth->getCounterId());
    validateContext();
}

void CounterOpening::validateContext() {
    const qint64 company = companyId();
    const qint64 counter = terminalId();
    // Without both ids there is nothing to ask the server; checkBusinessAndCounter then reports
    // them missing.
    if (company == 0 || counter == 0) {
        checkBusinessAndCounter();
        return;
    }
    core::ApiRequest *request =
        m_pos->validateShiftSession(company, counter, m_auth->getShiftSessionId(), this);
    // The result first feeds the offline network status, whatever it holds, before it is judged.
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        if (m_offline)
            m_offline->network()->observe(result);
        if (result.success()) {
            checkBusinessAndCounter();
            return;
        }
        if (saysContextInvalid(result)) {
            // The server says the stored context no longer stands together: forget it so the next
            // opening asks again.
            for (const char *key : {"company_id", "terminal_id", "shift_session_id", "shift_session"})
                m_auth->storage()->removeItem(QString::fromLatin1(key));
            m_auth->storage()->sync();
            fail(txt("Session Expired or Invalid"),
                 txt("Your company, counter, or shift session is invalid. Please restart."));
            return;
        }
        // No answer, or none that could be read: nothing is known against the stored context, so
        // it is kept. When the server cannot be reached at all the counter opens offline on its
        // own copy; a server that answers but cannot be read is asked again (Retry), since bills
        // would be sent to it.
        qCInfo(lcOpening) << "context check got no readable answer, status" << result.status;
        if (m_offline && !m_offline->isOnline()) {
            m_messenger->notice(
                PosMessage::Level::Warning, txt("Server Unreachable"),
                txt("The server could not be reached or read. The counter works offline; bills are "
                    "sent when the connection returns."),
                5);
            checkBusinessAndCounter();
            return;
        }
        m_messenger->ask(
            QStringLiteral("context-unreachable"), PosMessage::Level::Error, txt("Server Unreachable"),
            txt("The server could not be reached or read. Your company, counter and shift are kept."),
            {{txt("Retry"), QStringLiteral("retry"), true, QStringLiteral("Enter")},
             {txt("Close"), QStringLiteral("close"), false, QStringLiteral("Esc")}},
            [this](const QString &action) {
                // Retry runs the whole check again with the same stored ids; any other action,
                // "close" included, marks the opening Failed and leaves.
                if (action == QLatin1String("retry")) {
                    validateContext();
                    return;
                }
                setState(State::Failed);
                Q_EMIT leaveRequested(core::DASHBOARD_ROUTES::DASHBOARD);
            });
    });
}

void CounterOpening::checkBusinessAndCounter() {
    // Also reached after an unreadable answer while offline, so only the stored ids are checked
    // here, not the server.
    if (companyId() == 0 || terminalId() == 0) {
        fail(txt("Company or Counter Not Found"),
             txt("Company or counter information is missing. Please contact the administrator."));
        return;
    }
    checkShift();
}

QJsonObject CounterOpening::newShiftForm() const {
    // One clock reading feeds both the session date and the start time, so the two always agree.
    const QDateTime now = m_clock->now();
    return QJsonObject{{QStringLiteral("company_id"), companyId()},
                       {QStringLiteral("counter_id"), terminalId()},
                       {QStringLiteral("employee_id"), m_auth->getEmployeeId()},
                       {QStringLiteral("session_date"), now.date().toString(Qt::ISODate)},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("start_time"), now.time().toString(QStringLiteral("HH:mm"))},
                       {QStringLiteral("cash_status"), QStringLiteral("open")},
                       {QStringLiteral("opening_cash"), QJsonValue::Null}};
}

void CounterOpening::checkShift() {
    const QJsonObject held = m_auth->getShiftSession();
    // Only the first five characters are parsed, so "09:30:00" reads as 09:30. A missing or
    // unparsable start time falls back to now, and the time is always placed on today's date.
    const QString start = held.value(k("start_time")).toString().left(5);
    const QTime time = QTime::fromString(start, QStringLiteral("HH:mm"));
    m_loginTime = time.isValid() ? QDateTime(m_clock->now().date(), time) : m_clock->now();
    Q_EMIT headerChanged();
    // A shift id of 0 means no shift is open. The screen gets a prefilled form, and the opening
    // waits in AwaitingShift until submitShiftStart or cancelShiftStart.
    if (m_auth->getShiftSessionId() == 0) {
        setState(State::AwaitingShift);
        Q_EMIT shiftStartRequested(newShiftForm());
        return;
    }
    openCounterSession();
}

void CounterOpening::submitShiftStart(double openingCash) {
    // Ignored unless a shift is awaited; the state moves to Running at once, so a second submit
    // sends no second request.
    if (m_state != State::AwaitingShift)
        return;
    setState(State::Running);
    QJsonObject form = newShiftForm();
    form.insert(QStringLiteral("opening_cash"), openingCash);
    core::ApiRequest *request = m_pos->createShiftSession(form, this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        // The new shift is read from data.data of the answer; an id of 0 there is treated as a
        // failure even when the request succeeded.
        const QJsonObject shift = result.data.toObject().value(k("data")).toObject();
        const qint64 id = wire::integer(shift, k("id"));
        if (!result.success() || id == 0) {
            setState(State::Failed);
            m_messenger->notice(PosMessage::Level::Error, txt("Start Shift Session"),
                                result.failureText(txt("Failed to start the shift.")), 5);
            Q_EMIT leaveRequested(core::DASHBOARD_ROUTES::DASHBOARD);
            return;
        }
        m_auth->setShiftSessionId(id);
        m_auth->setShiftSession(shift);
        m_auth->storage()->sync();
        const QTime time =
            QTime::fromString(shift.value(k("start_time")).toString().left(5), QStringLiteral("HH:mm"));
        // Updated only when the server's start time parses; otherwise the time set by checkShift
        // stays.
        if (time.isValid())
            m_loginTime = QDateTime(m_clock->now().date(), time);
        Q_EMIT headerChanged();
        openCounterSession();
    });
}

void CounterOpening::cancelShiftStart() {
    // Only a pending shift start can be cancelled; in any other state this does nothing.
    if (m_state != State::AwaitingShift)
        return;
    setState(State::Failed);
    Q_EMIT leaveRequested(core::DASHBOARD_ROUTES::DASHBOARD);
}

void CounterOpening::openCounterSession() {
    const qint64 counter = terminalId();
    core::ApiRequest *request = m_pos->getCurrentSession(counter, this);
    connect(request, &core::ApiRequest::finished, this, [this, counter](const core::ApiResult &result) {
        const QJsonObject session = PosService::sessionFromAnswer(result);
        // A session with a non-zero id is reused; otherwise a new one is started for this counter
        // and company.
        if (wire::integer(session, k("id")) != 0) {
            loadScreenData();
            return;
        }
        core::ApiRequest *start = m_pos->startSession(
            QJsonObject{{QStringLiteral("counter_id"), counter}, {QStringLiteral("company_id"), companyId()}},
            this);
        connect(start, &core::ApiRequest::finished, this, [this](const core::ApiResult &started) {
            // A failed start is only logged, and the opening goes on to loadScreenData either way.
            if (started.success() && started.data.isObject())
                m_pos->setSession(started.data.toObject());
            else
                qCInfo(lcOpening) << "counter session could not be started, status" << started.status;
            loadScreenData();
        });
    });
}

void CounterOpening::loadScreenData() {
    // The stored branch stands until the bulk answer brings non-empty business details.
    m_data.business = unwrapBusiness(m_auth->getBranch());
    core::ApiRequest *bulk = m_pos->getBulkSyncData(this);
    connect(bulk, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        if (m_offline)
            m_offline->network()->observe(result);
        if (!result.success()) {
            qCInfo(lcOpening) << "counter data could not be loaded, status" << result.status;
            // Fills from the local copy only the lists still empty.
            useLocalMasterData();
            return;
        }
        const QJsonObject data = result.data.toObject();
        m_data.customers = objectList(data.value(k("customers")));
        m_data.doctors = objectList(data.value(k("doctors")));
        m_data.policies = DiscountPolicy::listFromJson(data.value(k("discount_policies")).toArray());
        m_data.highDiscountThreshold =
            counter::highDiscountThreshold(data.value(k("pos_settings")).toObject());
        const QJsonObject business = unwrapBusiness(data.value(k("business_details")).toObject());
        if (!business.isEmpty())
            m_data.business = business;
    });
    core::ApiRequest *count = m_pos->getPendingPrescriptionCount(this);
    connect(count, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        // A failed count answer sets the count to zero.
        m_data.pendingPrescriptions =
            result.success() ? int(wire::integer(result.data.toObject(), k("count"))) : 0;
    });
    // Runs at once without waiting for either request, so ready is emitted first and m_data is
    // filled as the answers arrive.
    finish();
}

void CounterOpening::finish() {
    setState(State::Ready);
    // The offline counter is started for the company only once the opening is Ready.
    if (m_offline)
        m_offline->start(companyId());
    Q_EMIT ready();
}

void CounterOpening::requestEndShift() {
    const qint64 id = m_auth->getShiftSessionId();
    // With no shift id there is no record on the server to close, so the shift ends locally and
    // the user is logged out.
    if (id == 0) {
        finishShiftAndLogout();
        return;
    }
    core::ApiRequest *request = m_pos->getShiftSessionById(id, this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        const QJsonObject shift = result.data.toObject();
        if (!result.success() || shift.isEmpty() || !shift.value(k("end_time")).toString().isEmpty()) {
            // Already ended, gone or unreadable: the shift is over for this counter either way.
            finishShiftAndLogout();
            return;
        }
        // The prefilled end form keeps the shift's date, start time cut to HH:mm and opening cash,
        // with the current time as end and no closing cash.
        QJsonObject form{
            {QStringLiteral("session_date"), shift.value(k("session_date"))},
            {QStringLiteral("start_time"), shift.value(k("start_time")).toString().left(5)},
            {QStringLiteral("opening_cash"), shift.value(k("opening_cash"))},
            {QStringLiteral("end_time"), m_clock->now().time().toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("closing_cash"), QJsonValue::Null},
            {QStringLiteral("status"), QStringLiteral("closed")}};
        // Kept so that submitEndShift sends the whole record back; each requestEndShift replaces
        // it.
        m_endShiftRecord = shift;
        Q_EMIT endShiftRequested(form);
    });
}

void CounterOpening::submitEndShift(double closingCash, const QString &status) {
    const qint64 id = m_auth->getShiftSessionId();
    // Starts from the record kept by requestEndShift; with none kept, only the four fields set
    // below are sent.
    QJsonObject shift = m_endShiftRecord;
    shift.insert(QStringLiteral("start_time"), shift.value(k("start_time")).toString().left(5));
    shift.insert(QStringLiteral("end_time"), m_clock->now().time().toString(QStringLiteral("HH:mm")));
    shift.insert(QStringLiteral("closing_cash"), closingCash);
    // Only "paused" passes through; every other status, empty included, is sent as "closed".
    shift.insert(QStringLiteral("status"),
                 status == QLatin1String("paused") ? status : QStringLiteral("closed"));
    core::ApiRequest *request = m_pos->updateShiftSession(id, shift, this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        // A failed update leaves the shift open and the user logged in, and returns to the
        // dashboard.
        if (!result.success()) {
            m_messenger->notice(PosMessage::Level::Error, txt("End Shift Session"), result.failureText(), 5);
            Q_EMIT leaveRequested(core::DASHBOARD_ROUTES::DASHBOARD);
            return;
        }
        finishShiftAndLogout();
    });
}

void CounterOpening::cancelEndShift() {
    Q_EMIT leaveRequested(core::DASHBOARD_ROUTES::DASHBOARD);
}

void CounterOpening::finishShiftAndLogout() {
    // The shift is cleared and stored before shiftClosing is emitted, and logout runs last.
    m_auth->clearShiftSession();
    m_auth->storage()->sync();
    Q_EMIT shiftClosing();
    m_auth->logout();
}

// The customers, doctors and discount policies of the counter's own copy, when the server's are
// out of reach.
void CounterOpening::useLocalMasterData() {
    // Without an offline counter the lists stay as they were, empty after a failed bulk load.
    if (!m_offline)
        return;
    m_offline->loadMasterData(this, [this](const offline::OfflineCounter::MasterData &local) {
        // Lists already filled are left alone; only empty ones take the local copy.
        if (m_data.customers.isEmpty())
            m_data.customers = local.customers;
        if (m_data.doctors.isEmpty())
            m_data.doctors = local.doctors;
        if (m_data.policies.isEmpty()) {
            QJsonArray policies;
            for (const QJsonObject &p : local.policies)
                policies.append(p);
            m_data.policies = DiscountPolicy::listFromJson(policies);
        }
    });
}

} // namespace velmo::sales
