// The customer register on the shared resource screens: the list's display texts, the contact number
// and duplicate-search rules and the membership tiers as table rows; the server refusing a number of
// the wrong length or one another customer has; then the owner adds a customer from the keyboard (a
// short number is refused on the form and nothing is sent), finds the customer by number and opens
// the profile, in English and in Tamil.

#include "../sales/posdemo.h"
#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/views/keyrouting.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/resourcescreens.h"
#include "customers/customerfields.h"
#include "customers/customerservice.h"
#include "customers/loyaltysettings.h"
#include "modelcheck.h"
#include "uidriver.h"

#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo;
using customers::customerDefinition;
using test::resultOf;
using velmo::test::focus;
using velmo::test::press;
using velmo::test::typeText;

namespace {

// Fixed clock for the demo shop, so the member-since date the server stamps on a new customer can
// be compared with this date later in the keyboard test.
const QDateTime kNow(QDate(2026, 12, 15), QTime(11, 0));

// Stands in for the router: shows the screen a path names in one window, as the shell would.
class Screens : public QWidget {
public:
    // The service is not owned; in the keyboard test it is declared before the Screens, so it is
    // destroyed after them.
    explicit Screens(core::ResourceService *service)
        : m_service(service) {
        // Zero margins let the one current screen fill the whole window; navigate adds each new
        // screen to this layout.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(1280, 760);
    }

    // Returns null if the shown screen has been deleted, because m_current is a QPointer.
    QWidget *current() const { return m_current; }
    QString path() const { return m_path; }

    // The path is matched against the customer definition's list, add, edit and view routes in
    // that order. For the add path the || short-circuits, so matchPattern never runs, match.params
    // stays empty and the form gets an empty id, while an edit path fills the id from the pattern.
    void navigate(const QString &path) {
        m_path = path;
        const widgets::ResourceDefinition &d = customerDefinition();
        QWidget *next = nullptr;
        core::RouteMatch match;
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
        // On no match this records a failure against the running test and returns early, leaving
        // the old screen in place.
        QVERIFY2(next, qPrintable(path));
        // The old screen is hidden at once but deleted through the event loop, so events or queued
        // calls already aimed at it do not run on a freed object.
        if (m_current) {
            m_current->hide();
            m_current->deleteLater();
        }
        m_current = next;
        layout()->addWidget(next);
        next->show();
        // Queued so default focus is set after the new screen has been shown and laid out; the
        // keyboard test relies on it to find focus on the form's name field.
        QMetaObject::invokeMethod(
            next, [next] { core::focusDefault(next); }, Qt::QueuedConnection);
    }

private:
    // Navigation happens after the signal that asked for it has returned, as in the router.
    void go(const QString &path) {
        // The path is captured by value because the signal's reference argument need not outlive
        // the emit.
        QMetaObject::invokeMethod(
            this, [this, path] { navigate(path); }, Qt::QueuedConnection);
    }

    core::ResourceService *m_service;
    // QPointer so current() reads null rather than a dangling pointer once the widget is gone.
    QPointer<QWidget> m_current;
    // Set before matching, so it holds the requested path even when no screen matched.
    QString m_path;
};

// Substring match over every QLabel under root, counting only visible ones (isVisible also needs
// visible ancestors), so a hidden label from an earlier state cannot satisfy the check.
bool showsText(QWidget *root, const QString &text) {
    const auto labels = root->findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
        return label->isVisible() && label->text().contains(text);
    });
}

} // namespace

// All slots share one demo shop started in initTestCase, so customers saved by one test remain
// stored for the later ones.
class TestCustomers : public QObject {
    Q_OBJECT

    sales::counterdemo::DemoCounter m_shop;
    // Installed as the global language instance in initTestCase and removed again in
    // cleanupTestCase before this pointer destroys it.
    std::unique_ptr<core::LanguageService> m_language;

    // Queries the server through a fresh CustomerService with a single filter, bypassing the
    // screens, so assertions check what was stored rather than what a list shows; the local owner
    // lives until resultOf returns.
    QJsonArray storedCustomers(const QString &key, const QString &value) {
        QObject owner;
        core::ListQuery query;
        query.filters.insert(key, value);
        customers::CustomerService service(m_shop.api.get(), m_shop.auth.get());
        return resultOf(service.list(query, &owner)).list();
    }

private Q_SLOTS:
    void initTestCase() {
        // Registration lets ApiResult travel through queued signal connections.
        qRegisterMetaType<core::ApiResult>();
        core::theme::apply(*qApp);
        core::installKeyRouting();
        // Tamil fonts are registered so Tamil labels have glyphs when the screens are rendered and
        // screenshotted.
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_PROJECT_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        m_language = std::make_unique<core::LanguageService>(nullptr);
        // A missing or unreadable table fails the whole case here; English is selected afterwards
        // because the text assertions compare English strings.
        for (const char *code : {"en", "ta"}) {
            QFile file(QStringLiteral(VELMO_PROJECT_DIR "/assets/i18n/") + QLatin1String(code) +
                       QStringLiteral(".json"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            m_language->setTable(QLatin1String(code), QJsonDocument::fromJson(file.readAll()).object());
        }
        core::LanguageService::setInstance(m_language.get());
        m_language->setLanguage(QStringLiteral("en"));
        // Starts the shop at the fixed clock, logged in as "owner"; an empty string means success,
        // otherwise the text explains the failure.
        const QString error = m_shop.start(kNow, QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() {
        // The global instance is cleared before the shop stops and before m_language is destroyed
        // with the test object.
        core::LanguageService::setInstance(nullptr);
        m_shop.stop();
    }

    // Spaces and dashes are ignored and a leading +91 or 0 is tolerated when ten national digits
    // remain; blank passes here because emptiness is left to the required rule. Nine, eleven or
    // four digits, or letters, are refused.
    void phoneRules_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ten digits") << "9840012345" << true;
        QTest::newRow("spaces and dashes") << " 98400-12 345 " << true;
        QTest::newRow("country code") << "+91 98400 12345" << true;
        QTest::newRow("trunk zero") << "09840012345" << true;
        QTest::newRow("blank: the required rule's") << "" << true;
        QTest::newRow("nine digits") << "984001234" << false;
        QTest::newRow("eleven digits") << "98400123456" << false;
        QTest::newRow("four digits") << "9840" << false;
        QTest::newRow("letters") << "98400abcde" << false;
    }

    // The form's check and the server's rule agree on what a contact number is.
    void phoneRules() {
        QFETCH(QString, phone);
        QFETCH(bool, accepted);
        // Acceptance means an empty problem text; any refusal must carry exactly the message the
        // form shows, which the keyboard test later finds on screen.
        QCOMPARE(customers::phoneProblem(phone).isEmpty(), accepted);
        if (!accepted)
            QCOMPARE(customers::phoneProblem(phone), QStringLiteral("Enter a 10-digit contact number"));
    }

    // The text is trimmed first and searched only from five characters; "  9840  " trims to four
    // and gives an empty search. Non-phone text such as a tax number is trimmed the same way.
    void duplicateSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("searched");
        QTest::newRow("four characters: no search, the warning clears") << "9840"
                                                                        << "";
        QTest::newRow("four after trimming") << "  9840  "
                                             << "";
        QTest::newRow("five characters") << "98400"
                                         << "98400";
        QTest::newRow("trimmed") << " 33ABCDE1234F1Z5 "
                                 << "33ABCDE1234F1Z5";
    }

    void duplicateSearch() {
        QFETCH(QString, typed);
        QTEST(customers::duplicateSearchText(typed), "searched");
    }

    // The boundaries sit at 500, 2000 and 5000 points, each paired with the value just below it.
    void membershipTiers_data() {
        QTest::addColumn<qint64>("points");
        QTest::addColumn<QString>("tier");
        QTest::newRow("none") << qint64(0) << "Bronze Member";
        QTest::newRow("499") << qint64(499) << "Bronze Member";
        QTest::newRow("500") << qint64(500) << "Silver Member";
        QTest::newRow("1999") << qint64(1999) << "Silver Member";
        QTest::newRow("2000") << qint64(2000) << "Gold Member";
        QTest::newRow("4999") << qint64(4999) << "Gold Member";
        QTest::newRow("5000") << qint64(5000) << "Platinum Member";
    }

    void membershipTiers() {
        QFETCH(qint64, points);
        // The tier is checked twice: through the helper and through the profile's "Membership
        // Tier" field fed a record holding only loyalty_points, so the two cannot drift apart.
        QTEST(customers::membershipTier(points), "tier");
        const auto &fields = customerDefinition().detailFields;
        const auto tierField = std::find_if(fields.cbegin(), fields.cend(), [](const auto &f) {
            // The lookup is by the English label, so renaming that label makes this find fail.
            return f.label == QLatin1String("Membership Tier");
        });
        QVERIFY(tierField != fields.cend());
        QTEST(tierField->text({{QStringLiteral("loyalty_points"), points}}), "tier");
    }

    // perBill and share are the form's raw values, sentPerBill and sentShare what must go on the
    // wire. Zero, an empty string, null, non-numeric text and a negative all go out as null, while
    // 500 and "20" go out as the doubles 500.0 and 20.0.
    void loyaltySettings_data() {
        QTest::addColumn<QJsonValue>("perBill");
        QTest::addColumn<QJsonValue>("share");
        QTest::addColumn<QJsonValue>("sentPerBill");
        QTest::addColumn<QJsonValue>("sentShare");
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("limit 0 is no limit") << QJsonValue(0) << QJsonValue(0) << null << null;
        QTest::newRow("empty") << QJsonValue(QString()) << QJsonValue() << null << null;
        QTest::newRow("limits kept") << QJsonValue(500) << QJsonValue(QStringLiteral("20"))
                                     << QJsonValue(500.0) << QJsonValue(20.0);
        QTest::newRow("not a number") << QJsonValue(QStringLiteral("lots")) << QJsonValue(-5) << null << null;
    }

    // The two open limits of the loyalty scheme go out as null when left at nothing.
    void loyaltySettings() {
        QFETCH(QJsonValue, perBill);
        QFETCH(QJsonValue, share);
        QJsonObject form{{QStringLiteral("min_purchase_amount"), 100},
                         {QStringLiteral("amount_per_point"), 100},
                         {QStringLiteral("points_value"), 1},
                         {QStringLiteral("min_redemption_points"), 100},
                         {QStringLiteral("max_redemption_per_bill"), perBill}};
        // The key is inserted unless share is undefined; the "empty" row inserts a null.
        if (!share.isUndefined())
            form.insert(QStringLiteral("max_discount_percent_from_loyalty"), share);
        // The company id passed here must be copied into the payload unchanged.
        const QJsonObject sent = customers::loyaltySettingsForWire(form, 7);
        QCOMPARE(sent.value(QStringLiteral("company_id")).toInteger(), 7);
        QTEST(sent.value(QStringLiteral("max_redemption_per_bill")), "sentPerBill");
        QTEST(sent.value(QStringLiteral("max_discount_percent_from_loyalty")), "sentShare");
        // Each of these rows' limits leaves the form valid; then amount_per_point 0 gives the
        // earning message, and with min_purchase_amount at -1 while amount_per_point is still 0
        // the minimum-purchase message wins, so that check is reported first.
        QVERIFY(customers::loyaltySettingsProblem(form).isEmpty());
        form.insert(QStringLiteral("amount_per_point"), 0);
        QCOMPARE(customers::loyaltySettingsProblem(form),
                 QStringLiteral("The earning and redemption values must be at least 1"));
        form.insert(QStringLiteral("min_purchase_amount"), -1);
        QCOMPARE(customers::loyaltySettingsProblem(form),
                 QStringLiteral("The minimum purchase must be 0 or more"));
    }

    // An empty record must still get zero counts, "New Customer" and a RETAIL badge. 125040.5 is
    // expected as ₹1,25,041, rounded to whole rupees and grouped in lakhs, and "99.49" as text as
    // ₹99. Text figures are read as numbers, a null order count reads as 0, an unparsable date
    // falls back to "New Customer", and the type is upper-cased.
    void displayFields_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("loyalty");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("badge");
        QTest::newRow("nothing yet") << QJsonObject{} << "0 Points"
                                     << "New Customer"
                                     << "0 Total Bills"
                                     << "Outstanding: ₹0"
                                     << "RETAIL";
        QTest::newRow("trade party")
            << QJsonObject{{QStringLiteral("loyalty_points"), 120},
                           {QStringLiteral("member_since"), QStringLiteral("2026-12-03")},
                           {QStringLiteral("number_of_orders"), 4},
                           {QStringLiteral("outstanding_balance"), 125040.5},
                           {QStringLiteral("customer_type"), QStringLiteral("Wholesale")}}
            << "120 Points"
            << "Member Since: Dec 3, 2026"
            << "4 Total Bills"
            << "Outstanding: ₹1,25,041"
            << "WHOLESALE";
        QTest::newRow("figures as text, a bad date")
            << QJsonObject{{QStringLiteral("loyalty_points"), QStringLiteral("75")},
                           {QStringLiteral("member_since"), QStringLiteral("someday")},
                           {QStringLiteral("number_of_orders"), QJsonValue()},
                           {QStringLiteral("outstanding_balance"), QStringLiteral("99.49")},
                           {QStringLiteral("customer_type"), QStringLiteral("retail")}}
            << "75 Points"
            << "New Customer"
            << "0 Total Bills"
            << "Outstanding: ₹99"
            << "RETAIL";
    }

    void displayFields() {
        QFETCH(QJsonObject, row);
        // decorateCustomer adds the display keys to row in place.
        customers::decorateCustomer(row);
        QTEST(row.value(QStringLiteral("loyalty_info")).toString(), "loyalty");
        QTEST(row.value(QStringLiteral("member_info")).toString(), "member");
        QTEST(row.value(QStringLiteral("order_info")).toString(), "orders");
        QTEST(row.value(QStringLiteral("balance_info")).toString(), "balance");
        QTEST(row.value(QStringLiteral("type_badge")).toString(), "badge");
    }

    // An empty record with true yields the add form's fields; loyalty_points must be absent there,
    // and an existing record with an id and false must give exactly one more field.
    void formDefaultsAndYesNo() {
        const QVector<widgets::FieldDef> fields = customerDefinition().formFields({}, true);
        QHash<QString, widgets::FieldDef> byName;
        for (const widgets::FieldDef &f : fields)
            byName.insert(f.name, f);
        QVERIFY(!byName.contains(QStringLiteral("loyalty_points"))); // edit only
        QVERIFY(byName.value(QStringLiteral("phone")).required);
        QCOMPARE(byName.value(QStringLiteral("customer_type")).value, QJsonValue(QStringLiteral("retail")));
        QCOMPARE(byName.value(QStringLiteral("allow_credit")).value, QJsonValue(false));
        QCOMPARE(byName.value(QStringLiteral("status")).value, QJsonValue(true));
        // Only the string "true" and the number 1 map to true; "yes" and 0 both map to false.
        const auto status = byName.value(QStringLiteral("status")).transform;
        QVERIFY(status);
        QCOMPARE(status(QJsonValue(QStringLiteral("true"))), QJsonValue(true));
        QCOMPARE(status(QJsonValue(1)), QJsonValue(true));
        QCOMPARE(status(QJsonValue(QStringLiteral("yes"))), QJsonValue(false));
        QCOMPARE(status(QJsonValue(0)), QJsonValue(false));
        QVERIFY(customerDefinition().formFields({{QStringLiteral("id"), 3}}, false).size() ==
                fields.size() + 1);
        // Without a name the draft title falls back to the email, and on an empty record to
        // "Untitled Customer".
        QCOMPARE(customerDefinition().draftTitle({{QStringLiteral("email"), QStringLiteral("a@b.in")}}),
                 QStringLiteral("a@b.in"));
        QCOMPARE(customerDefinition().draftTitle({}), QStringLiteral("Untitled Customer"));
    }

    // The 409 row leaves phone and message empty: phone is taken from an existing customer, and an
    // empty message matches any failure text, so that row checks instead that the text mentions
    // the phone.
    void serverRefusals_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("nine digits") << "984001234" << 422 << "The contact number must have 10 digits.";
        QTest::newRow("letters") << "98400-ABCDE" << 422 << "The contact number must have 10 digits.";
        QTest::newRow("another customer's number") << "" << 409 << "";
    }

    // The server keeps neither a number of the wrong length nor one that is already a customer's.
    void serverRefusals() {
        QFETCH(QString, phone);
        QFETCH(QString, message);
        customers::CustomerService service(m_shop.api.get(), m_shop.auth.get());
        QObject owner;
        if (phone.isEmpty()) {
            // Takes the first listed customer's number, so the demo shop must hold at least one
            // customer.
            const QJsonArray some = resultOf(service.list(core::ListQuery(), &owner)).list();
            QVERIFY(!some.isEmpty());
            phone = some.first().toObject().value(QStringLiteral("phone")).toString();
        }
        // The data tag makes each row's name unique, so the final lookup by name sees only this
        // row's attempt.
        const QString name = QStringLiteral("Refused %1").arg(QString::fromLatin1(QTest::currentDataTag()));
        // Saved straight through the service, so the form's own phone check is out of the way and
        // the server's rule decides.
        const core::ApiResult saved = resultOf(service.save(
            QVariant(), {{QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}}, &owner));
        QTEST(saved.status, "status");
        QVERIFY2(saved.failureText().contains(message), qPrintable(saved.failureText()));
        // A duplicate names the phone only in its text; a length refusal must also carry a phone
        // entry among the field errors.
        if (message.isEmpty())
            QVERIFY2(saved.failureText().contains(QStringLiteral("phone"), Qt::CaseInsensitive),
                     qPrintable(saved.failureText()));
        else
            QVERIFY(saved.errors.contains(QStringLiteral("phone")));
        // Nothing stored under the name proves the refusal left no partial record.
        QVERIFY(storedCustomers(QStringLiteral("name"), name).isEmpty());
    }

    // Add a customer with the keyboard alone: a short number is refused on the form and nothing is sent;
    // the corrected one is kept. Then find the customer by number and open the profile.
    void addFindAndOpenFromTheKeyboard() {
        const QString name = QStringLiteral("Meenakshi Sundaram");
        const QString phone = QStringLiteral("9443012345");
        customers::CustomerService service(m_shop.api.get(), m_shop.auth.get());
        // Declared after service, so the screens are torn down before the service they use.
        Screens screens(&service);
        screens.show();
        QVERIFY(QTest::qWaitForWindowActive(&screens));
        screens.navigate(core::routePath(customerDefinition().listRoute));

        auto *list = qobject_cast<widgets::ResourceListView *>(screens.current());
        QVERIFY(list);
        velmo::test::checkModel(list->table()->model());
        // The long timeouts allow for the demo server's round trips before the first rows arrive.
        QTRY_VERIFY_WITH_TIMEOUT(list->table()->model()->rowCount() > 0, 20000);
        // The total-customers card must agree with the table's paging total once both have loaded.
        QTRY_COMPARE_WITH_TIMEOUT(list->statValue(QStringLiteral("total_customers"))->text(),
                                  QString::number(list->table()->paging().total), 20000);
        velmo::test::screenshots([&] { return screens.current(); }, QStringLiteral("customer-list-%1.png"));

        // Alt+N reaches the add form through the key routing installed in initTestCase; focus
        // lands on name because navigate queues focusDefault.
        press(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceFormView *>(screens.current()), 5000);
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("name"));
        typeText(name);
        press(Qt::Key_Tab);
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("phone"));
        // Five digits then Ctrl+Return: the form's own check refuses it, the form stays open and
        // the server holds nothing under the name.
        typeText(QStringLiteral("94430"));
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(showsText(screens.current(), QStringLiteral("Enter a 10-digit contact number")));
        QVERIFY(qobject_cast<widgets::ResourceFormView *>(screens.current()));
        QVERIFY(storedCustomers(QStringLiteral("name"), name).isEmpty());

        // Ctrl+A selects the five digits already typed, so the full number replaces them rather
        // than being appended.
        QVERIFY(velmo::test::tabTo(QStringLiteral("phone")));
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(phone);
        velmo::test::screenshots([&] { return screens.current(); }, QStringLiteral("customer-form-%1.png"));
        press(Qt::Key_Return, Qt::ControlModifier);

        // The form asks for the list only after a save, so waiting for the list view confirms the
        // save finished.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceListView *>(screens.current()), 20000);
        // Exactly one stored match on the number; the form defaults (retail, active, no credit)
        // must survive, member_since must be the fixed clock's date, and the company must be the
        // logged-in owner's.
        const QJsonArray stored = storedCustomers(QStringLiteral("phone"), phone);
        QCOMPARE(stored.size(), 1);
        const QJsonObject customer = stored.first().toObject();
        QCOMPARE(customer.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(customer.value(QStringLiteral("customer_type")).toString(), QStringLiteral("retail"));
        QCOMPARE(customer.value(QStringLiteral("status")), QJsonValue(true));
        QCOMPARE(customer.value(QStringLiteral("allow_credit")), QJsonValue(false));
        QCOMPARE(customer.value(QStringLiteral("member_since")).toString(),
                 kNow.date().toString(Qt::ISODate));
        QCOMPARE(customer.value(QStringLiteral("company_id")).toInteger(), m_shop.auth->getCompanyId());

        // Fetched again because the list from before the form was deleted when navigation moved to
        // the form.
        list = qobject_cast<widgets::ResourceListView *>(screens.current());
        QTRY_VERIFY_WITH_TIMEOUT(list->table()->model()->rowCount() > 0, 20000);
        // The "saved" alert was the active window; offscreen, no window manager hands activation
        // back when it closes, as a desktop does.
        screens.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screens));
        QTRY_VERIFY(focus());
        QVERIFY(velmo::test::tabTo(QStringLiteral("filter_phone")));
        // Typing the full number must narrow the table to exactly one row, whose member text shows
        // the fixed clock's date.
        typeText(phone);
        QTRY_COMPARE_WITH_TIMEOUT(list->table()->model()->rowCount(), 1, 20000);
        QCOMPARE(list->table()->model()->row(0).value(QStringLiteral("member_info")).toString(),
                 QStringLiteral("Member Since: Dec 15, 2026"));
        // From the table, Down selects the first row and Return opens it; the detail loads
        // asynchronously, so the test waits for a non-empty record.
        QVERIFY(velmo::test::tabTo(QStringLiteral("table")));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceDetailView *>(screens.current()), 5000);
        auto *detail = qobject_cast<widgets::ResourceDetailView *>(screens.current());
        QTRY_VERIFY_WITH_TIMEOUT(!detail->record().isEmpty(), 20000);
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("detailTitle"))->text(), name);
        QCOMPARE(detail->tabs()->tabText(0), QStringLiteral("Overview"));
        // A new customer has no points, so the profile must show the lowest tier.
        QVERIFY(showsText(detail, QStringLiteral("Bronze Member")));
        velmo::test::screenshots([&] { return screens.current(); },
                                 QStringLiteral("customer-profile-%1.png"));

        // Switching to Tamil must relabel the open profile in place; the inequality check proves
        // the Tamil table really changes the text, so the first comparison cannot pass by falling
        // back to English.
        velmo::test::setLanguage(QStringLiteral("ta"));
        QCOMPARE(detail->tabs()->tabText(0), core::t("Overview"));
        QVERIFY(detail->tabs()->tabText(0) != QLatin1String("Overview"));
        QVERIFY(showsText(detail, core::t("Bronze Member")));
        velmo::test::setLanguage(QStringLiteral("en"));
    }
};

// Creates the application object the widgets need and runs initTestCase, then the test slots in
// declaration order, then cleanupTestCase.
QTEST_MAIN(TestCustomers)
#include "tst_customers.moc"
