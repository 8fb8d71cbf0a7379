#pragma once

#include "sales/counterrules.h"
#include "sales/discountpolicy.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>

namespace velmo::core {
class AuthService;
class Clock;
} // namespace velmo::core

namespace velmo::sales {

class CounterMessenger;
class PosService;
namespace offline {
class OfflineCounter;
}

// What the counter reads as it opens: the business it bills for, the discount rules, and the people
// the pickers offer.
struct CounterMasterData {
    QJsonObject business;
    double highDiscountThreshold = counter::DefaultHighDiscountThreshold;
    QList<DiscountPolicy> policies;
    QList<QJsonObject> customers;
    QList<QJsonObject> doctors;
    int pendingPrescriptions = 0;
};

// Opening and closing the counter: the stored context checked with the server, the shift found or
// started, the counter session, the screen's master data (the server's, else the offline copy's),
// and the end of the shift. Nothing here touches the bill.
//
// A failed opening never takes bills: it says why and asks the screen to leave. Only a readable
// refusal of the server makes the counter forget its stored context; no answer keeps it.
class CounterOpening : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, AwaitingShift, Ready, Failed };

    CounterOpening(PosService *pos, core::AuthService *auth, const core::Clock *clock,
                   CounterMessenger *messenger, QObject *parent = nullptr);

    void setOffline(offline::OfflineCounter *offline) { m_offline = offline; }

    void open();
    State state() const { return m_state; }
    // Started and not passed: the shift check unanswered or failed, the opening cash not given.
    bool isUnfinished() const;
    void submitShiftStart(double openingCash);
    void cancelShiftStart();
    void requestEndShift();
    void submitEndShift(double closingCash, const QString &status);
    void cancelEndShift();

    QString cashierName() const { return m_cashier; }
    QDateTime loginTime() const { return m_loginTime; }
    qint64 companyId() const;
    qint64 terminalId() const;
    QJsonObject shift() const;
    QString counterName() const;

    const CounterMasterData &data() const { return m_data; }
    CounterMasterData &data() { return m_data; }

Q_SIGNALS:
    void stateChanged();
    // The cashier, the counter or the shift's start time changed.
    void headerChanged();
    // The signed-in user is known as the counter's cashier.
    void cashierIdentified(const QString &name, qint64 userId);
    void shiftStartRequested(const QJsonObject &form);
    void endShiftRequested(const QJsonObject &form);
    // The counter takes bills from now on.
    void ready();
    void leaveRequested(const QString &route);
    // The shift is over; the user is signed out right after this.
    void shiftClosing();

private:
    void setState(State state);
    void fail(const QString &title, const QString &text);
    void validateContext();
    void checkBusinessAndCounter();
    void checkShift();
    void openCounterSession();
    void loadScreenData();
    void useLocalMasterData();
    void finish();
    void finishShiftAndLogout();
    QJsonObject newShiftForm() const;

    PosService *m_pos;
    core::AuthService *m_auth;
    const core::Clock *m_clock;
    CounterMessenger *m_messenger;
    offline::OfflineCounter *m_offline = nullptr;

    State m_state = State::Idle;
    QString m_cashier;
    QDateTime m_loginTime;
    CounterMasterData m_data;
    QJsonObject m_endShiftRecord;
};

} // namespace velmo::sales
