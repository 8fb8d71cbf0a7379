// The doctors' register on the shared resource screens: the list's display rules and the profile's
// figures, then the owner adds a doctor from the keyboard alone, finds the doctor by name in the list,
// opens the profile, and picks the doctor in the picker. What the server stored is what the screens
// show; the open screens follow a switch to Tamil.

#include "../sales/posdemo.h"
#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/views/keyrouting.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/genericselectordialog.h"
#include "core/widgets/views/resourcescreens.h"
#include "customers/doctorfields.h"
#include "customers/doctorservice.h"
#include "modelcheck.h"
#include "uidriver.h"

#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo;
using customers::doctorDefinition;
using test::resultOf;
using velmo::test::focus;
using velmo::test::press;
using velmo::test::typeText;

namespace {

// A fixed moment handed to the demo counter when it starts, so every run of the server side sees
// the same clock.
const QDateTime kNow(QDate(2026, 12, 15), QTime(11, 0));

// Stands in for the router: shows the screen a path names in one window, as the shell would.
class Screens : public QWidget {
public:
    // The service is borrowed, not owned. The test declares it before this window, so the screens
    // are destroyed first. The zero margins let each screen fill the whole window.
    Screens(customers::DoctorService *service)
        : m_service(service) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(1280, 760);
    }

    // The screen now shown. It is null before the first navigate.
    QWidget *current() const { return m_current; }
    // The path most recently passed to navigate, kept even when no screen matched it.
    QString path() const { return m_path; }

    // Builds the one screen a path names from the doctor definition and wires its navigation
    // requests back through go. It then replaces the old screen with the new one.
    void navigate(const QString &path) {
        m_path = path;
        const widgets::ResourceDefinition &d = doctorDefinition();
        QWidget *next = nullptr;
        core::RouteMatch match;
        // The list and add routes are compared exactly. The edit and view routes are matched as
        // patterns that fill match.params with the id. The add route is tested before the edit
        // pattern.
        if (path == core::routePath(d.listRoute)) {
            auto *list = new widgets::ResourceListView(d, m_service);
            connect(list, &widgets::ResourceListView::navigateRequested, this,
                    [this](const QString &p) { go(p); });
            next = list;
        } else if (path == core::routePath(d.addRoute) ||
                   core::Router::matchPattern(core::routePattern(d.editRoute), path, &match.params)) {
            auto *form =
                new widgets::ResourceFormView(d, match.params.value(QStringLiteral("id")), m_service);
            connect(form, &widgets::GenericCrudForm::navigateRequested, this,
                    [this](const QString &p) { go(p); });
            next = form;
        } else if (core::Router::matchPattern(core::routePattern(d.viewRoute), path, &match.params)) {
            auto *detail =
                new widgets::ResourceDetailView(d, match.params.value(QStringLiteral("id")), m_service);
            connect(detail, &widgets::ResourceDetailView::navigateRequested, this,
                    [this](const QString &p) { go(p); });
            next = detail;
        }
        // An unknown path fails the test here. QVERIFY2 returns from navigate, so the previous
        // screen stays current.
        QVERIFY2(next, qPrintable(path));
        if (m_current) {
            m_current->hide();
            // Deletion is deferred to the event loop, so the old screen still exists while the
            // current event finishes.
            m_current->deleteLater();
        }
        m_current = next;
        layout()->addWidget(next);
        next->show();
        // Queued so the default focus is set after show has been processed, not before the widget
        // is on screen.
        QMetaObject::invokeMethod(
            next, [next] { core::focusDefault(next); }, Qt::QueuedConnection);
    }

private:
    // Navigation happens after the signal that asked for it has returned, as in the router.
    void go(const QString &path) {
        // A direct call would delete the requesting view inside its own signal emission. Queuing
        // lets the emission return first.
        QMetaObject::invokeMethod(
            this, [this, path] { navigate(path); }, Qt::QueuedConnection);
    }

    // Not owned. It is shared with the picker test that uses the same service.
    customers::DoctorService *m_service;
    // A QPointer, so it reads null once the old screen's deferred deletion has run.
    QPointer<QWidget> m_current;
    QString m_path;
};

} // namespace

// Runs against one demo counter started in initTestCase and stopped in cleanupTestCase. Every case
// talks to the same server state.
class TestDoctors : public QObject {
    Q_OBJECT

    sales::counterdemo::DemoCounter m_shop;
    // Owned here and installed as the global instance. cleanupTestCase clears the instance before
    // this pointer releases it.
    std::unique_ptr<core::LanguageService> m_language;

    // The company's doctors as the server has them.
    QJsonArray storedDoctors(const QString &name) {
        // Parent for the list request. It lives only for this call.
        QObject owner;
        core::ListQuery query;
        // Filters on the server by name. The keyboard test expects exactly one stored doctor for
        // its name.
        query.filters.insert(QStringLiteral("name"), name);
        // A separate service from the one the screens use, so the check reads what the server
        // stored and not what a screen holds.
        customers::DoctorService service(m_shop.api.get(), m_shop.auth.get());
        return resultOf(service.list(query, &owner)).list();
    }

private Q_SLOTS:
    void initTestCase() {
        // Registered so ApiResult values can travel through queued signal connections and
        // QVariant.
        qRegisterMetaType<core::ApiResult>();
        core::theme::apply(*qApp);
        core::installKeyRouting();
        // Loads the Tamil fonts from the project assets so the Tamil screens have glyphs to
        // render.
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_PROJECT_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        m_language = std::make_unique<core::LanguageService>(nullptr);
        // Loads both translation tables. A missing file fails the whole test case before any test
        // runs.
        for (const char *code : {"en", "ta"}) {
            QFile file(QStringLiteral(VELMO_PROJECT_DIR "/assets/i18n/") + QLatin1String(code) +
                       QStringLiteral(".json"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            m_language->setTable(QLatin1String(code), QJsonDocument::fromJson(file.readAll()).object());
        }
        // Made the global instance that core::t reads. The later checks start in English.
        core::LanguageService::setInstance(m_language.get());
        m_language->setLanguage(QStringLiteral("en"));
        // start returns an error text, and an empty text means the shop came up signed in.
        const QString error = m_shop.start(kNow, QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() {
        // Cleared before m_language is destroyed, so nothing keeps pointing at the freed service.
        core::LanguageService::setInstance(nullptr);
        m_shop.stop();
    }

    // A null QJsonValue in a row means the key is left out of the record. QJsonValue(QString()) is
    // a string, so the "empty status" row sends an empty string. An absent status and an empty one
    // both read "Active". Text "12.50" becomes "12.5%", and "abc" becomes "0%".
    void displayFields_data() {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<QJsonValue>("commission");
        QTest::addColumn<QString>("statusLabel");
        QTest::addColumn<QString>("commissionLabel");
        QTest::newRow("no commission, no status") << QJsonValue() << QJsonValue() << "Active"
                                                  << "0%";
        QTest::newRow("empty status") << QJsonValue(QString()) << QJsonValue(5) << "Active"
                                      << "5%";
        QTest::newRow("inactive, fraction")
            << QJsonValue(QStringLiteral("Inactive")) << QJsonValue(7.5) << "Inactive"
            << "7.5%";
        QTest::newRow("commission as text")
            << QJsonValue(QStringLiteral("Active")) << QJsonValue(QStringLiteral("12.50")) << "Active"
            << "12.5%";
        QTest::newRow("commission not a number")
            << QJsonValue(QStringLiteral("Active")) << QJsonValue(QStringLiteral("abc")) << "Active"
            << "0%";
    }

    // The list's display fields, and the same commission on the profile.
    void displayFields() {
        QFETCH(QJsonValue, status);
        QFETCH(QJsonValue, commission);
        QJsonObject row{{QStringLiteral("name"), QStringLiteral("Dr. A")}};
        // Only null values are skipped, so empty strings and text commissions reach decorateDoctor
        // as given.
        if (!status.isNull())
            row.insert(QStringLiteral("status"), status);
        if (!commission.isNull())
            row.insert(QStringLiteral("commission_percentage"), commission);
        // Decorates a copy, leaving row raw. This proves the profile field formats from the stored
        // value and not from commission_label.
        QJsonObject shown = row;
        customers::decorateDoctor(shown);
        QTEST(shown.value(QStringLiteral("status_label")).toString(), "statusLabel");
        QTEST(shown.value(QStringLiteral("commission_label")).toString(), "commissionLabel");
        const auto &fields = doctorDefinition().detailFields;
        // The field is found by its visible label. If the label is renamed, the QVERIFY below
        // fails.
        const auto commissionField = std::find_if(fields.cbegin(), fields.cend(), [](const auto &f) {
            return f.label == QLatin1String("Commission %");
        });
        QVERIFY(commissionField != fields.cend());
        // The profile must show the same text as the list for every data row.
        QTEST(commissionField->text(row), "commissionLabel");
    }

    // Bills and sales of the profile, and the title a kept draft gets.
    void profileFiguresAndDraftTitles() {
        // An empty record gives no bills and a zero total.
        QCOMPARE(customers::doctorBillCount({}), 0);
        QCOMPARE(customers::doctorSalesTotal({}), 0.0);
        const QJsonObject doctor{
            {QStringLiteral("invoices"),
             QJsonArray{QJsonObject{{QStringLiteral("net_amount"), 120.10}},
                        QJsonObject{{QStringLiteral("net_amount"), QStringLiteral("80.20")}},
                        QJsonObject{{QStringLiteral("net_amount"), QStringLiteral("n/a")}}, QJsonObject{}}}};
        // Every invoice counts as a bill, including the one with "n/a" and the empty one, so the
        // count is 4.
        QCOMPARE(customers::doctorBillCount(doctor), 4);
        // Text amounts are parsed, while "n/a" and a missing amount add nothing: 120.10 + 80.20 =
        // 200.30. Scaling by 100 and rounding gives 20030 and avoids comparing floating-point
        // values.
        QCOMPARE(qRound64(customers::doctorSalesTotal(doctor) * 100), 20030);

        const widgets::ResourceDefinition &d = doctorDefinition();
        // The name is trimmed before use as the title.
        QCOMPARE(d.draftTitle({{QStringLiteral("name"), QStringLiteral(" Dr. Mala ")},
                               {QStringLiteral("phone"), QStringLiteral("9840012345")}}),
                 QStringLiteral("Dr. Mala"));
        // With an empty name the phone becomes the title.
        QCOMPARE(d.draftTitle({{QStringLiteral("name"), QString()},
                               {QStringLiteral("phone"), QStringLiteral("9840012345")}}),
                 QStringLiteral("9840012345"));
        // With neither a name nor a phone the title is the fixed fallback.
        QCOMPARE(d.draftTitle({}), QStringLiteral("Untitled Doctor"));
    }

    // Every screen is one route with the permission the register asks for.
    void routesAndPermissions() {
        core::Router router(m_shop.auth.get(), nullptr);
        // The factory builds a new service each time a registered screen asks for one.
        widgets::registerResourceScreens(router, doctorDefinition(), [this] {
            return new customers::DoctorService(m_shop.api.get(), m_shop.auth.get());
        });
        // The id 7 only exercises the edit and view patterns. Adding needs manage_doctors, editing
        // needs manage_customers, and listing and viewing need view_clinic.
        const QList<QPair<QString, QStringList>> expected{
            {QStringLiteral("/dashboard/doctor/all"), {QStringLiteral("view_clinic")}},
            {QStringLiteral("/dashboard/doctor/add-new-doctor"), {QStringLiteral("manage_doctors")}},
            {QStringLiteral("/dashboard/doctor/edit/7"), {QStringLiteral("manage_customers")}},
            {QStringLiteral("/dashboard/doctor/view/7"), {QStringLiteral("view_clinic")}}};
        for (const auto &[path, permissions] : expected) {
            // An empty optional means no route matched. QVERIFY2 then names the path.
            const std::optional<core::RouteMatch> match = router.match(path);
            QVERIFY2(match, qPrintable(path));
            QCOMPARE(match->data.value(QStringLiteral("permission")).toStringList(), permissions);
        }
    }

    // Add, find, open and pick a doctor with the keyboard alone.
    void addFindOpenAndPickFromTheKeyboard() {
        // The name filter later must match this doctor alone.
        const QString name = QStringLiteral("Dr. Kavitha Sundaram");
        customers::DoctorService service(m_shop.api.get(), m_shop.auth.get());
        Screens screens(&service);
        screens.show();
        // Key presses go to the active window, so the test waits for this window to become active
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&screens));
        screens.navigate(core::routePath(doctorDefinition().listRoute));

        auto *list = qobject_cast<widgets::ResourceListView *>(screens.current());
        QVERIFY(list);
        velmo::test::checkModel(list->table()->model());
        // Loading is asynchronous against the server, hence the polling with long timeouts.
        QTRY_VERIFY_WITH_TIMEOUT(list->table()->model()->rowCount() > 0, 20000);
        // The cards are the server's figures for the company.
        QTRY_COMPARE_WITH_TIMEOUT(list->statValue(QStringLiteral("total_doctors"))->text(),
                                  QString::number(list->table()->paging().total), 20000);
        // Takes a callback so each capture uses whatever screen is current at that moment.
        velmo::test::screenshots([&] { return screens.current(); }, QStringLiteral("doctor-list-%1.png"));

        // Alt+N: the form, the focus in its first field.
        press(Qt::Key_N, Qt::AltModifier);
        // Navigation is queued, so the form appears only after the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceFormView *>(screens.current()), 5000);
        auto *form = qobject_cast<widgets::ResourceFormView *>(screens.current());
        QVERIFY(form);
        // The form's default focus arrives through the queued focusDefault in navigate.
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("name"));
        // The Tab order is name, registration, specialization, phone and commission. Status is
        // never typed.
        typeText(name);
        press(Qt::Key_Tab);
        typeText(QStringLiteral("TNMC 55501"));
        press(Qt::Key_Tab);
        typeText(QStringLiteral("Dermatology"));
        press(Qt::Key_Tab);
        typeText(QStringLiteral("9840012345"));
        press(Qt::Key_Tab);
        typeText(QStringLiteral("6.5"));
        velmo::test::screenshots([&] { return screens.current(); }, QStringLiteral("doctor-form-%1.png"));
        // Ctrl+Return submits the form.
        press(Qt::Key_Return, Qt::ControlModifier);

        // Saved, back on the list; the server has the doctor under the signed-in company.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceListView *>(screens.current()), 20000);
        // Read back through a fresh service filtered by the typed name.
        const QJsonArray stored = storedDoctors(name);
        QCOMPARE(stored.size(), 1);
        const QJsonObject doctor = stored.first().toObject();
        QCOMPARE(doctor.value(QStringLiteral("registration_no")).toString(), QStringLiteral("TNMC 55501"));
        QCOMPARE(doctor.value(QStringLiteral("specialization")).toString(), QStringLiteral("Dermatology"));
        QCOMPARE(doctor.value(QStringLiteral("commission_percentage")).toDouble(), 6.5);
        // Status was not entered on the form, so "Active" is the stored default.
        QCOMPARE(doctor.value(QStringLiteral("status")).toString(), QStringLiteral("Active"));
        // The record belongs to the company the owner signed in under.
        QCOMPARE(doctor.value(QStringLiteral("company_id")).toInteger(), m_shop.auth->getCompanyId());

        // The name filter finds the doctor alone; Tab to the rows, and Enter opens the profile.
        list = qobject_cast<widgets::ResourceListView *>(screens.current());
        QTRY_VERIFY_WITH_TIMEOUT(list->table()->model()->rowCount() > 0, 20000);
        QLineEdit *nameFilter = nullptr;
        // The name filter is found by its placeholder. If several edits match, the last one wins.
        for (QLineEdit *edit : list->findChildren<QLineEdit *>())
            if (edit->placeholderText() == QLatin1String("Doctor Name"))
                nameFilter = edit;
        QVERIFY(nameFilter);
        // The "saved" alert was the active window; offscreen, no window manager hands activation
        // back when it closes, as a desktop does.
        screens.activateWindow();
        // Once the window is active again, the list's default focus lands in the name filter.
        QVERIFY(QTest::qWaitForWindowActive(&screens));
        QTRY_COMPARE(focus(), nameFilter);
        typeText(QStringLiteral("Kavitha Sund"));
        // A partial name is enough for the filter. The wait ends when the server returns the
        // single match.
        QTRY_COMPARE_WITH_TIMEOUT(list->table()->model()->rowCount(), 1, 20000);
        // The row in the table model carries the decorated label for the typed 6.5.
        QCOMPARE(list->table()->model()->row(0).value(QStringLiteral("commission_label")).toString(),
                 QStringLiteral("6.5%"));
        // tabTo moves focus to the widget named "table". Down then selects the first row, and
        // Return opens it.
        QVERIFY(velmo::test::tabTo(QStringLiteral("table")));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceDetailView *>(screens.current()), 5000);
        auto *detail = qobject_cast<widgets::ResourceDetailView *>(screens.current());
        // The record loads asynchronously after the detail screen appears.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->record().isEmpty(), 20000);
        // The view path carries the id the server assigned.
        QCOMPARE(screens.path(),
                 core::routePath(doctorDefinition().viewRoute,
                                 QString::number(doctor.value(QStringLiteral("id")).toInteger())));
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("detailTitle"))->text(), name);
        // The profile has two tabs.
        QCOMPARE(detail->tabs()->count(), 2);
        velmo::test::screenshots([&] { return screens.current(); }, QStringLiteral("doctor-profile-%1.png"));

        // In Tamil at once, and back.
        velmo::test::setLanguage(QStringLiteral("ta"));
        // The open screen relabels at once, without being rebuilt.
        QCOMPARE(detail->tabs()->tabText(0), core::t("Profile Details"));
        // Guards against the comparison above passing only because the Tamil table falls back to
        // the English text.
        QVERIFY(detail->tabs()->tabText(0) != QLatin1String("Profile Details"));
        velmo::test::setLanguage(QStringLiteral("en"));
        // Switching back restores the English label on the same widget.
        QCOMPARE(detail->tabs()->tabText(0), QStringLiteral("Profile Details"));

        // The picker finds the doctor on the server by name; Down and Enter choose.
        QJsonObject chosen;
        // Uses the same service as the screens. The callback copies the chosen record into chosen.
        widgets::GenericSelectorDialog *picker =
            widgets::openResourcePicker(&screens, doctorDefinition(), &service,
                                        [&chosen](const QJsonObject &record) { chosen = record; });
        // Focus must be inside the picker before typing, or the text goes to the profile behind
        // it.
        QTRY_VERIFY(velmo::test::focusIn(picker));
        velmo::test::checkModel(picker->model());
        typeText(QStringLiteral("Kavitha Sund"));
        // The picker searches the server, so the wait ends when exactly one row is visible.
        QTRY_COMPARE_WITH_TIMEOUT(picker->visibleRowCount(), 1, 20000);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        // The picked record is the doctor stored earlier.
        QTRY_COMPARE(chosen.value(QStringLiteral("id")).toInteger(),
                     doctor.value(QStringLiteral("id")).toInteger());
    }
};

// Creates the application object and runs the private slots in declaration order, between
// initTestCase and cleanupTestCase. The moc include is needed because Q_OBJECT is declared in this
// .cpp file.
QTEST_MAIN(TestDoctors)
#include "tst_doctors.moc"
