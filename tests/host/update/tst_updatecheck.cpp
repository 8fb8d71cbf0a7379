// Proves the whole update check against a local endpoint with real minisign keys: what is
// downloaded, that only correctly signed bytes are written and handed to the installer, what
// the manual check answers, that the background check never says anything, that a ready
// installer waits for the user's word (now, or when the program closes), that a failed hand-over
// leaves the program running, and that one release is downloaded once.
#include "host/update/updater.h"
#include "localhttpserver.h"
#include "minisigntool.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace velmo::host;

namespace {

// Stands in for the installer hand-over. It records each command, the thread it ran on, and the
// installer file's bytes and permissions as they are on disk at that moment. It then reports
// success or failure as the test set it.
class RecordingLauncher : public InstallerLauncher {
public:
    bool launch(const InstallerCommand &command) override {
        commands << command;
        threads << QThread::currentThread();
        // What the installer would read: the file named by the command, still on disk.
        const QString file = command.arguments.size() > 1 && command.arguments.first() == QLatin1String("/i")
                                 ? command.arguments.at(1)
                                 : command.program;
        QFile f(file);
        contents << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        permissions << f.permissions();
        return succeeds;
    }

    QString manualInstruction(const InstallerCommand &command) const override {
        // An empty instruction means there is no command the user could run. Otherwise the text is
        // the instruction followed by the installer path, which
        // failedHandOverKeepsTheProgramRunning looks for in the failure message.
        return instruction.isEmpty() ? QString() : instruction + QLatin1Char(' ') + command.program;
    }

    bool succeeds = true;
    QString instruction;
    QList<InstallerCommand> commands;
    QList<QThread *> threads;
    QList<QByteArray> contents;
    QList<QFileDevice::Permissions> permissions;
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void check_data();
    void check();
    void windowsInstallers_data();
    void windowsInstallers();
    void progressWithoutContentLength();
    void concurrentChecksStartOneInstaller();
    void installWaitsForTheUser_data();
    void installWaitsForTheUser();
    void failedHandOverKeepsTheProgramRunning_data();
    void failedHandOverKeepsTheProgramRunning();
    void readyInstallerIsNotDownloadedAgain();
    void destroyedWhileChecking();
    void missingUpdaterIsLogged();

private:
    UpdaterContext context() const;
    UpdaterSettings settings() const;
    QByteArray releaseJson(const QString &version, const QJsonObject &platforms,
                           const QByteArray &signatureFile, const QString &pubDate = {}) const;
    // Hidden files are listed too, so a hidden partial download left behind would still be
    // counted.
    QStringList writtenFiles() const { return QDir(m_temp->path()).entryList(QDir::Files | QDir::Hidden); }
    // Serves a correctly signed 2.6.0 for this system.
    void serveRelease();

    // The keys are made once in initTestCase and shared by all tests, while init replaces the
    // server and the directory.
    MinisignTool m_tool;
    QByteArray m_deb;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_temp;
};

// The updater is configured with the "release" key, and "stranger" is a second key whose
// signatures must be refused. The payload is 28 fixed bytes followed by 20000 bytes computed from
// their index, so every run signs the same 20028 bytes.
void TestUpdateCheck::initTestCase() {
    QVERIFY2(m_tool.isAvailable(), "the minisign program is required (Debian package minisign)");
    QVERIFY2(m_tool.generateKey(QStringLiteral("release")), qPrintable(m_tool.lastError()));
    QVERIFY2(m_tool.generateKey(QStringLiteral("stranger")), qPrintable(m_tool.lastError()));
    m_deb = QByteArray("!<arch>\ndebian-binary   2.0\n");
    for (int i = 0; i < 20000; ++i)
        m_deb += char(i * 7919 % 251);
}

// Runs before every test function and every data row. Each one gets a server on a new port with no
// canned responses and an empty request log, plus an empty directory for written installers.
void TestUpdateCheck::init() {
    m_server = std::make_unique<LocalHttpServer>();
    QVERIFY(m_server->listen());
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
}

UpdaterContext TestUpdateCheck::context() const {
    // Linux on x86_64 is pinned whatever the test machine is. The platform key looked up is
    // therefore linux-x86_64, which the expected error text in check_data names.
    UpdaterContext context = UpdaterContext::forRunningProcess();
    context.os = OperatingSystem::Linux;
    context.architecture = QStringLiteral("x86_64");
    context.tempDir = m_temp->path();
    return context;
}

UpdaterSettings TestUpdateCheck::settings() const {
    // Updates on, the endpoint on the local server, and the release public key as the Base64 of
    // its file text.
    return {true, m_server->url(QStringLiteral("/latest.json")),
            m_tool.publicKeyBase64(QStringLiteral("release"))};
}

QByteArray TestUpdateCheck::releaseJson(const QString &version, const QJsonObject &platforms,
                                        const QByteArray &signatureFile, const QString &pubDate) const {
    QJsonObject root{{QStringLiteral("version"), version},
                     {QStringLiteral("notes"), QStringLiteral("Fixes")}};
    if (!pubDate.isEmpty())
        root.insert(QStringLiteral("pub_date"), pubDate);
    // With no platforms, the url and signature go at the top level of the description. With
    // platforms, the signature argument is unused, so callers may pass an empty one.
    if (platforms.isEmpty()) {
        root.insert(QStringLiteral("url"), m_server->url(QStringLiteral("/download/velmo.deb")).toString());
        root.insert(QStringLiteral("signature"), MinisignTool::base64(signatureFile));
    } else {
        root.insert(QStringLiteral("platforms"), platforms);
    }
    return QJsonDocument(root).toJson();
}

void TestUpdateCheck::check_data() {
    QTest::addColumn<UpdateCheckKind>("kind");
    QTest::addColumn<QString>("version"); // "current": the running version
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("launcherWorks");
    QTest::addColumn<QString>("answer"); // the manual answer's beginning; empty for the background
    // downloads is how many times the package path must be requested. installs says whether a
    // verified installer must be handed over.
    QTest::addColumn<int>("downloads");
    QTest::addColumn<bool>("installs");

    const QString latest = QStringLiteral("You are on the latest version.");
    const QString started = QStringLiteral("Update found and installation started!");
    const QString failed = QStringLiteral("Update check failed: ");
    const auto M = UpdateCheckKind::Manual;
    const auto B = UpdateCheckKind::Background;

    QTest::newRow("same version") << M << "current"
                                  << "platforms"
                                  << "good" << true << latest << 0 << false;
    QTest::newRow("same version, background") << B << "current"
                                              << "platforms"
                                              << "good" << true << "" << 0 << false;
    QTest::newRow("older version") << M << "2.5.0"
                                   << "platforms"
                                   << "good" << true << latest << 0 << false;
    QTest::newRow("pre-release of the current version") << M << "2.5.1-rc.1"
                                                        << "platforms"
                                                        << "good" << true << latest << 0 << false;
    QTest::newRow("2.6.0 signed") << M << "2.6.0"
                                  << "platforms"
                                  << "good" << true << started << 1 << true;
    QTest::newRow("2.6.0 signed, background") << B << "2.6.0"
                                              << "platforms"
                                              << "good" << true << "" << 1 << true;
    QTest::newRow("2.6.0 legacy signature") << M << "2.6.0"
                                            << "platforms"
                                            << "legacy" << true << started << 1 << true;
    QTest::newRow("2.6.0 deb key") << M << "2.6.0"
                                   << "deb-key"
                                   << "good" << true << started << 1 << true;
    QTest::newRow("2.6.0 top-level url") << M << "2.6.0"
                                         << "top-level"
                                         << "good" << true << started << 1 << true;

    // Each bad signature is still downloaded once, because it can only be judged against the
    // downloaded bytes, and it must never be installed. The stranger and wrong-key-id rows expect
    // the same message.
    const QList<std::pair<const char *, const char *>> refused{
        {"stranger", "the release was signed with a different key than the configured one"},
        {"tampered", "the release signature does not match the downloaded file"},
        {"truncated", "the release signature has no valid trusted-comment signature"},
        {"wrong-key-id", "the release was signed with a different key than the configured one"},
    };
    for (const auto &[bad, why] : refused) {
        QTest::addRow("signature %s", bad)
            << M << "2.6.0"
            << "platforms" << bad << true << failed + QString::fromLatin1(why) << 1 << false;
        QTest::addRow("signature %s, background", bad) << B << "2.6.0"
                                                       << "platforms" << bad << true << "" << 1 << false;
    }
    // The launcher reports failure here, so one command is recorded, yet no file may remain and no
    // exit may be requested.
    QTest::newRow("installer does not start")
        << M << "2.6.0"
        << "platforms"
        << "good" << false << failed + QStringLiteral("the installer could not be started") << 1 << false;

    const QString notFound =
        failed + "the platform `linux-x86_64` was not found in the response `platforms` object";
    // Only Windows keys are present, so nothing is downloaded and the manual answer names the
    // missing linux-x86_64 key.
    QTest::newRow("no key for this system") << M << "2.6.0"
                                            << "windows-only"
                                            << "good" << true << notFound << 0 << false;
    QTest::newRow("no key for this system, background") << B << "2.6.0"
                                                        << "windows-only"
                                                        << "good" << true << "" << 0 << false;
    // A 204 with no body counts as no update, so the manual answer matches that for the running
    // version.
    QTest::newRow("204") << M << "2.6.0"
                         << "204"
                         << "good" << true << latest << 0 << false;
    QTest::newRow("204, background") << B << "2.6.0"
                                     << "204"
                                     << "good" << true << "" << 0 << false;
    QTest::newRow("bad pub_date") << M << "2.6.0"
                                  << "bad-pub-date"
                                  << "good" << true << failed + "invalid value for `pub_date`: " << 0
                                  << false;
    QTest::newRow("good pub_date") << M << "2.6.0"
                                   << "good-pub-date"
                                   << "good" << true << started << 1 << true;
    QTest::newRow("endpoint error") << M << "2.6.0"
                                    << "status500"
                                    << "good" << true << failed + "the update server answered with status 500"
                                    << 0 << false;
    QTest::newRow("endpoint garbage")
        << M << "2.6.0"
        << "garbage"
        << "good" << true << failed + "the response is not a valid release description" << 0 << false;
    QTest::newRow("endpoint garbage, background") << B << "2.6.0"
                                                  << "garbage"
                                                  << "good" << true << "" << 0 << false;
    // Only the prefix is expected, because the rest of the message depends on the network error.
    QTest::newRow("endpoint unreachable") << M << "2.6.0"
                                          << "unreachable"
                                          << "good" << true << failed << 0 << false;
    QTest::newRow("endpoint unreachable, background") << B << "2.6.0"
                                                      << "unreachable"
                                                      << "good" << true << "" << 0 << false;
    QTest::newRow("download missing")
        << M << "2.6.0"
        << "download404"
        << "good" << true << failed + "Download request failed with status: 404" << 1 << false;
    // Turned-off updates and a plain-http endpoint on another host must both fail before any
    // request reaches the server.
    QTest::newRow("updater turned off") << M << "2.6.0"
                                        << "inactive"
                                        << "good" << true << failed + "updates are turned off" << 0 << false;
    QTest::newRow("plain http endpoint")
        << M << "2.6.0"
        << "http-remote"
        << "good" << true << failed + "the update endpoint is not an https address" << 0 << false;
}

void TestUpdateCheck::check() {
    QFETCH(UpdateCheckKind, kind);
    QFETCH(QString, version);
    QFETCH(QString, shape);
    QFETCH(QString, signature);
    QFETCH(bool, launcherWorks);
    QFETCH(QString, answer);
    QFETCH(int, downloads);
    QFETCH(bool, installs);

    const UpdaterContext ctx = context();
    // These rows offer exactly the version the running process reports, which must count as no
    // update.
    if (version == QLatin1String("current"))
        version = ctx.currentVersion;

    QByteArray served = m_deb;
    // Every row starts from a release-key signature over the unaltered package. The legacy row
    // asks minisign for its legacy signature form.
    QByteArray signatureFile =
        m_tool.sign(QStringLiteral("release"), m_deb, signature == QLatin1String("legacy"));
    if (signature == QLatin1String("stranger")) {
        signatureFile = m_tool.sign(QStringLiteral("stranger"), m_deb);
    } else if (signature == QLatin1String("tampered")) {
        // Flips one bit of the middle served byte, byte 10014 of 20028, while the signature still
        // covers the original bytes.
        served[served.size() / 2] = char(served[served.size() / 2] ^ 0x20);
    } else if (signature == QLatin1String("truncated")) {
        // Dropping the last 40 characters cuts into the final line, the global signature over the
        // trusted comment.
        signatureFile = signatureFile.left(signatureFile.size() - 40);
    } else if (signature == QLatin1String("wrong-key-id")) {
        // Eight made-up key-id bytes replace the real ones, while the signature bytes stay as they
        // were.
        signatureFile = MinisignTool::withKeyId(signatureFile, QByteArray::fromHex("0102030405060708"));
    }
    QVERIFY(!signatureFile.isEmpty());

    const QJsonObject entry{
        {QStringLiteral("url"), m_server->url(QStringLiteral("/download/velmo.deb")).toString()},
        {QStringLiteral("signature"), MinisignTool::base64(signatureFile)}};
    // The Windows entry points at a path the server never registers, so picking it instead of the
    // Linux entry would end in a 404.
    const QJsonObject windowsEntry{
        {QStringLiteral("url"), m_server->url(QStringLiteral("/download/setup.exe")).toString()},
        {QStringLiteral("signature"), MinisignTool::base64(signatureFile)}};
    QJsonObject platforms{{QStringLiteral("linux-x86_64"), entry},
                          {QStringLiteral("windows-x86_64"), windowsEntry}};
    // The Linux package is offered only under linux-x86_64-deb, and the row still expects an
    // install, so that key must be accepted for this system.
    if (shape == QLatin1String("deb-key"))
        platforms = QJsonObject{{QStringLiteral("linux-x86_64-deb"), entry},
                                {QStringLiteral("windows-x86_64"), windowsEntry}};
    if (shape == QLatin1String("windows-only"))
        platforms = QJsonObject{{QStringLiteral("windows-x86_64"), windowsEntry},
                                {QStringLiteral("windows-x86_64-msi"), windowsEntry}};
    if (shape == QLatin1String("top-level"))
        platforms = QJsonObject();
    QString pubDate;
    if (shape == QLatin1String("bad-pub-date"))
        pubDate = QStringLiteral("2024-13-45 25:00");
    if (shape == QLatin1String("good-pub-date"))
        pubDate = QStringLiteral("2024-05-01T10:00:00+05:30");

    // These responses leave sendLength at its default of true, so both the description and the
    // package carry Content-Length.
    LocalHttpServer::Response description{200, releaseJson(version, platforms, signatureFile, pubDate),
                                          "application/json", false};
    if (shape == QLatin1String("204"))
        description = {204, {}, {}, false};
    if (shape == QLatin1String("status500"))
        description = {500, "{\"error\":\"boom\"}", "application/json", false};
    if (shape == QLatin1String("garbage"))
        description = {200, "<html>maintenance</html>", "text/html", false};
    m_server->setResponse("/latest.json", description);
    // The download404 row registers no package, so the server's default 404 answers the download.
    if (shape != QLatin1String("download404"))
        m_server->setResponse("/download/velmo.deb",
                              {200, served, "application/vnd.debian.binary-package", false});

    UpdaterSettings updaterSettings = settings();
    // The last three shapes change the settings rather than what is served.
    if (shape == QLatin1String("unreachable"))
        updaterSettings.endpoint = LocalHttpServer::unreachableUrl(QStringLiteral("/latest.json"));
    if (shape == QLatin1String("inactive"))
        updaterSettings.active = false;
    if (shape == QLatin1String("http-remote"))
        updaterSettings.endpoint = QUrl(QStringLiteral("http://updates.velmo-billing.example/latest.json"));

    auto launcher = std::make_shared<RecordingLauncher>();
    launcher->succeeds = launcherWorks;
    Updater updater(updaterSettings, launcher, ctx);
    // The spies are attached before the check starts, so no signal sent from the worker can be
    // missed.
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy answers(&updater, &Updater::manualUpdateCheckAnswered);
    QSignalSpy exits(&updater, &Updater::exitRequested);
    QSignalSpy progress(&updater, &Updater::downloadProgress);

    if (kind == UpdateCheckKind::Manual)
        updater.manual_update_check();
    else
        startBackgroundUpdateTask(&updater);
    QVERIFY(finished.wait(30000));
    // Exactly one checkFinished per check, and the check itself must have run on a thread other
    // than the test's.
    QCOMPARE(finished.count(), 1);
    QVERIFY(updater.workerThread() != QThread::currentThread());

    // What was asked of the server.
    const bool contacted = shape != QLatin1String("unreachable") && shape != QLatin1String("inactive") &&
                           shape != QLatin1String("http-remote");
    QCOMPARE(m_server->requestCount("/latest.json"), contacted ? 1 : 0);
    QCOMPARE(m_server->requestCount("/download/velmo.deb"), downloads);
    // Every request, whether for the description or the package, must be a GET with the updater's
    // user agent and an Accept header that fits what is fetched.
    for (const LocalHttpServer::Request &request : m_server->requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(request.headers.value("user-agent").startsWith("velmo-billing-updater/"));
        QCOMPARE(request.headers.value("accept"), request.path == "/latest.json"
                                                      ? QByteArray("application/json")
                                                      : QByteArray("application/octet-stream"));
    }

    // What the user is told: the background check says nothing, whatever happened.
    if (kind == UpdateCheckKind::Background) {
        QCOMPARE(answers.count(), 0);
        QCOMPARE(progress.count(), 0);
    } else {
        QCOMPARE(answers.count(), 1);
        const QString text = answers.at(0).at(0).toString();
        QVERIFY2(text.startsWith(answer), qPrintable(text));
        // The answer's second argument is true exactly when the text reports a failure.
        QCOMPARE(answers.at(0).at(1).toBool(), answer.startsWith(QLatin1String("Update check failed: ")));
    }

    // What was written and run.
    if (installs) {
        QCOMPARE(launcher->commands.size(), 1);
        // The check runs on the worker, but the hand-over must happen on the test's own thread.
        QCOMPARE(launcher->threads.at(0), QThread::currentThread());
        // What the launcher read from disk must be exactly the signed package.
        QCOMPARE(launcher->contents.at(0), m_deb);
        // Owner read/write only: nothing for the group or others, no execute bit.
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeOwner;
        QCOMPARE((launcher->permissions.at(0) & others).toInt(), 0);
        QVERIFY(launcher->permissions.at(0).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(launcher->commands.at(0).program.startsWith(m_temp->path() + QLatin1Char('/')));
        QVERIFY(launcher->commands.at(0).program.endsWith(QLatin1String(".deb")));
        // The installer is the only file in the temporary directory, so no partial or extra
        // download remains.
        QCOMPARE(writtenFiles().size(), 1);
        QCOMPARE(exits.count(), 1);
        QCOMPARE(finished.at(0).at(1).value<UpdateOutcome>(), UpdateOutcome::InstallerStarted);
        if (kind == UpdateCheckKind::Manual) {
            QVERIFY(!progress.isEmpty());
            // With Content-Length sent, the last progress report has received and total both equal
            // to the package size, 20028 bytes.
            QCOMPARE(progress.last().at(0).toLongLong(), qint64(m_deb.size()));
            QCOMPARE(progress.last().at(1).toLongLong(), qint64(m_deb.size()));
        }
    } else {
        // A failing launcher still records its one attempt. In every case without an install, the
        // directory must end up empty and no exit may be requested.
        QCOMPARE(launcher->commands.size(), launcherWorks ? 0 : 1);
        QVERIFY2(writtenFiles().isEmpty(), qPrintable(writtenFiles().join(u',')));
        QCOMPARE(exits.count(), 0);
    }
}

void TestUpdateCheck::windowsInstallers_data() {
    QTest::addColumn<QByteArray>("installer");
    QTest::addColumn<QString>("key");
    // The plain "file" marker lets the nsis row expect the written path, which is known only after
    // the check.
    QTest::addColumn<QString>("program");       // "file": the written installer itself
    QTest::addColumn<QStringList>("arguments"); // "FILE" stands for the written installer's path

    QByteArray exe("MZ\x90\x00", 4);
    exe += QByteArray(3000, 'x');
    QByteArray msi("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    msi += QByteArray(3000, 'y');
    // The nsis command runs the written file and passes the current arguments one by one after
    // /ARGS. The argument containing a space stays a single item, unquoted.
    QTest::newRow("nsis") << exe << "windows-x86_64-nsis"
                          << "file"
                          << QStringList{"/P", "/R", "/UPDATE", "/ARGS", "--demo", "C:\\My Files\\a.ini"};
    // The msi command runs msiexec under the system root and passes the current arguments in one
    // property, quoting the one that contains a space.
    QTest::newRow("msi") << msi << "windows-x86_64-msi"
                         << "C:\\Windows\\System32\\msiexec.exe"
                         << QStringList{"/i",
                                        "FILE",
                                        "/passive",
                                        "/promptrestart",
                                        "AUTOLAUNCHAPP=True",
                                        "LAUNCHAPPARGS=--demo \"C:\\My Files\\a.ini\""};
    // The key names no installer kind, yet the msiexec command is expected, so the downloaded
    // bytes alone must lead to the msi hand-over.
    QTest::newRow("msi under the plain key") << msi << "windows-x86_64"
                                             << "C:\\Windows\\System32\\msiexec.exe"
                                             << QStringList{"/i",
                                                            "FILE",
                                                            "/passive",
                                                            "/promptrestart",
                                                            "AUTOLAUNCHAPP=True",
                                                            "LAUNCHAPPARGS=--demo \"C:\\My Files\\a.ini\""};
}

void TestUpdateCheck::windowsInstallers() {
    QFETCH(QByteArray, installer);
    QFETCH(QString, key);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    // The Windows hand-over, played on this machine: only the system is pretended.
    UpdaterContext ctx = context();
    ctx.os = OperatingSystem::Windows;
    // One current argument contains a space, which shows how each installer form carries arguments
    // through.
    ctx.currentArguments = {QStringLiteral("--demo"), QStringLiteral("C:\\My Files\\a.ini")};
    ctx.systemRoot = QStringLiteral("C:\\Windows");

    const QByteArray signatureFile = m_tool.sign(QStringLiteral("release"), installer);
    // The download path has no file extension, so the .exe or .msi ending checked below cannot
    // come from the URL.
    const QJsonObject entry{
        {QStringLiteral("url"), m_server->url(QStringLiteral("/download/setup")).toString()},
        {QStringLiteral("signature"), MinisignTool::base64(signatureFile)}};
    m_server->setResponse("/latest.json",
                          {200, releaseJson(QStringLiteral("2.6.0"), QJsonObject{{key, entry}}, {}),
                           "application/json", false});
    m_server->setResponse("/download/setup", {200, installer, "application/octet-stream", false});

    auto launcher = std::make_shared<RecordingLauncher>();
    Updater updater(settings(), launcher, ctx);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy exits(&updater, &Updater::exitRequested);
    updater.manual_update_check();
    QVERIFY(finished.wait(30000));

    QCOMPARE(launcher->commands.size(), 1);
    const QStringList files = writtenFiles();
    QCOMPARE(files.size(), 1);
    const QString file = QDir::toNativeSeparators(m_temp->filePath(files.first()));
    QVERIFY(file.endsWith(program == QLatin1String("file") ? QLatin1String(".exe") : QLatin1String(".msi")));
    QCOMPARE(launcher->commands.at(0).program, program == QLatin1String("file") ? file : program);
    // FILE in the expected arguments becomes the written installer's path before the comparison.
    arguments.replaceInStrings(QStringLiteral("FILE"), file);
    QCOMPARE(launcher->commands.at(0).arguments, arguments);
    QCOMPARE(launcher->contents.at(0), installer);
    QCOMPARE(exits.count(), 1);
}

void TestUpdateCheck::progressWithoutContentLength() {
    const QByteArray signatureFile = m_tool.sign(QStringLiteral("release"), m_deb);
    // The description is still sent with Content-Length. Only the package answer below leaves it
    // out and ends when the connection closes.
    m_server->setResponse("/latest.json", {200, releaseJson(QStringLiteral("2.6.0"), {}, signatureFile),
                                           "application/json", false, true});
    m_server->setResponse("/download/velmo.deb", {200, m_deb, "application/octet-stream", false, false});

    auto launcher = std::make_shared<RecordingLauncher>();
    Updater updater(settings(), launcher, context());
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy progress(&updater, &Updater::downloadProgress);
    updater.manual_update_check();
    QVERIFY(finished.wait(30000));

    // Without Content-Length the total is unknown (-1), and the whole body still arrives.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(m_deb.size()));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(-1));
    // value(0) yields an empty array if nothing was launched, so this fails cleanly instead of
    // reading past the list.
    QCOMPARE(launcher->contents.value(0), m_deb);
}

void TestUpdateCheck::serveRelease() {
    const QByteArray signatureFile = m_tool.sign(QStringLiteral("release"), m_deb);
    // Top-level url and signature, with Content-Length on both answers.
    m_server->setResponse("/latest.json", {200, releaseJson(QStringLiteral("2.6.0"), {}, signatureFile),
                                           "application/json", false});
    m_server->setResponse("/download/velmo.deb", {200, m_deb, "application/octet-stream", false});
}

void TestUpdateCheck::concurrentChecksStartOneInstaller() {
    serveRelease();
    auto launcher = std::make_shared<RecordingLauncher>();
    Updater updater(settings(), launcher, context());
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy answers(&updater, &Updater::manualUpdateCheckAnswered);
    QSignalSpy exits(&updater, &Updater::exitRequested);
    // The manual check starts right after the background one, before any event is processed, so it
    // arrives while the first check is still running.
    startBackgroundUpdateTask(&updater);
    updater.manual_update_check();
    QVERIFY(finished.wait(30000));

    // The manual check joins the running one: one description, one download, one installer.
    QCOMPARE(finished.count(), 1);
    // The single finished check reports the Manual kind, so the user's check takes over the
    // running one.
    QCOMPARE(finished.at(0).at(0).value<UpdateCheckKind>(), UpdateCheckKind::Manual);
    QCOMPARE(m_server->requestCount("/latest.json"), 1);
    QCOMPARE(m_server->requestCount("/download/velmo.deb"), 1);
    QCOMPARE(launcher->commands.size(), 1);
    QCOMPARE(exits.count(), 1);
    QCOMPARE(writtenFiles().size(), 1);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("Update found and installation started!"));
}

void TestUpdateCheck::installWaitsForTheUser_data() {
    QTest::addColumn<bool>("now");
    QTest::newRow("install now") << true;
    QTest::newRow("when the program closes") << false;
}

void TestUpdateCheck::installWaitsForTheUser() {
    QFETCH(bool, now);
    serveRelease();
    auto launcher = std::make_shared<RecordingLauncher>();
    Updater updater(settings(), launcher, context());
    QStringList asked;
    std::function<void(Updater::InstallDecision)> decide;
    // The gate keeps the decision callback instead of answering, so the check stays paused until
    // the test calls it.
    updater.setInstallGate([&](const QString &version, std::function<void(Updater::InstallDecision)> d) {
        asked << version;
        decide = std::move(d);
    });
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy exits(&updater, &Updater::exitRequested);
    QSignalSpy answers(&updater, &Updater::manualUpdateCheckAnswered);
    updater.manual_update_check();
    // Polls while running the event loop, because the gate is reached only after the download and
    // verification have finished.
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 30000);

    // Ready, verified, written, and waiting: nothing runs and nothing ends while the user decides.
    QCOMPARE(asked.first(), QStringLiteral("2.6.0"));
    QCOMPARE(updater.pendingVersion(), QStringLiteral("2.6.0"));
    QCOMPARE(writtenFiles().size(), 1);
    QVERIFY(launcher->commands.isEmpty());
    QCOMPARE(exits.count(), 0);
    QCOMPARE(finished.count(), 0);

    decide(now ? Updater::InstallDecision::Now : Updater::InstallDecision::WhenClosing);
    // No wait is needed here: the decision is handled while decide runs, so checkFinished has
    // already fired when it returns.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(launcher->commands.size(), now ? 1 : 0);
    QCOMPARE(exits.count(), now ? 1 : 0);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toString(),
             now ? QStringLiteral("Update found and installation started!")
                 : QStringLiteral("The update will be installed when the program closes."));
    if (now) {
        // After an install that has already started, the exit path finds nothing left to launch.
        QVERIFY(!updater.installAtExit());
        QCOMPARE(launcher->commands.size(), 1);
        return;
    }
    // The window closes: the installer starts then, once, and the program is already ending.
    QVERIFY(updater.installAtExit());
    QCOMPARE(launcher->commands.size(), 1);
    QCOMPARE(launcher->contents.at(0), m_deb);
    QVERIFY(!updater.installAtExit());
    // No exitRequested follows, because the program is already closing when the exit path starts
    // the installer.
    QCOMPARE(exits.count(), 0);
}

void TestUpdateCheck::failedHandOverKeepsTheProgramRunning_data() {
    QTest::addColumn<QString>("instruction");
    QTest::newRow("nothing the user could run") << "";
    QTest::newRow("a command the user can run") << "sudo apt install";
}

void TestUpdateCheck::failedHandOverKeepsTheProgramRunning() {
    QFETCH(QString, instruction);
    serveRelease();
    auto launcher = std::make_shared<RecordingLauncher>();
    launcher->succeeds = false;
    launcher->instruction = instruction;
    Updater updater(settings(), launcher, context());
    // The gate agrees at once, so the failure comes straight from the launcher.
    updater.setInstallGate([](const QString &, std::function<void(Updater::InstallDecision)> decide) {
        decide(Updater::InstallDecision::Now);
    });
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy exits(&updater, &Updater::exitRequested);
    QSignalSpy failed(&updater, &Updater::installFailed);
    startBackgroundUpdateTask(&updater);
    QVERIFY(finished.wait(30000));

    QCOMPARE(launcher->commands.size(), 1);
    QCOMPARE(exits.count(), 0);
    QCOMPARE(finished.at(0).at(1).value<UpdateOutcome>(), UpdateOutcome::Failed);
    // The user agreed to install, so even the background check tells what went wrong.
    QCOMPARE(failed.count(), 1);
    const QString text = failed.at(0).at(0).toString();
    if (instruction.isEmpty()) {
        // With no instruction to give the user, the written package is removed.
        QVERIFY(writtenFiles().isEmpty());
    } else {
        // The verified package stays for the command the user is told to run.
        QCOMPARE(writtenFiles().size(), 1);
        QVERIFY2(text.contains(instruction + QLatin1Char(' ') + launcher->commands.at(0).program),
                 qPrintable(text));
    }
    // After a failed hand-over nothing stays pending, neither a version nor an install at exit.
    QVERIFY(updater.pendingVersion().isEmpty());
    QVERIFY(!updater.installAtExit());
}

void TestUpdateCheck::readyInstallerIsNotDownloadedAgain() {
    serveRelease();
    auto launcher = std::make_shared<RecordingLauncher>();
    Updater updater(settings(), launcher, context());
    int asked = 0;
    updater.setInstallGate([&asked](const QString &, std::function<void(Updater::InstallDecision)> decide) {
        ++asked;
        // Deferring to program close leaves the verified installer on disk and pending.
        decide(Updater::InstallDecision::WhenClosing);
    });
    QSignalSpy finished(&updater, &Updater::checkFinished);
    startBackgroundUpdateTask(&updater);
    QVERIFY(finished.wait(30000));
    QCOMPARE(asked, 1);

    // Asking again offers the installer already on disk; nothing is fetched a second time.
    updater.manual_update_check();
    // Both counts rise without any wait, so the second check is answered at once from the pending
    // installer, with no request to the server.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(asked, 2);
    QCOMPARE(m_server->requestCount("/latest.json"), 1);
    QCOMPARE(m_server->requestCount("/download/velmo.deb"), 1);
    QCOMPARE(writtenFiles().size(), 1);
    QVERIFY(launcher->commands.isEmpty());
}

void TestUpdateCheck::destroyedWhileChecking() {
    // The window may close while the endpoint is still silent: the updater must stop its
    // worker without waiting for the network and without running anything afterwards.
    m_server->setResponse("/latest.json", {200, {}, {}, true});
    auto launcher = std::make_shared<RecordingLauncher>();
    auto updater = std::make_unique<Updater>(settings(), launcher, context());
    QSignalSpy finished(updater.get(), &Updater::checkFinished);
    startBackgroundUpdateTask(updater.get());
    // Waits until the request is logged, so the worker is known to be inside the network call when
    // the updater is destroyed.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount("/latest.json"), 1, 30000);
    updater.reset();
    // Destroying the updater ends the check without a checkFinished and without launching
    // anything.
    QCOMPARE(finished.count(), 0);
    QVERIFY(launcher->commands.isEmpty());
}

void TestUpdateCheck::missingUpdaterIsLogged() {
    // QTest fails the test if this critical message is not logged, so a null updater must be both
    // survived and reported.
    QTest::ignoreMessage(QtCriticalMsg, "failed to get updater");
    startBackgroundUpdateTask(nullptr);
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
