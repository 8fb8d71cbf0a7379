// Proves the demo server keeps the API contract over real HTTP on loopback: envelope and statuses,
// list paging and filters, tenant isolation, validation, sign-in and password reset, and the counter's
// stock rules (completed bills move stock, overselling changes nothing, offline bills are stored once).
#include "billpayload.h"
#include "demoserver.h"
#include "demosession.h"
#include "migrations.h"
#include "seed.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>

#include <limits>

using velmo::demo::DemoServer;
using velmo::demo::DemoServerOptions;
using velmo::demo::DemoServerThread;
using velmo::test::DemoSession;
using velmo::test::waitFor;
using Answer = velmo::test::DemoAnswer;

namespace {

// Passcodes reach the log of the demo server; the test reads them from there, as a person would.
QStringList g_passcodeLines;
// Holds the handler that was active before initTestCase installed captureMessages. captureMessages
// forwards to it, and cleanupTestCase puts it back.
QtMessageHandler g_previousHandler = nullptr;

// Keeps a copy of each message logged under the velmo.demo.passcode category. It then hands every
// message, kept or not, to the previous handler, so the log still shows it. The category pointer
// is checked first because a message may carry none.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && QByteArrayView(context.category) == "velmo.demo.passcode")
        g_passcodeLines << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Reads the six digits that follow ": " and precede a blank in the newest captured passcode line.
// It gives an empty string when nothing has been captured or the newest line does not match. The
// verify call that uses it then fails, rather than this lookup.
QString lastPasscode() {
    static const QRegularExpression code(QStringLiteral(": (\\d{6}) "));
    if (g_passcodeLines.isEmpty())
        return QString();
    return code.match(g_passcodeLines.last()).captured(1);
}

// Fixed start of the server's clock. The clock returns m_now, which begins here. Tests compare
// expiry and invoice dates with the ISO text of this day.
const QDateTime kStart(QDate(2025, 6, 16), QTime(10, 30));

} // namespace

// Qt Test runs these slots in the order they are declared, against one server and one data file
// started in initTestCase, so tests see each other's writes. Counts such as 170 customers or 300
// products hold only until duplicateIsConflict, permissionsAreEnforced and later tests add rows.
// stockOf and the stock tests depend on stripBatch handing each of them a batch no earlier test
// has used.
class TestDemoServerApi : public QObject {
    Q_OBJECT

private:
    // Every request goes through the shared DemoSession. base lets a test address a server other
    // than the shared one, as schemaStepsApplyOnce and runsOnItsOwnThread do.
    Answer call(const QByteArray &verb, const QString &path, const QJsonObject &body = {},
                const QString &token = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {},
                const QUrl &base = {}) {
        return m_demo.call(verb, path, body, token, headers, base);
    }

    // Signs in and returns the token, or an empty string when the reply carries none, such as
    // after a refused password. passwordReset relies on that emptiness to show that an old
    // password no longer works.
    QString login(const QString &loginValue, const QString &password) {
        const Answer a =
            call("POST", QStringLiteral("/auth/login"),
                 {{QStringLiteral("login_value"), loginValue}, {QStringLiteral("password"), password}});
        return a.object().value(QStringLiteral("token")).toString();
    }

    static QString passwordOf(const QString &username) { return DemoSession::passwordOf(username); }

    // A batch of the retail company in date, with at least `minimum` base units, sold by the strip.
    QJsonObject stripBatch(double minimum) {
        // Only the first 500 batches the counter lists are examined. A batch qualifies when it is
        // sold by the strip and its expiry day, compared as ISO text, falls after kStart's day. It
        // must also hold at least minimum base units and not have been returned by an earlier
        // call. Its id is recorded so stock moved by one test does not disturb another. When
        // nothing qualifies, an empty object comes back.
        const Answer a = call("GET", QStringLiteral("/pos/stock/batches?per_page=500"), {}, m_owner);
        for (const QJsonValue &row : a.rows()) {
            const QJsonObject batch = row.toObject();
            if (batch.value(QStringLiteral("pack_type")).toString() == u"STRIP" &&
                batch.value(QStringLiteral("expiry_date")).toString().left(10) >
                    kStart.date().toString(Qt::ISODate) &&
                batch.value(QStringLiteral("current_quantity")).toDouble() >= minimum &&
                !m_usedBatches.contains(batch.value(QStringLiteral("id")).toInteger())) {
                m_usedBatches << batch.value(QStringLiteral("id")).toInteger();
                return batch;
            }
        }
        return QJsonObject();
    }

    // Reads a batch's current quantity through the stock route. A reply without the field, such as
    // a 404, yields -1 instead of a plausible 0.
    double stockOf(qint64 batchId) {
        return call("GET", QStringLiteral("/stock-batches/%1").arg(batchId), {}, m_owner)
            .object()
            .value(QStringLiteral("current_quantity"))
            .toDouble(-1);
    }

    // A one-line bill for the given batch and pack count: no discount, dated kStart's day, on the
    // test counter. It also adds the retail company's id, which pricedSalePayload does not set.
    QJsonObject salePayload(const QJsonObject &batch, double packs, const QString &status) {
        QJsonObject bill = velmo::demo::testing::pricedSalePayload(
            batch, {packs, status, m_counterId, kStart.date().toString(Qt::ISODate)});
        bill.insert(QStringLiteral("company_id"), m_retailId);
        return bill;
    }

    // The proof of the administrator PIN that a protected action carries.
    QString pinToken() {
        // Posts the PIN the tests use and returns the pin_token it earns. DELETE on /sales/{id}
        // carries this token in its body. An empty string comes back if the reply has no token.
        return call("POST", QStringLiteral("/pos/settings/verify-pos-pin"),
                    {{QStringLiteral("pin"), QStringLiteral("1234")}}, m_owner)
            .object()
            .value(QStringLiteral("pin_token"))
            .toString();
    }

    // Number of bills, taken from the list's total. One row per page keeps the reply small, since
    // total counts every bill whatever the page. Gives -1 when the field is missing.
    qint64 salesTotal() {
        return call("GET", QStringLiteral("/pos/sales?per_page=1"), {}, m_owner)
            .object()
            .value(QStringLiteral("total"))
            .toInteger(-1);
    }

    // Holds the shared server and its network access. Tests also take dataFile and filePath from
    // it.
    DemoSession m_demo;
    // Read by the clock lambda handed to the server in initTestCase, so assigning to it moves the
    // server's time. passwordReset advances it, and it stays advanced for every later test.
    QDateTime m_now = kStart;
    QString m_owner;
    qint64 m_retailId = 0;
    qint64 m_wholesaleId = 0;
    qint64 m_counterId = 0;
    // Ids of batches already handed out by stripBatch.
    QList<qint64> m_usedBatches;

private Q_SLOTS:
    // The message handler goes in before the server starts, so passcode lines logged from the
    // first moment on are caught. The debug category is switched off, so its messages are dropped.
    void initTestCase() {
        g_previousHandler = qInstallMessageHandler(captureMessages);
        QLoggingCategory::setFilterRules(QStringLiteral("velmo.demo.debug=false"));
        // The 300 matches the product count that originsAddUp and the report's page count expect.
        // The lambda captures this, so the server reads the current m_now on every call.
        const QString failure = m_demo.start({300, QStringLiteral("demo.sqlite"), [this] { return m_now; }});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(m_demo.server().apiUrl().host(), QStringLiteral("127.0.0.1"));
        QVERIFY(m_demo.server().port() > 0);

        m_owner = login(QStringLiteral("owner"), passwordOf(QStringLiteral("owner")));
        // Session tokens are 64 characters, the same length the login test checks as lowercase
        // hex.
        QCOMPARE(m_owner.size(), 64);
        const Answer companies = call("GET", QStringLiteral("/companies"), {}, m_owner);
        QCOMPARE(companies.status, 200);
        // Every company not in retail mode is taken as the wholesale one; contextEndpoints
        // confirms there are exactly two companies.
        for (const QJsonValue &c : companies.data().toArray()) {
            const QJsonObject company = c.toObject();
            if (company.value(QStringLiteral("operation_mode")).toString() == u"retail")
                m_retailId = company.value(QStringLiteral("id")).toInteger();
            else
                m_wholesaleId = company.value(QStringLiteral("id")).toInteger();
        }
        QVERIFY(m_retailId > 0 && m_wholesaleId > 0);
        const Answer counters =
            call("GET", QStringLiteral("/counters/company/%1").arg(m_retailId), {}, m_owner);
        // The first counter listed for the retail company becomes the counter of every bill,
        // session and shift below.
        m_counterId = counters.data().toArray().first().toObject().value(QStringLiteral("id")).toInteger();
        QVERIFY(m_counterId > 0);
    }

    // The server stops while captureMessages is still installed. Only after that does the old
    // handler return.
    void cleanupTestCase() {
        m_demo.stop();
        qInstallMessageHandler(g_previousHandler);
    }

    // Each row is a code whose last character is its check character; the test recomputes that
    // character from the rest.
    void checkCharacters_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::newRow("gstin Maharashtra") << "gstin"
                                           << "27AAPFU0939F1ZV";
        QTest::newRow("ean-13") << "ean"
                                << "4006381333931";
        QTest::newRow("ean-13, check 7") << "ean"
                                         << "5901234123457";
    }

    // A GSTIN's check character is computed from its first 14 characters, and an EAN-13's check
    // digit from its first 12. Each is then compared with the code's last place.
    void checkCharacters() {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        if (kind == u"gstin")
            QCOMPARE(velmo::demo::gstinCheckCharacter(code.left(14)), code.at(14));
        else
            QCOMPARE(velmo::demo::ean13CheckDigit(code.left(12)), code.at(12).digitValue());
    }

    // Four ways to be unsigned: no header, a scheme other than Bearer, a bearer token of the real
    // 64-character length that was never issued, and a token too short to be one.
    void unauthenticated_data() {
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("no header") << QByteArray();
        QTest::newRow("not bearer") << QByteArray("Basic b3duZXI6eA==");
        QTest::newRow("unknown token") << QByteArray("Bearer ") + QByteArray(64, 'a');
        QTest::newRow("short token") << QByteArray("Bearer abc");
    }

    // No token is passed to call, so the only credential is the header added here, and there is
    // none for the empty row. Even a 401 keeps the envelope: success false, a message and a data
    // key.
    void unauthenticated() {
        QFETCH(QByteArray, authorization);
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization});
        const Answer a = call("GET", QStringLiteral("/customers"), {}, {}, headers);
        QCOMPARE(a.status, 401);
        QCOMPARE(a.body.value(QStringLiteral("success")), QJsonValue(false));
        QVERIFY(!a.message().isEmpty());
        QVERIFY(a.body.contains(QStringLiteral("data")));
    }

    // The same cashier is found by username, by email in another letter case, and by phone written
    // as ten digits or with the country code and blanks. A wrong password and an unknown user both
    // get 401.
    void login_data() {
        QTest::addColumn<QString>("loginValue");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        const QString cashier = passwordOf(QStringLiteral("cashier"));
        QTest::newRow("username") << "cashier" << cashier << 200;
        QTest::newRow("email, other case") << "Cashier@Kaveri.example" << cashier << 200;
        QTest::newRow("ten-digit phone") << "9840000004" << cashier << 200;
        QTest::newRow("phone with +91 and blanks") << "+91 98400 00004" << cashier << 200;
        QTest::newRow("wrong password") << "cashier"
                                        << "not-the-password" << 401;
        QTest::newRow("unknown user") << "nobody" << cashier << 401;
    }

    // Both failure rows must carry the same message, so the reply does not say whether the user
    // exists.
    void login() {
        QFETCH(QString, loginValue);
        QFETCH(QString, password);
        QFETCH(int, status);
        const Answer a =
            call("POST", QStringLiteral("/auth/login"),
                 {{QStringLiteral("login_value"), loginValue}, {QStringLiteral("password"), password}});
        QCOMPARE(a.status, status);
        if (status != 200) {
            QCOMPARE(a.body.value(QStringLiteral("success")), QJsonValue(false));
            QCOMPARE(a.message(), QStringLiteral("Invalid login credentials."));
            return;
        }
        const QJsonObject data = a.object();
        // The token must be exactly 64 lowercase hexadecimal characters.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                    .match(data.value(QStringLiteral("token")).toString())
                    .hasMatch());
        const QJsonObject user = data.value(QStringLiteral("user")).toObject();
        // The cashier is staff of tenant 1 in the retail company, with the single permission
        // use_pos. The user record must not expose a password hash.
        QCOMPARE(user.value(QStringLiteral("role_slug")).toString(), QStringLiteral("staff"));
        QCOMPARE(user.value(QStringLiteral("permissions")).toArray(), QJsonArray{QStringLiteral("use_pos")});
        QCOMPARE(user.value(QStringLiteral("is_root_admin")), QJsonValue(false));
        QCOMPARE(user.value(QStringLiteral("tenant_id")).toInteger(), 1);
        QCOMPARE(user.value(QStringLiteral("company_id")).toInteger(), m_retailId);
        QCOMPARE(user.value(QStringLiteral("company"))
                     .toObject()
                     .value(QStringLiteral("operation_mode"))
                     .toString(),
                 QStringLiteral("retail"));
        QVERIFY(user.value(QStringLiteral("employee_id")).toInteger() > 0);
        // employee_id and the nested employee's id must be the same value.
        QCOMPARE(user.value(QStringLiteral("employee")).toObject().value(QStringLiteral("id")),
                 user.value(QStringLiteral("employee_id")));
        QVERIFY(!user.contains(QStringLiteral("password_hash")));
    }

    // An empty body is refused with a field error for each of the two fields at once, not only for
    // the first one found.
    void loginNeedsBothFields() {
        const Answer a = call("POST", QStringLiteral("/auth/login"), {});
        QCOMPARE(a.status, 422);
        QVERIFY(a.errors().contains(QStringLiteral("login_value")));
        QVERIFY(a.errors().contains(QStringLiteral("password")));
    }

    // The root administrator signs in like any user but has no employee record: the employee key
    // is null.
    void rootAdminSignsIn() {
        const Answer a = call("POST", QStringLiteral("/auth/login"),
                              {{QStringLiteral("login_value"), QStringLiteral("rootadmin")},
                               {QStringLiteral("password"), passwordOf(QStringLiteral("rootadmin"))}});
        QCOMPARE(a.status, 200);
        const QJsonObject user = a.object().value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("is_root_admin")), QJsonValue(true));
        QCOMPARE(user.value(QStringLiteral("employee")), QJsonValue());
    }

    // After logout the same token fails /auth/me, and a second logout with it is itself
    // unauthenticated.
    void logoutRevokesTheToken() {
        const QString token = login(QStringLiteral("cashier"), passwordOf(QStringLiteral("cashier")));
        QCOMPARE(call("GET", QStringLiteral("/auth/me"), {}, token).status, 200);
        QCOMPARE(call("POST", QStringLiteral("/auth/logout"), {}, token).status, 200);
        QCOMPARE(call("GET", QStringLiteral("/auth/me"), {}, token).status, 401);
        QCOMPARE(call("POST", QStringLiteral("/auth/logout"), {}, token).status, 401);
    }

    // Each row gives the expected current_page, per_page and row count. With 170 customers at 7 a
    // page, page 25 holds 170 - 24 × 7 = 2 rows. Page 30 holds none, while current_page still
    // echoes 30. With no values, or with a negative page and a non-numeric size, the defaults
    // apply: page 1 and 200 a page. A size of 100000 is cut to 1000.
    void paging_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("rows");
        // The retail company has 170 customers.
        QTest::newRow("page 2 of 7") << "?page=2&per_page=7" << 2 << 7 << 7;
        QTest::newRow("last, partial page") << "?page=25&per_page=7" << 25 << 7 << 2;
        QTest::newRow("past the end") << "?page=30&per_page=7" << 30 << 7 << 0;
        QTest::newRow("defaults") << "" << 1 << 200 << 170;
        QTest::newRow("nonsense values") << "?page=-3&per_page=abc" << 1 << 200 << 170;
        QTest::newRow("page size capped") << "?per_page=100000" << 1 << 1000 << 170;
    }

    // last_page is checked as 170 divided by per_page, rounded up: 7 a page gives (170 + 6) / 7 =
    // 25, and 200 a page gives 1.
    void paging() {
        QFETCH(QString, query);
        QFETCH(int, page);
        QFETCH(int, perPage);
        QFETCH(int, rows);
        const Answer a = call("GET", QStringLiteral("/customers") + query, {}, m_owner);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body.value(QStringLiteral("success")), QJsonValue(true));
        const QJsonObject pageRecord = a.object();
        QCOMPARE(pageRecord.value(QStringLiteral("total")).toInteger(), 170);
        QCOMPARE(pageRecord.value(QStringLiteral("current_page")).toInt(), page);
        QCOMPARE(pageRecord.value(QStringLiteral("per_page")).toInt(), perPage);
        QCOMPARE(pageRecord.value(QStringLiteral("last_page")).toInt(), (170 + perPage - 1) / perPage);
        QCOMPARE(a.rows().size(), rows);
    }

    // Three pages of 60 cover the 170 customers as 60, 60 and 50 rows. Collecting their ids in a
    // set yields 170 distinct ids, so no customer appears on two pages and none is skipped.
    void pagesDoNotOverlap() {
        QSet<qint64> seen;
        for (int page = 1; page <= 3; ++page) {
            for (const QJsonValue &row :
                 call("GET", QStringLiteral("/customers?per_page=60&page=%1").arg(page), {}, m_owner).rows())
                seen.insert(row.toObject().value(QStringLiteral("id")).toInteger());
        }
        QCOMPARE(seen.size(), 170);
    }

    // Filters travel as filters[key]=value with the brackets percent-encoded. key names a field
    // that every returned row must hold with the text expected, booleans written as true or false;
    // an empty key checks the count only. The rows show that unknown keys and empty values are
    // ignored. They also show that origin and drug schedule match in any letter case, and that
    // main_category finds rows stored as maincategory. The sales row uses a plain parameter and
    // expects no held bills at this point in the run.
    void filters_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // every row's value of key
        QTest::addColumn<int>("total");        // -1: only checked to be above 0
        QTest::newRow("customer type") << "/customers?filters%5Bcustomer_type%5D=wholesale"
                                       << "customer_type"
                                       << "wholesale" << 10;
        QTest::newRow("unknown key ignored") << "/customers?filters%5Bnot_a_column%5D=1"
                                             << ""
                                             << "" << 170;
        QTest::newRow("empty value ignored") << "/customers?filters%5Bcustomer_type%5D="
                                             << ""
                                             << "" << 170;
        QTest::newRow("origin mine") << "/products?per_page=1000&filters%5Borigin%5D=mine"
                                     << "is_global"
                                     << "false" << -1;
        QTest::newRow("origin Global") << "/products?per_page=1000&filters%5Borigin%5D=Global"
                                       << "is_global"
                                       << "true" << -1;
        QTest::newRow("schedule, lower case") << "/products?per_page=1000&filters%5Bdrug_schedule%5D=h"
                                              << "drug_schedule"
                                              << "H" << -1;
        QTest::newRow("category type, other spelling")
            << "/categories?per_page=100&filters%5Bcategory_type%5D=main_category"
            << "category_type"
            << "maincategory" << -1;
        QTest::newRow("sales by plain parameter") << "/pos/sales?invoice_status=hold"
                                                  << "invoice_status"
                                                  << "hold" << 0;
    }

    // Only the rows of the first page are compared. For the product rows that is all of them,
    // since they ask for 1000 a page.
    void filters() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(int, total);
        const Answer a = call("GET", path, {}, m_owner);
        QCOMPARE(a.status, 200);
        const qint64 count = a.object().value(QStringLiteral("total")).toInteger();
        if (total >= 0)
            QCOMPARE(count, total);
        else
            QVERIFY(count > 0);
        if (key.isEmpty())
            return;
        for (const QJsonValue &row : a.rows()) {
            const QJsonValue value = row.toObject().value(key);
            // Booleans are turned into text, so one expected string can cover both kinds of field.
            const QString text = value.isBool()
                                     ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                     : value.toString();
            QCOMPARE(text, expected);
        }
    }

    // Each product counts under either mine or global: the two filtered totals must add up to the
    // unfiltered 300.
    void originsAddUp() {
        auto total = [this](const QString &query) {
            return call("GET", QStringLiteral("/products?per_page=1") + query, {}, m_owner)
                .object()
                .value(QStringLiteral("total"))
                .toInteger();
        };
        const qint64 all = total(QString());
        const qint64 mine = total(QStringLiteral("&filters%5Borigin%5D=mine"));
        const qint64 global = total(QStringLiteral("&filters%5Borigin%5D=global"));
        QCOMPARE(all, 300);
        QVERIFY(mine > 0 && global > 0);
        QCOMPARE(mine + global, all);
    }

    // per_page=1 with page=5 picks the fifth customer in the list's order.
    void searchAndExactPhone() {
        const QJsonObject someone = call("GET", QStringLiteral("/customers?per_page=1&page=5"), {}, m_owner)
                                        .rows()
                                        .first()
                                        .toObject();
        const QString phone = someone.value(QStringLiteral("phone")).toString();
        // The phone filter matches whole numbers only: the full number finds one customer.
        const Answer exact =
            call("GET", QStringLiteral("/customers?filters%5Bphone%5D=") + phone, {}, m_owner);
        QCOMPARE(exact.object().value(QStringLiteral("total")).toInteger(), 1);
        // A part of a number is not a duplicate of it.
        const Answer part =
            call("GET", QStringLiteral("/customers?filters%5Bphone%5D=") + phone.left(7), {}, m_owner);
        // The number's first seven digits find none through the filter.
        QCOMPARE(part.object().value(QStringLiteral("total")).toInteger(), 0);
        // A free search on those seven digits finds at least one customer. In the next check, %25
        // is the encoded %, and a total of 0 shows it was matched as a plain character.
        const Answer search = call("GET", QStringLiteral("/customers?search=") + phone.left(7), {}, m_owner);
        QVERIFY(search.object().value(QStringLiteral("total")).toInteger() >= 1);
        // Wildcards in a search are plain characters.
        QCOMPARE(call("GET", QStringLiteral("/customers?search=%25"), {}, m_owner)
                     .object()
                     .value(QStringLiteral("total"))
                     .toInteger(),
                 0);
    }

    // Writes a second tenant, with a company and a customer, straight into the running server's
    // SQLite file through a separately named connection. The inner block destroys the QSqlDatabase
    // and QSqlQuery before removeDatabase, because Qt expects no copy of the connection to be
    // alive when it is removed.
    void foreignTenantIsNotFound() {
        // Another tenant's rows, written straight into the data file.
        qint64 customerId = 0;
        qint64 companyId = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(m_demo.dataFile());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral(
                         "INSERT INTO tenants (id, tenant_id, name) VALUES (2, 2, 'Other Group')")),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral(
                "INSERT INTO companies (tenant_id, name, operation_mode) VALUES (2, 'Other', 'retail')")));
            companyId = q.lastInsertId().toLongLong();
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO customers (tenant_id, company_id, name, phone) "
                                             "VALUES (2, ?, 'X', '9000000001')")));
            q.addBindValue(companyId);
            QVERIFY(q.exec());
            customerId = q.lastInsertId().toLongLong();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));

        // Reading, updating and deleting the foreign customer, reading its company and listing its
        // counters all answer 404, as if the rows did not exist.
        QCOMPARE(call("GET", QStringLiteral("/customers/%1").arg(customerId), {}, m_owner).status, 404);
        QCOMPARE(call("POST", QStringLiteral("/customers/%1").arg(customerId),
                      {{QStringLiteral("name"), QStringLiteral("Y")}}, m_owner)
                     .status,
                 404);
        QCOMPARE(call("DELETE", QStringLiteral("/customers/%1").arg(customerId), {}, m_owner).status, 404);
        QCOMPARE(call("GET", QStringLiteral("/companies/%1").arg(companyId), {}, m_owner).status, 404);
        QCOMPARE(call("GET", QStringLiteral("/counters/company/%1").arg(companyId), {}, m_owner).status, 404);
        // Naming the foreign company in X-Company-ID is refused with 404 as well, in the usual
        // envelope.
        const Answer viaHeader = call("GET", QStringLiteral("/customers"), {}, m_owner,
                                      {{"X-Company-ID", QByteArray::number(companyId)}});
        QCOMPARE(viaHeader.status, 404);
        QCOMPARE(viaHeader.body.value(QStringLiteral("success")), QJsonValue(false));
        // A foreign tenant header changes nothing: the tenant is the user's.
        const Answer tenantHeader =
            call("GET", QStringLiteral("/customers?per_page=1"), {}, m_owner, {{"X-Tenant-ID", "2"}});
        // Still 170, because this runs before duplicateIsConflict adds a customer.
        QCOMPARE(tenantHeader.object().value(QStringLiteral("total")).toInteger(), 170);
    }

    // Without a header the owner sees the retail company's batches, and X-Company-ID switches to
    // the wholesale company. Each list holds only rows of its own company.
    void companyHeaderScopesStock() {
        const Answer retail = call("GET", QStringLiteral("/stock-batches?per_page=1000"), {}, m_owner);
        const Answer wholesale = call("GET", QStringLiteral("/stock-batches?per_page=1000"), {}, m_owner,
                                      {{"X-Company-ID", QByteArray::number(m_wholesaleId)}});
        QCOMPARE(retail.status, 200);
        QCOMPARE(wholesale.status, 200);
        QVERIFY(wholesale.rows().size() > 0);
        for (const QJsonValue &row : retail.rows())
            QCOMPARE(row.toObject().value(QStringLiteral("company_id")).toInteger(), m_retailId);
        for (const QJsonValue &row : wholesale.rows())
            QCOMPARE(row.toObject().value(QStringLiteral("company_id")).toInteger(), m_wholesaleId);
        // About two batches per product: 300 products give about 600 batches over both companies.
        const qint64 all = retail.object().value(QStringLiteral("total")).toInteger() +
                           wholesale.object().value(QStringLiteral("total")).toInteger();
        QVERIFY2(all > 500 && all < 700, qPrintable(QString::number(all)));
    }

    // Each row posts a body that lacks something and names the fields that must appear in errors.
    // A phone of blanks counts as missing. A product with only its name lacks three fields. A
    // credit_limit given as text is refused as a wrong type.
    void missingRequiredField_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("customer") << "/customers"
                                  << QJsonObject{{QStringLiteral("name"), QStringLiteral("A")}}
                                  << QStringList{QStringLiteral("phone")};
        QTest::newRow("blank phone") << "/customers"
                                     << QJsonObject{{QStringLiteral("phone"), QStringLiteral("  ")}}
                                     << QStringList{QStringLiteral("phone")};
        QTest::newRow("doctor") << "/doctors" << QJsonObject{} << QStringList{QStringLiteral("name")};
        QTest::newRow("product") << "/products"
                                 << QJsonObject{{QStringLiteral("product_name"), QStringLiteral("Test 5 mg")}}
                                 << QStringList{QStringLiteral("manufacturer"), QStringLiteral("pack_size"),
                                                QStringLiteral("gst_percent")};
        QTest::newRow("category") << "/categories" << QJsonObject{} << QStringList{QStringLiteral("name")};
        QTest::newRow("counter customer")
            << "/pos/customers" << QJsonObject{{QStringLiteral("phone"), QStringLiteral("9999999999")}}
            << QStringList{QStringLiteral("name")};
        QTest::newRow("discount policy")
            << "/discount-policies" << QJsonObject{}
            << QStringList{QStringLiteral("scope_type"), QStringLiteral("discount_type")};
        QTest::newRow("shift") << "/pos/shifts/start" << QJsonObject{}
                               << QStringList{QStringLiteral("opening_cash")};
        QTest::newRow("bill") << "/pos/sales" << QJsonObject{} << QStringList{QStringLiteral("items")};
        QTest::newRow("offline bill")
            << "/pos/offline-sync" << QJsonObject{} << QStringList{QStringLiteral("temp_invoice_no")};
        QTest::newRow("wrong type") << "/customers"
                                    << QJsonObject{{QStringLiteral("phone"), QStringLiteral("9000000002")},
                                                   {QStringLiteral("credit_limit"), QStringLiteral("lots")}}
                                    << QStringList{QStringLiteral("credit_limit")};
    }

    void missingRequiredField() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, fields);
        // Every row carries the test counter's id in X-Counter-ID, the same header
        // counterSessionAndShift sends to the counter routes.
        const Answer a =
            call("POST", path, body, m_owner, {{"X-Counter-ID", QByteArray::number(m_counterId)}});
        QCOMPARE(a.status, 422);
        QCOMPARE(a.body.value(QStringLiteral("success")), QJsonValue(false));
        // Each named field must map to an array whose first message is not empty.
        for (const QString &field : fields) {
            QVERIFY2(a.errors().value(field).isArray(), qPrintable(field));
            QVERIFY(!a.errors().value(field).toArray().first().toString().isEmpty());
        }
    }

    // The first post stores the phone as sent, with status true. A second post with the same phone
    // in the same company is a 409 conflict.
    void duplicateIsConflict() {
        const QJsonObject customer{{QStringLiteral("name"), QStringLiteral("Asha")},
                                   {QStringLiteral("phone"), QStringLiteral("9123400001")}};
        const Answer first = call("POST", QStringLiteral("/customers"), customer, m_owner);
        QCOMPARE(first.status, 201);
        QCOMPARE(first.object().value(QStringLiteral("phone")).toString(), QStringLiteral("9123400001"));
        QCOMPARE(first.object().value(QStringLiteral("status")), QJsonValue(true));
        QCOMPARE(call("POST", QStringLiteral("/customers"), customer, m_owner).status, 409);
        // Another company of the tenant keeps its own register.
        QCOMPARE(call("POST", QStringLiteral("/customers"), customer, m_owner,
                      {{"X-Company-ID", QByteArray::number(m_wholesaleId)}})
                     .status,
                 201);
    }

    // The cashier may use the counter but may not create products: that is a 403 in the usual
    // envelope.
    void permissionsAreEnforced() {
        const QString cashier = login(QStringLiteral("cashier"), passwordOf(QStringLiteral("cashier")));
        const QJsonObject product{{QStringLiteral("product_name"), QStringLiteral("Test Tablet")},
                                  {QStringLiteral("manufacturer"), QStringLiteral("Test Labs")},
                                  {QStringLiteral("pack_size"), 10},
                                  {QStringLiteral("gst_percent"), 12}};
        const Answer refused = call("POST", QStringLiteral("/products"), product, cashier);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.body.value(QStringLiteral("success")), QJsonValue(false));
        QJsonObject scheduled = product;
        scheduled.insert(QStringLiteral("drug_schedule"), QStringLiteral("h1"));
        scheduled.insert(QStringLiteral("base_unit"), QStringLiteral("tablet"));
        // The owner's product is stored with its schedule upper-cased, needing a prescription and
        // allowing sale in its base unit. It belongs to the tenant rather than being global.
        const Answer owner = call("POST", QStringLiteral("/products"), scheduled, m_owner);
        QCOMPARE(owner.status, 201);
        QCOMPARE(owner.object().value(QStringLiteral("drug_schedule")).toString(), QStringLiteral("H1"));
        QCOMPARE(owner.object().value(QStringLiteral("prescription_required")), QJsonValue(true));
        QCOMPARE(owner.object().value(QStringLiteral("allow_base_unit_sale")), QJsonValue(true));
        QCOMPARE(owner.object().value(QStringLiteral("is_global")), QJsonValue(false));
        // The counter itself is open to the cashier.
        QCOMPARE(call("GET", QStringLiteral("/pos/stock/batches?per_page=1"), {}, cashier).status, 200);
    }

    // Correcting a global product through POST leaves it as it is. The reply is a new product with
    // another id, marked not global, with the new pack size and a corrected_from text naming the
    // original.
    void globalProductCorrectionMakesOwnCopy() {
        const QJsonObject global =
            call("GET", QStringLiteral("/products?per_page=1&filters%5Borigin%5D=global"), {}, m_owner)
                .rows()
                .first()
                .toObject();
        const qint64 id = global.value(QStringLiteral("id")).toInteger();
        const Answer corrected = call("POST", QStringLiteral("/products/%1").arg(id),
                                      {{QStringLiteral("pack_size"), 15}}, m_owner);
        QCOMPARE(corrected.status, 200);
        QVERIFY(corrected.object().value(QStringLiteral("id")).toInteger() != id);
        QCOMPARE(corrected.object().value(QStringLiteral("is_global")), QJsonValue(false));
        QCOMPARE(corrected.object().value(QStringLiteral("pack_size")).toDouble(), 15.0);
        QVERIFY(corrected.object()
                    .value(QStringLiteral("corrected_from"))
                    .toString()
                    .contains(global.value(QStringLiteral("product_name")).toString()));
        // The shared record is unchanged and cannot be deleted by a tenant.
        QCOMPARE(call("GET", QStringLiteral("/products/%1").arg(id), {}, m_owner)
                     .object()
                     .value(QStringLiteral("pack_size")),
                 global.value(QStringLiteral("pack_size")));
        QCOMPARE(call("DELETE", QStringLiteral("/products/%1").arg(id), {}, m_owner).status, 403);
    }

    // The category form posts multipart/form-data, with a file part for the picture.
    void categoryFromMultipartForm() {
        // The new subcategory needs a main category as its parent; the first one listed is used.
        const QJsonArray mains =
            call("GET", QStringLiteral("/categories?per_page=100&filters%5Bcategory_type%5D=maincategory"),
                 {}, m_owner)
                .rows();
        QVERIFY(!mains.isEmpty());
        const qint64 parent = mains.first().toObject().value(QStringLiteral("id")).toInteger();

        // The form is made on the heap and handed to the reply as its child after the post. It
        // therefore lives as long as the upload and is deleted with the reply.
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto addText = [form](const QString &name, const QString &value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            form->append(part);
        };
        // The name has an ampersand and a double blank, and the expected slug drops the ampersand
        // and joins the words with single hyphens. The slug part is sent empty, so the server
        // derives its own.
        addText(QStringLiteral("name"), QStringLiteral("Cough & Cold  Syrups"));
        addText(QStringLiteral("category_type"), QStringLiteral("subcategory"));
        addText(QStringLiteral("parent_id"), QString::number(parent));
        addText(QStringLiteral("gst_percent"), QStringLiteral("12"));
        addText(QStringLiteral("hsn_code"), QStringLiteral("30049099"));
        addText(QStringLiteral("slug"), QString());
        QHttpPart picture;
        picture.setHeader(QNetworkRequest::ContentDispositionHeader,
                          QStringLiteral("form-data; name=\"images[0]\"; filename=\"c.png\""));
        picture.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
        // The picture's body holds a CRLF followed by two dashes. The upload parses only if the
        // reader splits parts on the real boundary, not on any line that starts with dashes.
        picture.setBody(QByteArray("\x89PNG\r\n\x1a\n\r\n--not-a-boundary", 26));
        form->append(picture);

        QNetworkRequest request(QUrl(m_demo.server().apiUrl().toString() + QStringLiteral("/categories")));
        request.setRawHeader("Authorization", "Bearer " + m_owner.toLatin1());
        QNetworkReply *reply = m_demo.network().post(request, form);
        form->setParent(reply);
        // QTRY_VERIFY_WITH_TIMEOUT runs the event loop while it waits, for at most 60 seconds; the
        // network reply needs that loop to finish.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 60000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        // The created category is read from the data member of the envelope.
        const QJsonObject category =
            QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject();
        reply->deleteLater();
        QCOMPARE(category.value(QStringLiteral("name")).toString(), QStringLiteral("Cough & Cold  Syrups"));
        QCOMPARE(category.value(QStringLiteral("slug")).toString(), QStringLiteral("cough-cold-syrups"));
        QCOMPARE(category.value(QStringLiteral("gst_percent")).toDouble(), 12.0);
        QCOMPARE(category.value(QStringLiteral("parent_id")).toInteger(), parent);
        QCOMPARE(category.value(QStringLiteral("is_master")), QJsonValue(false));
        // A subcategory under a parent that is not a main category is refused.
        const Answer orphan = call("POST", QStringLiteral("/categories"),
                                   {{QStringLiteral("name"), QStringLiteral("Orphan")},
                                    {QStringLiteral("category_type"), QStringLiteral("sub_category")},
                                    {QStringLiteral("parent_id"), category.value(QStringLiteral("id"))}},
                                   m_owner);
        // The parent here is the subcategory just made, and sub_category is accepted as another
        // spelling of the type. The refusal is therefore tied to the parent_id field.
        QCOMPARE(orphan.status, 422);
        QVERIFY(orphan.errors().contains(QStringLiteral("parent_id")));
    }

    // Checks the shape of the seeded organisation. There are two companies: a retail company with
    // two branches and three counters, one of them on the second branch, and a wholesale company
    // with one counter.
    void contextEndpoints() {
        const Answer companies = call("GET", QStringLiteral("/companies"), {}, m_owner);
        QCOMPARE(companies.data().toArray().size(), 2);
        const Answer branches =
            call("GET", QStringLiteral("/branches?company_id=%1").arg(m_retailId), {}, m_owner);
        QCOMPARE(branches.data().toArray().size(), 2);
        const qint64 secondBranch =
            branches.data().toArray().at(1).toObject().value(QStringLiteral("id")).toInteger();
        for (const QJsonValue &b : branches.data().toArray())
            QCOMPARE(b.toObject().value(QStringLiteral("company_id")).toInteger(), m_retailId);
        QCOMPARE(call("GET", QStringLiteral("/counters/company/%1").arg(m_retailId), {}, m_owner)
                     .data()
                     .toArray()
                     .size(),
                 3);
        const QJsonArray branchCounters =
            call("GET", QStringLiteral("/counters/company/%1").arg(secondBranch), {}, m_owner)
                .data()
                .toArray();
        QCOMPARE(branchCounters.size(), 1);
        QCOMPARE(branchCounters.first().toObject().value(QStringLiteral("branch_id")).toInteger(),
                 secondBranch);
        QCOMPARE(call("GET", QStringLiteral("/pos/settings/counters/%1").arg(m_wholesaleId), {}, m_owner)
                     .data()
                     .toArray()
                     .size(),
                 1);

        // The retail company's tax id has 15 characters and the same two-character prefix that
        // bulkSyncForTheCounter checks. The company also reports its two branches and a drug
        // licence number.
        const QJsonObject company =
            call("GET", QStringLiteral("/companies/%1").arg(m_retailId), {}, m_owner).object();
        QVERIFY(company.value(QStringLiteral("tax_id")).toString().startsWith(QStringLiteral("33")));
        QCOMPARE(company.value(QStringLiteral("tax_id")).toString().size(), 15);
        QCOMPARE(company.value(QStringLiteral("branch_count")).toInt(), 2);
        QVERIFY(!company.value(QStringLiteral("drug_license_number")).toString().isEmpty());

        const QJsonObject header =
            call("GET", QStringLiteral("/pos/settings/header-data?company_id=%1").arg(m_retailId), {},
                 m_owner)
                .object();
        QCOMPARE(header.value(QStringLiteral("companies")).toArray().size(), 3);
        QCOMPARE(header.value(QStringLiteral("counters")).toArray().size(), 3);

        // The notification summary's total_count must equal the sum of its groups' counts.
        const Answer summary = call("GET", QStringLiteral("/system-notifications/summary"), {}, m_owner);
        QCOMPARE(summary.status, 200);
        QVERIFY(summary.object().value(QStringLiteral("has_sales_today")).isBool());
        QVERIFY(summary.object().value(QStringLiteral("groups")).isArray());
        qint64 sum = 0;
        for (const QJsonValue &g : summary.object().value(QStringLiteral("groups")).toArray())
            sum += g.toObject().value(QStringLiteral("count")).toInteger();
        QCOMPARE(summary.object().value(QStringLiteral("total_count")).toInteger(), sum);
    }

    // Examines the seeded products only; ids above 300 belong to products made by earlier tests.
    // Each product's pack type, base unit and pack size are joined into a shape text such as
    // STRIP/TABLET/10, so the common shapes can be checked for.
    void seededCatalogue() {
        const Answer a = call("GET", QStringLiteral("/products?per_page=1000"), {}, m_owner);
        QSet<QString> shapes;
        QSet<double> rates;
        int barcodes = 0;
        for (const QJsonValue &row : a.rows()) {
            const QJsonObject p = row.toObject();
            if (p.value(QStringLiteral("id")).toInteger() > 300)
                continue; // made by the tests above
            shapes.insert(p.value(QStringLiteral("pack_type")).toString() + u'/' +
                          p.value(QStringLiteral("base_unit")).toString() + u'/' +
                          QString::number(p.value(QStringLiteral("pack_size")).toDouble()));
            rates.insert(p.value(QStringLiteral("gst_percent")).toDouble());
            QVERIFY(!p.value(QStringLiteral("hsn_code")).toString().isEmpty());
            // The units a product is sold in hold the base unit only where loose sale is allowed.
            const QString base = p.value(QStringLiteral("base_unit")).toString();
            const QString pack = p.value(QStringLiteral("pack_type")).toString();
            QStringList units;
            for (const QJsonValue &u : p.value(QStringLiteral("allowed_units")).toArray())
                units << u.toString();
            // Going through QVariant lets the flag count whether it is stored as a bool or as a
            // number.
            const bool loose = p.value(QStringLiteral("allow_base_unit_sale")).toVariant().toBool();
            // The pack type is always among the units of sale. The base unit is among them exactly
            // when loose sale is allowed or the base unit is the pack type itself.
            QVERIFY2(units.contains(pack), qPrintable(units.join(u',')));
            QVERIFY2(
                units.contains(base) == (loose || base == pack),
                qPrintable(p.value(QStringLiteral("product_name")).toString() + u' ' + units.join(u',')));
            const QString barcode = p.value(QStringLiteral("barcode")).toString();
            // Products without a barcode are skipped. Each barcode present must be 13 digits whose
            // last digit is the EAN-13 check digit of the first twelve, and more than 50 products
            // must have one.
            if (!barcode.isEmpty()) {
                ++barcodes;
                QCOMPARE(barcode.size(), 13);
                QCOMPARE(velmo::demo::ean13CheckDigit(barcode.left(12)), barcode.at(12).digitValue());
            }
        }
        QVERIFY(shapes.contains(QStringLiteral("STRIP/TABLET/10")));
        QVERIFY(shapes.contains(QStringLiteral("STRIP/TABLET/15")) ||
                shapes.contains(QStringLiteral("STRIP/CAPSULE/15")));
        QVERIFY(std::any_of(shapes.begin(), shapes.end(),
                            [](const QString &s) { return s.startsWith(u"BOTTLE/ML/"); }));
        QVERIFY(std::any_of(shapes.begin(), shapes.end(),
                            [](const QString &s) { return s.startsWith(u"TUBE/GM/"); }));
        QVERIFY(rates.contains(12) && rates.contains(18) && rates.contains(5) && rates.contains(0));
        QVERIFY(barcodes > 50);

        // Some customers of the retail company are across a state border.
        const Answer parties = call("GET", QStringLiteral("/customers?filters%5Bcustomer_type%5D=wholesale"),
                                    {}, m_owner, {{"X-Company-ID", QByteArray::number(m_wholesaleId)}});
        // Each trade party of the wholesale company carries a valid GSTIN, and at least one must
        // begin with a prefix other than the seeded companies' prefix.
        bool otherState = false;
        for (const QJsonValue &row : parties.rows()) {
            const QString gstin = row.toObject().value(QStringLiteral("tax_id")).toString();
            QCOMPARE(gstin.size(), 15);
            QCOMPARE(velmo::demo::gstinCheckCharacter(gstin.left(14)), gstin.at(14));
            otherState = otherState || !gstin.startsWith(QStringLiteral("33"));
        }
        QVERIFY(otherState);
        QCOMPARE(call("GET", QStringLiteral("/doctors?per_page=1"), {}, m_owner)
                     .object()
                     .value(QStringLiteral("total"))
                     .toInteger(),
                 45);
    }

    // The counter's list holds only batches with stock, ordered by expiry day from the earliest,
    // and expired ones are included. ISO dates compare correctly as text, and the empty previous
    // string sorts below any date.
    void counterBatchesEarliestExpiryFirst() {
        const Answer a = call("GET", QStringLiteral("/pos/stock/batches?per_page=1000"), {}, m_owner);
        QCOMPARE(a.status, 200);
        QString previous;
        bool expiredSeen = false;
        for (const QJsonValue &row : a.rows()) {
            const QJsonObject batch = row.toObject();
            QVERIFY(batch.value(QStringLiteral("current_quantity")).toDouble() > 0);
            const QString expiry = batch.value(QStringLiteral("expiry_date")).toString();
            QVERIFY(expiry >= previous);
            previous = expiry;
            expiredSeen = expiredSeen || expiry < kStart.date().toString(Qt::ISODate);
            QVERIFY(!batch.value(QStringLiteral("product_name")).toString().isEmpty());
        }
        QVERIFY(expiredSeen);
        // The stock list has empty batches the counter never offers.
        const Answer all = call("GET", QStringLiteral("/stock-batches?per_page=1"), {}, m_owner);
        QVERIFY(all.object().value(QStringLiteral("total")).toInteger() >
                a.object().value(QStringLiteral("total")).toInteger());

        // A search that finds nothing returns no rows, but it does return a warning_message text
        // and an alternatives array.
        const Answer none = call("GET", QStringLiteral("/pos/stock/batches?search=zzqqxx"), {}, m_owner);
        QCOMPARE(none.rows().size(), 0);
        QVERIFY(none.object().value(QStringLiteral("warning_message")).isString());
        QVERIFY(none.object().value(QStringLiteral("alternatives")).isArray());
    }

    void counterSearch_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("barcode") << "barcode";
        QTest::newRow("batch number") << "batch_no";
        QTest::newRow("generic name, lower case") << "generic_name";
        QTest::newRow("manufacturer") << "manufacturer";
    }

    // Finds a batch with both a barcode and a generic name, searches for that row's value of
    // field, and requires the batch among the results. For the generic name only its first six
    // characters are searched, lower-cased, so the match must be partial and ignore case.
    void counterSearch() {
        QFETCH(QString, field);
        QJsonObject target;
        for (const QJsonValue &row :
             call("GET", QStringLiteral("/pos/stock/batches?per_page=1000"), {}, m_owner).rows()) {
            if (!row.toObject().value(QStringLiteral("barcode")).toString().isEmpty() &&
                !row.toObject().value(QStringLiteral("generic_name")).toString().isEmpty()) {
                target = row.toObject();
                break;
            }
        }
        QVERIFY(!target.isEmpty());
        QString term = target.value(field).toString();
        if (field == u"generic_name")
            term = term.left(6).toLower();
        // The term is percent-encoded, because batch numbers and names may hold characters that
        // have a meaning in a URL.
        const Answer a = call("GET",
                              QStringLiteral("/pos/stock/batches?per_page=1000&search=") +
                                  QString::fromLatin1(QUrl::toPercentEncoding(term)),
                              {}, m_owner);
        QCOMPARE(a.status, 200);
        // At 1000 a page every match fits on one page, so total must equal the number of rows
        // returned.
        QCOMPARE(a.object().value(QStringLiteral("total")).toInteger(), a.rows().size());
        bool found = false;
        for (const QJsonValue &value : a.rows()) {
            const QJsonObject row = value.toObject();
            found = found || row.value(QStringLiteral("id")) == target.value(QStringLiteral("id"));
            QVERIFY(row.value(QStringLiteral("current_quantity")).toDouble() > 0);
            // A row counts as a match when any of the five searched fields contains the term, in
            // any letter case.
            bool matches = false;
            for (const char *key : {"product_name", "generic_name", "manufacturer", "batch_no", "barcode"})
                matches =
                    matches || row.value(QLatin1String(key)).toString().contains(term, Qt::CaseInsensitive);
            QVERIFY2(matches, qPrintable(row.value(QStringLiteral("product_name")).toString()));
        }
        QVERIFY(found);
    }

    // Five rows are asked for and five come back. The kpis object covers the stock as a whole: a
    // positive worth, a near-expiry worth of zero or more, and at least one low-stock item.
    void stockListCarriesKpis() {
        const Answer a = call("GET", QStringLiteral("/inventory/list?per_page=5"), {}, m_owner);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.rows().size(), 5);
        const QJsonObject kpis = a.object().value(QStringLiteral("kpis")).toObject();
        QVERIFY(kpis.value(QStringLiteral("total_stock_worth")).toDouble() > 0);
        QVERIFY(kpis.value(QStringLiteral("near_expiry_worth")).toDouble() >= 0);
        QVERIFY(kpis.value(QStringLiteral("low_stock_count")).toInteger() > 0);
        QVERIFY(kpis.contains(QStringLiteral("potential_profit_margin")));
    }

    // Signs in as the cashier and sends the retail company and the test counter as headers on
    // every call. Before a session starts, the current session is null.
    void counterSessionAndShift() {
        const QString cashier = login(QStringLiteral("cashier"), passwordOf(QStringLiteral("cashier")));
        const QList<QPair<QByteArray, QByteArray>> context{{"X-Company-ID", QByteArray::number(m_retailId)},
                                                           {"X-Counter-ID", QByteArray::number(m_counterId)}};
        QCOMPARE(call("GET", QStringLiteral("/pos/sessions/current?terminal_id=%1").arg(m_counterId), {},
                      cashier, context)
                     .data(),
                 QJsonValue());
        const Answer started =
            call("POST", QStringLiteral("/pos/sessions/start"),
                 {{QStringLiteral("counter_id"), m_counterId}, {QStringLiteral("company_id"), m_retailId}},
                 cashier, context);
        QCOMPARE(started.status, 201);
        const Answer current =
            call("GET", QStringLiteral("/pos/sessions/current?terminal_id=%1").arg(m_counterId), {}, cashier,
                 context);
        QCOMPARE(current.object().value(QStringLiteral("id")), started.object().value(QStringLiteral("id")));
        QVERIFY(current.object().value(QStringLiteral("items")).isArray());
        // Starting a session again on the same counter returns the session already open, with the
        // same id.
        QCOMPARE(call("POST", QStringLiteral("/pos/sessions/start"),
                      {{QStringLiteral("counter_id"), m_counterId}}, cashier, context)
                     .object()
                     .value(QStringLiteral("id")),
                 started.object().value(QStringLiteral("id")));

        // The shift record comes back nested under data inside the payload, active and dated
        // kStart's day.
        const Answer shift = call("POST", QStringLiteral("/pos/shifts/start"),
                                  {{QStringLiteral("company_id"), m_retailId},
                                   {QStringLiteral("counter_id"), m_counterId},
                                   {QStringLiteral("opening_cash"), 2000},
                                   {QStringLiteral("start_time"), QStringLiteral("10:30")}},
                                  cashier, context);
        QCOMPARE(shift.status, 201);
        const QJsonObject record = shift.object().value(QStringLiteral("data")).toObject();
        const qint64 shiftId = record.value(QStringLiteral("id")).toInteger();
        QVERIFY(shiftId > 0);
        QCOMPARE(record.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
        QCOMPARE(record.value(QStringLiteral("session_date")).toString(),
                 kStart.date().toString(Qt::ISODate));

        // Validation succeeds for the shift's own counter and fails for the counter with the next
        // id.
        const Answer valid = call("POST", QStringLiteral("/pos/shifts/validate"),
                                  {{QStringLiteral("company_id"), m_retailId},
                                   {QStringLiteral("counter_id"), m_counterId},
                                   {QStringLiteral("shift_session_id"), shiftId}},
                                  cashier, context);
        QCOMPARE(valid.status, 200);
        QCOMPARE(valid.body.value(QStringLiteral("success")), QJsonValue(true));
        const Answer wrongCounter = call("POST", QStringLiteral("/pos/shifts/validate"),
                                         {{QStringLiteral("company_id"), m_retailId},
                                          {QStringLiteral("counter_id"), m_counterId + 1},
                                          {QStringLiteral("shift_session_id"), shiftId}},
                                         cashier, context);
        QCOMPARE(wrongCounter.body.value(QStringLiteral("success")), QJsonValue(false));

        // Closing the shift counts the drawer against the cash bills.
        const Answer closed = call("PUT", QStringLiteral("/pos/shifts/%1").arg(shiftId),
                                   {{QStringLiteral("end_time"), QStringLiteral("18:00")},
                                    {QStringLiteral("closing_cash"), 2000},
                                    {QStringLiteral("status"), QStringLiteral("closed")}},
                                   cashier, context);
        // system_balance equals the opening 2000 here, so closing with 2000 in the drawer leaves a
        // difference of 0. A closed shift no longer validates.
        QCOMPARE(closed.status, 200);
        QCOMPARE(closed.object().value(QStringLiteral("system_balance")).toDouble(), 2000.0);
        QCOMPARE(closed.object().value(QStringLiteral("difference")).toDouble(), 0.0);
        const Answer ended = call("POST", QStringLiteral("/pos/shifts/validate"),
                                  {{QStringLiteral("company_id"), m_retailId},
                                   {QStringLiteral("counter_id"), m_counterId},
                                   {QStringLiteral("shift_session_id"), shiftId}},
                                  cashier, context);
        QCOMPARE(ended.body.value(QStringLiteral("success")), QJsonValue(false));
    }

    // stripBatch(30) guarantees at least 30 base units, enough for two packs of up to 15. With a
    // pack of 10 and 120 units on hand, completing takes 20 and leaves 100, and deactivating puts
    // the 120 back.
    void completedSaleLowersStock() {
        const QJsonObject batch = stripBatch(30);
        QVERIFY(!batch.isEmpty());
        const qint64 id = batch.value(QStringLiteral("id")).toInteger();
        const double size = batch.value(QStringLiteral("pack_size")).toDouble();
        const double before = stockOf(id);

        // A pending bill moves nothing; completing it takes 2 packs in base units.
        const Answer pending = call("POST", QStringLiteral("/pos/sales"),
                                    salePayload(batch, 2, QStringLiteral("pending")), m_owner);
        // A pending bill is stored under the server's own invoice number, not the one the payload
        // carried, and moves no stock.
        QVERIFY2(pending.status == 201, qPrintable(QJsonDocument(pending.body).toJson()));
        QCOMPARE(stockOf(id), before);
        const QJsonObject sale = pending.object();
        const QString invoice = sale.value(QStringLiteral("invoice_no")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^KVM-\\d{6}$")).match(invoice).hasMatch(),
                 qPrintable(invoice));
        QVERIFY(invoice != u"INV123456");
        QCOMPARE(sale.value(QStringLiteral("items")).toArray().size(), 1);
        // invoice_date comes back as the day, then a blank, then the time.
        QVERIFY(sale.value(QStringLiteral("invoice_date"))
                    .toString()
                    .startsWith(kStart.date().toString(Qt::ISODate) + u' '));

        const qint64 saleId = sale.value(QStringLiteral("id")).toInteger();
        // Posting to the bill's id with status completed keeps its number and only now takes the
        // stock.
        const Answer completed = call("POST", QStringLiteral("/pos/sales/%1").arg(saleId),
                                      salePayload(batch, 2, QStringLiteral("completed")), m_owner);
        QCOMPARE(completed.status, 200);
        QCOMPARE(completed.object().value(QStringLiteral("invoice_no")).toString(), invoice);
        QCOMPARE(stockOf(id), before - 2 * size);
        const QJsonObject item =
            completed.object().value(QStringLiteral("items")).toArray().first().toObject();
        // total_base_units is the packs times the pack size: 2 packs of 10 give 20.
        QCOMPARE(item.value(QStringLiteral("total_base_units")).toDouble(), 2 * size);
        // The returned line also reports the batch's quantity after the sale.
        QCOMPARE(item.value(QStringLiteral("current_quantity")).toDouble(), before - 2 * size);

        // A completed bill is not saved again nor cancelled through the counter's path: stock stays.
        QCOMPARE(call("POST", QStringLiteral("/pos/sales/%1").arg(saleId),
                      salePayload(batch, 3, QStringLiteral("completed")), m_owner)
                     .status,
                 422);
        // A cancel without items is refused too, and the stock stays where the completion left it.
        QJsonObject cancel = salePayload(batch, 3, QStringLiteral("cancelled"));
        cancel.remove(QStringLiteral("items"));
        QCOMPARE(call("POST", QStringLiteral("/pos/sales/%1").arg(saleId), cancel, m_owner).status, 422);
        QCOMPARE(stockOf(id), before - 2 * size);

        // Deactivating it behind the administrator PIN restocks.
        QCOMPARE(call("DELETE", QStringLiteral("/sales/%1").arg(saleId),
                      {{QStringLiteral("pin_token"), pinToken()}}, m_owner)
                     .status,
                 200);
        // Deleting through /sales/{id} with a fresh pin token brings the batch back to its
        // starting quantity.
        QCOMPARE(stockOf(id), before);

        // A new bill takes the next number of the company.
        const Answer next = call("POST", QStringLiteral("/pos/sales"),
                                 salePayload(batch, 1, QStringLiteral("hold")), m_owner);
        // Only the last six characters are compared, as numbers: the next bill's number is the
        // deleted bill's number plus one.
        QCOMPARE(next.object().value(QStringLiteral("invoice_no")).toString().right(6).toInt(),
                 invoice.right(6).toInt() + 1);
        // The held bill is removed through the counter's path, which is called here without a pin
        // token.
        QCOMPARE(
            call("DELETE",
                 QStringLiteral("/pos/sales/%1").arg(next.object().value(QStringLiteral("id")).toInteger()),
                 {}, m_owner)
                .status,
            200);
    }

    // packs is one more than the batch can give. With 35 units and a pack of 10, floor(3.5) + 1 =
    // 4 packs, which is 40 units. The refusal must leave both the stock and the number of bills
    // unchanged.
    void oversellChangesNothing() {
        const QJsonObject batch = stripBatch(10);
        QVERIFY(!batch.isEmpty());
        const qint64 id = batch.value(QStringLiteral("id")).toInteger();
        const double size = batch.value(QStringLiteral("pack_size")).toDouble();
        const double before = stockOf(id);
        const qint64 sales = salesTotal();
        const double packs = std::floor(before / size) + 1;

        const Answer refused = call("POST", QStringLiteral("/pos/sales"),
                                    salePayload(batch, packs, QStringLiteral("completed")), m_owner);
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.body.value(QStringLiteral("success")), QJsonValue(false));
        QVERIFY2(refused.message().contains(QStringLiteral("Insufficient stock")),
                 qPrintable(refused.message()));
        QCOMPARE(stockOf(id), before);
        QCOMPARE(salesTotal(), sales);

        // Two lines of the same batch count together.
        QJsonObject twoLines = velmo::demo::testing::pricedSalePayload(
            batch, {std::ceil(packs / 2.0), QStringLiteral("completed"), m_counterId,
                    kStart.date().toString(Qt::ISODate), 0, 2});
        // Two equal lines of ceil(packs / 2) each: 4 packs become 2 + 2. Each line fits on its
        // own, but together they need 40 units, so the refusal shows the lines of one batch are
        // added up.
        const Answer twice = call("POST", QStringLiteral("/pos/sales"), twoLines, m_owner);
        QCOMPARE(twice.status, 422);
        QVERIFY2(twice.message().contains(QStringLiteral("Insufficient stock")), qPrintable(twice.message()));
        QCOMPARE(stockOf(id), before);

        // Completing a held bill that is too big fails the same way and leaves the bill held.
        const Answer held = call("POST", QStringLiteral("/pos/sales"),
                                 salePayload(batch, packs, QStringLiteral("hold")), m_owner);
        // Holding the oversized bill is accepted; only its completion is checked against stock.
        QCOMPARE(held.status, 201);
        const qint64 heldId = held.object().value(QStringLiteral("id")).toInteger();
        const Answer complete = call("POST", QStringLiteral("/pos/sales/%1").arg(heldId),
                                     salePayload(batch, packs, QStringLiteral("completed")), m_owner);
        // The failed completion leaves the bill held and the stock untouched.
        QCOMPARE(complete.status, 422);
        QVERIFY(complete.message().contains(QStringLiteral("Insufficient stock")));
        QCOMPARE(call("GET", QStringLiteral("/pos/sales/%1").arg(heldId), {}, m_owner)
                     .object()
                     .value(QStringLiteral("invoice_status"))
                     .toString(),
                 QStringLiteral("hold"));
        QCOMPARE(stockOf(id), before);

        // The invoice sequence did not move for the refused bills.
        const Answer ok = call("POST", QStringLiteral("/pos/sales"),
                               salePayload(batch, 1, QStringLiteral("completed")), m_owner);
        // The bill after the held one gets the held number plus one, so the refused completion
        // used no number. Its one pack then comes off the stock.
        QCOMPARE(ok.status, 201);
        QCOMPARE(ok.object().value(QStringLiteral("invoice_no")).toString().right(6).toInt(),
                 held.object().value(QStringLiteral("invoice_no")).toString().right(6).toInt() + 1);
        QCOMPARE(stockOf(id), before - size);
    }

    // The same offline bill posted twice is stored once. The temporary number is sent as both
    // invoice_no and temp_invoice_no, and the server gives the bill its own number. The second
    // post answers with the same id and number, and with already_synced true.
    void offlineBillIsStoredOnce() {
        const QJsonObject batch = stripBatch(20);
        QVERIFY(!batch.isEmpty());
        const qint64 id = batch.value(QStringLiteral("id")).toInteger();
        const double size = batch.value(QStringLiteral("pack_size")).toDouble();
        const double before = stockOf(id);
        const qint64 sales = salesTotal();
        const QString temp = QStringLiteral("OFF-%1-1718512345678").arg(m_counterId);
        QJsonObject bill = salePayload(batch, 1, QStringLiteral("completed"));
        bill.insert(QStringLiteral("invoice_no"), temp);
        bill.insert(QStringLiteral("temp_invoice_no"), temp);

        const Answer first = call("POST", QStringLiteral("/pos/offline-sync"), bill, m_owner);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body.value(QStringLiteral("success")), QJsonValue(true));
        const QString invoice = first.object().value(QStringLiteral("invoice_no")).toString();
        QVERIFY(invoice.startsWith(QStringLiteral("KVM-")));
        QCOMPARE(first.object().value(QStringLiteral("already_synced")), QJsonValue(false));

        const Answer second = call("POST", QStringLiteral("/pos/offline-sync"), bill, m_owner);
        QCOMPARE(second.status, 200);
        QCOMPARE(second.object().value(QStringLiteral("invoice_no")).toString(), invoice);
        QCOMPARE(second.object().value(QStringLiteral("id")), first.object().value(QStringLiteral("id")));
        QCOMPARE(second.object().value(QStringLiteral("already_synced")), QJsonValue(true));

        // One bill more and one pack less in all show the repeat stored nothing and moved nothing.
        // Searching by the temporary number finds exactly the one bill.
        QCOMPARE(salesTotal(), sales + 1);
        QCOMPARE(stockOf(id), before - size);
        QCOMPARE(call("GET", QStringLiteral("/pos/sales?search=") + temp, {}, m_owner)
                     .object()
                     .value(QStringLiteral("total"))
                     .toInteger(),
                 1);

        // An offline bill the stock cannot cover is refused in words the queue reads as a stock conflict.
        QJsonObject tooBig =
            salePayload(batch, std::floor((before - size) / size) + 1, QStringLiteral("completed"));
        // A new temporary number, the old one with a 9 appended, keeps this bill from being taken
        // as a repeat. Its pack count is one more than the stock left after the first sale can
        // give.
        tooBig.insert(QStringLiteral("temp_invoice_no"), QString(temp + QStringLiteral("9")));
        const Answer conflict = call("POST", QStringLiteral("/pos/offline-sync"), tooBig, m_owner);
        QCOMPARE(conflict.status, 422);
        // The message is compared lower-cased, so any capitalisation of the words passes.
        QVERIFY(conflict.message().toLower().contains(QStringLiteral("insufficient stock")));
        QCOMPARE(salesTotal(), sales + 1);
    }

    // Creates a customer at the counter, sells them a completed bill, then checks the points
    // earned and the points taken back.
    void loyaltyFollowsCompletedBills() {
        const QJsonObject customer = call("POST", QStringLiteral("/pos/customers"),
                                          {{QStringLiteral("name"), QStringLiteral("Loyal Customer")},
                                           {QStringLiteral("phone"), QStringLiteral("9123400099")}},
                                          m_owner)
                                         .object();
        const qint64 customerId = customer.value(QStringLiteral("id")).toInteger();
        QVERIFY(customerId > 0);
        const QJsonObject batch = stripBatch(100);
        // Enough strips for a bill of a few hundred rupees, within the batch's stock.
        const double strip =
            salePayload(batch, 1, QStringLiteral("completed")).value(QStringLiteral("net_amount")).toDouble();
        QVERIFY(strip > 0);
        // most is the number of whole packs the batch holds. The pack count is the smaller of that
        // and the packs needed to reach 450: a strip of 60 needs ceil(7.5) = 8 packs, a bill of
        // about 480.
        const double most = std::floor(batch.value(QStringLiteral("current_quantity")).toDouble() /
                                       batch.value(QStringLiteral("pack_size")).toDouble());
        QJsonObject bill =
            salePayload(batch, std::min(most, std::ceil(450.0 / strip)), QStringLiteral("completed"));
        bill.insert(QStringLiteral("customer_id"), customerId);
        // The locally priced net amount must equal what the server stores for the bill.
        const double net = bill.value(QStringLiteral("net_amount")).toDouble();
        const Answer sale = call("POST", QStringLiteral("/pos/sales"), bill, m_owner);
        QCOMPARE(sale.status, 201);
        QCOMPARE(sale.object().value(QStringLiteral("net_amount")).toDouble(), net);
        QCOMPARE(sale.object()
                     .value(QStringLiteral("customer"))
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toInteger(),
                 customerId);
        // One point per 100 rupees of a bill of at least 100.
        const Answer summary =
            call("GET", QStringLiteral("/pos/customers/%1/loyalty-summary?bill_amount=500").arg(customerId),
                 {}, m_owner);
        QCOMPARE(summary.status, 200);
        // One point per whole 100 of the bill: a net of 480 earns 4, and a bill under 100 earns
        // none. The conversion to qint64 drops the fraction.
        QCOMPARE(summary.object().value(QStringLiteral("balance")).toInteger(),
                 qint64(net >= 100 ? net / 100 : 0));
        QCOMPARE(summary.object().value(QStringLiteral("is_active")), QJsonValue(true));
        QCOMPARE(summary.object().value(QStringLiteral("max_redeemable_points")).toInteger(),
                 0); // below the minimum of 100

        // A deactivated bill takes its points back.
        QCOMPARE(call("DELETE",
                      QStringLiteral("/sales/%1").arg(sale.object().value(QStringLiteral("id")).toInteger()),
                      {{QStringLiteral("pin_token"), pinToken()}}, m_owner)
                     .status,
                 200);
        // After the bill is deactivated with a pin token, the balance is back to 0. A customer id
        // that does not exist gives 404.
        QCOMPARE(call("GET", QStringLiteral("/pos/customers/%1/loyalty-summary").arg(customerId), {}, m_owner)
                     .object()
                     .value(QStringLiteral("balance"))
                     .toInteger(),
                 0);
        QCOMPARE(call("GET", QStringLiteral("/pos/customers/999999/loyalty-summary"), {}, m_owner).status,
                 404);
    }

    // The counter's bulk download must hold customers and doctors, and active discount policies in
    // non-decreasing priority order. It must also hold the counter settings with a warning
    // threshold of 50, and the business details.
    void bulkSyncForTheCounter() {
        const Answer a = call("GET", QStringLiteral("/pos/bulk-sync"), {}, m_owner);
        QCOMPARE(a.status, 200);
        const QJsonObject data = a.object();
        QVERIFY(data.value(QStringLiteral("customers")).toArray().size() > 100);
        QVERIFY(data.value(QStringLiteral("doctors")).toArray().size() > 10);
        const QJsonArray policies = data.value(QStringLiteral("discount_policies")).toArray();
        QVERIFY(policies.size() >= 4);
        int previous = -1;
        for (const QJsonValue &p : policies) {
            QCOMPARE(p.toObject().value(QStringLiteral("is_active")), QJsonValue(true));
            const int priority = p.toObject().value(QStringLiteral("priority")).toInt();
            QVERIFY(priority >= previous);
            previous = priority;
        }
        QCOMPARE(data.value(QStringLiteral("pos_settings"))
                     .toObject()
                     .value(QStringLiteral("high_discount_warning_threshold"))
                     .toInt(),
                 50);
        QVERIFY(data.value(QStringLiteral("business_details"))
                    .toObject()
                    .value(QStringLiteral("tax_id"))
                    .toString()
                    .startsWith(u"33"));
    }

    // Runs the reset by phone from request to new password, reading each passcode from the
    // captured log. An unknown number gets the same 200 and logs no passcode.
    void passwordReset() {
        const QString phone = QStringLiteral("+919840000003"); // the pharmacist
        const QString oldPassword = passwordOf(QStringLiteral("pharmacist"));
        // An unregistered number gets the same answer as a registered one, and no passcode.
        const int sentBefore = int(g_passcodeLines.size());
        const Answer unknown = call("POST", QStringLiteral("/auth/forgot-password"),
                                    {{QStringLiteral("phone"), QStringLiteral("+919999999999")}});
        QCOMPARE(unknown.status, 200);
        QCOMPARE(int(g_passcodeLines.size()), sentBefore);

        // Requests a passcode, then checks that exactly one new passcode line was logged and that
        // the line does not show the pharmacist's number.
        auto request = [&] {
            const int before = int(g_passcodeLines.size());
            QCOMPARE(call("POST", QStringLiteral("/auth/forgot-password"), {{QStringLiteral("phone"), phone}})
                         .status,
                     200);
            QCOMPARE(g_passcodeLines.size(), before + 1);
            QVERIFY(!g_passcodeLines.last().contains(QStringLiteral("9840000003"))); // the number is masked
        };
        auto verify = [&](const QString &otp) {
            return call("POST", QStringLiteral("/auth/verify-reset-otp"),
                        {{QStringLiteral("phone"), phone}, {QStringLiteral("otp"), otp}});
        };

        // Five wrong tries use the passcode up, even for the right one afterwards.
        request();
        const QString code = lastPasscode();
        QCOMPARE(code.size(), 6);
        // The wrong code is chosen so it differs from the real one in every case.
        const QString wrong = code == u"000000" ? QStringLiteral("000001") : QStringLiteral("000000");
        // Five wrong tries get 422 each. After them even the right code gets 429, and no reset
        // token.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(verify(wrong).status, 422);
        const Answer spent = verify(code);
        QCOMPARE(spent.status, 429);
        QVERIFY(!spent.object().contains(QStringLiteral("reset_token")));

        // A passcode expires after ten minutes.
        request();
        // Moving the clock ten minutes and one second past the request makes the fresh passcode
        // expire.
        m_now = m_now.addSecs(10 * 60 + 1);
        QCOMPARE(verify(lastPasscode()).status, 422);

        request();
        // A third passcode, used in time, yields a 64-character reset token. The same passcode
        // then fails a second use.
        const Answer verified = verify(lastPasscode());
        QCOMPARE(verified.status, 200);
        const QString resetToken = verified.object().value(QStringLiteral("reset_token")).toString();
        QCOMPARE(resetToken.size(), 64);
        // Used once only.
        QCOMPARE(verify(lastPasscode()).status, 422);

        // Mismatched passwords are refused with a password error. The reset token stays usable,
        // since the next reset with it succeeds.
        const Answer mismatch = call("POST", QStringLiteral("/auth/reset-password"),
                                     {{QStringLiteral("phone"), phone},
                                      {QStringLiteral("reset_token"), resetToken},
                                      {QStringLiteral("password"), QStringLiteral("newpass1")},
                                      {QStringLiteral("password_confirmation"), QStringLiteral("newpass2")}});
        QCOMPARE(mismatch.status, 422);
        QVERIFY(mismatch.errors().contains(QStringLiteral("password")));
        // A session opened with the old password before the reset, to show that the reset ends it.
        const QString session = login(QStringLiteral("pharmacist"), oldPassword);
        QVERIFY(!session.isEmpty());
        const Answer reset = call("POST", QStringLiteral("/auth/reset-password"),
                                  {{QStringLiteral("phone"), phone},
                                   {QStringLiteral("reset_token"), resetToken},
                                   {QStringLiteral("password"), QStringLiteral("newpass1")},
                                   {QStringLiteral("password_confirmation"), QStringLiteral("newpass1")}});
        QCOMPARE(reset.status, 200);
        QVERIFY(login(QStringLiteral("pharmacist"), oldPassword).isEmpty());
        QVERIFY(!login(QStringLiteral("pharmacist"), QStringLiteral("newpass1")).isEmpty());
        // The reset ends the sessions signed in with the old password.
        QCOMPARE(call("GET", QStringLiteral("/auth/me"), {}, session).status, 401);
        // The reset token works only once.
        QCOMPARE(call("POST", QStringLiteral("/auth/reset-password"),
                      {{QStringLiteral("phone"), phone},
                       {QStringLiteral("reset_token"), resetToken},
                       {QStringLiteral("password"), QStringLiteral("again12")},
                       {QStringLiteral("password_confirmation"), QStringLiteral("again12")}})
                     .status,
                 422);
    }

    // An unknown path gives 404 and a known path with an unsupported method gives 405. A path
    // outside the API prefix also gives 404.
    void unknownRouteAndMethod() {
        QCOMPARE(call("GET", QStringLiteral("/no-such-thing"), {}, m_owner).status, 404);
        QCOMPARE(call("PATCH", QStringLiteral("/customers"), {}, m_owner).status, 405);
        // The root is the API URL with its /api part removed.
        const QUrl root(m_demo.server().apiUrl().toString().replace(QStringLiteral("/api"), QString()));
        QCOMPARE(call("GET", QStringLiteral("/index.html"), {}, {}, {}, root).status, 404);

        // A body that is not JSON: 400 for a signed-in caller, 401 (and nothing more) for anyone else.
        auto postRaw = [this](const QString &token) {
            QNetworkRequest request(QUrl(m_demo.server().apiUrl().toString() + QStringLiteral("/customers")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            if (!token.isEmpty())
                request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            QNetworkReply *reply = m_demo.network().post(request, QByteArray("{not json"));
            const bool done = waitFor([reply] { return reply->isFinished(); }, 60000);
            const int status = done ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : -1;
            reply->deleteLater();
            return status;
        };
        QCOMPARE(postRaw(m_owner), 400);
        QCOMPARE(postRaw(QString()), 401);
    }

    // The seeded bills are the counter's own: made through its route from batches in date, they took
    // their stock, span the three weeks before the seeding, are paid every way a shop is paid, and a
    // prescription drug is never sold without its doctor.
    void seededBillsAreTheCountersOwn_data() {
        // Each row counts something in the seeded data with SQL and gives the inclusive range the
        // count must fall in; any stands for no upper bound. Dates are stored as text, so
        // substr(..., 1, 10) takes the day part for comparisons.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        const int any = std::numeric_limits<int>::max();
        QTest::newRow("no line from a batch expired on its bill's day")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM pos_sale_items i JOIN pos_sales s ON s.id = i.sale_id JOIN "
                   "stock_batches b ON b.id = i.stock_batch_id WHERE b.expiry_date < "
                   "substr(s.invoice_date, 1, 10)")
            << 0 << 0;
        QTest::newRow("every completed bill took its stock")
            << QStringLiteral("SELECT COUNT(*) FROM pos_sales WHERE invoice_status IN ('completed', "
                              "'partially_returned') AND stock_applied = 0")
            << 0 << 0;
        // The number of distinct invoice days before kStart's day must be exactly 20.
        QTest::newRow("bills on the days of three weeks")
            << QStringLiteral("SELECT COUNT(DISTINCT substr(invoice_date, 1, 10)) FROM pos_sales WHERE "
                              "invoice_date < '2025-06-16'")
            << 20 << 20;
        QTest::newRow("paid in cash")
            << QStringLiteral("SELECT COUNT(*) FROM pos_sales WHERE payment_mode = 'cash'") << 1 << any;
        QTest::newRow("paid by UPI") << QStringLiteral(
                                            "SELECT COUNT(*) FROM pos_sales WHERE payment_mode = 'upi'")
                                     << 1 << any;
        QTest::newRow("paid by card")
            << QStringLiteral("SELECT COUNT(*) FROM pos_sales WHERE payment_mode = 'card'") << 1 << any;
        QTest::newRow("a trade party's credit, unpaid")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM pos_sales WHERE payment_mode = 'credit' AND customer_id IS NOT "
                   "NULL AND payment_status = 'unpaid' AND amount_due = net_amount")
            << 1 << any;
        QTest::newRow("prescription drugs sold")
            << QStringLiteral("SELECT COUNT(*) FROM pos_sale_items WHERE drug_schedule IN ('H', 'H1', 'G')")
            << 1 << any;
        // Of the seeded bills, made before the tests' first moment (the tests sell on terms of their own).
        QTest::newRow("no prescription drug without its doctor")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM pos_sale_items i JOIN pos_sales s ON s.id = i.sale_id WHERE "
                   "s.created_at < '2025-06-16 10:30:00' AND i.drug_schedule IN ('H', 'H1', 'G') AND "
                   "(s.doctor_id IS NULL OR s.prescription_number IS NULL)")
            << 0 << 0;
        QTest::newRow("no schedule X at the counter")
            << QStringLiteral("SELECT COUNT(*) FROM pos_sale_items WHERE drug_schedule = 'X'") << 0 << 0;
        QTest::newRow("two returns, approved, after their bill")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM sales_returns r JOIN pos_sales s ON s.id = r.sales_invoice_id "
                   "WHERE r.status = 'approved' AND r.return_date > substr(s.invoice_date, 1, 10) AND "
                   "s.invoice_status IN ('partially_returned', 'returned')")
            << 2 << 2;
    }

    // Opens the data file through its own connection. found stays -1 if the file cannot be opened
    // or the query fails, which is below every least and so fails the row.
    void seededBillsAreTheCountersOwn() {
        QFETCH(QString, sql);
        QFETCH(int, least);
        QFETCH(int, most);
        int found = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bills"));
            db.setDatabaseName(m_demo.dataFile());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    found = q.value(0).toInt();
                else
                    qWarning() << q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bills"));
        QVERIFY2(found >= least && found <= most, qPrintable(QString::number(found)));
    }

    // Seeds two new files with the same fixed clock and 40 products. It dumps the products with
    // their batches, the bills and the returns as pipe-separated rows in id order. Equal dumps
    // show the seed depends on neither the file nor the run.
    void seedIsDeterministic() {
        auto firstProducts = [](const QString &file) {
            DemoServer server;
            server.setClock([] { return kStart; });
            DemoServerOptions options;
            options.dataFile = file;
            options.products = 40;
            QString error;
            if (!server.start(options, &error))
                return QByteArray();
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(file);
            db.open();
            QByteArray dump;
            {
                QSqlQuery q(db);
                q.exec(QStringLiteral(
                    "SELECT p.product_name, p.pack_size, p.barcode, b.batch_no, b.expiry_date, "
                    "b.current_quantity "
                    "FROM products p LEFT JOIN stock_batches b ON b.product_id = p.id ORDER BY p.id, b.id"));
                while (q.next()) {
                    for (int i = 0; i < 6; ++i)
                        dump += q.value(i).toString().toUtf8() + '|';
                    dump += '\n';
                }
                // The counter's bills and the returns made on them.
                q.exec(QStringLiteral(
                    "SELECT invoice_no, invoice_date, net_amount, payment_mode, invoice_status "
                    "FROM pos_sales ORDER BY id"));
                while (q.next()) {
                    for (int i = 0; i < 5; ++i)
                        dump += q.value(i).toString().toUtf8() + '|';
                    dump += '\n';
                }
                q.exec(QStringLiteral(
                    "SELECT return_number, return_date, net_amount FROM sales_returns ORDER BY id"));
                while (q.next()) {
                    for (int i = 0; i < 3; ++i)
                        dump += q.value(i).toString().toUtf8() + '|';
                    dump += '\n';
                }
            }
            db.close();
            // The handle is cleared before removeDatabase, so no copy of the connection is left in
            // use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("reader"));
            return dump;
        };
        const QByteArray a = firstProducts(m_demo.filePath(QStringLiteral("a.sqlite")));
        const QByteArray b = firstProducts(m_demo.filePath(QStringLiteral("b.sqlite")));
        // The LEFT JOIN gives at least one row per product, so more than 40 lines means rows
        // beyond the products are present as well.
        QVERIFY(a.count('\n') > 40);
        QCOMPARE(a, b);
    }

    // The first server seeds a new file and is destroyed at the end of its block. A second server
    // on the same file reports a seed time of 0 and ignores its product count.
    void reopenKeepsData() {
        const QString file = m_demo.filePath(QStringLiteral("reopen.sqlite"));
        {
            DemoServer server;
            DemoServerOptions options;
            options.dataFile = file;
            options.products = 20;
            QString error;
            QVERIFY2(server.start(options, &error), qPrintable(error));
            QVERIFY(server.seedMilliseconds() > 0);
        }
        DemoServer again;
        DemoServerOptions options;
        options.dataFile = file;
        options.products = 99999; // ignored: the file is already seeded
        QString error;
        QVERIFY2(again.start(options, &error), qPrintable(error));
        QCOMPARE(again.seedMilliseconds(), 0);
    }

    // Invoices and reports are PDF files a reader can open: every object where the cross-reference
    // table says, a page object for each page counted, and the document's own words in its text.
    void documentsAreWellFormedPdf_data() {
        QTest::addColumn<bool>("invoice");
        QTest::addColumn<int>("pages");
        QTest::newRow("a bill's invoice") << true << 1;
        // 300 / 36 is 8.33, so the ninth page holds the last 12 rows.
        QTest::newRow("a report of several pages") << false << 9; // 300 products, 36 rows a page
    }

    // Gets the PDF bytes, either of a new one-pack bill's invoice or of the products report, and
    // the text a content stream must contain. It then follows startxref to the cross-reference
    // table and checks each object sits at the offset listed.
    void documentsAreWellFormedPdf() {
        QFETCH(bool, invoice);
        QFETCH(int, pages);
        QByteArray pdf;
        QByteArray expectedText;
        if (invoice) {
            const QJsonObject batch = stripBatch(10);
            QVERIFY(!batch.isEmpty());
            const Answer sale = call("POST", QStringLiteral("/pos/sales"),
                                     salePayload(batch, 1, QStringLiteral("completed")), m_owner);
            QCOMPARE(sale.status, 201);
            const Answer document = call("GET",
                                         QStringLiteral("/sales/%1/download-invoice")
                                             .arg(sale.object().value(QStringLiteral("id")).toInteger()),
                                         {}, m_owner);
            QCOMPARE(document.status, 200);
            pdf = document.raw;
            expectedText =
                "(Tax Invoice " + sale.object().value(QStringLiteral("invoice_no")).toString().toLatin1();
        } else {
            const Answer report = call("POST", QStringLiteral("/reports/products"),
                                       {{QStringLiteral("format"), QStringLiteral("pdf")}}, m_owner,
                                       {{"X-Company-ID", QByteArray::number(m_retailId)}});
            QCOMPARE(report.status, 200);
            pdf = report.raw;
            expectedText = "(Page 1 of " + QByteArray::number(pages);
        }
        QVERIFY(pdf.startsWith("%PDF-1.4\n"));
        QVERIFY(pdf.endsWith("%%EOF\n"));
        QVERIFY2(pdf.contains(expectedText), expectedText.constData());
        // startxref is followed by a line holding the table's byte offset; adding 10 skips the
        // keyword and its newline.
        const qsizetype startxref = pdf.lastIndexOf("startxref\n");
        QVERIFY(startxref > 0);
        const qsizetype xref = pdf.mid(startxref + 10).split('\n').first().toLongLong();
        QCOMPARE(pdf.mid(xref, 5), QByteArray("xref\n"));
        const QList<QByteArray> lines = pdf.mid(xref).split('\n');
        // The table's second line reads "0 N". N counts object 0 too, so N - 1 numbered objects
        // follow.
        const int objects = lines.at(1).split(' ').at(1).toInt() - 1;
        QVERIFY(objects >= 5);
        for (int n = 1; n <= objects; ++n) {
            const qsizetype offset = lines.at(2 + n).left(10).toLongLong();
            QVERIFY2(pdf.mid(offset).startsWith(QByteArray(QByteArray::number(n) + " 0 obj\n")),
                     qPrintable(QString::number(n)));
        }
        // The number of page objects and the page tree's /Count must both match the expected page
        // count.
        QCOMPARE(pdf.count("/Type /Page /Parent"), qsizetype(pages));
        QVERIFY(pdf.contains(QByteArray("/Count " + QByteArray::number(pages) + " >>")));
    }

    // A data file gets each schema step it lacks exactly once; a file of a newer server is refused.
    void schemaStepsApplyOnce_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("opens");
        QTest::newRow("after the first step") << 1 << true;
        QTest::newRow("after the second step") << 2 << true;
        QTest::newRow("after the third step") << 3 << true;
        QTest::newRow("up to date") << velmo::demo::latestSchemaVersion() << true;
        QTest::newRow("of a newer server") << velmo::demo::latestSchemaVersion() + 1 << false;
    }

    // Seeds a new file, rolls it back to the given schema version, then reopens it. An older file
    // must come up at the latest version; a file above it must be refused with an error that
    // mentions newer.
    void schemaStepsApplyOnce() {
        QFETCH(int, version);
        QFETCH(bool, opens);
        const QString file = m_demo.filePath(QStringLiteral("steps-%1.sqlite").arg(version));
        {
            DemoServer server;
            DemoServerOptions options;
            options.dataFile = file;
            options.products = 10;
            QString error;
            QVERIFY2(server.start(options, &error), qPrintable(error));
        }
        // Runs the statements in order on a new connection. It returns the first column of the
        // last statement's first row, a null value if that statement gave no row, or the error
        // text of the first statement that failed, after which the rest are skipped.
        const auto onFile = [&file](const QStringList &statements) {
            QVariant last;
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("steps"));
                db.setDatabaseName(file);
                if (db.open()) {
                    QSqlQuery q(db);
                    for (const QString &statement : statements) {
                        if (!q.exec(statement)) {
                            last = q.lastError().text();
                            break;
                        }
                        last = q.next() ? q.value(0) : QVariant();
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("steps"));
            return last;
        };
        // The file as an older server left it: without the tables of the later steps.
        QStringList rollBack;
        // Every table created by a step numbered above the version is dropped. user_version is set
        // last, so the file claims exactly that version.
        for (const auto &step : velmo::demo::migrations()) {
            if (step.number <= version)
                continue;
            for (const QString &table : step.createTables)
                rollBack << QStringLiteral("DROP TABLE %1").arg(table);
        }
        // demo_data_dates and the lower-case name index are handled by version rather than through
        // the step list: below 3 the table goes, and below 4 the old case-blind index comes back.
        if (version < 3)
            rollBack << QStringLiteral("DROP TABLE demo_data_dates");
        if (version < 4) {
            // Names were indexed with SQLite's own case-blind collation before.
            rollBack << QStringLiteral("DROP INDEX products_name_lower")
                     << QStringLiteral("CREATE INDEX products_name ON products(product_name COLLATE NOCASE)");
        }
        rollBack << QStringLiteral("PRAGMA user_version=%1").arg(version);
        onFile(rollBack);

        DemoServer again;
        DemoServerOptions options;
        options.dataFile = file;
        QString error;
        QCOMPARE(again.start(options, &error), opens);
        if (!opens) {
            QVERIFY(error.contains(QStringLiteral("newer")));
            return;
        }
        // After the reopen the file is at the latest version, with sales_audit empty and one row
        // in demo_data_dates. The old index is gone and its replacement is present. The reopened
        // server then answers sign-in and the returns list.
        QCOMPARE(onFile({QStringLiteral("PRAGMA user_version")}).toInt(), velmo::demo::latestSchemaVersion());
        QCOMPARE(onFile({QStringLiteral("SELECT COUNT(*) FROM sales_audit")}).toInt(), 0);
        QCOMPARE(onFile({QStringLiteral("SELECT COUNT(*) FROM demo_data_dates")}).toInt(), 1);
        const QString indexNamed =
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'");
        QCOMPARE(onFile({indexNamed.arg(QStringLiteral("products_name"))}).toInt(), 0);
        QCOMPARE(onFile({indexNamed.arg(QStringLiteral("products_name_lower"))}).toInt(), 1);
        const QString owner = call("POST", QStringLiteral("/auth/login"),
                                   {{QStringLiteral("login_value"), QStringLiteral("owner")},
                                    {QStringLiteral("password"), passwordOf(QStringLiteral("owner"))}},
                                   {}, {}, again.apiUrl())
                                  .object()
                                  .value(QStringLiteral("token"))
                                  .toString();
        QCOMPARE(call("GET", QStringLiteral("/sales-returns"), {}, owner, {}, again.apiUrl()).status, 200);
    }

    // Starts a server on its own thread and waits up to 60 seconds until started or failed has
    // fired once. started must be the one, and its first argument is the API URL.
    void runsOnItsOwnThread() {
        DemoServerThread thread;
        QSignalSpy started(&thread, &DemoServerThread::started);
        QSignalSpy failed(&thread, &DemoServerThread::failed);
        DemoServerOptions options;
        options.products = 30;
        thread.start(options);
        QTRY_COMPARE_WITH_TIMEOUT(started.size() + failed.size(), 1, 60000);
        QCOMPARE(started.size(), 1);
        const QUrl url = started.first().first().toUrl();
        QCOMPARE(url, thread.apiUrl());
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        // Signing in from the test's thread against that URL shows the server answers while
        // running on the other thread.
        const Answer a = call("POST", QStringLiteral("/auth/login"),
                              {{QStringLiteral("login_value"), QStringLiteral("owner")},
                               {QStringLiteral("password"), passwordOf(QStringLiteral("owner"))}},
                              {}, {}, url);
        QCOMPARE(a.status, 200);
    }
};

// QTEST_GUILESS_MAIN creates a core application without a GUI. Its event loop is what the network
// replies and the QTRY macros rely on.
QTEST_GUILESS_MAIN(TestDemoServerApi)
#include "tst_demoserverapi.moc"
