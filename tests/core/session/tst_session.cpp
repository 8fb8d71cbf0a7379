// Proves the sign-in and working-context rules: what a login stores (and that the token never
// reaches the settings file), the automatic context chain, restarts, the company switch, and the
// credential store: the token survives a restart, and a late answer never signs anyone in.

#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/companycounterselector.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "core/session/sessioncontextservice.h"
#include "recordinghttpserver.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::core;
using velmo::test::RecordingHttpServer;

namespace {
// The login answer's user: an owner with an empty permission list, company 4 and employee 11,
// which loginStoresWhatTheSessionNeeds reads back field by field.
QJsonObject ownerUser() {
    return QJsonObject{{QStringLiteral("id"), 3},
                       {QStringLiteral("name"), QStringLiteral("Priya Raman")},
                       {QStringLiteral("role_slug"), QStringLiteral("owner")},
                       {QStringLiteral("tenant_id"), 1},
                       {QStringLiteral("company_id"), 4},
                       {QStringLiteral("company"),
                        QJsonObject{{QStringLiteral("id"), 4},
                                    {QStringLiteral("name"), QStringLiteral("Sri Velmo Pharmacy")}}},
                       {QStringLiteral("employee_id"), 11},
                       {QStringLiteral("permissions"), QJsonArray{}}};
}

// A credential store that answers when the test says, like a keychain still unlocking.
class HeldCredentialBackend : public CredentialBackend {
public:
    // Holds the read instead of answering it, keeping the context as a QPointer so answerReads can
    // tell whether the requester was destroyed in the meantime.
    void read(const QString &key, QObject *context, ReadDone done) override {
        reads.append({key, QPointer<QObject>(context), std::move(done)});
    }
    // Writes take effect at once and always report success.
    void write(const QString &key, const QString &value, QObject *, WriteDone done) override {
        stored.insert(key, value);
        done(true);
    }
    void remove(const QString &key, QObject *) override { stored.remove(key); }

    // Answers every read held so far from what is stored.
    void answerReads() {
        // Swaps the held list out before any callback runs, so a read issued from inside a
        // callback goes into a fresh list for the next call and cannot disturb this loop.
        const auto held = std::exchange(reads, {});
        for (const auto &read : held) {
            // A read whose context has been destroyed is dropped without a callback.
            if (!read.context)
                continue;
            // The answer comes from what is stored now, not when the read was made, so a value
            // written while the read was held is the one returned.
            const auto it = stored.constFind(read.key);
            if (it == stored.cend())
                read.done(ReadOutcome::NotFound, {});
            else
                read.done(ReadOutcome::Found, *it);
        }
    }

    struct Read {
        QString key;
        QPointer<QObject> context;
        ReadDone done;
    };
    // Reads waiting for answerReads, in the order they arrived.
    QList<Read> reads;
    // Key to value map that stands in for the keychain contents; tests seed it directly before
    // building a store.
    QHash<QString, QString> stored;
};
} // namespace

class TestSession : public QObject {
    Q_OBJECT

    struct Fixture {
        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("state.ini"));
        RecordingHttpServer server;
        QNetworkAccessManager network;
        std::unique_ptr<LocalStorageService> storage = std::make_unique<LocalStorageService>(file);
        // Holds the token outside the settings file, which tokenNeverReachesTheSettingsFile checks
        // from both sides.
        MemorySecretStore secrets;
        std::unique_ptr<ApiClient> api;
        std::unique_ptr<AuthService> auth;

        // The server must be listening before the ApiClient is built from its apiUrl.
        Fixture() {
            server.listen();
            api = std::make_unique<ApiClient>(server.apiUrl(), &network);
            auth = std::make_unique<AuthService>(api.get(), storage.get(), &secrets);
        }

        // Registers the login answer, then waits up to five seconds for the request's finished
        // signal; the spy is attached to the returned request before the event loop runs, so the
        // reply cannot arrive unseen.
        void signIn() {
            server.on("POST", QStringLiteral("/auth/login"),
                      RecordingHttpServer::envelope(
                          QJsonObject{{QStringLiteral("token"), QStringLiteral("secret-token-123")},
                                      {QStringLiteral("user"), ownerUser()}}));
            QSignalSpy spy(auth->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                                        {QStringLiteral("password"), QStringLiteral("pw")}},
                                       nullptr),
                           &ApiRequest::finished);
            QVERIFY(spy.wait(5000));
        }
    };

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<ApiResult>(); }

    // The counter id is set before signing in; after login the company object doubles as the
    // branch (getBranch id 4) while getBranchId stays 0, and the owner role grants a permission
    // that is absent from the empty list.
    void loginStoresWhatTheSessionNeeds() {
        Fixture f;
        f.auth->setCounterId(9);
        f.signIn();
        const auto request = f.server.requestsTo(QStringLiteral("/auth/login")).first().json();
        QCOMPARE(request.value(QStringLiteral("login_value")).toString(), QStringLiteral("owner"));
        QCOMPARE(f.auth->getToken(), QStringLiteral("secret-token-123"));
        QCOMPARE(f.auth->getUser().value(QStringLiteral("name")).toString(), QStringLiteral("Priya Raman"));
        QCOMPARE(f.auth->getTenantId(), 1);
        QCOMPARE(f.auth->getCompanyId(), 4);
        QCOMPARE(f.auth->getBranch().value(QStringLiteral("id")).toInt(), 4);
        QCOMPARE(f.storage->getItem(QStringLiteral("active_company"))
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toInt(),
                 4);
        // The login does not choose a branch id: the context dialog does.
        QCOMPARE(f.auth->getBranchId(), 0);
        QCOMPARE(f.auth->getEmployeeId(), 11);
        QVERIFY(f.auth->isOwner());
        QVERIFY(f.auth->hasPermission(QStringLiteral("manage_expenses")));
    }

    // sync() flushes the settings to disk before the raw file is read; finding the user's name
    // proves it is the file that was written, so the token's absence means something.
    void tokenNeverReachesTheSettingsFile() {
        Fixture f;
        f.signIn();
        f.storage->sync();
        QFile file(f.file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("Priya Raman")); // the file is the one written
        QVERIFY(!text.contains("secret-token-123"));
        QCOMPARE(f.secrets.read(QStringLiteral("token")).value_or(QString()),
                 QStringLiteral("secret-token-123"));
    }

    // Clearing the recorded requests makes the final count of zero apply to the second set of
    // objects alone, which must rebuild the user, the complete context and a synchronous true
    // validation from the file and f.secrets.
    void restartRestoresSessionWithoutServerCall() {
        Fixture f;
        f.signIn();
        f.auth->setBranchId(5);
        f.auth->setCounterId(9);
        f.storage->sync();
        f.server.clear();

        // A new process: fresh objects over the same store and credential store.
        LocalStorageService storage(f.file);
        ApiClient api(f.server.apiUrl(), &f.network);
        AuthService auth(&api, &storage, &f.secrets);
        SessionContextService context(&auth);
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(auth.getUser().value(QStringLiteral("id")).toInt(), 3);
        QVERIFY(context.isContextComplete());
        QCOMPARE(context.validateSessionContext(), std::optional<bool>(true));
        QCOMPARE(f.server.requests().size(), 0);
    }

    // Stored strings that must all read as no token.
    void storedNullTokenIsSignedOut_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("null") << "null";
        QTest::newRow("quoted null") << "\"null\"";
        QTest::newRow("undefined") << "undefined";
        QTest::newRow("empty") << "";
    }

    // Writes straight to the secret store, without any login, before asking whether the session is
    // signed in.
    void storedNullTokenIsSignedOut() {
        QFETCH(QString, stored);
        Fixture f;
        f.secrets.write(QStringLiteral("token"), stored);
        QVERIFY(!f.auth->isAuthenticated());
    }

    // Writes unparsable text under the "storage/" group that LocalStorageService keys are read
    // from; a new service over the file must return null for "user" rather than failing.
    void corruptEntriesReadAsAbsent() {
        Fixture f;
        QSettings raw(f.file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("storage/user"), QStringLiteral("{not json"));
        raw.sync();
        LocalStorageService storage(f.file);
        QVERIFY(storage.getItem(QStringLiteral("user")).isNull());
    }

    // Setting the company that is already set keeps the terminal and shift; switching to company 5
    // clears the terminal id, shift session id and shift session object.
    void setCompanyIdKeepsShiftForSameCompany() {
        Fixture f;
        f.auth->setCompanyId(4);
        f.auth->setTerminalId(21);
        f.auth->setShiftSessionId(31);
        f.auth->setShiftSession({{QStringLiteral("id"), 31}});
        f.auth->setCompanyId(4);
        QCOMPARE(f.auth->getTerminalId(), 21);
        QCOMPARE(f.auth->getShiftSessionId(), 31);
        f.auth->setCompanyId(5);
        QCOMPARE(f.auth->getTerminalId(), 0);
        QCOMPARE(f.auth->getShiftSessionId(), 0);
        QVERIFY(f.auth->getShiftSession().isEmpty());
    }

    // One company, one branch and one counter, so the selector takes each without asking and emits
    // confirmed; the branches answer here is wrapped in a "data" object, while the next test
    // answers with a bare array, so both shapes must be accepted.
    void singleChainConfirmsItself() {
        Fixture f;
        f.auth->setToken(QStringLiteral("t"));
        f.server.on("GET", QStringLiteral("/companies"),
                    RecordingHttpServer::envelope(QJsonArray{QJsonObject{
                        {QStringLiteral("id"), 4}, {QStringLiteral("name"), QStringLiteral("Retail")}}}));
        f.server.on("GET", QStringLiteral("/branches"),
                    RecordingHttpServer::envelope(QJsonObject{
                        {QStringLiteral("data"),
                         QJsonArray{QJsonObject{{QStringLiteral("id"), 5},
                                                {QStringLiteral("company_id"), 4},
                                                {QStringLiteral("name"), QStringLiteral("Main")}}}}}));
        f.server.on("GET", QStringLiteral("/counters/company/4"),
                    RecordingHttpServer::envelope(
                        QJsonArray{QJsonObject{{QStringLiteral("id"), 9},
                                               {QStringLiteral("branch_id"), 5},
                                               {QStringLiteral("name"), QStringLiteral("Counter 1")}}}));
        CompanyCounterSelector selector(f.auth.get());
        QSignalSpy confirmed(&selector, &CompanyCounterSelector::confirmed);
        selector.start();
        QVERIFY(confirmed.wait(5000));
        // The branch list is requested with the chosen company as the company_id query value.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/branches"))
                     .first()
                     .query.queryItemValue(QStringLiteral("company_id")),
                 QStringLiteral("4"));
        QCOMPARE(f.auth->getCompanyId(), 4);
        QCOMPARE(f.auth->getBranchId(), 5);
        QCOMPARE(f.auth->getCounterId(), 9);
        // The confirmed signal's first argument is an object whose "counter" member is the chosen
        // counter.
        QCOMPARE(confirmed.first()
                     .first()
                     .toJsonObject()
                     .value(QStringLiteral("counter"))
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toInt(),
                 9);
    }

    // Each row gives the counters answered for company 4 and the ids offered after choosing branch
    // 5. Row one offers 1 (branch 5) and 3 (no branch) but not 2 (branch 6); in row two no counter
    // belongs to branch 5, so both 2 and 4 are offered.
    void countersWithoutBranchServeEveryBranch_data() {
        QTest::addColumn<QJsonArray>("counters");
        QTest::addColumn<QList<int>>("offered");
        const auto counter = [](int id, QJsonValue branch) {
            return QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("branch_id"), branch},
                               {QStringLiteral("name"), QStringLiteral("C%1").arg(id)}};
        };
        QTest::newRow("own and shared")
            << QJsonArray{counter(1, 5), counter(2, 6), counter(3, QJsonValue::Null)} << QList<int>{1, 3};
        QTest::newRow("only another branch's: all offered")
            << QJsonArray{counter(2, 6), counter(4, 7)} << QList<int>{2, 4};
        QTest::newRow("none") << QJsonArray{} << QList<int>{};
    }

    void countersWithoutBranchServeEveryBranch() {
        QFETCH(QJsonArray, counters);
        QFETCH(QList<int>, offered);
        Fixture f;
        f.auth->setToken(QStringLiteral("t"));
        const QJsonObject company{{QStringLiteral("id"), 4}};
        // Two companies and two branches leave nothing to pick alone, so the selector waits for
        // chooseCompany and chooseBranch.
        f.server.on(
            "GET", QStringLiteral("/companies"),
            RecordingHttpServer::envelope(QJsonArray{company, QJsonObject{{QStringLiteral("id"), 8}}}));
        f.server.on("GET", QStringLiteral("/branches"),
                    RecordingHttpServer::envelope(QJsonArray{
                        QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("company_id"), 4}},
                        QJsonObject{{QStringLiteral("id"), 6}, {QStringLiteral("company_id"), 4}}}));
        f.server.on("GET", QStringLiteral("/counters/company/4"), RecordingHttpServer::envelope(counters));
        CompanyCounterSelector selector(f.auth.get());
        QSignalSpy confirmed(&selector, &CompanyCounterSelector::confirmed);
        selector.start();
        // QTRY_ macros spin the event loop until the asynchronous answers arrive before each
        // choice is made.
        QTRY_COMPARE(selector.companies().size(), 2);
        selector.chooseCompany(0);
        QTRY_COMPARE(selector.branches().size(), 2);
        selector.chooseBranch(0);
        QTRY_VERIFY(!selector.isLoading());
        QList<int> ids;
        for (const QJsonValue &c : selector.counters())
            ids << c.toObject().value(QStringLiteral("id")).toInt();
        QCOMPARE(ids, offered);
        // noCounters is true exactly when the offered list is empty, as in the "none" row.
        QCOMPARE(selector.noCounters(), offered.isEmpty());
        QCOMPARE(confirmed.count(), 0); // a chain the user chose is never confirmed for them
    }

    // The first callback opens the dialog and keeps its closed callback in close; the second
    // closes it by calling that callback. With no context, validation returns std::nullopt and
    // opens the dialog; closing while incomplete opens it again, and closing once complete emits
    // contextValidated(true) once.
    void contextDialogCannotBeDismissedWhileIncomplete() {
        Fixture f;
        f.auth->setToken(QStringLiteral("t"));
        SessionContextService context(f.auth.get());
        int opened = 0;
        std::function<void()> close;
        context.setDialog(
            [&](std::function<void()> closed) {
                ++opened;
                close = closed;
            },
            [&] {
                if (close)
                    close();
            });
        QSignalSpy validated(&context, &SessionContextService::contextValidated);
        QCOMPARE(context.validateSessionContext(), std::nullopt);
        QCOMPARE(opened, 1);
        close(); // cancelled with nothing chosen: opens again
        QCOMPARE(opened, 2);
        f.auth->setCompanyId(4);
        f.auth->setBranchId(5);
        f.auth->setCounterId(9);
        close();
        QCOMPARE(opened, 2);
        QCOMPARE(validated.count(), 1);
        QCOMPARE(validated.first().first().toBool(), true);
    }

    // Rows cover the store answering before the wait ends, after it, and after a sign-in made
    // during the wait.
    void slowCredentialStore_data() {
        QTest::addColumn<bool>("answersInTime");
        QTest::addColumn<bool>("signInMeanwhile");
        QTest::addColumn<QString>("expectedToken");
        QTest::newRow("answers in time: the stored token signs in") << true << false << "tok-stored";
        QTest::newRow("answers after the wait: still signed out") << false << false << "";
        QTest::newRow("answers after the next sign-in: the new token stays") << false << true << "tok-new";
    }

    void slowCredentialStore() {
        QFETCH(bool, answersInTime);
        QFETCH(bool, signInMeanwhile);
        QFETCH(QString, expectedToken);
        // The backend is shared, so its stored values and held reads outlive a store and can be
        // handed to a second one.
        auto backend = std::make_shared<HeldCredentialBackend>();
        backend->stored.insert(QStringLiteral("token"), QStringLiteral("tok-stored"));
        KeychainSecretStore store(QStringLiteral("velmo-test"), nullptr, backend);
        std::function<void()> waitOver;
        // Replaces the real wait: the elapsed callback is kept so the test decides when the wait
        // ends, and the requested delay must equal PreloadWaitMs.
        store.setWaitStarter([&waitOver](QObject *, int ms, std::function<void()> elapsed) {
            QCOMPARE(ms, KeychainSecretStore::PreloadWaitMs);
            waitOver = std::move(elapsed);
        });
        bool started = false;
        // The ready callback must not run while the read is still held and the wait has not ended.
        store.preload({QStringLiteral("token")}, [&started] { started = true; });
        QVERIFY(!started);
        if (answersInTime) {
            backend->answerReads();
            QVERIFY(started);
        } else {
            // Ending the wait starts the app with the store available but the token still
            // unanswered; the late answer must then leave it signed out, or keep "tok-new" written
            // during the wait.
            waitOver();
            QVERIFY(started); // the login view shows
            QVERIFY(store.isAvailable());
            if (signInMeanwhile)
                store.write(QStringLiteral("token"), QStringLiteral("tok-new"));
            backend->answerReads();
        }
        QCOMPARE(store.read(QStringLiteral("token")).value_or(QString()), expectedToken);
    }

    void tokenSurvivesARestartThroughTheCredentialStore() {
        auto backend = std::make_shared<HeldCredentialBackend>();
        {
            // First run: the store is slow to answer at start, yet the sign-in still reaches it.
            KeychainSecretStore store(QStringLiteral("velmo-test"), nullptr, backend);
            std::function<void()> waitOver;
            store.setWaitStarter([&waitOver](QObject *, int, std::function<void()> elapsed) {
                waitOver = std::move(elapsed);
            });
            store.preload({QStringLiteral("token")}, [] {});
            waitOver();
            // The write lands in the shared backend even though the preload read is still held.
            store.write(QStringLiteral("token"), QStringLiteral("tok-1"));
            backend->answerReads();
        }
        // This wait starter never fires, so started can only become true through the answered
        // read.
        KeychainSecretStore restarted(QStringLiteral("velmo-test"), nullptr, backend);
        restarted.setWaitStarter([](QObject *, int, std::function<void()>) {});
        bool started = false;
        restarted.preload({QStringLiteral("token")}, [&started] { started = true; });
        backend->answerReads();
        QVERIFY(started);
        QCOMPARE(restarted.read(QStringLiteral("token")).value_or(QString()), QStringLiteral("tok-1"));
    }

    // The owner passes any check without listed keys and the admin passes even an empty request,
    // while staff fail an empty request and pass only with a listed key.
    void permissionChecks_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("any");
        QTest::newRow("staff with use_pos")
            << "staff" << QStringList{"use_pos"} << QStringList{"use_pos"} << true;
        QTest::newRow("staff without")
            << "staff" << QStringList{"view_products"} << QStringList{"use_pos"} << false;
        QTest::newRow("staff, empty list") << "staff" << QStringList{"use_pos"} << QStringList{} << false;
        QTest::newRow("admin, empty list") << "admin" << QStringList{} << QStringList{} << true;
        QTest::newRow("owner without keys")
            << "owner" << QStringList{} << QStringList{"manage_expenses"} << true;
    }

    void permissionChecks() {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, asked);
        QFETCH(bool, any);
        Fixture f;
        // The user is set directly with only a role and a permission list, with no sign-in.
        f.auth->setUser({{QStringLiteral("role_slug"), role},
                         {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)}});
        QCOMPARE(f.auth->hasAnyPermission(asked), any);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
