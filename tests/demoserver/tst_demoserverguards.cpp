// Probes the demo server as a hostile or mistaken client would, over real HTTP on loopback: finished
// bills and shift records that a counter user tries to rewrite, money and units the server must not
// take on trust, fields and lists a role may not reach, limits on guessing, sizes and connections,
// offline numbers of another company, formulas in exported cells and numbers without meaning.
#include "billpayload.h"
#include "demoserver.h"
#include "demosession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cmath>

using velmo::demo::DemoServer;
using velmo::demo::DemoServerOptions;
using velmo::test::DemoSession;
using velmo::test::waitFor;
using Answer = velmo::test::DemoAnswer;

namespace {

// Collects the lines logged under the passcode category. resetCodesAreLimited reads the last one
// to learn the current six-digit code, so the handler has to be installed before any reset request
// is made.
QStringList g_passcodeLines;
// The handler that was active before captureMessages. Each message is forwarded to it so the
// normal log still shows everything, and cleanupTestCase puts it back.
QtMessageHandler g_previousHandler = nullptr;

// Installed for the whole run: keeps only passcode-category messages, then passes every message
// on. The category pointer can be null, so it is checked before it is compared.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && QByteArrayView(context.category) == "velmo.demo.passcode")
        g_passcodeLines << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Fixed starting time for the server's clock. Bill dates and the expiry filters below compare
// against its date, while m_now starts from it and is only ever moved forward by the lock and
// proof tests.
const QDateTime kStart(QDate(2025, 6, 16), QTime(10, 30));

// Forwards to DemoSession so that data functions can put a seeded account's password into a row
// without signing in first.
QString passwordOf(const QString &username) {
    return DemoSession::passwordOf(username);
}

// Shorthand used for every JSON key, path and literal value; the text must be Latin-1.
QString s(const char *text) {
    return QString::fromLatin1(text);
}

// Equal JSON values, numbers compared by value (the server keeps money as reals).
bool same(const QJsonValue &a, const QJsonValue &b) {
    // Adding 1.0 to both sides lets qFuzzyCompare accept zero: comparing 0 with 0 becomes 1 with
    // 1, which is equal, while a bare qFuzzyCompare(0, 0) is false. Non-numbers fall through to
    // exact comparison, where a missing key (Undefined) does not equal a null QJsonValue().
    if (a.isDouble() && b.isDouble())
        return qFuzzyCompare(1.0 + a.toDouble(), 1.0 + b.toDouble());
    return a == b;
}

} // namespace

// One demo session is shared by every slot. Tokens and company and counter ids are fetched once in
// initTestCase and used throughout, so each test relies on that setup. Batches handed out by
// stripBatch are remembered so that no two tests move the same stock.
class TestDemoServerGuards : public QObject {
    Q_OBJECT

private:
    // Thin wrapper over the session. The defaults give an anonymous request with an empty body and
    // no extra headers, as the sign-in and reset tests use.
    Answer call(const QByteArray &verb, const QString &path, const QJsonObject &body = {},
                const QString &token = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {}) {
        return m_demo.call(verb, path, body, token, headers);
    }

    // Sends a prepared request as it stands, for a server other than the session's own, such as
    // the small server in connectionsAreBounded.
    Answer send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &payload) {
        return m_demo.send(request, verb, payload);
    }

    // Returns the session token; initTestCase treats an empty string as a failed sign-in.
    QString login(const QString &name) { return m_demo.signIn(name); }

    // Maps a role name from a data row to its token. Any name other than cashier or pharmacist
    // falls back to the owner's token, so a mistyped role runs as owner.
    QString tokenOf(const QString &role) {
        if (role == u"cashier")
            return m_cashier;
        if (role == u"pharmacist")
            return m_pharmacist;
        return m_owner;
    }

    // The id comes from the caller's own record; toInteger gives 0 if the field is missing.
    qint64 userIdOf(const QString &token) {
        return call("GET", s("/auth/me"), {}, token).object().value(s("id")).toInteger();
    }

    // Verifies the PIN 1234 for the token's user and returns the proof. The result is an empty
    // string when the server refuses, for example while PIN tries are locked.
    QString pinToken(const QString &token) {
        return call("POST", s("/pos/settings/verify-pos-pin"), {{s("pin"), s("1234")}}, token)
            .object()
            .value(s("pin_token"))
            .toString();
    }

    // A strip batch of the retail company, in date, taxed, with at least `minimum` base units and four
    // strips, not used by another test.
    QJsonObject stripBatch(double minimum) {
        // Lists up to 500 batches as owner. Only this first page is searched, so a suitable batch
        // beyond it is never found.
        const Answer a = call("GET", s("/pos/stock/batches?per_page=500"), {}, m_owner);
        for (const QJsonValue &row : a.rows()) {
            const QJsonObject batch = row.toObject();
            const QDate expiry =
                QDate::fromString(batch.value(s("expiry_date")).toString().left(10), Qt::ISODate);
            // A match needs at least max(minimum, four packs) base units: with a pack size of 10
            // and a minimum of 20 that is 40 units, and with a pack size of 5 and a minimum of 30
            // it is 30. A pack size above 1 keeps packs and units apart, and a positive GST gives
            // the tax fields something to check.
            if (batch.value(s("pack_type")).toString() == u"STRIP" &&
                batch.value(s("current_quantity")).toDouble() >=
                    std::max(minimum, 4 * batch.value(s("pack_size")).toDouble()) &&
                expiry > kStart.date() && batch.value(s("pack_size")).toDouble() > 1 &&
                batch.value(s("gst_percent")).toDouble() > 0 &&
                !m_usedBatches.contains(batch.value(s("id")).toInteger())) {
                // The id is recorded before returning and the list only grows, so the seeded stock
                // must hold enough matching batches for every call in the run.
                m_usedBatches << batch.value(s("id")).toInteger();
                return batch;
            }
        }
        // Returned when no unused batch qualifies. finishedBillStands checks for this with
        // isEmpty.
        return QJsonObject();
    }

    // Returns -1 when the field is absent or the request fails, so a lost batch never equals a
    // real quantity.
    double stockOf(qint64 batchId) {
        return call("GET", QStringLiteral("/stock-batches/%1").arg(batchId), {}, m_owner)
            .object()
            .value(s("current_quantity"))
            .toDouble(-1);
    }

    // per_page=1 keeps the reply small; only the count of all bills is read, or -1 if it is
    // missing.
    qint64 salesTotal() {
        return call("GET", s("/pos/sales?per_page=1"), {}, m_owner).object().value(s("total")).toInteger(-1);
    }

    // A bill of `packs` strips priced as the counter prices it.
    QJsonObject salePayload(const QJsonObject &batch, double packs, const QString &status) {
        // The counter is always m_counterId and the invoice date is the start date; the figures
        // come from the shared pricing helper, so a valid bill matches what the server works out.
        return velmo::demo::testing::pricedSalePayload(
            batch, {packs, status, m_counterId, kStart.date().toString(Qt::ISODate)});
    }

    // Read with the owner's token, so the cashier's narrower view of bills cannot hide a bill from
    // the checks.
    QJsonObject stored(qint64 saleId) {
        return call("GET", QStringLiteral("/pos/sales/%1").arg(saleId), {}, m_owner).object();
    }

    // Adds or replaces `value` at a dotted key of the payload ("items.0.sale_price").
    static void setPath(QJsonObject &payload, const QString &key, const QJsonValue &value) {
        // Only the first item can be edited. mid(8) drops the eight-character prefix "items.0.",
        // turning "items.0.sale_price" into "sale_price". JSON containers are values, so the
        // edited item has to be written back into the array and the array back into the payload,
        // or the change is lost. Any other key is set at the top level, even if it contains dots.
        if (key.startsWith(u"items.0.")) {
            QJsonArray items = payload.value(s("items")).toArray();
            QJsonObject item = items.first().toObject();
            item.insert(key.mid(8), value);
            items[0] = item;
            payload.insert(s("items"), items);
        } else {
            payload.insert(key, value);
        }
    }

    // Owns the server and the network access used by every call; it is started in initTestCase and
    // stopped in cleanupTestCase.
    DemoSession m_demo;
    // The server's clock. The lambda given at start reads this member on every call, so moving
    // m_now expires locks and proofs at once, without real waiting.
    QDateTime m_now = kStart;
    QString m_owner;
    QString m_cashier;
    QString m_pharmacist;
    // Ids of the retail and wholesale companies and their counters, filled in by initTestCase;
    // they stay 0 until then.
    qint64 m_retailId = 0;
    qint64 m_wholesaleId = 0;
    qint64 m_counterId = 0;
    qint64 m_otherCounterId = 0;
    qint64 m_wholesaleCounterId = 0;
    // Batches already taken by stripBatch during this run.
    QList<qint64> m_usedBatches;

private Q_SLOTS:
    // The message handler goes in first so that passcode lines from any later request are caught.
    // The filter rule turns off the demo debug category, and an empty failure string from start
    // means the server is up.
    void initTestCase() {
        g_previousHandler = qInstallMessageHandler(captureMessages);
        QLoggingCategory::setFilterRules(QStringLiteral("velmo.demo.debug=false"));
        const QString failure = m_demo.start({300, s("guards.sqlite"), [this] { return m_now; }});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_owner = login(s("owner"));
        m_cashier = login(s("cashier"));
        m_pharmacist = login(s("pharmacist"));
        QVERIFY(!m_owner.isEmpty() && !m_cashier.isEmpty() && !m_pharmacist.isEmpty());
        // Any company whose mode is not retail is taken as the wholesale one; if there are
        // several, the last one listed wins.
        for (const QJsonValue &c : call("GET", s("/companies"), {}, m_owner).data().toArray()) {
            const QJsonObject company = c.toObject();
            if (company.value(s("operation_mode")).toString() == u"retail")
                m_retailId = company.value(s("id")).toInteger();
            else
                m_wholesaleId = company.value(s("id")).toInteger();
        }
        QVERIFY(m_retailId > 0 && m_wholesaleId > 0);
        const QJsonArray counters =
            call("GET", QStringLiteral("/counters/company/%1").arg(m_retailId), {}, m_owner).data().toArray();
        // Two retail counters are needed: the shift close test and the offline test each use the
        // second one.
        QVERIFY(counters.size() >= 2);
        m_counterId = counters.at(0).toObject().value(s("id")).toInteger();
        m_otherCounterId = counters.at(1).toObject().value(s("id")).toInteger();
        m_wholesaleCounterId =
            call("GET", QStringLiteral("/counters/company/%1").arg(m_wholesaleId), {}, m_owner)
                .data()
                .toArray()
                .first()
                .toObject()
                .value(s("id"))
                .toInteger();
        QVERIFY(m_wholesaleCounterId > 0);
    }

    // Stops the shared server, then restores the handler that was saved at start.
    void cleanupTestCase() {
        m_demo.stop();
        qInstallMessageHandler(g_previousHandler);
    }

    // A completed bill changes only by a return or by deactivation behind the PIN, for every role.
    void finishedBillStands_data() {
        // path holds %1 for the new bill's id. A pin_token of "cashier" is a marker that the test
        // swaps for a real cashier proof at run time, since tokens do not exist yet when the rows
        // are built. The 64 'a's match the length of a real proof, so only its value is wrong.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("cashier rewrites the amount")
            << "cashier" << QByteArray("POST") << "/pos/sales/%1" << QJsonObject{{s("net_amount"), 1}} << 422;
        QTest::newRow("cashier cancels") << "cashier" << QByteArray("POST") << "/pos/sales/%1"
                                         << QJsonObject{{s("invoice_status"), s("cancelled")}} << 422;
        QTest::newRow("cashier deletes")
            << "cashier" << QByteArray("DELETE") << "/pos/sales/%1" << QJsonObject() << 422;
        QTest::newRow("owner rewrites the amount")
            << "owner" << QByteArray("PUT") << "/pos/sales/%1" << QJsonObject{{s("net_amount"), 1}} << 422;
        QTest::newRow("owner deletes")
            << "owner" << QByteArray("DELETE") << "/pos/sales/%1" << QJsonObject() << 422;
        QTest::newRow("cashier deactivates")
            << "cashier" << QByteArray("DELETE") << "/sales/%1" << QJsonObject() << 403;
        QTest::newRow("owner deactivates without the PIN")
            << "owner" << QByteArray("DELETE") << "/sales/%1" << QJsonObject() << 422;
        QTest::newRow("owner deactivates with a made-up proof")
            << "owner" << QByteArray("DELETE") << "/sales/%1"
            << QJsonObject{{s("pin_token"), QString(64, u'a')}} << 422;
        QTest::newRow("owner deactivates with the cashier's proof")
            << "owner" << QByteArray("DELETE") << "/sales/%1" << QJsonObject{{s("pin_token"), s("cashier")}}
            << 422;
    }

    // Each row sells its own two-strip bill from a fresh batch, so rows cannot affect each other.
    // After the attempt, the status, amount and stock must be exactly as they were; then the
    // owner's PIN path must still cancel the bill and put the sold units back.
    void finishedBillStands() {
        QFETCH(QString, role);
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const QJsonObject batch = stripBatch(20);
        QVERIFY(!batch.isEmpty());
        const qint64 batchId = batch.value(s("id")).toInteger();
        const Answer sold = call("POST", s("/pos/sales"), salePayload(batch, 2, s("completed")), m_cashier);
        QCOMPARE(sold.status, 201);
        const qint64 saleId = sold.object().value(s("id")).toInteger();
        const double stock = stockOf(batchId);
        // Swaps the marker for a proof issued to the cashier, which the owner then presents as his
        // own.
        if (body.value(s("pin_token")) == QJsonValue(s("cashier")))
            body.insert(s("pin_token"), pinToken(m_cashier));

        QCOMPARE(call(verb, path.arg(saleId), body, tokenOf(role)).status, status);
        const QJsonObject bill = stored(saleId);
        QCOMPARE(bill.value(s("invoice_status")).toString(), s("completed"));
        QCOMPARE(bill.value(s("net_amount")), sold.object().value(s("net_amount")));
        QCOMPARE(stockOf(batchId), stock);
        // The documented path still works: the owner's verified PIN deactivates it, with the audit.
        QCOMPARE(call("DELETE", QStringLiteral("/sales/%1").arg(saleId),
                      {{s("pin_token"), pinToken(m_owner)}}, m_owner)
                     .status,
                 200);
        QCOMPARE(stored(saleId).value(s("invoice_status")).toString(), s("cancelled"));
        // Cancelling returns the units the sale took, as reported in the sale's first item: two
        // strips of a 10-unit pack bring the stock back up by 20.
        QCOMPARE(stockOf(batchId), stock + sold.object()
                                               .value(s("items"))
                                               .toArray()
                                               .first()
                                               .toObject()
                                               .value(s("total_base_units"))
                                               .toDouble());
    }

    // The counter that lost the answer to its save sends the same completed bill again: it is taken as
    // saved, and nothing moves twice.
    void sameBillAgainChangesNothing() {
        // The repeat goes to the bill's own path with the identical payload. Status 200 with the
        // same invoice number means the bill is taken as already saved, and the stock must not
        // move again.
        const QJsonObject batch = stripBatch(20);
        const QJsonObject bill = salePayload(batch, 2, s("completed"));
        const Answer sold = call("POST", s("/pos/sales"), bill, m_cashier);
        QCOMPARE(sold.status, 201);
        const qint64 saleId = sold.object().value(s("id")).toInteger();
        const double stock = stockOf(batch.value(s("id")).toInteger());
        const Answer again = call("POST", QStringLiteral("/pos/sales/%1").arg(saleId), bill, m_cashier);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.object().value(s("invoice_no")), sold.object().value(s("invoice_no")));
        QCOMPARE(stockOf(batch.value(s("id")).toInteger()), stock);
        // One strip more is a different bill: refused.
        QCOMPARE(call("POST", QStringLiteral("/pos/sales/%1").arg(saleId),
                      salePayload(batch, 3, s("completed")), m_cashier)
                     .status,
                 422);
        QCOMPARE(stockOf(batch.value(s("id")).toInteger()), stock);
    }

    // The shift's record is the server's: where and how it opened, what it expects and who approved.
    void shiftRecordHolds_data() {
        // kept is the value the field must hold after the attempt; a null QJsonValue() means the
        // server still reports null. A counter_id of -1 is a marker for the wholesale counter, and
        // a kept of 0 is a marker for the retail counter, both swapped in at run time. A status of
        // 200 means the change is quietly dropped, while 403 and 422 mean it is refused.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("kept");
        QTest::newRow("opening cash") << "cashier" << QJsonObject{{s("opening_cash"), 99999}} << 200
                                      << "opening_cash" << QJsonValue(500);
        QTest::newRow("approval") << "cashier" << QJsonObject{{s("cash_status"), s("approved")}} << 403
                                  << "cash_status" << QJsonValue(s("open"));
        QTest::newRow("approver") << "cashier" << QJsonObject{{s("approved_by"), 1}} << 200 << "approved_by"
                                  << QJsonValue();
        QTest::newRow("expected cash")
            << "cashier" << QJsonObject{{s("system_balance"), 1}} << 200 << "system_balance" << QJsonValue();
        QTest::newRow("another company's counter")
            << "cashier" << QJsonObject{{s("counter_id"), -1}} << 200 << "counter_id" << QJsonValue(0);
        QTest::newRow("someone else's shift") << "pharmacist" << QJsonObject{{s("remarks"), s("mine now")}}
                                              << 403 << "remarks" << QJsonValue(s(""));
        QTest::newRow("negative count")
            << "cashier" << QJsonObject{{s("closing_cash"), -10}} << 422 << "closing_cash" << QJsonValue();
    }

    void shiftRecordHolds() {
        QFETCH(QString, role);
        QFETCH(QJsonObject, change);
        QFETCH(int, status);
        QFETCH(QString, field);
        QFETCH(QJsonValue, kept);
        // Each row opens a shift on the first retail counter with 500 opening cash; either 200 or
        // 201 is accepted, and the shift is read from the data member.
        const Answer started = call(
            "POST", s("/pos/shifts/start"),
            {{s("opening_cash"), 500}, {s("counter_id"), m_counterId}, {s("remarks"), s("")}}, m_cashier);
        QVERIFY(started.status == 200 || started.status == 201);
        const QJsonObject shift = started.object().value(s("data")).toObject();
        const qint64 id = shift.value(s("id")).toInteger();
        if (change.value(s("counter_id")) == QJsonValue(-1))
            change.insert(s("counter_id"), m_wholesaleCounterId);
        if (kept == QJsonValue(0))
            kept = QJsonValue(m_counterId);
        // The change is sent with the row's role, and the shift is then read back as owner.
        QCOMPARE(call("PUT", QStringLiteral("/pos/shifts/%1").arg(id), change, tokenOf(role)).status, status);
        const QJsonObject after = call("GET", QStringLiteral("/pos/shifts/%1").arg(id), {}, m_owner).object();
        // The field name is given as the message so a failure shows which row's field drifted.
        QVERIFY2(same(after.value(field), kept), qPrintable(field));
        // Whatever the change, the shift must still be active.
        QCOMPARE(after.value(s("status")).toString(), s("active"));
    }

    // Closing counts the drawer against the stored cash bills; approval needs the cash permission and
    // records who gave it; an approved shift is settled.
    void shiftClosesAgainstStoredBills() {
        // Opens its shift on the second retail counter, apart from the counter used by
        // shiftRecordHolds.
        const QJsonObject batch = stripBatch(10);
        const Answer started =
            call("POST", s("/pos/shifts/start"),
                 {{s("opening_cash"), 500}, {s("counter_id"), m_otherCounterId}}, m_cashier);
        const qint64 id = started.object().value(s("data")).toObject().value(s("id")).toInteger();
        QVERIFY(id > 0);
        QJsonObject bill = salePayload(batch, 1, s("completed"));
        // Tying the bill to the shift makes its net amount part of the cash the server expects in
        // the drawer.
        bill.insert(s("shift_session_id"), id);
        const Answer sold = call("POST", s("/pos/sales"), bill, m_cashier);
        QCOMPARE(sold.status, 201);
        const double cash = sold.object().value(s("net_amount")).toDouble();
        // The cashier counts five less than the drawer should hold and claims that balance and a
        // zero difference. The server must use its own figures: with a bill of 154.00 the count is
        // 649, the server's balance 654 and the difference -5.
        const Answer closed = call("PUT", QStringLiteral("/pos/shifts/%1").arg(id),
                                   {{s("closing_cash"), 500 + cash - 5},
                                    {s("status"), s("closed")},
                                    {s("system_balance"), 500 + cash - 5},
                                    {s("difference"), 0}},
                                   m_cashier);
        QCOMPARE(closed.status, 200);
        QCOMPARE(closed.object().value(s("system_balance")).toDouble(), 500 + cash);
        QCOMPARE(closed.object().value(s("difference")).toDouble(), -5.0);
        // The cashier cannot count again once closed, nor approve.
        QCOMPARE(call("PUT", QStringLiteral("/pos/shifts/%1").arg(id), {{s("closing_cash"), 500 + cash}},
                      m_cashier)
                     .status,
                 422);
        QCOMPARE(call("PUT", QStringLiteral("/pos/shifts/%1").arg(id), {{s("cash_status"), s("approved")}},
                      m_cashier)
                     .status,
                 422);
        // The owner approves and names user 999 as approver. The stored approver must be the
        // owner's own id.
        const Answer approved = call("PUT", QStringLiteral("/pos/shifts/%1").arg(id),
                                     {{s("cash_status"), s("approved")}, {s("approved_by"), 999}}, m_owner);
        QCOMPARE(approved.status, 200);
        QCOMPARE(approved.object().value(s("approved_by")).toInteger(), userIdOf(m_owner));
        // After approval the count is settled, even for the owner.
        QCOMPARE(
            call("PUT", QStringLiteral("/pos/shifts/%1").arg(id), {{s("closing_cash"), 1}}, m_owner).status,
            422);
    }

    // Figures the server works out itself: a bill whose money, units, batch, loyalty or date do not
    // stand is refused naming the field, and nothing is stored or moved.
    void billFiguresAreChecked_data() {
        // key names the part to tamper with, value is the bad value and field is the key the error
        // must name. Three keys are special: "expired" swaps in an expired batch, "cap" redeems
        // value points with an equal discount, and "value" redeems 100 points for a discount of
        // 150. Every other key is written with setPath.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("one rupee for the bill") << "net_amount" << QJsonValue(1) << "net_amount";
        QTest::newRow("a crore claimed") << "net_amount" << QJsonValue(10000000) << "net_amount";
        QTest::newRow("cheaper line") << "items.0.subtotal" << QJsonValue(1) << "items.0.subtotal";
        QTest::newRow("less tax") << "cgst_amount" << QJsonValue(0) << "cgst_amount";
        QTest::newRow("lower price per strip")
            << "items.0.final_price" << QJsonValue(0.5) << "items.0.final_price";
        QTest::newRow("negative price") << "items.0.sale_price" << QJsonValue(-10) << "items.0.sale_price";
        QTest::newRow("negative line total") << "items.0.subtotal" << QJsonValue(-100) << "items.0.subtotal";
        QTest::newRow("negative net amount") << "net_amount" << QJsonValue(-1540) << "net_amount";
        QTest::newRow("discount over 100 %")
            << "items.0.discount_percent" << QJsonValue(150) << "items.0.discount_percent";
        QTest::newRow("a thousandth of a unit for packs")
            << "items.0.total_base_units" << QJsonValue(0.001) << "items.0.total_base_units";
        QTest::newRow("one unit for two packs")
            << "items.0.total_base_units" << QJsonValue(1) << "items.0.total_base_units";
        QTest::newRow("back-dated to 2020")
            << "invoice_date" << QJsonValue(s("2020-01-01")) << "invoice_date";
        QTest::newRow("dated ahead") << "invoice_date" << QJsonValue(s("2025-07-01")) << "invoice_date";
        QTest::newRow("expired batch") << "expired" << QJsonValue() << "items.0.stock_batch_id";
        QTest::newRow("points without a customer")
            << "loyalty_points_redeemed" << QJsonValue(100) << "loyalty_points_redeemed";
        QTest::newRow("points above the per-bill cap")
            << "cap" << QJsonValue(600) << "loyalty_points_redeemed";
        QTest::newRow("points below the minimum") << "cap" << QJsonValue(50) << "loyalty_points_redeemed";
        QTest::newRow("discount worth more than the points")
            << "value" << QJsonValue(100) << "loyalty_points_redeemed";
        QTest::newRow("loyalty discount without points")
            << "loyalty_discount" << QJsonValue(50) << "loyalty_discount";
    }

    // Each row builds a valid two-strip bill, breaks one thing, and checks that the server refuses
    // it naming the field, with no bill stored and no stock moved.
    void billFiguresAreChecked() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, field);
        // A fresh batch is taken for every row, including the expired row, which then swaps it
        // out.
        QJsonObject batch = stripBatch(30);
        if (key == u"expired") {
            // Searches every batch for one whose date is before the start date and which holds at
            // least 20 units. The first ten characters of ISO dates sort as text in date order, so
            // the plain string comparison works.
            const Answer all = call("GET", s("/stock-batches?per_page=1000"), {}, m_owner);
            for (const QJsonValue &row : all.rows()) {
                const QJsonObject b = row.toObject();
                if (b.value(s("expiry_date")).toString().left(10) < kStart.date().toString(Qt::ISODate) &&
                    b.value(s("current_quantity")).toDouble() >= 20 &&
                    b.value(s("pack_size")).toDouble() > 0) {
                    batch = b;
                    break;
                }
            }
            QVERIFY(batch.value(s("expiry_date")).toString().left(10) < kStart.date().toString(Qt::ISODate));
        }
        const qint64 batchId = batch.value(s("id")).toInteger();
        // Two strips of a rich bill, so that loyalty caps are the only limit.
        QJsonObject bill = salePayload(batch, 2, s("completed"));
        // Each loyalty row gets a new customer holding 5000 points, so the points balance is never
        // the limit. The static counter is padded to five digits (1 gives 00001), so phones never
        // repeat within the run.
        if (key == u"cap" || key == u"value") {
            static int phone = 0;
            const Answer customer =
                call("POST", s("/customers"),
                     {{s("name"), s("Points Holder")},
                      {s("phone"), QStringLiteral("91234%1").arg(++phone, 5, 10, QLatin1Char('0'))},
                      {s("loyalty_points"), 5000}},
                     m_owner);
            QCOMPARE(customer.status, 201);
            bill.insert(s("customer_id"), customer.object().value(s("id")));
            // The cap rows redeem the row's value as points with an equal discount; the value row
            // redeems 100 points but claims a discount of 150.
            const qint64 points = key == u"cap" ? value.toInteger() : 100;
            bill.insert(s("loyalty_points_redeemed"), points);
            bill.insert(s("loyalty_discount"), key == u"cap" ? double(points) : 150.0);
        } else if (key != u"expired") {
            setPath(bill, key, value);
        }
        // The bill's own figures stand: the loyalty discount comes off its net amount.
        const double loyalty = bill.value(s("loyalty_discount")).toDouble();
        // Takes the loyalty discount off the net amount, rounds to two decimals and floors at
        // zero: 308.00 less 150 gives 158.00. This keeps the bill's own figures consistent, so the
        // tampered field is the only thing wrong.
        if (loyalty > 0)
            bill.insert(
                s("net_amount"),
                std::max(0.0, std::round((bill.value(s("net_amount")).toDouble() - loyalty) * 100) / 100));
        // Stock and the bill count are read before the attempt, so the checks afterwards prove
        // nothing was stored or moved.
        const double stock = stockOf(batchId);
        const qint64 sales = salesTotal();
        const Answer refused = call("POST", s("/pos/sales"), bill, m_cashier);
        QCOMPARE(refused.status, 422);
        // The raw reply is printed if the expected field is not named.
        QVERIFY2(refused.errors().contains(field), refused.raw.constData());
        QCOMPARE(salesTotal(), sales);
        QCOMPARE(stockOf(batchId), stock);
    }

    // What a role may not set is dropped or refused; what it may reach it reaches.
    void fieldsFollowTheRole_data() {
        // stored is what the server must return for the field: the cashier's values fall back to 0
        // or false, while the owner's are kept as sent.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("cashier grants points") << "cashier"
                                               << "loyalty_points" << QJsonValue(100000) << QJsonValue(0);
        QTest::newRow("cashier allows credit") << "cashier"
                                               << "allow_credit" << QJsonValue(true) << QJsonValue(false);
        QTest::newRow("cashier sets a credit limit")
            << "cashier"
            << "credit_limit" << QJsonValue(1000000) << QJsonValue(0);
        QTest::newRow("cashier sets credit days") << "cashier"
                                                  << "credit_days" << QJsonValue(90) << QJsonValue(0);
        QTest::newRow("owner sets a credit limit") << "owner"
                                                   << "credit_limit" << QJsonValue(5000) << QJsonValue(5000);
        QTest::newRow("owner grants points") << "owner"
                                             << "loyalty_points" << QJsonValue(250) << QJsonValue(250);
    }

    void fieldsFollowTheRole() {
        QFETCH(QString, role);
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(QJsonValue, stored);
        // Each test function has its own static counter and its own phone prefix, so customers
        // made by different tests never share a phone.
        static int phone = 0;
        const Answer created =
            call("POST", s("/pos/customers"),
                 {{s("name"), s("Counter Customer")},
                  {s("phone"), QStringLiteral("98765%1").arg(++phone, 5, 10, QLatin1Char('0'))},
                  {field, value}},
                 tokenOf(role));
        QCOMPARE(created.status, 201);
        // Compared with same, so a returned 0.0 matches an expected integer 0.
        QVERIFY(same(created.object().value(field), stored));
    }

    void reorderLevelNeedsStockRights_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("status");
        QTest::newRow("pharmacist") << "pharmacist" << 403;
        QTest::newRow("cashier") << "cashier" << 403;
        QTest::newRow("owner") << "owner" << 200;
    }

    // A fresh batch per row keeps the owner's 77 from showing up in a cashier or pharmacist row.
    // The stored level must equal 77 exactly when the request was allowed.
    void reorderLevelNeedsStockRights() {
        QFETCH(QString, role);
        QFETCH(int, status);
        const qint64 id = stripBatch(1).value(s("id")).toInteger();
        QCOMPARE(call("POST", QStringLiteral("/inventory/list/%1").arg(id), {{s("reorder_level"), 77}},
                      tokenOf(role))
                     .status,
                 status);
        QCOMPARE(call("GET", QStringLiteral("/stock-batches/%1").arg(id), {}, m_owner)
                         .object()
                         .value(s("reorder_level"))
                         .toDouble() == 77,
                 status == 200);
    }

    // Lists and reports answer what the role's screens show.
    void listsFollowPermissions_data() {
        // The module name becomes the report path; status is what the role's request must get.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("status");
        QTest::newRow("cashier, bills report") << "cashier"
                                               << "sales_invoices" << 403;
        QTest::newRow("cashier, customers report") << "cashier"
                                                   << "customers" << 403;
        QTest::newRow("cashier, stock report") << "cashier"
                                               << "stock_batches" << 403;
        QTest::newRow("pharmacist, bills report") << "pharmacist"
                                                  << "sales_invoices" << 200;
        QTest::newRow("pharmacist, customers report") << "pharmacist"
                                                      << "customers" << 403;
        QTest::newRow("owner, customers report") << "owner"
                                                 << "customers" << 200;
    }

    // Asks for a yearly JSON report; a refused report must carry no data at all.
    void listsFollowPermissions() {
        QFETCH(QString, role);
        QFETCH(QString, module);
        QFETCH(int, status);
        const Answer a = call("POST", QStringLiteral("/reports/%1").arg(module),
                              {{s("format"), s("json")}, {s("period"), s("yearly")}}, tokenOf(role));
        QCOMPARE(a.status, status);
        if (status == 403)
            QVERIFY(a.data().isNull());
    }

    // Counters are managed inside the requester's own company, by those allowed to.
    void countersStayInTheirCompany_data() {
        // Rows cover roles that may not add counters and, for the owner, bodies with no branch,
        // his own branch or another company's branch.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("branch"); // "", "own" or "other": the branch named in the body
        QTest::addColumn<int>("status");
        QTest::newRow("cashier adds") << "cashier"
                                      << "" << 403;
        QTest::newRow("pharmacist adds") << "pharmacist"
                                         << "" << 403;
        QTest::newRow("owner adds, names another company") << "owner"
                                                           << "" << 201;
        QTest::newRow("owner adds to his branch") << "owner"
                                                  << "own" << 201;
        QTest::newRow("owner adds to another company's branch") << "owner"
                                                                << "other" << 422;
    }

    // Every body also names company 999; a created counter must still end up in the requester's
    // company.
    void countersStayInTheirCompany() {
        QFETCH(QString, role);
        QFETCH(QString, branch);
        QFETCH(int, status);
        const QString token = tokenOf(role);
        // The owner's company, taken from his own record, is the one every created counter is
        // compared against.
        const qint64 company =
            call("GET", s("/auth/me"), {}, m_owner).object().value(s("company_id")).toInteger();
        QVERIFY(company > 0);
        qint64 ownBranch = 0, otherCompany = 0;
        // Takes the first branch under the owner's company and the first branch under any other
        // positive parent.
        for (const QJsonValue &v : call("GET", s("/branches"), {}, m_owner).data().toArray()) {
            const QJsonObject site = v.toObject();
            const qint64 parent = site.value(s("parent_id")).toInteger();
            if (parent == company && !ownBranch)
                ownBranch = site.value(s("id")).toInteger();
            else if (parent > 0 && parent != company && !otherCompany)
                otherCompany = site.value(s("id")).toInteger();
        }
        QVERIFY(ownBranch > 0 && otherCompany > 0);
        // The counter code comes from the row's tag, cut to twelve characters, so each row creates
        // a distinct code.
        QJsonObject body{
            {s("counter_code"), QString(s("T-") + QString::fromLatin1(QTest::currentDataTag()).left(12))},
            {s("name"), s("Test counter")},
            {s("company_id"), QJsonValue(999)}};
        if (branch == u"own")
            body.insert(s("branch_id"), ownBranch);
        else if (branch == u"other")
            body.insert(s("branch_id"), otherCompany);
        const Answer made = call("POST", s("/zunt/counters"), body, token);
        QCOMPARE(made.status, status);
        // Only created counters are read back and removed.
        if (status != 201)
            return;
        const qint64 id = made.object().value(s("id")).toInteger();
        const QJsonObject stored = call("GET", s("/zunt/counters/%1").arg(id), {}, m_owner).object();
        QCOMPARE(stored.value(s("company_id")).toInteger(), company);
        if (branch == u"own")
            QCOMPARE(stored.value(s("branch_id")).toInteger(), ownBranch);
        // Deleted with the same token that created it, so no counter is left behind.
        QCOMPARE(call("DELETE", s("/zunt/counters/%1").arg(id), {}, token).status, 200);
    }

    // The owner and the cashier each sell one bill. In the cashier's list, any completed bill must
    // be his own, while pending and held bills are listed whoever made them. The owner's bill must
    // answer 404 to the cashier, and the owner's total must be larger than the cashier's.
    void cashierSeesHisBillsOnly() {
        const QJsonObject batch = stripBatch(10);
        const Answer owners = call("POST", s("/pos/sales"), salePayload(batch, 1, s("completed")), m_owner);
        QCOMPARE(owners.status, 201);
        const Answer own = call("POST", s("/pos/sales"), salePayload(batch, 1, s("completed")), m_cashier);
        QCOMPARE(own.status, 201);
        const qint64 cashierId = userIdOf(m_cashier);
        const Answer list = call("GET", s("/pos/sales?per_page=1000"), {}, m_cashier);
        QCOMPARE(list.status, 200);
        bool sawOwn = false;
        for (const QJsonValue &row : list.rows()) {
            const QJsonObject bill = row.toObject();
            const bool open = bill.value(s("invoice_status")) == QJsonValue(s("pending")) ||
                              bill.value(s("invoice_status")) == QJsonValue(s("hold"));
            QVERIFY(open || bill.value(s("created_by")).toInteger() == cashierId);
            sawOwn = sawOwn || bill.value(s("id")) == own.object().value(s("id"));
        }
        QVERIFY(sawOwn);
        QCOMPARE(call("GET", QStringLiteral("/pos/sales/%1").arg(owners.object().value(s("id")).toInteger()),
                      {}, m_cashier)
                     .status,
                 404);
        QVERIFY(
            call("GET", s("/pos/sales?per_page=1000"), {}, m_owner).object().value(s("total")).toInteger() >
            list.object().value(s("total")).toInteger());
    }

    // Offline numbers are each counter's own: another company's or counter's bill with the same number
    // is a bill of its own; the same counter sending it twice stores it once.
    void offlineNumbersPerCounter_data() {
        // duplicate says whether the second send must be recognised as the first bill again.
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("same company and counter") << "same" << true;
        QTest::newRow("other counter") << "counter" << false;
        QTest::newRow("other company") << "company" << false;
    }

    void offlineNumbersPerCounter() {
        QFETCH(QString, scope);
        QFETCH(bool, duplicate);
        // The temporary number includes the row's tag with spaces as dashes ("other counter"
        // becomes "OFF-7-other-counter"), so rows never collide with each other.
        const QString temp = s("OFF-7-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QJsonObject batch = stripBatch(10);
        QJsonObject bill = salePayload(batch, 1, s("completed"));
        bill.insert(s("temp_invoice_no"), temp);
        // The first send, from the cashier, must be stored as new.
        const Answer first = call("POST", s("/pos/offline-sync"), bill, m_cashier);
        QVERIFY2(first.status == 200, first.raw.constData());
        QCOMPARE(first.object().value(s("already_synced")), QJsonValue(false));

        // The second send is made by the owner, for the retail company unless the row switches it
        // to wholesale.
        QList<QPair<QByteArray, QByteArray>> headers{{"X-Company-ID", QByteArray::number(m_retailId)}};
        QJsonObject second = bill;
        if (scope == u"counter") {
            // The same bill and number are sent from the second retail counter.
            second.insert(s("counter_id"), m_otherCounterId);
            second.insert(s("terminal_id"), m_otherCounterId);
        } else if (scope == u"company") {
            // The wholesale company's own stock and counter.
            headers = {{"X-Company-ID", QByteArray::number(m_wholesaleId)}};
            // The wholesale stock is listed under the wholesale company's header; the first
            // unexpired batch holding at least one pack is used.
            const Answer stock = call("GET", s("/pos/stock/batches?per_page=50"), {}, m_owner, headers);
            QJsonObject other;
            for (const QJsonValue &row : stock.rows()) {
                const QJsonObject b = row.toObject();
                if (b.value(s("current_quantity")).toDouble() >= b.value(s("pack_size")).toDouble() &&
                    b.value(s("expiry_date")).toString().left(10) > kStart.date().toString(Qt::ISODate)) {
                    other = b;
                    break;
                }
            }
            QVERIFY(!other.isEmpty());
            second = salePayload(other, 1, s("completed"));
            second.insert(s("temp_invoice_no"), temp);
            second.insert(s("counter_id"), m_wholesaleCounterId);
            second.insert(s("terminal_id"), m_wholesaleCounterId);
        }
        // already_synced and a matching id must both be true only for the same counter in the same
        // company.
        const Answer again = call("POST", s("/pos/offline-sync"), second, m_owner, headers);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.object().value(s("already_synced")), QJsonValue(duplicate));
        QCOMPARE(again.object().value(s("id")) == first.object().value(s("id")), duplicate);
    }

    // Cells a spreadsheet would run as formulas are written as text.
    void exportedCellsAreText_data() {
        // cell is the whole CSV line expected for the name. Values starting with =, +, - or @ get
        // a leading apostrophe, and a value containing quotes is also wrapped in quotes with each
        // inner quote doubled. A plain name passes unchanged.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");
        QTest::newRow("hyperlink") << "=HYPERLINK(\"http://x.example\";\"Click\")"
                                   << "\"'=HYPERLINK(\"\"http://x.example\"\";\"\"Click\"\")\"";
        QTest::newRow("plus") << "+cmd|' /C calc'!A0"
                              << "'+cmd|' /C calc'!A0";
        QTest::newRow("minus") << "-2+3+cmd"
                               << "'-2+3+cmd";
        QTest::newRow("at") << "@SUM(1+1)"
                            << "'@SUM(1+1)";
        QTest::newRow("plain name") << "Meena R"
                                    << "Meena R";
    }

    // Exports one column labelled "=Name", so each data line is a single cell and the header has
    // to be escaped too. Lines are split on CRLF, and contains needs an exact whole-line match.
    void exportedCellsAreText() {
        QFETCH(QString, name);
        QFETCH(QString, cell);
        static int phone = 0;
        QCOMPARE(call("POST", s("/customers"),
                      {{s("name"), name},
                       {s("phone"), QStringLiteral("97001%1").arg(++phone, 5, 10, QLatin1Char('0'))}},
                      m_owner)
                     .status,
                 201);
        const Answer csv =
            call("POST", s("/reports/customers"),
                 {{s("format"), s("csv")},
                  {s("period"), s("custom")},
                  {s("fields"), QJsonArray{QJsonObject{{s("key"), s("name")}, {s("label"), s("=Name")}}}}},
                 m_owner);
        QCOMPARE(csv.status, 200);
        const QStringList lines = QString::fromUtf8(csv.raw).split(s("\r\n"));
        QVERIFY(lines.first().endsWith(s("'=Name")));
        QVERIFY2(lines.contains(cell), qPrintable(cell));
    }

    // Numbers with no meaning are refused, naming the field.
    void meaninglessNumbers_data() {
        // The base policy is a valid 5 percent discount; each variant breaks one number. Each
        // customer row uses its own phone, so only the bad number can be the cause of a refusal.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("field");
        const QJsonObject policy{{s("scope_type"), s("product_type")},
                                 {s("product_type"), s("generic")},
                                 {s("discount_type"), s("percentage")},
                                 {s("discount_value"), 5}};
        QJsonObject negative = policy;
        negative.insert(s("discount_value"), -5);
        QJsonObject over = policy;
        over.insert(s("discount_value"), 150);
        QJsonObject ceiling = policy;
        ceiling.insert(s("max_discount_percent"), 150);
        QJsonObject floor = policy;
        floor.insert(s("min_discount_percent"), 30);
        floor.insert(s("max_discount_percent"), 10);
        QTest::newRow("negative discount") << "/discount-policies" << negative << "discount_value";
        QTest::newRow("percentage above 100") << "/discount-policies" << over << "discount_value";
        QTest::newRow("maximum above 100 %") << "/discount-policies" << ceiling << "max_discount_percent";
        QTest::newRow("minimum above maximum") << "/discount-policies" << floor << "min_discount_percent";
        QTest::newRow("negative credit limit")
            << "/customers"
            << QJsonObject{{s("name"), s("A")}, {s("phone"), s("9000000001")}, {s("credit_limit"), -1}}
            << "credit_limit";
        QTest::newRow("negative age")
            << "/customers" << QJsonObject{{s("name"), s("B")}, {s("phone"), s("9000000002")}, {s("age"), -3}}
            << "age";
        QTest::newRow("negative credit days")
            << "/customers"
            << QJsonObject{{s("name"), s("C")}, {s("phone"), s("9000000003")}, {s("credit_days"), -30}}
            << "credit_days";
    }

    // The owner sends each body, so refusals come from the values and not from permissions.
    void meaninglessNumbers() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, field);
        const Answer a = call("POST", path, body, m_owner);
        QCOMPARE(a.status, 422);
        QVERIFY2(a.errors().contains(field), a.raw.constData());
    }

    // Sizes: bodies, fields and query texts have limits.
    void sizeLimits_data() {
        // A positive nameLength posts a customer with a name that long; otherwise a search of
        // searchLength characters is sent. A 413 names no field, because the request is cut off
        // before its fields are read.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<int>("searchLength");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::newRow("name past the body limit") << "/customers" << 1050000 << 0 << 413 << "";
        QTest::newRow("long name") << "/customers" << 5000 << 0 << 422 << "name";
        QTest::newRow("long name at the counter") << "/pos/customers" << 5000 << 0 << 422 << "name";
        QTest::newRow("long search") << "/customers" << 0 << 2000 << 422 << "search";
        QTest::newRow("huge search") << "/customers" << 0 << 60000 << 413 << "";
        QTest::newRow("ordinary search") << "/customers" << 0 << 40 << 200 << "";
    }

    void sizeLimits() {
        QFETCH(QString, path);
        QFETCH(int, nameLength);
        QFETCH(int, searchLength);
        QFETCH(int, status);
        QFETCH(QString, field);
        Answer a;
        if (nameLength > 0) {
            a = call("POST", path, {{s("name"), QString(nameLength, u'x')}, {s("phone"), s("9555500001")}},
                     m_owner);
        } else {
            a = call("GET", path + s("?search=") + QString(searchLength, u'y'), {}, m_owner);
        }
        QCOMPARE(a.status, status);
        if (!field.isEmpty())
            QVERIFY2(a.errors().contains(field), a.raw.constData());
        // After every row an ordinary search must still work, so one refusal leaves the server
        // usable.
        QCOMPARE(call("GET", s("/customers?search=") + QString(50, u'x'), {}, m_owner).status, 200);
    }

    // Guessing is limited per account and per address, with growing waits, on the server's clock.
    void passwordGuessesAreLimited() {
        // Five wrong passwords give 401, and the sixth try is refused with 429 even with the right
        // password, with no data in the reply. An unknown name goes through the same steps.
        const QString pharmacist = passwordOf(s("pharmacist"));
        auto attempt = [&](const QString &name, const QString &password) {
            return call("POST", s("/auth/login"), {{s("login_value"), name}, {s("password"), password}});
        };
        for (int i = 0; i < 5; ++i)
            QCOMPARE(attempt(s("pharmacist"), s("guess-%1").arg(i)).status, 401);
        const Answer locked = attempt(s("pharmacist"), pharmacist);
        QCOMPARE(locked.status, 429);
        QVERIFY(locked.data().isNull());
        // An unknown name is limited the same way, so the answer tells nothing about the name.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(attempt(s("nobody-here"), s("guess")).status, 401);
        QCOMPARE(attempt(s("nobody-here"), s("guess")).status, 429);
        // After 31 seconds the first lock is over, and one more wrong password answers 401.
        m_now = m_now.addSecs(31);
        QCOMPARE(attempt(s("pharmacist"), s("wrong again")).status, 401);
        // The next lock is longer: thirty seconds are not enough now.
        m_now = m_now.addSecs(31);
        // The second lock lasts longer than 31 seconds but no more than 62: it is still locked 31
        // seconds after the wrong try and open 62 seconds after it.
        QCOMPARE(attempt(s("pharmacist"), pharmacist).status, 429);
        m_now = m_now.addSecs(31);
        QCOMPARE(attempt(s("pharmacist"), pharmacist).status, 200);
    }

    // Uses a fresh cashier sign-in. Five wrong PINs give 422, and the right PIN is then refused
    // with 429 and no proof. Once the clock has moved 31 seconds, a 64-character proof is issued.
    void pinGuessesAreLimited() {
        const QString cashier = login(s("cashier"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(call("POST", s("/pos/settings/verify-pos-pin"), {{s("pin"), s("000%1").arg(i)}}, cashier)
                         .status,
                     422);
        const Answer locked =
            call("POST", s("/pos/settings/verify-pos-pin"), {{s("pin"), s("1234")}}, cashier);
        QCOMPARE(locked.status, 429);
        QVERIFY(!locked.raw.contains("pin_token"));
        m_now = m_now.addSecs(31);
        const QString proof = pinToken(cashier);
        QCOMPARE(proof.size(), 64);
        // The proof is short-lived.
        const QJsonObject batch = stripBatch(5);
        // The owner sells a bill and takes a proof, then the clock moves five minutes and one
        // second. The proof must be refused and the bill must stay completed, so a proof lasts at
        // most five minutes.
        const qint64 saleId = call("POST", s("/pos/sales"), salePayload(batch, 1, s("completed")), m_owner)
                                  .object()
                                  .value(s("id"))
                                  .toInteger();
        const QString ownerProof = pinToken(m_owner);
        m_now = m_now.addSecs(5 * 60 + 1);
        QCOMPARE(
            call("DELETE", QStringLiteral("/sales/%1").arg(saleId), {{s("pin_token"), ownerProof}}, m_owner)
                .status,
            422);
        QCOMPARE(stored(saleId).value(s("invoice_status")).toString(), s("completed"));
    }

    // A reset for a known phone and for an unknown phone must get the same status and body. After
    // three wrong codes a new passcode is requested and two more wrong codes are sent, five in
    // all. The right code is then refused with 429, showing that tries are counted across
    // passcodes.
    void resetCodesAreLimited() {
        const QString phone = s("+919840000002"); // the administrator
        auto request = [&](const QString &number) {
            return call("POST", s("/auth/forgot-password"), {{s("phone"), number}});
        };
        auto verify = [&](const QString &otp) {
            return call("POST", s("/auth/verify-reset-otp"), {{s("phone"), phone}, {s("otp"), otp}});
        };
        // Registered or not, the answer is the same.
        const Answer known = request(phone);
        const Answer unknown = request(s("+919999912345"));
        QCOMPARE(known.status, 200);
        QCOMPARE(unknown.status, known.status);
        QCOMPARE(unknown.body, known.body);
        // Tries count across new passcodes: asking again does not give five more.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(verify(s("00000%1").arg(i)).status, 422);
        QCOMPARE(request(phone).status, 200);
        QCOMPARE(verify(s("000004")).status, 422);
        QCOMPARE(verify(s("000005")).status, 422);
        // Takes the six digits that stand between ": " and a space in the last captured passcode
        // line, which is taken as the current code.
        static const QRegularExpression code(QStringLiteral(": (\\d{6}) "));
        const QString right = code.match(g_passcodeLines.last()).captured(1);
        QCOMPARE(right.size(), 6);
        QCOMPARE(verify(right).status, 429);
    }

    // Checking a password does not hold up the other requests: while a sign-in is being checked, a
    // signed-in user's request is answered; unknown and known names get the same answer.
    void signInsDoNotBlockOthers_data() {
        // The right password is read in the data function through passwordOf.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown name") << "visitor"
                                      << "password" << 401;
        QTest::newRow("known name, wrong password") << "admin"
                                                    << "password" << 401;
        QTest::newRow("known name, right password") << "admin" << passwordOf(s("admin")) << 200;
    }

    // The gate blocks the sign-in while its password is being checked: the lambda raises a flag,
    // then waits on a semaphore that starts at zero until the test releases it. The sign-in is
    // posted without waiting for a reply, so the test can act while it is held.
    void signInsDoNotBlockOthers() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, status);
        QSemaphore held;
        QAtomicInt checking;
        m_demo.server().setHashingGate([&held, &checking] {
            checking.storeRelease(1);
            held.acquire();
        });
        QNetworkRequest request(QUrl(m_demo.server().apiUrl().toString() + s("/auth/login")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, s("application/json"));
        QNetworkReply *login = m_demo.network().post(
            request,
            QJsonDocument(QJsonObject{{s("login_value"), name}, {s("password"), password}}).toJson());
        // Once the server has the sign-in in hand, another user asks for his record.
        QVERIFY(waitFor([&] { return checking.loadAcquire() == 1 || login->isFinished(); }, 60000));
        // This request must be answered while the sign-in is held; if the check blocked other
        // requests, it could not complete.
        const Answer me = call("GET", s("/auth/me"), {}, m_owner);
        const bool waiting = !login->isFinished();
        // The gate is released and cleared before any check. A failed check returns early, and
        // this order keeps the server from being left blocked and the gate from holding references
        // to these locals.
        held.release();
        QVERIFY(waitFor([login] { return login->isFinished(); }, 60000));
        m_demo.server().setHashingGate({});
        QCOMPARE(me.status, 200);
        QVERIFY(waiting);
        QCOMPARE(login->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // The reply belongs to the caller and is freed once control is back in the event loop.
        login->deleteLater();
    }

    // Connections that never finish a request are closed, too many at once are refused, and a body
    // past the limit is cut off with 413; the server keeps answering others throughout.
    void connectionsAreBounded_data() {
        // opening is written on each of three sockets; answer is the prefix the server must send
        // before closing, and an empty answer means closed with no reply. The last row declares
        // 20,000,000 bytes and sends 2 MiB.
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("nothing sent") << QByteArray() << QByteArray();
        QTest::newRow("half a request line") << QByteArray("GET /api/auth/me HT") << QByteArray();
        QTest::newRow("headers without the body")
            << QByteArray("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                          "Content-Length: 100\r\n\r\n{\"login_value\"")
            << QByteArray();
        QTest::newRow("body past the limit")
            << QByteArray("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                          "Content-Length: 20000000\r\n\r\n") +
                   QByteArray(2 * 1024 * 1024, 'x')
            << QByteArray("HTTP/1.1 413");
    }

    // Each row starts its own small server with 20 products and room for three connections. Rows
    // that expect a drop use a 300 ms timeout so they finish quickly, while the 413 row gets 30 s
    // so the timeout cannot close the connection before the answer arrives.
    void connectionsAreBounded() {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, answer);
        DemoServer small;
        DemoServerOptions options;
        options.products = 20;
        // A connection that should be answered gets far longer than one that should be dropped.
        options.requestTimeoutMs = answer.isEmpty() ? 300 : 30000;
        options.maxConnections = 3;
        QString error;
        QVERIFY2(small.start(options, &error), qPrintable(error));
        QList<QTcpSocket *> sockets;
        // Three connections fill the cap.
        for (int i = 0; i < 3; ++i) {
            auto *socket = new QTcpSocket(this);
            socket->connectToHost(QHostAddress::LocalHost, small.port());
            QVERIFY(socket->waitForConnected(10000));
            if (!opening.isEmpty())
                socket->write(opening);
            sockets << socket;
        }
        // A fourth connection is over the cap and is closed at once.
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, small.port());
        QTRY_VERIFY_WITH_TIMEOUT(extra.state() == QAbstractSocket::UnconnectedState, 10000);
        QByteArray received;
        // Each socket must be closed by the server within ten seconds. Any reply starts with an
        // empty answer, so the rows that expect a drop only check that the socket was closed.
        for (QTcpSocket *socket : std::as_const(sockets)) {
            QTRY_VERIFY_WITH_TIMEOUT(socket->state() == QAbstractSocket::UnconnectedState, 10000);
            received = socket->readAll();
            QVERIFY2(received.startsWith(answer), received.left(40).constData());
            socket->deleteLater();
        }
        // Once they are gone the server answers again.
        QNetworkRequest request(QUrl(small.apiUrl().toString() + s("/auth/me")));
        const Answer me = send(request, "GET", {});
        QCOMPARE(me.status, 401);
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this source file.
QTEST_MAIN(TestDemoServerGuards)
#include "tst_demoserverguards.moc"
