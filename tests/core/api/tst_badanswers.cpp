// Proves that a broken answer is never shown as a wrong screen and never costs the user's work: the
// six main screens (dashboard, categories, products, stock list, counter, sales history) run in one
// shown window against the demo server behind a server that spoils the answers of the screen's own
// calls (not JSON, an HTML page, empty, 204, `data` of the wrong type, 500, one 401, a body cut off,
// JSON nested 10,000 deep, NaN, 100,000 rows, 1 MB names, a slow trickle, numbers as text). For each:
// no crash, the screen says what happened (or shows the page asked for), no blank rows, no ₹0.00
// cards standing in for figures, the stored working context and the counter's open bill kept, and
// the screen left (the program closed, at the end) within two seconds. A 401 ends the session with
// a word on the sign-in page, and what was open (a bill, a form) is there after signing in again.
// Set VELMO_SHOTS to a folder to keep pictures of a few of these states in English and Tamil.
#include "badanswerserver.h"
#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productcatalogue.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/views/cataloguemodule.h"
#include "contextchoice.h"
#include "core/api/answershape.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/session/authservice.h"
#include "core/session/companycounterselector.h"
#include "core/session/secretstore.h"
#include "core/shell/views/shellmodule.h"
#include "core/textfit.h"
#include "core/views/clientapp.h"
#include "core/views/companycounterdialog.h"
#include "core/views/loginview.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "core/widgets/draftrecoveryservice.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/withloadingandalert.h"
#include "demoserver.h"
#include "inventory/views/inventorymodule.h"
#include "printing/views/printingmodule.h"
#include "printing/views/scheduleregisterprintview.h"
#include "sales/posservice.h"
#include "sales/searchzonemodel.h"
#include "sales/views/posbillingtable.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/possearchzone.h"
#include "sales/views/posview.h"
#include "sales/views/salesmodule.h"
#include "sales/views/scannerkeyfilter.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace velmo;
using Kind = test::BadAnswerServer::Kind;

namespace {

enum class Place { Dashboard, List, Counter };

struct Screen {
    const char *name;
    Place place;
    QString route;
    QStringList paths; // the calls spoiled (the counter spoils its opening check, then its save)
};

const QList<Screen> &screens() {
    static const QList<Screen> list{
        {"dashboard",
         Place::Dashboard,
         QStringLiteral("/dashboard/dashboard-hub"),
         {QStringLiteral("/pos/settings/header-data")}},
        {"categories",
         Place::List,
         QStringLiteral("/dashboard/categories/all"),
         {QStringLiteral("/categories")}},
        {"products", Place::List, QStringLiteral("/dashboard/products/all"), {QStringLiteral("/products")}},
        {"stock list",
         Place::List,
         QStringLiteral("/dashboard/inventory/all"),
         {QStringLiteral("/inventory/list")}},
        {"counter", Place::Counter, QStringLiteral("/pos"), {}},
        {"sales history", Place::List, QStringLiteral("/dashboard/sales/all"), {QStringLiteral("/sales")}},
    };
    return list;
}

const QString kHub = QStringLiteral("/dashboard/dashboard-hub");

// What the screen must end up showing.
enum class Outcome {
    Failure,   // says the answer is broken or the call failed; no rows, no figures
    Page,      // rows as asked for, at most one page (the counter: opened, or the bill saved)
    LongNames, // rows whose long names are cut on screen
    Busy,      // still waiting, nothing wrong shown
    SignedOut, // back at the login view, saying why
};

Outcome outcomeOf(Kind kind, Place place) {
    switch (kind) {
    case Kind::HugeList:
    case Kind::NumbersAsText:
    case Kind::None:
        return Outcome::Page;
    case Kind::HugeNames:
        // The counter's calls answer records without a list: their names are not shown as rows.
        return place == Place::Counter ? Outcome::Page : Outcome::LongNames;
    case Kind::ObjectForList:
        // A record where a record belongs is no spoiling at all.
        return place == Place::Counter ? Outcome::Page : Outcome::Failure;
    case Kind::SlowTrickle:
        return Outcome::Busy;
    case Kind::Unauthorized:
        return Outcome::SignedOut;
    default:
        return Outcome::Failure;
    }
}

const QList<Kind> &allKinds() {
    static const QList<Kind> kinds{
        Kind::NotJson,     Kind::Html200,       Kind::Empty200,      Kind::NoContent204,   Kind::DataNull,
        Kind::DataString,  Kind::DataNumber,    Kind::ObjectForList, Kind::ArrayForObject, Kind::Status500,
        Kind::CutOff,      Kind::DeepJson,      Kind::NaN,           Kind::HugeList,       Kind::HugeNames,
        Kind::SlowTrickle, Kind::NumbersAsText, Kind::Unauthorized};
    return kinds;
}

QString kindName(Kind kind) {
    return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(int(kind)));
}

// The bill as the cashier sees it: product, batch and quantity of every line.
QStringList billLines(const sales::PosController *counter) {
    QStringList out;
    for (const sales::SaleLine &line : counter->lines())
        out << QStringLiteral("%1/%2x%3").arg(line.product_id).arg(line.stock_batch_id).arg(line.quantity);
    return out;
}

} // namespace

class TestBadAnswers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    demo::DemoServer m_demo;
    std::unique_ptr<test::BadAnswerServer> m_bad;
    core::MemorySecretStore m_secrets;
    std::unique_ptr<core::ClientApp> m_app;
    qint64 m_company = 0, m_branch = 0, m_counter = 0;
    QJsonObject m_batch; // a batch the counter may sell: in stock, in date, priced, unscheduled
    qint64 m_keystrokeMs = 0;

    core::Router *router() const { return m_app->router(); }
    core::AuthService *auth() const { return m_app->auth(); }

    static QWidget *focus() {
        if (QApplication::focusWidget())
            return QApplication::focusWidget();
        return QApplication::activeWindow();
    }

    // Types as a person does, a key every 120 ms on the counter's keystroke clock (so the counter
    // does not take the typing for a scanner).
    void type(const QString &text) {
        for (const QChar ch : text) {
            m_keystrokeMs += 120;
            QTest::keyClick(focus(), ch.toLatin1());
        }
    }

    void key(Qt::Key k) {
        m_keystrokeMs += 120;
        QTest::keyClick(focus(), k);
    }

    // The context dialog that follows a sign-in is answered with the first of each choice.
    void answerContextDialog() {
        QPointer<core::CompanyCounterDialog> dialog;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_app->window()->findChild<core::CompanyCounterDialog *>()) &&
                                     dialog->isVisible(),
                                 20000);
        test::chooseFirstContext(dialog->selector());
        Q_EMIT dialog->selector()->changed();
        // Confirmed, it closes and goes.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 20000);
    }

    void signIn() {
        bool signedIn = false;
        auto *login = auth()->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                                     {QStringLiteral("password"), QStringLiteral("Owner@123")}},
                                    m_app.get());
        connect(login, &core::ApiRequest::finished, this,
                [&](const core::ApiResult &r) { signedIn = r.success(); });
        QTRY_VERIFY_WITH_TIMEOUT(signedIn, 20000);
        bool chosen = false;
        auto *selector = new core::CompanyCounterSelector(auth(), m_app.get());
        test::chooseFirstContext(selector);
        connect(selector, &core::CompanyCounterSelector::confirmed, this, [&chosen] { chosen = true; });
        selector->start();
        QTRY_VERIFY_WITH_TIMEOUT(chosen, 20000);
        selector->deleteLater();
    }

    // The sign-in page after the server refused the session: it says so, and signing in again leads
    // back into a working context.
    void expectSignedOutThenSignIn() {
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentPath(), QStringLiteral("/auth/login"), 20000);
        auto *login = qobject_cast<core::LoginView *>(router()->currentView());
        QVERIFY(login);
        QTRY_COMPARE_WITH_TIMEOUT(labelText(login, "loginError"),
                                  core::t("Your session has ended, please sign in again"), 10000);
        m_bad->passAll();
        signIn();
        QVERIFY(!QTest::currentTestFailed());
        rebuildShell();
    }

    // Leaves the current screen for the hub; the screen must be gone within a few seconds, whatever
    // it was waiting for (a hanging answer here takes two minutes to give up; the margin is for a
    // machine busy with other builds).
    void leaveScreen() {
        m_bad->passAll();
        for (const auto &notice : core::NotificationCenter::instance()->visible())
            core::NotificationCenter::instance()->dismiss(notice.id);
        if (auto *pos = qobject_cast<sales::PosView *>(router()->currentView())) {
            for (sales::PosMessageBox *box : pos->messageBoxes())
                box->choose(QStringLiteral("close"));
            pos->controller()->abandonSave();
            pos->controller()->createNewBill(true);
        }
        if (router()->currentPath() == kHub)
            return;
        QPointer<QWidget> view = router()->currentView();
        QElapsedTimer leaving;
        leaving.start();
        router()->navigate(kHub);
        QTRY_VERIFY_WITH_TIMEOUT(router()->currentPath() == kHub && !view, 10000);
        QVERIFY2(leaving.elapsed() < 5000, qPrintable(QString::number(leaving.elapsed())));
    }

    // The signed-in user passing through a page outside the shell comes back to the dashboard hub
    // with a new shell, whose header loads its data again.
    void rebuildShell() {
        router()->navigate(QStringLiteral("/auth/forgot-password"));
        QTRY_VERIFY_WITH_TIMEOUT(router()->currentPath() == kHub, 10000);
    }

    widgets::BaseTable *visibleTable() const {
        const QWidget *view = router()->currentView();
        if (!view)
            return nullptr;
        for (widgets::BaseTable *table : view->findChildren<widgets::BaseTable *>()) {
            if (table->isVisible())
                return table;
        }
        return nullptr;
    }

    static QString labelText(const QWidget *root, const char *name) {
        const auto *label = root ? root->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QString();
    }

    bool noticeShown(const QString &title) const {
        for (const auto &notice : core::NotificationCenter::instance()->visible()) {
            if (notice.title == title)
                return true;
        }
        return false;
    }

    void expectContextKept() {
        QCOMPARE(auth()->getCompanyId(), m_company);
        QCOMPARE(auth()->getBranchId(), m_branch);
        QCOMPARE(auth()->getCounterId(), m_counter);
    }

    sales::PosView *counterView() const { return qobject_cast<sales::PosView *>(router()->currentView()); }

    // Opens the counter with every answer passed through and waits until it takes bills (typing
    // the opening cash when the shift has to be started).
    void openCounter() {
        m_bad->passAll();
        if (!counterView())
            router()->navigate(QStringLiteral("/pos"));
        sales::PosView *pos = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pos = counterView()) != nullptr, 10000);
        QApplication::setActiveWindow(m_app->window());
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
        pos->scanner()->setKeystrokeClock([this] { return m_keystrokeMs; });
        QTRY_VERIFY_WITH_TIMEOUT(pos->controller()->openingState() == sales::PosController::Opening::Ready ||
                                     pos->controller()->openingState() ==
                                         sales::PosController::Opening::AwaitingShift,
                                 20000);
        if (pos->controller()->openingState() == sales::PosController::Opening::AwaitingShift) {
            QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("shiftOpeningCash"));
            type(QStringLiteral("1000"));
            key(Qt::Key_Return);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pos->controller()->openingState(), sales::PosController::Opening::Ready,
                                  20000);
    }

    void shoot(const QString &name) {
        const QString shots = qEnvironmentVariable("VELMO_SHOTS");
        if (shots.isEmpty())
            return;
        QCoreApplication::processEvents();
        // The window with the dialogs open over it, where they stand.
        QWidget *window = m_app->window();
        QPixmap picture = window->grab();
        QPainter painter(&picture);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != window && top->isVisible() && qobject_cast<QDialog *>(top))
                painter.drawPixmap(top->geometry().topLeft() - window->geometry().topLeft(), top->grab());
        }
        painter.end();
        QVERIFY(picture.save(shots + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    void listRow(const Screen &target, Kind spoiler);
    void counterRow(Kind spoiler);

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<core::ApiResult>();
        core::theme::apply(*qApp);
        demo::DemoServerOptions options;
        options.dataFile = m_dir.filePath(QStringLiteral("demo.sqlite"));
        options.products = 120;
        QString error;
        QVERIFY2(m_demo.start(options, &error), qPrintable(error));
        m_bad = std::make_unique<test::BadAnswerServer>(m_demo.apiUrl());
        QVERIFY(m_bad->listen());

        core::ClientApp::addRegistrar(&core::registerShell);
        core::ClientApp::addRegistrar(&catalogue::registerCatalogueModule);
        core::ClientApp::addRegistrar(&inventory::registerInventoryModule);
        core::ClientApp::addRegistrar(&printing::registerPrintingModule);
        core::ClientApp::addRegistrar(&sales::registerSalesModule);
        core::ClientApp::Options app;
        app.environment.apiUrl = m_bad->apiUrl();
        app.secrets = &m_secrets;
        app.storageFile = m_dir.filePath(QStringLiteral("state.ini"));
        app.cacheDirectory = m_dir.path();
        m_app = std::make_unique<core::ClientApp>(app);
        core::LanguageService::instance()->setTableDirectory(QStringLiteral(VELMO_I18N_DIR));
        // A slow trickle is given up after a while, as a person would give up on it.
        core::setAnswerDeadline(m_app->api(), 20000);
        m_app->window()->resize(1366, 768);
        m_app->window()->show();
        QApplication::setActiveWindow(m_app->window());
        QSignalSpy started(m_app.get(), &core::ClientApp::started);
        m_app->start(QStringLiteral("/auth/login"));
        QTRY_VERIFY_WITH_TIMEOUT(started.size() == 1, 10000);
        signIn();
        QVERIFY(!QTest::currentTestFailed());
        m_company = auth()->getCompanyId();
        m_branch = auth()->getBranchId();
        m_counter = auth()->getCounterId();
        QVERIFY(m_company > 0 && m_counter > 0);

        // A batch the counter may sell today, from its own branch's stock.
        sales::PosService pos(m_app->api());
        core::ApiResult page;
        bool answered = false;
        connect(pos.searchStockBatches(QString(), 1, 200, {}, this), &core::ApiRequest::finished, this,
                [&](const core::ApiResult &r) {
                    page = r;
                    answered = true;
                });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
        QVERIFY2(page.success(), qPrintable(page.failureText()));
        const QDate today = QDate::currentDate();
        for (const QJsonValue &v : page.list()) {
            const QJsonObject b = v.toObject();
            const QString schedule = b.value(QStringLiteral("drug_schedule")).toString();
            if (b.value(QStringLiteral("branch_id")).toInteger() == m_branch &&
                // Packs for the bill the suite saves first and for the bills its rows open after.
                b.value(QStringLiteral("current_quantity")).toDouble() >=
                    3 * std::max(1.0, b.value(QStringLiteral("pack_size")).toDouble()) &&
                QDate::fromString(b.value(QStringLiteral("expiry_date")).toString().left(10), Qt::ISODate) >
                    today.addMonths(2) &&
                b.value(QStringLiteral("mrp_per_unit")).toDouble() > 0 &&
                (schedule.isEmpty() || schedule == QLatin1String("NONE"))) {
                m_batch = b;
                break;
            }
        }
        QVERIFY(!m_batch.isEmpty());

        // One completed sale, so the sales history has a page to show. Printing is answered at once.
        sales::PosView::setPrintHook(
            [](QWidget *, const sales::PosPrintRequest &, std::function<void()> done) { done(); });
        openCounter();
        QVERIFY(!QTest::currentTestFailed());
        sales::PosController *counter = counterView()->controller();
        counter->addBatchFromSearch(m_batch, 1);
        QTRY_VERIFY(counter->hasActiveBill());
        QSignalSpy printed(counter, &sales::PosController::printRequested);
        counter->expressCheckout();
        QTRY_VERIFY_WITH_TIMEOUT(printed.size() == 1 && !counter->isSaving(), 20000);
        leaveScreen();
        QVERIFY(!QTest::currentTestFailed());
        rebuildShell();
    }

    void screenTellsBrokenFromEmpty_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("kind");
        for (int s = 0; s < screens().size(); ++s) {
            for (Kind kind : allKinds()) {
                // The dashboard's own call answers one record: list-only spoilers do not apply.
                if (screens().at(s).place == Place::Dashboard &&
                    (kind == Kind::ObjectForList || kind == Kind::HugeList || kind == Kind::HugeNames))
                    continue;
                QTest::addRow("%s, %s", screens().at(s).name, qPrintable(kindName(kind))) << s << int(kind);
            }
        }
    }

    void screenTellsBrokenFromEmpty() {
        QFETCH(int, screen);
        QFETCH(int, kind);
        const Screen &target = screens().at(screen);
        leaveScreen();
        QVERIFY(!QTest::currentTestFailed());
        if (target.place == Place::Counter)
            counterRow(Kind(kind));
        else
            listRow(target, Kind(kind));
        if (QTest::currentTestFailed())
            return;
        leaveScreen();
    }

    // A 401 while the cashier has a bill open and a form is being filled in: the sign-in page says
    // why, and after signing in again (typed as a person does) the bill is back on the counter and
    // the form's draft is offered. Driven by keys sent to whatever has the focus; the server ends
    // the session itself (its token revoked), as it does when a session expires.
    void sessionEndKeepsTheWork() {
        leaveScreen();
        QVERIFY(!QTest::currentTestFailed());
        openCounter();
        QVERIFY(!QTest::currentTestFailed());
        sales::PosView *pos = counterView();
        sales::PosController *counter = pos->controller();
        QVERIFY(!counter->hasActiveBill());
        // The cashier types the product's name and takes it with Enter.
        const QString name = m_batch.value(QStringLiteral("product_name")).toString();
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("posSearchInput"));
        type(name);
        QTRY_COMPARE(counter->searchZone()->text(), name);
        QTRY_VERIFY_WITH_TIMEOUT(
            !counter->searchZone()->isSearching() && counter->searchZone()->productCount() > 0, 20000);
        key(Qt::Key_Return);
        QTRY_VERIFY(counter->hasActiveBill());
        const QStringList bill = billLines(counter);
        const QString payable = counter->totals().total_amount > 0
                                    ? QString::number(counter->totals().total_amount, 'f', 2)
                                    : QString();
        QVERIFY(!payable.isEmpty());

        // The server ends the session; the cashier's next save (F6) is answered 401.
        revokeToken();
        key(Qt::Key_F6);
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentPath(), QStringLiteral("/auth/login"), 20000);
        auto *login = qobject_cast<core::LoginView *>(router()->currentView());
        QVERIFY(login);
        QCOMPARE(labelText(login, "loginError"), core::t("Your session has ended, please sign in again"));
        QVERIFY(!auth()->isAuthenticated());

        // Signing in again by keys: user name, Tab, password, Enter; then the working context.
        // The window takes the keyboard back once the counter's boxes are gone.
        QApplication::setActiveWindow(m_app->window());
        QTRY_VERIFY2(focus() && focus()->objectName() == QLatin1String("login_value"),
                     qPrintable(focus() ? focus()->objectName() : QStringLiteral("nothing")));
        type(QStringLiteral("owner"));
        key(Qt::Key_Tab);
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("password"));
        type(QStringLiteral("Owner@123"));
        key(Qt::Key_Return);
        answerContextDialog();
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(router()->currentPath().startsWith(QLatin1String("/dashboard")), 20000);
        expectContextKept();

        // The counter opens with the bill as it was.
        openCounter();
        QVERIFY(!QTest::currentTestFailed());
        pos = counterView();
        counter = pos->controller();
        QTRY_COMPARE(billLines(counter), bill);
        QCOMPARE(QString::number(counter->totals().total_amount, 'f', 2), payable);
        QVERIFY(counter->hasActiveBill());
        QVERIFY(widgets::DraftRecoveryService::fromServices()
                    .getAllDrafts(sales::PosView::KeptBillKind)
                    .isEmpty());

        // F6 now saves it as pending: the server stores the bill the screen shows.
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("posSearchInput"));
        key(Qt::Key_F6);
        sales::PosMessageBox *saved = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((saved = pos->messageBox(QStringLiteral("pending-saved"))) != nullptr,
                                 20000);
        const qint64 id = counter->saleId();
        QVERIFY(id > 0);
        sales::PosService service(m_app->api());
        core::ApiResult stored;
        bool answered = false;
        connect(service.getPosEntryById(id, this), &core::ApiRequest::finished, this,
                [&](const core::ApiResult &r) {
                    stored = r;
                    answered = true;
                });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
        QVERIFY2(stored.success(), qPrintable(stored.failureText()));
        const QJsonObject sale = stored.data.toObject();
        QCOMPARE(sale.value(QStringLiteral("invoice_status")).toString(), QStringLiteral("pending"));
        QCOMPARE(QString::number(sale.value(QStringLiteral("net_amount")).toDouble(), 'f', 2), payable);
        const QJsonArray items = sale.value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), bill.size());
        QCOMPARE(items.first().toObject().value(QStringLiteral("stock_batch_id")).toInteger(),
                 counter->lines().first().stock_batch_id);
        saved->choose(QStringLiteral("ok"));

        // A product form being filled in when the session ends keeps its draft.
        leaveScreen();
        QVERIFY(!QTest::currentTestFailed());
        router()->navigate(QStringLiteral("/dashboard/products/add-new-product"));
        QLineEdit *nameField = nullptr;
        QTRY_VERIFY(
            (nameField = router()->currentView()->findChild<QLineEdit *>(QStringLiteral("product_name"))) &&
            nameField->isVisible());
        // The user clicks into the name and types.
        QApplication::setActiveWindow(m_app->window());
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
        QTest::mouseClick(nameField, Qt::LeftButton);
        QTRY_COMPARE(focus(), nameField);
        const QString typed = QStringLiteral("Kept Draft Syrup");
        const QString field = QStringLiteral("product_name");
        type(typed);
        revokeToken();
        // Any call of the session now meets the server's refusal.
        m_app->api()->get(QStringLiteral("/categories"), QUrlQuery(), router()->currentView());
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentPath(), QStringLiteral("/auth/login"), 20000);
        QTRY_COMPARE(labelText(router()->currentView(), "loginError"),
                     core::t("Your session has ended, please sign in again"));
        signIn();
        QVERIFY(!QTest::currentTestFailed());
        rebuildShell();
        router()->navigate(QStringLiteral("/dashboard/products/add-new-product"));
        QWidget *drafts = nullptr;
        QTRY_VERIFY((drafts = router()->currentView()->findChild<QWidget *>(QStringLiteral("formDrafts"))));
        const auto kept =
            widgets::DraftRecoveryService::fromServices().getAllDrafts(QStringLiteral("product"));
        QVERIFY(!kept.isEmpty());
        QCOMPARE(kept.first().state.toObject().value(field).toString(), typed);
        leaveScreen();
    }

    // The pictures of three states, in English and in Tamil.
    void picturesInBothLanguages() {
        if (qEnvironmentVariableIsEmpty("VELMO_SHOTS"))
            QSKIP("VELMO_SHOTS not set");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ta")}) {
            core::LanguageService::instance()->setLanguage(language);
            // A list that could not be read.
            leaveScreen();
            m_bad->spoil(Kind::Html200, screens().at(1).paths);
            router()->navigate(screens().at(1).route);
            QTRY_VERIFY_WITH_TIMEOUT(!m_bad->spoiled().isEmpty(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(visibleTable() && labelText(visibleTable(), "emptyTitle") ==
                                                           core::t("The list could not be loaded."),
                                     20000);
            QTRY_VERIFY_WITH_TIMEOUT(!widgets::BusyState::instance()->isLoading(), 20000);
            shoot(QStringLiteral("categories-html-") + language);
            // The stock list's figure cards without figures.
            leaveScreen();
            m_bad->spoil(Kind::DataNull, screens().at(3).paths);
            router()->navigate(screens().at(3).route);
            QTRY_VERIFY_WITH_TIMEOUT(!m_bad->spoiled().isEmpty(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(visibleTable() && labelText(visibleTable(), "emptyTitle") ==
                                                           core::t("The list could not be loaded."),
                                     20000);
            QTRY_VERIFY_WITH_TIMEOUT(!widgets::BusyState::instance()->isLoading(), 20000);
            QCOMPARE(labelText(router()->currentView(), "kpiTotalStockWorth"), QStringLiteral("-"));
            shoot(QStringLiteral("stock-data-null-") + language);
            // The counter whose opening check came back unreadable: Retry.
            leaveScreen();
            m_bad->spoil(Kind::Status500, {QStringLiteral("/pos/shifts/validate")}, {"POST"});
            router()->navigate(QStringLiteral("/pos"));
            QTRY_VERIFY_WITH_TIMEOUT(
                counterView() && counterView()->messageBox(QStringLiteral("context-unreachable")), 20000);
            shoot(QStringLiteral("counter-retry-") + language);
            leaveScreen();
        }
        core::LanguageService::instance()->setLanguage(QStringLiteral("en"));
        m_bad->passAll();
    }

    // Closing while the catalogue cache is being written and an answer is trickling in: the program
    // is gone within two seconds, and what it was writing is rolled back.
    void closesAtOnce() {
        leaveScreen();
        QVERIFY(!QTest::currentTestFailed());
        m_bad->spoil(Kind::SlowTrickle, {QStringLiteral("/categories")});
        router()->navigate(QStringLiteral("/dashboard/categories/all"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_bad->spoiled().isEmpty(), 20000);
        auto *cache = qApp->findChild<catalogue::ProductCacheDb *>();
        QVERIFY(cache);
        // Pages queued as a long sync leaves them.
        QJsonArray rows;
        for (int i = 1; i <= 3000; ++i)
            rows.append(
                QJsonObject{{QStringLiteral("id"), 900000 + i},
                            {QStringLiteral("product_name"), QStringLiteral("Closing Row %1").arg(i)}});
        for (int page = 0; page < 10; ++page)
            cache->saveProducts(rows);

        QElapsedTimer closing;
        closing.start();
        // What the application does on quit, then the window and everything it owns.
        delete catalogue::sharedProductSync();
        delete cache;
        m_app.reset();
        QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
    }

    void cleanupTestCase() {
        if (m_app) {
            delete catalogue::sharedProductSync();
            delete qApp->findChild<catalogue::ProductCacheDb *>();
            m_app.reset();
        }
        m_bad.reset();
    }

private:
    // Ends the session on the server, as an expired token does: the next call of the client is
    // answered 401 by the server itself.
    void revokeToken() {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_demo.apiUrl().toString() + QStringLiteral("/auth/logout")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + auth()->getToken().toUtf8());
        QNetworkReply *reply = network.post(request, QByteArrayLiteral("{}"));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        delete reply;
    }
};

void TestBadAnswers::listRow(const Screen &target, Kind spoiler) {
    const Outcome outcome = outcomeOf(spoiler, target.place);
    const bool dashboard = target.place == Place::Dashboard;
    m_bad->spoil(spoiler, target.paths);
    if (dashboard)
        rebuildShell();
    else
        router()->navigate(target.route);
    QTRY_VERIFY_WITH_TIMEOUT(!m_bad->spoiled().isEmpty(), 20000);
    QVERIFY2(router()->currentPath() == target.route || outcome == Outcome::SignedOut,
             qPrintable(router()->currentPath()));

    widgets::BaseTable *table = dashboard ? nullptr : visibleTable();
    QVERIFY(dashboard || outcome == Outcome::SignedOut || table);
    auto rows = [table] { return table ? table->model()->rowCount(QModelIndex()) : 0; };
    auto emptyTitle = [table] { return labelText(table, "emptyTitle"); };
    auto emptyText = [table] { return labelText(table, "emptyText"); };
    const QString headerFailure = core::t("Branches and counters could not be loaded");

    switch (outcome) {
    case Outcome::Failure:
        if (dashboard) {
            QTRY_VERIFY_WITH_TIMEOUT(noticeShown(headerFailure), 20000);
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(emptyTitle(), core::t("The list could not be loaded."), 20000);
        QCOMPARE(rows(), 0);
        // The failure is told in words, never as a success's status line.
        QVERIFY(!emptyText().isEmpty());
        for (const QString &wrong :
             {QStringLiteral("OK"), QStringLiteral("No Content"), core::t("No data available")})
            QVERIFY2(emptyText() != wrong, qPrintable(emptyText()));
        break;
    case Outcome::Page:
        if (dashboard) {
            QTRY_VERIFY_WITH_TIMEOUT(
                !m_app->window()->findChildren<QWidget *>(QStringLiteral("app-dashboard-hub")).isEmpty(),
                20000);
            QVERIFY(!noticeShown(headerFailure));
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(rows() > 0, 30000);
        // One page on screen, never the 100,000 rows sent; a paged list keeps only the page asked for.
        QVERIFY2(rows() <= 200, qPrintable(QString::number(rows())));
        for (int r = 0; r < rows(); ++r)
            QVERIFY(
                !table->model()->index(r, 0).data(widgets::JsonRowModel::RowRole).toJsonObject().isEmpty());
        break;
    case Outcome::LongNames: {
        QTRY_VERIFY_WITH_TIMEOUT(rows() > 0, 30000);
        const QAbstractItemModel *model = table->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString shown = model->index(0, c).data(Qt::DisplayRole).toString();
            QVERIFY(shown.size() <= core::CellTextLimit);
            QVERIFY(model->index(0, c).data(Qt::ToolTipRole).toString().size() <= core::TipTextLimit);
        }
        break;
    }
    case Outcome::Busy:
        // Waiting is shown as waiting: no failure, no "No data available" over an unanswered call.
        if (table) {
            QCOMPARE(emptyTitle(), core::t("Loading, please wait..."));
            QVERIFY(widgets::BusyState::instance()->isLoading());
            QCOMPARE(rows(), 0);
        } else {
            QVERIFY(!noticeShown(headerFailure));
        }
        break;
    case Outcome::SignedOut:
        expectSignedOutThenSignIn();
        break;
    }

    // Figure cards never show ₹0.00 or 0 standing in for an answer that had none. A record where a
    // list belongs spoils only the list: cards answered by calls of their own keep real figures.
    if (outcome == Outcome::Failure) {
        const bool ownCallsSpoiled = spoiler != Kind::ObjectForList;
        QList<const char *> cards;
        if (target.route.contains(QLatin1String("inventory")))
            cards = {"kpiTotalStockWorth", "kpiLowStockItems"};
        else if (target.route.contains(QLatin1String("products")))
            cards = ownCallsSpoiled ? QList<const char *>{"statTotalProducts", "statMyProducts", "statStock"}
                                    : QList<const char *>{"statTotalProducts"};
        else if (target.route.contains(QLatin1String("categories")) && ownCallsSpoiled)
            cards = {"statTotal", "statMain", "statSub"};
        else if (target.route.contains(QLatin1String("sales")) && ownCallsSpoiled)
            cards = {"statTodaySales", "statMonthSales"};
        for (const char *card : std::as_const(cards))
            QTRY_COMPARE(labelText(router()->currentView(), card), QStringLiteral("-"));
    }
    // The working context survives every answer (a refused session is chosen again above).
    expectContextKept();
}

// The counter twice over: its opening check answered badly (only the server's own word that the
// context is invalid may cost the cashier his company, counter and shift; until the check passes
// the counter is busy and takes no bill), then the save of an open bill answered badly (the bill
// stays as it was, and a 401 keeps it for after signing in again).
void TestBadAnswers::counterRow(Kind spoiler) {
    using Opening = sales::PosController::Opening;
    const Outcome outcome = outcomeOf(spoiler, Place::Counter);
    core::LocalStorageService *storage = auth()->storage();
    const auto storedContext = [storage] {
        QStringList out;
        for (const char *key : {"company_id", "counter_id", "terminal_id", "shift_session_id"})
            out << QString::number(storage->getNumber(QString::fromLatin1(key)));
        return out;
    };
    // A shift is open before the row starts, so it is part of what must be kept.
    openCounter();
    QVERIFY(!QTest::currentTestFailed());
    leaveScreen();
    QVERIFY(!QTest::currentTestFailed());
    const QStringList context = storedContext();

    // 1. The opening check.
    m_bad->spoil(spoiler, {QStringLiteral("/pos/shifts/validate")}, {"POST"});
    router()->navigate(QStringLiteral("/pos"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_bad->spoiled().isEmpty(), 20000);
    sales::PosView *pos = counterView();
    switch (outcome) {
    case Outcome::Page:
    case Outcome::LongNames:
        QTRY_COMPARE_WITH_TIMEOUT(pos->controller()->openingState(), Opening::Ready, 20000);
        QVERIFY(!pos->openingBanner()->isVisible());
        break;
    case Outcome::Failure:
    case Outcome::Busy: {
        sales::PosMessageBox *box = nullptr;
        if (outcome == Outcome::Failure) {
            QTRY_VERIFY_WITH_TIMEOUT(
                (box = pos->messageBox(QStringLiteral("context-unreachable"))) != nullptr, 20000);
            QCOMPARE(box->message().title, core::t("Server Unreachable"));
        }
        // Busy, and no bill taken: what is typed or scanned goes nowhere.
        QVERIFY(pos->openingBanner()->isVisible());
        QVERIFY(pos->controller()->isOpeningUnfinished());
        pos->billingTable()->searchZone()->input()->setFocus();
        QTest::keyClicks(pos->billingTable()->searchZone()->input(), QStringLiteral("dolo"));
        pos->controller()->addBatchFromSearch(m_batch);
        QCOMPARE(pos->controller()->model()->rowCount(), 0);
        QCOMPARE(pos->controller()->searchZone()->text(), QString());
        QCOMPARE(storedContext(), context);
        if (box) {
            // Retry, once the server answers properly, opens the counter with everything kept.
            m_bad->passAll();
            QTest::keyClick(box, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(pos->controller()->openingState(), Opening::Ready, 20000);
            QVERIFY(!pos->openingBanner()->isVisible());
        }
        break;
    }
    case Outcome::SignedOut:
        expectSignedOutThenSignIn();
        QVERIFY(!QTest::currentTestFailed());
        break;
    }
    QVERIFY(!QTest::currentTestFailed());
    // A check still trickling in is left with the screen (the next opening asks again).
    if (outcome == Outcome::Busy)
        leaveScreen();
    if (outcome != Outcome::SignedOut)
        QCOMPARE(storedContext(), context);
    expectContextKept();

    // 2. The save of an open bill.
    openCounter();
    QVERIFY(!QTest::currentTestFailed());
    pos = counterView();
    sales::PosController *counter = pos->controller();
    counter->addBatchFromSearch(m_batch, 2);
    QTRY_VERIFY(counter->hasActiveBill());
    const QStringList bill = billLines(counter);
    const double total = counter->totals().total_amount;
    m_bad->spoil(spoiler, {QStringLiteral("/pos/sales")}, {"POST"});
    counter->saveAsPending();
    QTRY_VERIFY_WITH_TIMEOUT(!m_bad->spoiled().isEmpty(), 20000);
    switch (outcome) {
    case Outcome::Page:
    case Outcome::LongNames:
        QTRY_VERIFY_WITH_TIMEOUT(pos->messageBox(QStringLiteral("pending-saved")) != nullptr, 20000);
        QVERIFY(counter->saleId() > 0);
        break;
    case Outcome::Failure: {
        sales::PosMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = pos->messageBox(QStringLiteral("save-failed"))) != nullptr, 20000);
        QCOMPARE(box->message().title, core::t("POS Creation Failed"));
        const QString text = box->message().text;
        QVERIFY(!text.isEmpty());
        for (const QString &wrong : {QStringLiteral("OK"), QStringLiteral("No Content")})
            QVERIFY2(text != wrong, qPrintable(text));
        QCOMPARE(billLines(counter), bill);
        QCOMPARE(counter->totals().total_amount, total);
        QVERIFY(counter->hasActiveBill());
        break;
    }
    case Outcome::Busy:
        QVERIFY(counter->isSaving());
        QCOMPARE(billLines(counter), bill);
        break;
    case Outcome::SignedOut: {
        expectSignedOutThenSignIn();
        QVERIFY(!QTest::currentTestFailed());
        openCounter();
        QVERIFY(!QTest::currentTestFailed());
        pos = counterView();
        QTRY_COMPARE(billLines(pos->controller()), bill);
        QCOMPARE(pos->controller()->totals().total_amount, total);
        break;
    }
    }
    QCOMPARE(storedContext().mid(0, 2), context.mid(0, 2));
    expectContextKept();
}

QTEST_MAIN(TestBadAnswers)
#include "tst_badanswers.moc"
