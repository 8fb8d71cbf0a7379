// The report dialog (period, format, columns, how it closes) and the launcher end to end against
// the demo server: the request it sends, the file it saves, the table it shows and the failures it
// puts into words.
#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/views/theme.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/withloadingandalert.h"
#include "demoserver.h"
#include "reporting/reportservice.h"
#include "reporting/views/reportdialog.h"
#include "reporting/views/reportlauncher.h"
#include "seed.h"
#include "uidriver.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::reporting;
using velmo::core::ApiRequest;
using velmo::core::ApiResult;
using velmo::widgets::DialogSeams;

namespace {

// A fixed UTC instant given to the demo server's clock, so the period ranges checked in
// serverAppliesThePeriodToTheDateColumn are known in advance.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);

// The customers definition that most dialog tests use; they expect it to offer 13 fields, all
// selected at the start.
ReportDefinition customers() {
    return definitionFor(QStringLiteral("customers"))->definition;
}

// Flattens fields to their keys so a selection can be compared, in order, with the definition's
// offered fields.
QStringList keysOf(const QVector<ReportField> &fields) {
    QStringList keys;
    for (const ReportField &field : fields)
        keys << field.key;
    return keys;
}

// The messages of the notices the global center currently shows, so a test can check that a
// failure reached the user.
QStringList notices() {
    QStringList texts;
    for (const auto &notice : velmo::core::NotificationCenter::instance()->visible())
        texts << notice.message;
    return texts;
}

// English or Tamil for the screenshots: the merged tables with the texts still waiting to be merged.
void useLanguage(const QString &code) {
    // Static, so the service outlives this call: it is installed as the global language instance
    // and stays in use until screens() clears that instance.
    static velmo::core::LanguageService service(nullptr);
    // A missing or unreadable file gives an empty object, so a language without a base table still
    // gets its pending texts.
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    const QJsonObject pending = read(QStringLiteral(VELMO_SOURCE_DIR "/assets/i18n/pending/report.json"));
    // For each language the pending texts are inserted over the base table, so a pending key
    // replaces a base key of the same name.
    for (const char *language : {"en", "ta"}) {
        QJsonObject table = read(QStringLiteral(VELMO_SOURCE_DIR "/assets/i18n/") + QLatin1String(language) +
                                 QStringLiteral(".json"));
        const QJsonObject waiting = pending.value(QLatin1String(language)).toObject();
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            table.insert(it.key(), it.value());
        service.setTable(QLatin1String(language), table);
    }
    velmo::core::LanguageService::setInstance(&service);
    service.setLanguage(code);
}

} // namespace

// End-to-end view tests against a demo server started once in initTestCase, with an ApiClient
// logged in as the owner, the global notification center replaced by a member, and save dialogs
// answered through DialogSeams.
class TestReportViews : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Parented to the test object and deleted in cleanupTestCase, after the client that talks to
    // it has been reset.
    velmo::demo::DemoServer *m_server = nullptr;
    QNetworkAccessManager m_network;
    // Held by unique_ptr so cleanupTestCase can destroy the client before the server goes away.
    std::unique_ptr<velmo::core::ApiClient> m_api;
    // Filled from the login reply; the provider lambda returns it by value on each call, so every
    // later request carries the token, tenant and company.
    velmo::core::RequestCredentials m_credentials;
    // Installed as the global center in initTestCase, so notices() and cleanup() see what the
    // views post.
    velmo::core::NotificationCenter m_notices;
    QStringList m_suggested; // names the save dialog was offered

    // Blocks on a request through the test helper for at most 30 seconds.
    ApiResult wait(ApiRequest *request) { return velmo::test::resultOf(request, 30000); }

    // The save dialog answers with a file in the scratch folder (or cancels when `folder` is empty).
    void answerSaveWith(const QString &folder) {
        // Cleared on every arming, so a test sees only the names offered after its own call.
        m_suggested.clear();
        // The replacement save dialog records the suggested name and answers with
        // folder/suggested, or with an empty path to stand for cancelling; the folder is not
        // checked, so a missing one reaches the file writer.
        DialogSeams::setSaveFile([this, folder](QWidget *, const QString &, const QString &suggested,
                                                const QString &, DialogSeams::PathAnswer answer) {
            m_suggested << suggested;
            answer(folder.isEmpty() ? QString() : folder + QLatin1Char('/') + suggested);
        });
    }

    // The dialog a launcher opened, generated with `format` and `period`.
    static void confirm(ReportDialog *dialog, const QString &format, const QString &period) {
        // Format and period are clicked before generate, because generating closes the dialog with
        // whatever choices are current at that moment.
        dialog->formatButton(format)->click();
        dialog->periodButton(period)->click();
        dialog->generateButton()->click();
    }

private Q_SLOTS:
    void initTestCase() {
        // Registered so both types can travel inside QVariant, which the signal spies need to read
        // closedWith and request results.
        qRegisterMetaType<ApiResult>();
        qRegisterMetaType<ReportDialogResult>();
        velmo::core::theme::apply(*qApp);
        velmo::core::NotificationCenter::setInstance(&m_notices);
        m_server = new velmo::demo::DemoServer(this);
        // Set before start, so the server's date-relative behaviour follows kNow instead of the
        // wall clock.
        m_server->setClock([] { return kNow; });
        velmo::demo::DemoServerOptions options;
        // Gives the products csv export enough rows for the line count checked in
        // launcherSavesTheServersFile.
        options.products = 120;
        QString error;
        QVERIFY2(m_server->start(options, &error), qPrintable(error));
        m_api = std::make_unique<velmo::core::ApiClient>(m_server->apiUrl().toString(), &m_network);
        m_api->setCredentialsProvider([this] { return m_credentials; });
        QString password;
        // Takes the owner's demo password; if no owner account exists it stays empty and the login
        // check below fails.
        for (const auto &account : velmo::demo::demoAccounts()) {
            if (account.username == QLatin1String("owner"))
                password = account.password;
        }
        // A short-lived owner for the login request; wait() returns before it leaves scope.
        QObject owner;
        const ApiResult login =
            wait(m_api->post(QStringLiteral("/auth/login"),
                             QJsonObject{{QStringLiteral("login_value"), QStringLiteral("owner")},
                                         {QStringLiteral("password"), password}},
                             &owner));
        QVERIFY2(login.ok, qPrintable(login.failureText()));
        // The token sits at the top of the login data and tenant and company inside its user
        // object; all three go into m_credentials for every later call.
        const QJsonObject user = login.data.toObject().value(QStringLiteral("user")).toObject();
        m_credentials.token = login.data.toObject().value(QStringLiteral("token")).toString();
        m_credentials.tenantId = user.value(QStringLiteral("tenant_id")).toInteger();
        m_credentials.companyId = user.value(QStringLiteral("company_id")).toInteger();
        // The report views reach the server through the global services, so this pointer must be
        // set before any launchReport call and cleared before the client is destroyed.
        velmo::core::services().api = m_api.get();
    }

    // Restores the real dialogs and dismisses every visible notice, so one test's seam or messages
    // do not carry into the next.
    void cleanup() {
        DialogSeams::resetAll();
        for (const auto &notice : m_notices.visible())
            m_notices.dismiss(notice.id);
    }

    void cleanupTestCase() {
        // Teardown runs in reverse: the global pointer and notice center are cleared first, then
        // the client, then the server.
        velmo::core::services().api = nullptr;
        velmo::core::NotificationCenter::setInstance(nullptr);
        m_api.reset();
        delete m_server;
    }

    // The count label reads selected over offered; with all 13 customer fields selected it shows
    // "13 / 13".
    void dialogStartsWithDefaultsAndEveryOfferedField() {
        ReportDialog dialog(customers());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Generate Customer Report"));
        QCOMPARE(dialog.width(), 650);
        const ReportDialogResult result = dialog.currentResult();
        QCOMPARE(result.filters.period, QStringLiteral("daily"));
        QCOMPARE(result.filters.format, QStringLiteral("pdf"));
        QCOMPARE(keysOf(result.selectedFields), keysOf(customers().availableFields));
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("13 / 13"));
        // The custom range stays hidden until the custom period is chosen.
        QVERIFY(!dialog.customRange()->isVisibleTo(&dialog));
        QVERIFY(dialog.periodButton(QStringLiteral("daily"))->isChecked());
        // Only the chosen format shows its check label, looked up by the object name
        // "reportFormatCheck_" plus the format.
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("reportFormatCheck_pdf"))->isVisibleTo(&dialog));
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("reportFormatCheck_csv"))->isVisibleTo(&dialog));

        // A field its definition leaves unselected starts unselected.
        ReportDefinition roster = definitionFor(QStringLiteral("pharmacist_roster"))->definition;
        ReportDialog rosterDialog(roster);
        QVERIFY(!rosterDialog.fieldChip(QStringLiteral("remarks"))->isChecked());
        QVERIFY(!keysOf(rosterDialog.currentResult().selectedFields).contains(QStringLiteral("remarks")));
        // The roster offers 8 fields and remarks starts unchecked, so 7 are counted and remarks is
        // missing from the result.
        QCOMPARE(rosterDialog.countLabel()->text(), QStringLiteral("7 / 8"));
    }

    // The result is read back from the dialog's widgets and turned into a request body, so this
    // covers the path from clicks to what the server receives.
    void dialogChoicesMakeTheResult() {
        ReportDialog dialog(customers());
        dialog.periodButton(QStringLiteral("custom"))->click();
        QVERIFY(dialog.customRange()->isVisibleTo(&dialog));
        dialog.fromEdit()->setDate(QDate(2026, 3, 1));
        dialog.toEdit()->setDate(QDate(2026, 3, 31));
        dialog.formatButton(QStringLiteral("csv"))->click();
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("reportFormatCheck_csv"))->isVisibleTo(&dialog));
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("reportFormatCheck_pdf"))->isVisibleTo(&dialog));
        // Deselecting every field leaves an empty selection and a "0 / 13" count; the logic tests
        // show such a selection still makes a request.
        dialog.deselectAllButton()->click();
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("0 / 13"));
        QVERIFY(dialog.currentResult().selectedFields.isEmpty());
        // Chosen out of order, sent in the order offered.
        dialog.fieldChip(QStringLiteral("email"))->click();
        dialog.fieldChip(QStringLiteral("id"))->click();
        dialog.fieldChip(QStringLiteral("phone"))->click();
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("3 / 13"));
        const QJsonObject body = reportRequestBody(QStringLiteral("customers"), dialog.currentResult());
        QCOMPARE(body.value(QStringLiteral("period")).toString(), QStringLiteral("custom"));
        QCOMPARE(body.value(QStringLiteral("format")).toString(), QStringLiteral("csv"));
        QCOMPARE(body.value(QStringLiteral("from")).toString(), QStringLiteral("2026-03-01"));
        QCOMPARE(body.value(QStringLiteral("to")).toString(), QStringLiteral("2026-03-31"));
        QStringList sent;
        for (const QJsonValue &field : body.value(QStringLiteral("fields")).toArray())
            sent << field.toObject().value(QStringLiteral("key")).toString();
        // Clicked as email, id, phone but sent as id, phone, email: the request follows the
        // definition's order, not the click order.
        QCOMPARE(sent, (QStringList{"id", "phone", "email"}));
        dialog.selectAllButton()->click();
        // Select all brings back every one of the 13 fields.
        QCOMPARE(dialog.currentResult().selectedFields.size(), 13);
    }

    void dialogCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("success");
        QTest::newRow("generate") << "generate" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("escape") << "escape" << false;
    }

    // closedWith must fire exactly once however the dialog closes; only generate reports success
    // and carries the excel format chosen just before.
    void dialogCloses() {
        QFETCH(QString, how);
        QWidget host;
        host.show();
        // Heap-allocated with WA_DeleteOnClose, so closing deletes it; the result is read from the
        // spy's copy of the signal arguments, not from the dialog.
        auto *dialog = new ReportDialog(customers(), &host);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy closed(dialog, &ReportDialog::closedWith);
        dialog->open();
        // Waits until the window is exposed before clicking and sending Escape.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->formatButton(QStringLiteral("excel"))->click();
        if (how == QLatin1String("generate"))
            dialog->generateButton()->click();
        else if (how == QLatin1String("cancel"))
            dialog->findChild<QPushButton *>(QStringLiteral("reportCancel"))->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        const auto result = closed.first().first().value<ReportDialogResult>();
        QTEST(result.success, "success");
        if (result.success)
            QCOMPARE(result.filters.format, QStringLiteral("excel"));
    }

    // A reversed custom range keeps the dialog open, emits nothing and shows a problem text;
    // making both ends the same day is then accepted and closes it with success.
    void reversedRangeIsRefusedAndTheDialogStays() {
        ReportDialog dialog(customers());
        QSignalSpy closed(&dialog, &ReportDialog::closedWith);
        dialog.open();
        dialog.periodButton(QStringLiteral("custom"))->click();
        dialog.fromEdit()->setDate(QDate(2026, 5, 2));
        dialog.toEdit()->setDate(QDate(2026, 5, 1));
        dialog.generateButton()->click();
        QCOMPARE(closed.size(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.problemText(), QStringLiteral("The From Date must not be after the To Date."));
        // Same day at both ends is a valid range.
        dialog.toEdit()->setDate(QDate(2026, 5, 2));
        dialog.generateButton()->click();
        QCOMPARE(closed.size(), 1);
        QVERIFY(closed.first().first().value<ReportDialogResult>().success);
    }

    // A default-constructed definition gives the fallback title, no count label at all (a null
    // pointer) and no selected fields.
    void aDefinitionWithoutFieldsHasNoColumnSection() {
        ReportDefinition bare;
        ReportDialog dialog(bare);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Generate Report"));
        QVERIFY(!dialog.countLabel());
        QVERIFY(dialog.currentResult().selectedFields.isEmpty());
    }

    // Each row gives a list key, a format, the extension the saved name must end with and the
    // leading bytes the saved file must start with.
    void launcherSavesTheServersFile_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("products as csv") << "products"
                                         << "csv"
                                         << "csv" << QByteArray("\xEF\xBB\xBFProduct ID,Product Name");
        QTest::newRow("stock list as excel") << "stock-list"
                                             << "excel"
                                             << "xlsx" << QByteArray("PK\x03\x04");
        QTest::newRow("doctors as pdf") << "doctors"
                                        << "pdf"
                                        << "pdf" << QByteArray("%PDF-1.4");
    }

    // launchReport returns at once, leaving a ReportLauncher and an open dialog under host;
    // confirming makes the launcher busy, the server's file goes through the save seam into the
    // scratch folder, saved carries the path, and the launcher then removes itself.
    void launcherSavesTheServersFile() {
        QFETCH(QString, key);
        QFETCH(QString, format);
        QTemporaryDir out;
        answerSaveWith(out.path());
        QWidget host;
        host.show();
        launchReport(&host, key);
        auto *launcher = host.findChild<ReportLauncher *>();
        QVERIFY(launcher);
        QSignalSpy saved(launcher, &ReportLauncher::saved);
        QSignalSpy failed(launcher, &ReportLauncher::failed);
        auto *dialog = host.findChild<ReportDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // Opened with open(): window-modal, and launchReport has already returned.
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        confirm(dialog, format, QStringLiteral("yearly"));
        // While the request runs the launcher is busy and the shared busy state shows a message
        // naming the list key.
        QVERIFY(launcher->isBusy());
        QCOMPARE(velmo::widgets::BusyState::instance()->message(),
                 QStringLiteral("Generating %1 report, please wait...").arg(key));
        // On a timeout the first failed text, if any, becomes the failure message.
        QVERIFY2(saved.wait(30000),
                 qPrintable(failed.isEmpty() ? QString() : failed.first().first().toString()));
        // The busy state is cleared by the time saved is emitted.
        QVERIFY(!velmo::widgets::BusyState::instance()->isLoading());
        const QString path = saved.first().first().toString();
        QFETCH(QString, extension);
        // Only the first digit of the timestamp's year is pinned, so the check does not depend on
        // the moment the name was made.
        QVERIFY(QFileInfo(path).fileName().startsWith(key + QStringLiteral("-report-2")));
        QVERIFY(path.endsWith(QLatin1Char('.') + extension));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QFETCH(QByteArray, starts);
        // On a mismatch the first 60 bytes of the file are printed.
        QVERIFY2(bytes.startsWith(starts), bytes.left(60).constData());
        // Only the products row uses csv, so the header compared is the products captions: 14 of
        // them in offered order, matching that definition's field count.
        if (format == QLatin1String("csv")) {
            const QList<QByteArray> lines = bytes.split('\n');
            QCOMPARE(lines.first().trimmed(),
                     QByteArray("\xEF\xBB\xBFProduct ID,Product Name,Generic Name,Manufacturer,"
                                "Product Type,Base Unit,Pack Type,Pack Size,Pack Size "
                                "Label,Description,Prescription Required,Discontinued,HSN "
                                "Code,GST %"));
            QVERIFY(lines.size() > 20);
        }
        // A saved pdf must also end with the end-of-file marker and a newline.
        if (format == QLatin1String("pdf"))
            QVERIFY(bytes.endsWith("%%EOF\n"));
        // Polls until the launcher is gone from host after a successful save.
        QTRY_VERIFY(!host.findChild<ReportLauncher *>());
    }

    // The table format saves nothing: tableShown carries the rows as a JSON array and a table
    // named "reportTable" appears under host.
    void tableFormatShowsTheRows() {
        QWidget host;
        host.show();
        launchReport(&host, QStringLiteral("categories"));
        auto *launcher = host.findChild<ReportLauncher *>();
        QSignalSpy shown(launcher, &ReportLauncher::tableShown);
        auto *dialog = host.findChild<ReportDialog *>();
        dialog->deselectAllButton()->click();
        dialog->fieldChip(QStringLiteral("name"))->click();
        dialog->fieldChip(QStringLiteral("gst_percent"))->click();
        confirm(dialog, QStringLiteral("table"), QStringLiteral("monthly"));
        QVERIFY(shown.wait(30000));
        const QJsonArray rows = shown.first().first().toJsonArray();
        QVERIFY(rows.size() > 3);
        // QJsonObject::keys() is sorted, so gst_percent comes before name here; this checks that
        // each row holds only the two chosen keys, not their order.
        QCOMPARE(rows.first().toObject().keys(), (QStringList{"gst_percent", "name"}));
        auto *table = host.findChild<QTableWidget *>(QStringLiteral("reportTable"));
        QVERIFY(table);
        QCOMPARE(table->rowCount(), rows.size());
        // Columns in the order offered, under the definition's captions.
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Category Name"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("GST Percent"));
    }

    // A server refusal must reach the user in words: failed carries the server's message, a notice
    // shows the same text, nothing is saved and the busy state is cleared.
    void failuresAreShownInWords() {
        QTemporaryDir out;
        answerSaveWith(out.path());
        QWidget host;
        host.show();
        // A module the demo server does not report on: the server's message reaches the user.
        launchReport(&host, QStringLiteral("purchase_invoices"));
        auto *launcher = host.findChild<ReportLauncher *>();
        QSignalSpy failed(launcher, &ReportLauncher::failed);
        QSignalSpy saved(launcher, &ReportLauncher::saved);
        confirm(host.findChild<ReportDialog *>(), QStringLiteral("pdf"), QStringLiteral("daily"));
        QVERIFY(failed.wait(30000));
        const QString text =
            QStringLiteral("The purchase_invoices report is not available on the demo server.");
        QCOMPARE(failed.first().first().toString(), text);
        QVERIFY(notices().contains(text));
        QVERIFY(saved.isEmpty());
        // No name was offered to the save dialog, so a refused request never reaches the save
        // step.
        QVERIFY(m_suggested.isEmpty());
        QVERIFY(!velmo::widgets::BusyState::instance()->isLoading());

        // A list without a report definition says so and opens nothing.
        launchReport(&host, QStringLiteral("no_such_list"));
        // An unknown list posts a notice, and no dialog is left under host.
        QVERIFY(notices().contains(QStringLiteral("No report is available for this list.")));
        QTRY_VERIFY(!host.findChild<ReportDialog *>());
    }

    // The save seam answers with a path inside a folder that does not exist in the scratch
    // directory, so writing the file fails and failed reports the path.
    void aFileThatCannotBeWrittenIsReported() {
        QWidget host;
        host.show();
        answerSaveWith(m_dir.filePath(QStringLiteral("missing/folder")));
        launchReport(&host, QStringLiteral("doctors"));
        auto *launcher = host.findChild<ReportLauncher *>();
        QSignalSpy failed(launcher, &ReportLauncher::failed);
        confirm(host.findChild<ReportDialog *>(), QStringLiteral("csv"), QStringLiteral("yearly"));
        QVERIFY(failed.wait(30000));
        QVERIFY(failed.first().first().toString().startsWith(
            QStringLiteral("The report could not be saved to ")));
    }

    // Rejecting the dialog ends the launcher at once without sending a request; cancelling the
    // save dialog ends it after the request without a saved signal.
    void cancellingTheDialogOrTheSaveSendsOrSavesNothing() {
        QWidget host;
        host.show();
        answerSaveWith(QString());
        launchReport(&host, QStringLiteral("doctors"));
        auto *launcher = host.findChild<ReportLauncher *>();
        QSignalSpy done(launcher, &ReportLauncher::done);
        host.findChild<ReportDialog *>()->reject();
        // done is emitted synchronously by reject(), before any event loop runs.
        QCOMPARE(done.size(), 1);
        QVERIFY(!launcher->isBusy());
        QTRY_VERIFY(!host.findChild<ReportLauncher *>());

        launchReport(&host, QStringLiteral("doctors"));
        launcher = host.findChild<ReportLauncher *>();
        QSignalSpy done2(launcher, &ReportLauncher::done);
        QSignalSpy saved(launcher, &ReportLauncher::saved);
        confirm(host.findChild<ReportDialog *>(), QStringLiteral("csv"), QStringLiteral("daily"));
        QVERIFY(done2.wait(30000));
        // The seam was armed once before both launches; the first run never reached the save step,
        // so the single suggestion comes from the second run.
        QCOMPARE(m_suggested.size(), 1);
        QVERIFY(saved.isEmpty());
    }

    // Each row sends a period and expects the server's date window around kNow: the same day for
    // daily, Monday to Sunday for weekly, the whole month or year for monthly and yearly, and the
    // given ends for custom.
    void serverAppliesThePeriodToTheDateColumn_data() {
        QTest::addColumn<QJsonObject>("filters");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("daily") << QJsonObject{{"period", "daily"}} << "2026-12-15"
                               << "2026-12-15";
        QTest::newRow("weekly from monday") << QJsonObject{{"period", "weekly"}} << "2026-12-14"
                                            << "2026-12-20";
        QTest::newRow("monthly") << QJsonObject{{"period", "monthly"}} << "2026-12-01"
                                 << "2026-12-31";
        QTest::newRow("yearly") << QJsonObject{{"period", "yearly"}} << "2026-01-01"
                                << "2026-12-31";
        QTest::newRow("custom") << QJsonObject{{"period", "custom"},
                                               {"from", "2025-06-01"},
                                               {"to", "2025-09-30"}}
                                << "2025-06-01"
                                << "2025-09-30";
    }

    // The row count inside the period is compared with a count made locally from an unfiltered
    // request, and every returned row must fall inside the window and carry only the two requested
    // keys.
    void serverAppliesThePeriodToTheDateColumn() {
        QFETCH(QJsonObject, filters);
        QFETCH(QString, from);
        QFETCH(QString, to);
        ReportService service(m_api.get());
        QJsonObject body = filters;
        body.insert(QStringLiteral("module"), QStringLiteral("doctors"));
        body.insert(QStringLiteral("format"), QStringLiteral("json"));
        body.insert(QStringLiteral("fields"),
                    QJsonArray{QJsonObject{{"key", "name"}, {"label", "Doctor Name"}},
                               QJsonObject{{"key", "created_at"}, {"label", "Joined Date"}}});
        QObject owner;
        const ApiResult inPeriod = wait(service.generateReport(QStringLiteral("doctors"), body, &owner));
        QVERIFY2(inPeriod.success(), qPrintable(inPeriod.failureText()));
        // A custom period with both ends removed serves as the unfiltered baseline the expected
        // count is made from.
        body.insert(QStringLiteral("period"), QStringLiteral("custom"));
        body.remove(QStringLiteral("from"));
        body.remove(QStringLiteral("to"));
        const ApiResult everything = wait(service.generateReport(QStringLiteral("doctors"), body, &owner));
        const QJsonArray rows = inPeriod.list();
        int expected = 0;
        for (const QJsonValue &row : everything.list()) {
            // Dates in year-month-day form compare correctly as strings, so the first ten
            // characters of created_at are range-checked with plain string comparison.
            const QString day = row.toObject().value(QStringLiteral("created_at")).toString().left(10);
            expected += (day >= from && day <= to) ? 1 : 0;
        }
        QCOMPARE(rows.size(), expected);
        for (const QJsonValue &row : rows) {
            const QJsonObject record = row.toObject();
            QCOMPARE(record.keys(), (QStringList{"created_at", "name"}));
            const QString day = record.value(QStringLiteral("created_at")).toString().left(10);
            QVERIFY2(day >= from && day <= to, qPrintable(day));
        }
    }

    // Renders the products and purchase returns dialogs and the doctors table in English and
    // Tamil; it is skipped unless VELMO_SHOTS is set.
    void screens() {
        if (qEnvironmentVariableIsEmpty("VELMO_SHOTS"))
            QSKIP("set VELMO_SHOTS to a folder to render the report dialog");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ta")}) {
            useLanguage(language);
            ReportDialog products(definitionFor(QStringLiteral("products"))->definition);
            products.show();
            velmo::test::screenshot(&products, QStringLiteral("report-dialog-products-%1.png").arg(language));
            ReportDialog batches(definitionFor(QStringLiteral("purchase_returns"))->definition);
            // A custom period, the excel format and one toggled chip give the second screenshot a
            // state other than the defaults.
            batches.periodButton(QStringLiteral("custom"))->click();
            batches.formatButton(QStringLiteral("excel"))->click();
            batches.fieldChip(QStringLiteral("id"))->click();
            batches.show();
            velmo::test::screenshot(
                &batches, QStringLiteral("report-dialog-purchase-returns-custom-%1.png").arg(language));

            QWidget host;
            host.resize(1000, 600);
            host.show();
            launchReport(&host, QStringLiteral("doctors"));
            auto *launcher = host.findChild<ReportLauncher *>();
            QSignalSpy shown(launcher, &ReportLauncher::tableShown);
            confirm(host.findChild<ReportDialog *>(), QStringLiteral("table"), QStringLiteral("yearly"));
            QVERIFY(shown.wait(30000));
            // The table appears in a dialog named "reportTableDialog" under host, and that dialog
            // is what gets captured.
            QDialog *table = host.findChild<QDialog *>(QStringLiteral("reportTableDialog"));
            QVERIFY(table);
            velmo::test::screenshot(table, QStringLiteral("report-table-doctors-%1.png").arg(language));
        }
        // Clears the global language instance so later tests stop using the static service
        // installed by useLanguage.
        velmo::core::LanguageService::setInstance(nullptr);
    }

    // The server checks the range itself, without the dialog: a reversed custom range gives status
    // 422, and readReportAnswer treats it as a failure.
    void serverRefusesAReversedRange() {
        ReportService service(m_api.get());
        QObject owner;
        const ApiResult answer = wait(service.generateReport(
            QStringLiteral("doctors"),
            QJsonObject{
                {"period", "custom"}, {"from", "2026-05-02"}, {"to", "2026-05-01"}, {"format", "csv"}},
            &owner));
        QCOMPARE(answer.status, 422);
        QVERIFY(!readReportAnswer(answer).ok);
    }
};

// Needs a full application object, because these tests show widgets and send key clicks.
QTEST_MAIN(TestReportViews)
#include "tst_reportviews.moc"
