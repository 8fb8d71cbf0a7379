// Proves the shell's services: the notification summary and its badge, the routing keys, the
// inactivity alert on a mock clock, the forced layout and its restore, the header's branch and
// counter switch, and the stored font size.

#include "authfixture.h"
#include "core/notificationcenter.h"
#include "core/shell/headerdataservice.h"
#include "core/shell/layoutstateservice.h"
#include "core/shell/shellpreferences.h"
#include "core/shell/systemnotificationservice.h"
#include "mockclock.h"
#include "recordinghttpserver.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmo::core;
using velmo::test::AuthFixture;
using velmo::test::MockClock;
using velmo::test::RecordingHttpServer;

namespace {
// Builds a summary payload with the three fields the service parses; `groups` defaults to empty.
QJsonObject summaryJson(bool salesToday, qint64 total, const QJsonArray &groups = {}) {
    return QJsonObject{{QStringLiteral("has_sales_today"), salesToday},
                       {QStringLiteral("total_count"), total},
                       {QStringLiteral("groups"), groups}};
}
} // namespace

class TestShellServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registers ApiResult before any test spies on or queues a signal carrying it.
    void initTestCase() { qRegisterMetaType<ApiResult>(); }

    // The badge count is the total, plus one when there are no sales today, plus one when
    // inactive. For example, 3 + 1 + 1 = 5. Zero shows as empty text, and anything above 99 shows
    // as "99+".
    void badge_data() {
        QTest::addColumn<bool>("salesToday");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing to show") << true << qint64(0) << false << "";
        QTest::newRow("no sales today") << false << qint64(0) << false << "1";
        QTest::newRow("no sales and inactive") << false << qint64(3) << true << "5";
        QTest::newRow("99 stays a number") << true << qint64(99) << false << "99";
        QTest::newRow("no sales makes it 100") << false << qint64(99) << false << "99+";
        QTest::newRow("120 pending") << true << qint64(120) << false << "99+";
    }

    void badge() {
        QFETCH(bool, salesToday);
        QFETCH(qint64, total);
        QFETCH(bool, inactive);
        QFETCH(QString, text);
        const NotificationSummary summary = NotificationSummary::fromJson(summaryJson(salesToday, total));
        QCOMPARE(notificationBadgeText(notificationBadgeCount(summary, inactive)), text);
    }

    void beforeTheFirstAnswerNothingIsPending() {
        const NotificationSummary summary;
        // A default summary assumes sales today, so the badge stays empty before the first answer.
        QVERIFY(summary.hasSalesToday);
        QCOMPARE(notificationBadgeCount(summary, false), 0);
    }

    void routingKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::newRow("expiries") << "stock_expiries"
                                  << "/dashboard/inventory/expired-stocks";
        QTest::newRow("pos") << "pos"
                             << "/pos";
        QTest::newRow("orders") << "purchase_orders"
                                << "/dashboard/purchase/all-purchase-orders";
        QTest::newRow("invoices") << "purchase_invoices"
                                  << "/dashboard/supplier/supplier-inv";
        QTest::newRow("expiry returns") << "expiry_returns"
                                        << "/dashboard/purchase/expiry-return";
        // Any unrecognised routing key falls back to the dashboard.
        QTest::newRow("anything else") << "payroll"
                                       << "/dashboard";
    }

    void routingKeys() {
        QFETCH(QString, key);
        QFETCH(QString, path);
        QCOMPARE(notificationRoute(key), path);
    }

    void fetchReplacesTheSummaryAndAFailureKeepsIt() {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        AuthFixture f(server.apiUrl());
        MockClock clock;
        // No notification center is passed; this test only exercises fetching.
        SystemNotificationService service(f.api.get(), nullptr, &clock);
        const QJsonArray groups{
            QJsonObject{{QStringLiteral("label"), QStringLiteral("Batches expiring soon")},
                        {QStringLiteral("count"), 4},
                        {QStringLiteral("urgency"), QStringLiteral("warning")},
                        {QStringLiteral("route"), QStringLiteral("stock_expiries")}}};
        server.on("GET", QStringLiteral("/system-notifications/summary"),
                  RecordingHttpServer::envelope(summaryJson(false, 4, groups)));
        QSignalSpy changed(&service, &SystemNotificationService::summaryChanged);
        // The first fetch replaces the summary: a total of 4, one group routed to stock_expiries,
        // and no sales today.
        service.fetchSummary();
        QVERIFY(changed.wait(5000));
        QCOMPARE(service.summary().totalCount, 4);
        QCOMPARE(service.summary().groups.size(), 1);
        QCOMPARE(service.summary().groups.first().route, QStringLiteral("stock_expiries"));
        QVERIFY(!service.summary().hasSalesToday);

        server.on("GET", QStringLiteral("/system-notifications/summary"),
                  RecordingHttpServer::json(500, {{QStringLiteral("success"), false}}));
        service.fetchSummary();
        // Waits until the failing second request has reached the server, then gives its reply 50
        // ms to be handled before checking.
        QTRY_COMPARE(server.requestsTo(QStringLiteral("/system-notifications/summary")).size(), 2);
        QTest::qWait(50);
        // The 500 reply emits no summaryChanged and keeps the previous total of 4.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(service.summary().totalCount, 4);
    }

    void inactivityAlertAfterOneHour() {
        MockClock clock;
        NotificationCenter notices;
        // No API is passed; the inactivity check needs only the clock and the notice center.
        SystemNotificationService service(nullptr, &notices, &clock);
        QSignalSpy flag(&service, &SystemNotificationService::inactivityAlertChanged);

        // At 59 minutes idle, the alert is not yet raised.
        clock.advanceSecs(59 * 60);
        service.checkInactivity();
        QVERIFY(!service.inactivityAlert());

        // Activity restarts the hour.
        service.recordActivity();
        // After the activity, 30 minutes is short of the hour. At 30 + 30 = 60 minutes, the alert
        // is raised.
        clock.advanceSecs(30 * 60);
        service.checkInactivity();
        QVERIFY(!service.inactivityAlert());
        clock.advanceSecs(30 * 60);
        service.checkInactivity();
        QVERIFY(service.inactivityAlert());
        // One flag change, plus one warning notice titled Inactivity Alert.
        QCOMPARE(flag.size(), 1);
        QCOMPARE(notices.visible().size(), 1);
        QCOMPARE(notices.visible().first().title, QStringLiteral("Inactivity Alert"));
        QCOMPARE(notices.visible().first().kind, NotificationCenter::Kind::Warning);

        // Raised once per idle spell; the next activity clears it.
        service.checkInactivity();
        // A repeat check while still idle emits nothing more. The following activity clears the
        // flag and emits a second change.
        QCOMPARE(flag.size(), 1);
        service.recordActivity();
        QVERIFY(!service.inactivityAlert());
        QCOMPARE(flag.size(), 2);
    }

    void activityIsTakenAtMostTwicePerSecond() {
        MockClock clock;
        SystemNotificationService service(nullptr, nullptr, &clock);
        const QDateTime start = clock.now();
        service.recordActivity(); // taken
        clock.advanceMs(200);
        service.recordActivity(); // within 500 ms: dropped, so the hour still counts from `start`
        // The clock lands exactly InactivityMs after `start`. Because the second activity was
        // dropped, the alert is raised at exactly that span.
        clock.set(start.addMSecs(SystemNotificationService::InactivityMs));
        service.checkInactivity();
        QVERIFY(service.inactivityAlert());
    }

    void forcedLayoutIsRestored() {
        AuthFixture f;
        LayoutStateService layout(f.storage.get());
        // A fresh service has the header pinned and the sidebar expanded, and registers itself as
        // instance().
        QVERIFY(layout.headerPinned());
        QVERIFY(!layout.sidebarCollapsed());
        QCOMPARE(LayoutStateService::instance(), &layout);

        layout.setHeaderPinned(false);
        // Unpinning is stored as the text "0" under the header-pinned key.
        QCOMPARE(f.storage->getText(QStringLiteral("velmo_dashboard_header_pinned")), QStringLiteral("0"));
        layout.setHeaderPinned(true);

        // Forcing collapses the sidebar and unpins the header, and the forced state is written
        // through to storage as "0".
        layout.forceSidebarCollapsed(true);
        layout.forceHeaderHidden(true);
        QVERIFY(layout.sidebarCollapsed());
        QVERIFY(!layout.headerPinned());
        QCOMPARE(f.storage->getText(QStringLiteral("velmo_dashboard_header_pinned")), QStringLiteral("0"));
        // Releasing both forces restores the pinned header and expanded sidebar, and storage reads
        // "1" again.
        layout.forceSidebarCollapsed(false);
        layout.forceHeaderHidden(false);
        QVERIFY(!layout.sidebarCollapsed());
        QVERIFY(layout.headerPinned());
        QCOMPARE(f.storage->getText(QStringLiteral("velmo_dashboard_header_pinned")), QStringLiteral("1"));

        // A stored "0" survives a restart.
        layout.setHeaderPinned(false);
        // A new service over the same storage reads back the stored "0" as unpinned.
        LayoutStateService again(f.storage.get());
        QVERIFY(!again.headerPinned());
    }

    void narrowWindowCollapsesTheSidebar() {
        // Null storage is allowed when only width handling is exercised.
        LayoutStateService layout(nullptr);
        layout.windowWidthChanged(1200);
        QVERIFY(!layout.sidebarCollapsed());
        // 1200 px keeps the sidebar open and 991 px collapses it. Widening back to 1400 px does
        // not reopen it.
        layout.windowWidthChanged(991);
        QVERIFY(layout.sidebarCollapsed());
        layout.windowWidthChanged(1400);
        QVERIFY(layout.sidebarCollapsed());
    }

    void headerDataFillsTheSwitchers() {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        AuthFixture f(server.apiUrl());
        // The auth's company 4 is sent as the company_id query. Counter 12 should be found in the
        // served counters.
        f.auth->setCompanyId(4);
        f.auth->setCounterId(12);
        server.on(
            "GET", QStringLiteral("/pos/settings/header-data"),
            RecordingHttpServer::envelope(QJsonObject{
                {QStringLiteral("companies"),
                 QJsonArray{QJsonObject{{QStringLiteral("id"), 2},
                                        {QStringLiteral("name"), QStringLiteral("Anna Nagar")}},
                            QJsonObject{{QStringLiteral("id"), 8},
                                        {QStringLiteral("company_id"), 4},
                                        {QStringLiteral("name"), QStringLiteral("T. Nagar")}}}},
                {QStringLiteral("counters"), QJsonArray{QJsonValue(), QJsonObject{{QStringLiteral("id"), 11}},
                                                        QJsonObject{{QStringLiteral("id"), 12}}}}}));
        HeaderDataService header(f.auth.get());
        QSignalSpy changed(&header, &HeaderDataService::changed);
        header.load();
        QVERIFY(changed.wait(5000));
        QCOMPARE(server.requests().last().query.queryItemValue(QStringLiteral("company_id")),
                 QStringLiteral("4"));
        QCOMPARE(header.branches().size(), 2);
        // The first branch has no company field, so its id 2 is used. The second carries
        // company_id 4, which matches, so the branch index is 1.
        QCOMPARE(header.currentBranchIndex(), 1);
        QCOMPARE(header.counters().size(), 2); // the null is dropped
        // After the null is dropped, the counters are 11 and 12, so counter 12 is at index 1.
        QCOMPARE(header.currentCounterIndex(), 1);
    }

    void headerDataFailureLeavesTheSwitchersEmpty() {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        AuthFixture f(server.apiUrl());
        server.on("GET", QStringLiteral("/pos/settings/header-data"), RecordingHttpServer::json(500, {}));
        HeaderDataService header(f.auth.get());
        QSignalSpy changed(&header, &HeaderDataService::changed);
        header.load();
        // changed is emitted even when the request fails.
        QVERIFY(changed.wait(5000));
        // With no company set on the auth, the request carries no company_id query item.
        QVERIFY(!server.requests().last().query.hasQueryItem(QStringLiteral("company_id")));
        QVERIFY(header.branches().isEmpty());
        // A failed load leaves no branches and a current index of −1.
        QCOMPARE(header.currentBranchIndex(), -1);
    }

    // Precedence: company_id, then companyId, then company.id, then id, then the given fallback. A
    // string id "9" is read as 9, and a zero company_id is skipped.
    void branchCompanyId_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("company_id") << QJsonObject{{"company_id", 5}, {"companyId", 6}, {"id", 9}}
                                    << qint64(5);
        QTest::newRow("companyId") << QJsonObject{{"companyId", 6}, {"id", 9}} << qint64(6);
        QTest::newRow("company.id") << QJsonObject{{"company", QJsonObject{{"id", 7}}}, {"id", 9}}
                                    << qint64(7);
        QTest::newRow("id") << QJsonObject{{"id", "9"}} << qint64(9);
        QTest::newRow("current company") << QJsonObject{{"name", "x"}} << qint64(3);
        QTest::newRow("zero is not an id") << QJsonObject{{"company_id", 0}, {"id", 9}} << qint64(9);
    }

    void branchCompanyId() {
        QFETCH(QJsonObject, record);
        QFETCH(qint64, expected);
        QCOMPARE(HeaderDataService::companyIdOf(record, 3), expected);
    }

    void switchingBranchStoresTheContextAndRestarts() {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        AuthFixture f(server.apiUrl());
        f.auth->setCompanyId(4);
        f.auth->setCounterId(12);
        f.auth->setTerminalId(30);
        server.on("GET", QStringLiteral("/pos/settings/counters/5"),
                  RecordingHttpServer::envelope(QJsonArray{QJsonObject{{QStringLiteral("id"), 21}}}));
        HeaderDataService header(f.auth.get());
        QSignalSpy restart(&header, &HeaderDataService::restartRequested);
        const QJsonObject branch{{QStringLiteral("id"), 9},
                                 {QStringLiteral("company_id"), 5},
                                 {QStringLiteral("name"), QStringLiteral("Velachery")}};
        // Switching branch stores company 5 and branch 9 on the auth, and the branch object under
        // three storage keys.
        header.switchBranch(branch);
        QCOMPARE(f.auth->getCompanyId(), 5);
        QCOMPARE(f.auth->getBranchId(), 9);
        QCOMPARE(f.auth->getBranch(), branch);
        QCOMPARE(f.storage->getItem(QStringLiteral("active_company")).toObject(), branch);
        QCOMPARE(f.storage->getNumber(QStringLiteral("selectedCompanyId")), 5);
        QCOMPARE(f.storage->getItem(QStringLiteral("selectedCompany")).toObject(), branch);
        // Changing company clears the terminal id to 0.
        QCOMPARE(f.auth->getTerminalId(), 0); // another company: a new counter session
        // By the time restartRequested arrives, the counters for company 5 hold the one served
        // counter, and the counter id is reset to 0.
        QVERIFY(restart.wait(5000));
        QCOMPARE(header.counters().size(), 1);
        // Counter 12 belongs to the old company; the context dialog asks again after the restart.
        QCOMPARE(f.auth->getCounterId(), 0);
    }

    void switchingCounterStoresItAndRestarts() {
        AuthFixture f;
        HeaderDataService header(f.auth.get());
        QSignalSpy restart(&header, &HeaderDataService::restartRequested);
        const QJsonObject counter{{QStringLiteral("id"), 21},
                                  {QStringLiteral("name"), QStringLiteral("Counter 2")}};
        // A counter switch emits restartRequested synchronously, with no wait needed, and stores
        // both the id and the object.
        header.switchCounter(counter);
        QCOMPARE(restart.size(), 1);
        QCOMPARE(f.auth->getCounterId(), 21);
        QCOMPARE(f.auth->getCounter(), counter);
        QCOMPARE(f.storage->getNumber(QStringLiteral("selectedCounterId")), 21);
        QCOMPARE(f.storage->getItem(QStringLiteral("selectedCounter")).toObject(), counter);
    }

    void fontSize_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("size");
        QTest::newRow("absent") << "" << 100;
        QTest::newRow("115") << "115" << 115;
        QTest::newRow("150") << "150" << 150;
        // Only listed sizes are accepted: 115 and 150 are kept, while 120, a non-number and an
        // absent value all give 100.
        QTest::newRow("not an option") << "120" << 100;
        QTest::newRow("not a number") << "big" << 100;
    }

    void fontSize() {
        QFETCH(QString, stored);
        QFETCH(int, size);
        AuthFixture f;
        if (!stored.isEmpty())
            f.storage->setText(QStringLiteral("app_font_size"), stored);
        QCOMPARE(storedFontSize(f.storage.get()), size);
        // 130 is stored as text. 999 is refused, leaving 130 in place.
        storeFontSize(f.storage.get(), 130);
        QCOMPARE(f.storage->getText(QStringLiteral("app_font_size")), QStringLiteral("130"));
        storeFontSize(f.storage.get(), 999); // refused
        QCOMPARE(storedFontSize(f.storage.get()), 130);
    }

    void shiftOpenedAt_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        // A time of day drops its fraction and keeps seconds. Full date-times, with either "T" or
        // a blank separator, show hours and minutes only.
        QTest::newRow("time of day") << "09:30:15.000000"
                                     << "09:30:15";
        QTest::newRow("local date-time") << "2026-12-15T14:05:00"
                                         << "14:05";
        QTest::newRow("date and time with a blank") << "2026-12-15 08:45:00"
                                                    << "08:45";
        // Text that cannot be read as a time is shown unchanged, and empty stays empty.
        QTest::newRow("unreadable") << "yesterday"
                                    << "yesterday";
    }

    void shiftOpenedAt() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(formatShiftOpenedAt(value), shown);
    }
};

QTEST_GUILESS_MAIN(TestShellServices)
#include "tst_shellservices.moc"
