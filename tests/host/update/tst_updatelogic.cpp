// Proves the updater's pure rules: version order, release description parsing, platform keys,
// installer recognition and Windows command lines, and minisign verification against real
// `minisign` output, including every way a signature must be refused.
#include "host/update/installer.h"
#include "host/update/minisign.h"
#include "host/update/releasedescription.h"
#include "host/update/semver.h"
#include "minisigntool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo::host;

// Qt Test runs each private slot as a test case. Each slot with a _data partner runs once per row
// that the partner adds with newRow, and QFETCH reads that row's columns by name.
class TestUpdateLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void semverOrder_data();
    void semverOrder();
    void semverRejects_data();
    void semverRejects();

    void rfc3339_data();
    void rfc3339();
    void releaseDescription_data();
    void releaseDescription();

    void platformKeys_data();
    void platformKeys();
    void selectPlatform_data();
    void selectPlatform();

    void installerKind_data();
    void installerKind();
    void windowsQuoting_data();
    void windowsQuoting();
    void nsisCommand_data();
    void nsisCommand();
    void msiCommand_data();
    void msiCommand();
    void msiNeedsSystemRoot();
    void writeInstaller_data();
    void writeInstaller();

    void minisign_data();
    void minisign();
    void minisignRejectsBrokenKey_data();
    void minisignRejectsBrokenKey();

private:
    // Holds the generated "release" and "stranger" keys. The minisign data and broken-key
    // functions use it to sign and to read public keys.
    MinisignTool m_tool;
    // Set in initTestCase and shared by every minisign row. It must be filled before minisign_data
    // runs, because the data functions sign it.
    QByteArray m_payload;
};

// Runs once before any test function. Every minisign row needs the external minisign program and
// two key pairs: "release" is the key every verification trusts, and "stranger" signs the refusal
// cases. The payload starts with the same archive head the deb row of installerKind uses, then
// 4096 filler bytes, then "end", which is 24 + 4096 + 3 = 4123 bytes in all.
void TestUpdateLogic::initTestCase() {
    QVERIFY2(m_tool.isAvailable(), "the minisign program is required (Debian package minisign)");
    QVERIFY2(m_tool.generateKey(QStringLiteral("release")), qPrintable(m_tool.lastError()));
    QVERIFY2(m_tool.generateKey(QStringLiteral("stranger")), qPrintable(m_tool.lastError()));
    m_payload = QByteArray("!<arch>\ndebian-binary   ") + QByteArray(4096, '\x5a') + QByteArray("end");
}

// ---- semantic versions ----

void TestUpdateLogic::semverOrder_data() {
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("higher");
    QTest::newRow("minor release") << "2.5.1"
                                   << "2.6.0";
    QTest::newRow("patch release") << "2.5.1"
                                   << "2.5.2";
    QTest::newRow("major release") << "2.5.1"
                                   << "3.0.0";
    // Catches a version parser that compares parts as text. As strings "10" sorts before "9", but
    // as numbers 9 < 10, so 2.9.9 must come first.
    QTest::newRow("numeric, not text, order") << "2.9.9"
                                              << "2.10.0";
    // A pre-release ranks below the same version without one, yet above the previous release, as
    // the next row shows.
    QTest::newRow("pre-release before release") << "2.6.0-rc.1"
                                                << "2.6.0";
    QTest::newRow("pre-release after previous") << "2.5.1"
                                                << "2.6.0-alpha";
    // When one pre-release is a prefix of the other, the one with fewer dot-separated fields is
    // lower.
    QTest::newRow("alpha < alpha.1") << "1.0.0-alpha"
                                     << "1.0.0-alpha.1";
    // The numeric identifier 1 ranks below the alphanumeric identifier beta.
    QTest::newRow("alpha.1 < alpha.beta") << "1.0.0-alpha.1"
                                          << "1.0.0-alpha.beta";
    QTest::newRow("alpha.beta < beta") << "1.0.0-alpha.beta"
                                       << "1.0.0-beta";
    // Numeric pre-release fields compare by value, so 2 < 11, even though "11" sorts first as
    // text.
    QTest::newRow("beta.2 < beta.11") << "1.0.0-beta.2"
                                      << "1.0.0-beta.11";
    QTest::newRow("beta.11 < rc.1") << "1.0.0-beta.11"
                                    << "1.0.0-rc.1";
}

void TestUpdateLogic::semverOrder() {
    QFETCH(QString, lower);
    QFETCH(QString, higher);
    // parse returns an optional, so the QVERIFY below checks that both texts parsed before they
    // are dereferenced.
    const auto a = SemVer::parse(lower);
    const auto b = SemVer::parse(higher);
    QVERIFY(a && b);
    // Checks <, > and == together, so that every operator agrees on each pair and not only one of
    // them.
    QVERIFY(*a < *b);
    QVERIFY(*b > *a);
    QVERIFY(!(*a == *b));
}

void TestUpdateLogic::semverRejects_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("two parts") << "2.5";
    QTest::newRow("leading v") << "v2.5.1";
    // A leading zero in a numeric part is refused rather than read as 2.
    QTest::newRow("leading zero") << "02.5.1";
    QTest::newRow("empty pre-release") << "2.5.1-";
    QTest::newRow("spaces") << " 2.5.1";
    // The patch part is 20 digits, about 1e20, which is above the largest unsigned 64-bit value of
    // about 1.8e19. The parser must reject it instead of wrapping around.
    QTest::newRow("beyond 64 bits") << "2.5.99999999999999999999";
}

void TestUpdateLogic::semverRejects() {
    QFETCH(QString, text);
    QVERIFY(!SemVer::parse(text));
}

// ---- release description ----

void TestUpdateLogic::rfc3339_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("msecsSinceEpoch");
    // The expected column counts milliseconds since the epoch. The rows with a zone must all agree
    // with this instant.
    QTest::newRow("utc") << "2024-05-01T10:00:00Z" << true << qint64(1714557600000);
    // 15:30 at +05:30 is 10:00 UTC, so the expected value equals the utc row's value.
    QTest::newRow("india offset") << "2024-05-01T15:30:00+05:30" << true << qint64(1714557600000);
    // The .250 fraction adds exactly 250 ms to the utc row's value.
    QTest::newRow("fraction") << "2024-05-01T10:00:00.250Z" << true << qint64(1714557600250);
    QTest::newRow("lower-case t and z") << "2024-05-01t10:00:00z" << true << qint64(1714557600000);
    // A time without a zone is refused, not read as local time.
    QTest::newRow("no zone") << "2024-05-01T10:00:00" << false << qint64(0);
    QTest::newRow("date only") << "2024-05-01" << false << qint64(0);
    QTest::newRow("not a date") << "yesterday" << false << qint64(0);
    QTest::newRow("month 13") << "2024-13-01T10:00:00Z" << false << qint64(0);
    // Each field is in range on its own, but that day does not exist in that month, so the whole
    // date is checked and not each field alone.
    QTest::newRow("30 February") << "2024-02-30T10:00:00Z" << false << qint64(0);
    // Offset hours must stay below 24.
    QTest::newRow("offset hours 24") << "2024-05-01T10:00:00+24:00" << false << qint64(0);
}

void TestUpdateLogic::rfc3339() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, msecsSinceEpoch);
    const auto parsed = parseRfc3339(text);
    QCOMPARE(parsed.has_value(), valid);
    // The instant is compared only when parsing is expected to succeed. On failure the optional is
    // empty and must not be dereferenced.
    if (valid)
        QCOMPARE(parsed->toMSecsSinceEpoch(), msecsSinceEpoch);
}

void TestUpdateLogic::releaseDescription_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty: parses; else the error's beginning
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("hasPlatforms");

    // One platform entry reused by the first row. It carries both fields that a platform entry
    // needs, so only the surrounding shape varies.
    const QByteArray entry = R"({"url":"https://dl.example/v.deb","signature":"c2ln"})";
    QTest::newRow("platforms")
        << (R"({"version":"2.6.0","notes":"n","pub_date":"2024-05-01T10:00:00Z","platforms":{"linux-x86_64":)" +
            entry + "}}")
        << ""
        << "2.6.0" << true;
    QTest::newRow("top-level url and signature")
        << QByteArray(R"({"version":"2.6.0","url":"https://dl.example/v.deb","signature":"c2ln"})") << ""
        << "2.6.0" << false;
    // An explicit null for pub_date counts as if the field were absent, while a number or free
    // text in the next two rows is an error.
    QTest::newRow("null pub_date is absent")
        << QByteArray(
               R"({"version":"2.6.0","pub_date":null,"url":"https://dl.example/v","signature":"c2ln"})")
        << ""
        << "2.6.0" << false;
    QTest::newRow("bad pub_date")
        << QByteArray(
               R"({"version":"2.6.0","pub_date":"1 May 2024","url":"https://dl.example/v","signature":"s"})")
        << "invalid value for `pub_date`: "
        << "" << false;
    QTest::newRow("pub_date not text")
        << QByteArray(R"({"version":"2.6.0","pub_date":12,"url":"https://dl.example/v","signature":"s"})")
        << "invalid value for `pub_date`: "
        << "" << false;
    QTest::newRow("no version") << QByteArray(R"({"url":"https://dl.example/v","signature":"s"})")
                                << "the release description has no `version`"
                                << "" << false;
    QTest::newRow("bad version") << QByteArray(
                                        R"({"version":"2.6","url":"https://dl.example/v","signature":"s"})")
                                 << "invalid value for `version`: 2.6"
                                 << "" << false;
    QTest::newRow("not json") << QByteArray("<html>oops</html>")
                              << "the response is not a valid release description"
                              << "" << false;
    QTest::newRow("json array") << QByteArray("[]") << "the response is not a valid release description"
                                << "" << false;
    // A description must have either a platforms object or a top-level url and signature. With
    // neither, parsing fails.
    QTest::newRow("neither platforms nor url")
        << QByteArray(R"({"version":"2.6.0"})") << "a release description without `platforms` needs"
        << "" << false;
    QTest::newRow("platform entry without signature")
        << QByteArray(R"({"version":"2.6.0","platforms":{"linux-x86_64":{"url":"https://dl.example/v"}}})")
        << "the platform entry `linux-x86_64` needs"
        << "" << false;
    // Only the scheme is wrong here; the refusal shows that a local file url is not accepted as a
    // download location.
    QTest::newRow("file url refused")
        << QByteArray(R"({"version":"2.6.0","url":"file:///etc/passwd","signature":"s"})")
        << "invalid value for `url`: file:///etc/passwd"
        << "" << false;
    QTest::newRow("platforms not an object")
        << QByteArray(R"({"version":"2.6.0","platforms":[]})") << "invalid value for `platforms`: "
        << "" << false;
}

void TestUpdateLogic::releaseDescription() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QFETCH(QString, version);
    QFETCH(bool, hasPlatforms);
    const ReleaseParseResult result = parseReleaseDescription(json);
    if (!error.isEmpty()) {
        // An error row must produce no release at all, not a partial one together with a message.
        QVERIFY(!result.release);
        // Errors are matched by prefix, because several messages go on with details that the rows
        // leave open.
        QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
        return;
    }
    QVERIFY2(result.release, qPrintable(result.error));
    QCOMPARE(result.release->version.toString(), version);
    QCOMPARE(result.release->platforms.has_value(), hasPlatforms);
    // A parsed release holds exactly one of platforms and topLevel, never both and never neither,
    // as these two comparisons require together.
    QCOMPARE(result.release->topLevel.has_value(), !hasPlatforms);
}

// ---- platform keys ----

void TestUpdateLogic::platformKeys_data() {
    QTest::addColumn<OperatingSystem>("os");
    QTest::addColumn<QString>("qtArchitecture");
    QTest::addColumn<QStringList>("keys");
    // On Windows the plain key comes first, then the nsis and msi variants. selectPlatform tries
    // them in this order.
    QTest::newRow("windows 64-bit") << OperatingSystem::Windows << "x86_64"
                                    << QStringList{"windows-x86_64", "windows-x86_64-nsis",
                                                   "windows-x86_64-msi"};
    // The expected keys show that platformArchitecture maps the Qt name i386 to i686 and arm64 to
    // aarch64, while x86_64 stays as it is.
    QTest::newRow("windows 32-bit") << OperatingSystem::Windows << "i386"
                                    << QStringList{"windows-i686", "windows-i686-nsis", "windows-i686-msi"};
    QTest::newRow("windows arm") << OperatingSystem::Windows << "arm64"
                                 << QStringList{"windows-aarch64", "windows-aarch64-nsis",
                                                "windows-aarch64-msi"};
    QTest::newRow("linux 64-bit") << OperatingSystem::Linux << "x86_64"
                                  << QStringList{"linux-x86_64", "linux-x86_64-deb", "linux-x86_64-appimage"};
    // macOS gets a single key with no installer variants.
    QTest::newRow("macos") << OperatingSystem::MacOs << "arm64" << QStringList{"darwin-aarch64"};
    // An unknown system yields an empty list, so no platform can be selected.
    QTest::newRow("unknown system") << OperatingSystem::Other << "x86_64" << QStringList{};
}

void TestUpdateLogic::platformKeys() {
    QFETCH(OperatingSystem, os);
    QFETCH(QString, qtArchitecture);
    QFETCH(QStringList, keys);
    // The architecture goes through platformArchitecture first, so this checks both the name
    // mapping and the key list.
    QCOMPARE(velmo::host::platformKeys(os, platformArchitecture(qtArchitecture)), keys);
}

void TestUpdateLogic::selectPlatform_data() {
    QTest::addColumn<OperatingSystem>("os");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("chosen"); // empty: not found
    QTest::newRow("windows plain key first")
        << OperatingSystem::Windows
        << QStringList{"windows-x86_64-msi", "windows-x86_64", "windows-x86_64-nsis"} << "windows-x86_64";
    QTest::newRow("windows nsis before msi")
        << OperatingSystem::Windows << QStringList{"windows-x86_64-msi", "windows-x86_64-nsis"}
        << "windows-x86_64-nsis";
    QTest::newRow("windows msi only")
        << OperatingSystem::Windows << QStringList{"windows-x86_64-msi"} << "windows-x86_64-msi";
    QTest::newRow("linux deb before appimage")
        << OperatingSystem::Linux << QStringList{"linux-x86_64-appimage", "linux-x86_64-deb"}
        << "linux-x86_64-deb";
    QTest::newRow("linux appimage only")
        << OperatingSystem::Linux << QStringList{"linux-x86_64-appimage"} << "linux-x86_64-appimage";
    // Entries for another system are never used, even when they are the only ones offered.
    QTest::newRow("windows keys only, on linux")
        << OperatingSystem::Linux << QStringList{"windows-x86_64", "windows-x86_64-msi"} << "";
    QTest::newRow("linux keys only, on windows")
        << OperatingSystem::Windows << QStringList{"linux-x86_64"} << "";
    // No entry matches the running processor, so the other architecture's key is not chosen.
    QTest::newRow("other processor") << OperatingSystem::Linux << QStringList{"linux-aarch64"} << "";
    QTest::newRow("empty platforms") << OperatingSystem::Windows << QStringList{} << "";
}

void TestUpdateLogic::selectPlatform() {
    QFETCH(OperatingSystem, os);
    QFETCH(QStringList, offered);
    QFETCH(QString, chosen);
    ReleaseDescription release;
    QMap<QString, PlatformEntry> platforms;
    // Each entry's url ends in its key. That lets the final check prove which entry was returned,
    // not only which key was reported.
    for (const QString &key : offered)
        platforms.insert(
            key, PlatformEntry{QUrl(QStringLiteral("https://dl.example/") + key), QStringLiteral("s")});
    release.platforms = platforms;
    // The architecture is passed in its mapped form directly, so these rows test selection apart
    // from platformArchitecture. Every row uses Windows or Linux, whose key lists are not empty,
    // so keys.first() below is defined.
    const QStringList keys = velmo::host::platformKeys(os, QStringLiteral("x86_64"));
    const PlatformSelection selection = velmo::host::selectPlatform(release, keys);
    if (chosen.isEmpty()) {
        QVERIFY(!selection.entry);
        // When nothing matches, the message names the first key tried, the plain key, and not
        // every key in the list.
        QCOMPARE(selection.error,
                 QStringLiteral("the platform `%1` was not found in the response `platforms` object")
                     .arg(keys.first()));
        return;
    }
    QVERIFY(selection.entry);
    QCOMPARE(selection.key, chosen);
    QCOMPARE(selection.entry->url, QUrl(QStringLiteral("https://dl.example/") + chosen));
}

// ---- installers ----

void TestUpdateLogic::installerKind_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<InstallerKind>("kind");
    // The explicit length keeps the embedded zero byte, which a plain string literal would end at.
    QTest::newRow("exe") << QByteArray("MZ\x90\x00", 4) << InstallerKind::WindowsExecutable;
    QTest::newRow("msi") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10)
                         << InstallerKind::WindowsMsi;
    // Only the first four bytes of the msi row's head are given. Recognition needs the full head,
    // so a partial match is Unknown.
    QTest::newRow("msi signature cut short") << QByteArray("\xD0\xCF\x11\xE0", 4) << InstallerKind::Unknown;
    QTest::newRow("deb") << QByteArray("!<arch>\ndebian-binary") << InstallerKind::DebianPackage;
    // The literal is split in two so that the hex escape stops before "ELF" and does not absorb
    // those letters as more hex digits.
    QTest::newRow("appimage") << QByteArray("\x7f"
                                            "ELF\x02\x01")
                              << InstallerKind::AppImage;
    QTest::newRow("zip") << QByteArray("PK\x03\x04") << InstallerKind::Unknown;
    QTest::newRow("empty") << QByteArray() << InstallerKind::Unknown;
    // One byte of the two-byte exe head is not enough to recognize an exe.
    QTest::newRow("single M") << QByteArray("M") << InstallerKind::Unknown;
}

void TestUpdateLogic::installerKind() {
    QFETCH(QByteArray, head);
    QFETCH(InstallerKind, kind);
    QCOMPARE(velmo::host::installerKind(head), kind);
}

void TestUpdateLogic::windowsQuoting_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "--demo"
                           << "--demo";
    // An empty argument must become a pair of quotes, or it would vanish from the command line.
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("space") << "C:\\My Files\\a.txt"
                           << "\"C:\\My Files\\a.txt\"";
    // An argument with a quote is wrapped in quotes, and each inner quote gets a backslash.
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \\\"hi\\\"\"";
    // The trailing backslash is doubled because the closing quote follows it. A single backslash
    // there would escape that quote.
    QTest::newRow("trailing backslash") << "C:\\My Dir\\"
                                        << "\"C:\\My Dir\\\\\"";
    // The input a\"b has one backslash right before a quote. That backslash is doubled and the
    // quote escaped, so the result is a, three backslashes, quote, b, all wrapped in quotes.
    QTest::newRow("backslash before quote") << "a\\\"b"
                                            << "\"a\\\\\\\"b\"";
    // Backslashes that are not followed by a quote stay as they are, and without spaces the
    // argument needs no quotes.
    QTest::newRow("backslashes alone stay") << "C:\\dir\\x"
                                            << "C:\\dir\\x";
}

void TestUpdateLogic::windowsQuoting() {
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(windowsQuoteArgument(argument), quoted);
}

void TestUpdateLogic::nsisCommand_data() {
    QTest::addColumn<WindowsInstallMode>("mode");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("passive, no arguments")
        << WindowsInstallMode::Passive << QStringList{} << QStringList{"/P", "/R", "/UPDATE", "/ARGS"}
        << "/P /R /UPDATE /ARGS";
    QTest::newRow("quiet") << WindowsInstallMode::Quiet << QStringList{"--demo"}
                           << QStringList{"/S", "/R", "/UPDATE", "/ARGS", "--demo"}
                           << "/S /R /UPDATE /ARGS --demo";
    QTest::newRow("basic ui") << WindowsInstallMode::BasicUi << QStringList{"--demo"}
                              << QStringList{"/UPDATE", "/ARGS", "--demo"} << "/UPDATE /ARGS --demo";
    // The arguments list keeps the raw values, while commandLine quotes only the ones with a space
    // or quote, using the same rules as windowsQuoteArgument.
    QTest::newRow("arguments with spaces and quotes")
        << WindowsInstallMode::Passive << QStringList{"--config", "C:\\My Files\\v.ini", "a\"b"}
        << QStringList{"/P", "/R", "/UPDATE", "/ARGS", "--config", "C:\\My Files\\v.ini", "a\"b"}
        << "/P /R /UPDATE /ARGS --config \"C:\\My Files\\v.ini\" \"a\\\"b\"";
}

void TestUpdateLogic::nsisCommand() {
    QFETCH(WindowsInstallMode, mode);
    QFETCH(QStringList, current);
    QFETCH(QStringList, arguments);
    QFETCH(QString, commandLine);
    const InstallerCommand command =
        nsisInstallerCommand(QStringLiteral("C:\\Temp\\setup.exe"), mode, current);
    QCOMPARE(command.program, QStringLiteral("C:\\Temp\\setup.exe"));
    QCOMPARE(command.arguments, arguments);
    QCOMPARE(command.commandLine, commandLine);
}

void TestUpdateLogic::msiCommand_data() {
    QTest::addColumn<WindowsInstallMode>("mode");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QString>("packagePath");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("commandLine");
    // Passive maps to /passive, Quiet to /quiet and BasicUi to /qb+. /promptrestart and
    // AUTOLAUNCHAPP=True are always present, and the current arguments are joined into one
    // LAUNCHAPPARGS property.
    QTest::newRow("passive")
        << WindowsInstallMode::Passive << QStringList{"--demo"} << "C:\\Temp\\v.msi"
        << QStringList{"/i",
                       "C:\\Temp\\v.msi",
                       "/passive",
                       "/promptrestart",
                       "AUTOLAUNCHAPP=True",
                       "LAUNCHAPPARGS=--demo"}
        << "/i C:\\Temp\\v.msi /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"--demo\"";
    // With no arguments the property is still passed, as an empty quoted value.
    QTest::newRow("quiet, no arguments")
        << WindowsInstallMode::Quiet << QStringList{} << "C:\\Temp\\v.msi"
        << QStringList{"/i",
                       "C:\\Temp\\v.msi",
                       "/quiet",
                       "/promptrestart",
                       "AUTOLAUNCHAPP=True",
                       "LAUNCHAPPARGS="}
        << "/i C:\\Temp\\v.msi /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"";
    // Inside the LAUNCHAPPARGS value the quoted argument keeps plain quotes in the arguments list.
    // In commandLine the whole value is wrapped in quotes and each inner quote is doubled, which
    // differs from the backslash escaping of the nsis command.
    QTest::newRow("basic ui, path and argument with spaces")
        << WindowsInstallMode::BasicUi << QStringList{"--config", "C:\\My Files\\v.ini"}
        << "C:\\User Temp\\v.msi"
        << QStringList{"/i",
                       "C:\\User Temp\\v.msi",
                       "/qb+",
                       "/promptrestart",
                       "AUTOLAUNCHAPP=True",
                       "LAUNCHAPPARGS=--config \"C:\\My Files\\v.ini\""}
        << "/i \"C:\\User Temp\\v.msi\" /qb+ /promptrestart AUTOLAUNCHAPP=True "
           "LAUNCHAPPARGS=\"--config \"\"C:\\My Files\\v.ini\"\"\"";
}

void TestUpdateLogic::msiCommand() {
    QFETCH(WindowsInstallMode, mode);
    QFETCH(QStringList, current);
    QFETCH(QString, packagePath);
    QFETCH(QStringList, arguments);
    QFETCH(QString, commandLine);
    // The last parameter is the system root, and msiexec is looked up under its System32 folder.
    const auto command = msiInstallerCommand(packagePath, mode, current, QStringLiteral("C:\\Windows"));
    // The result is an optional, empty when no system root is given, so it is checked before its
    // fields are read.
    QVERIFY(command);
    QCOMPARE(command->program, QStringLiteral("C:\\Windows\\System32\\msiexec.exe"));
    QCOMPARE(command->arguments, arguments);
    QCOMPARE(command->commandLine, commandLine);
}

void TestUpdateLogic::msiNeedsSystemRoot() {
    // Without SYSTEMROOT msiexec would be looked up relative to the working folder.
    QVERIFY(!msiInstallerCommand(QStringLiteral("C:\\T\\v.msi"), WindowsInstallMode::Passive, {}, QString()));
    // A system root that ends in a backslash does not give a doubled separator before System32.
    QCOMPARE(msiInstallerCommand(QStringLiteral("v.msi"), WindowsInstallMode::Passive, {},
                                 QStringLiteral("D:\\WIN\\"))
                 ->program,
             QStringLiteral("D:\\WIN\\System32\\msiexec.exe"));
}

void TestUpdateLogic::writeInstaller_data() {
    QTest::addColumn<OperatingSystem>("os");
    QTest::addColumn<QByteArray>("bytes");
    // The systemRoot column matters only for Windows rows, and only the msi row needs it.
    QTest::addColumn<QString>("suffix"); // empty: refused, nothing written
    QTest::addColumn<QString>("systemRoot");
    QTest::newRow("linux deb") << OperatingSystem::Linux << QByteArray("!<arch>\nrest") << ".deb"
                               << "";
    QTest::newRow("linux appimage") << OperatingSystem::Linux
                                    << QByteArray("\x7f"
                                                  "ELFrest")
                                    << ".AppImage"
                                    << "";
    // Recognized installers are refused when they do not fit the running system, such as an exe on
    // Linux.
    QTest::newRow("linux gets a windows setup") << OperatingSystem::Linux << QByteArray("MZrest") << ""
                                                << "";
    QTest::newRow("windows exe") << OperatingSystem::Windows << QByteArray("MZrest") << ".exe"
                                 << "C:\\Windows";
    QTest::newRow("windows msi") << OperatingSystem::Windows
                                 << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1r", 9) << ".msi"
                                 << "C:\\Windows";
    // The msi bytes are fine here, but with no system root no msiexec command can be built, so the
    // file must not be written either.
    QTest::newRow("windows msi without SYSTEMROOT")
        << OperatingSystem::Windows << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1r", 9) << ""
        << "";
    // A head that no installer kind recognizes is refused on Windows.
    QTest::newRow("windows gets a script") << OperatingSystem::Windows << QByteArray("@echo off") << ""
                                           << "C:\\W";
}

void TestUpdateLogic::writeInstaller() {
    QFETCH(OperatingSystem, os);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(QString, systemRoot);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The fields are the system, the Windows install mode, the arguments to relaunch with, the
    // system root and the folder to write into, in that order.
    InstallContext context{
        os, WindowsInstallMode::Passive, {QStringLiteral("--demo")}, systemRoot, dir.path()};
    const PreparedInstaller prepared = velmo::host::writeInstaller(bytes, context);
    // Hidden files are listed too, so a refused write that left a hidden temporary file behind
    // would still fail the empty check.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (suffix.isEmpty()) {
        QVERIFY(!prepared.command);
        QVERIFY(!prepared.error.isEmpty());
        QVERIFY2(files.isEmpty(), qPrintable(files.join(u',')));
        return;
    }
    QVERIFY2(prepared.command, qPrintable(prepared.error));
    QCOMPARE(files.size(), 1);
    // The file name suffix is chosen from the recognized kind, not taken from the download.
    QVERIFY(prepared.filePath.endsWith(suffix));
    QFile written(prepared.filePath);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
    // Owner read/write only: nothing for the group or others, no execute bit.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
        QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeOwner;
    // ExeOwner is part of the mask, so even an AppImage is written without an execute bit.
    QCOMPARE((written.permissions() & others).toInt(), 0);
    QVERIFY(written.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // On Linux the written file itself is the program and takes no arguments. On Windows the exe
    // runs with --demo as its last argument, and msiexec gets the package path right after "/i".
    if (os == OperatingSystem::Linux) {
        QCOMPARE(prepared.command->program, prepared.filePath);
        QVERIFY(prepared.command->arguments.isEmpty());
    } else if (suffix == QLatin1String(".exe")) {
        // Windows programs and package paths use native separators, so the temporary path is
        // converted before comparing.
        QCOMPARE(prepared.command->program, QDir::toNativeSeparators(prepared.filePath));
        QCOMPARE(prepared.command->arguments.last(), QStringLiteral("--demo"));
    } else {
        QCOMPARE(prepared.command->program, QStringLiteral("C:\\Windows\\System32\\msiexec.exe"));
        QCOMPARE(prepared.command->arguments.at(1), QDir::toNativeSeparators(prepared.filePath));
    }
}

// ---- minisign ----

void TestUpdateLogic::minisign_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("signatureFile");
    QTest::addColumn<QString>("error"); // empty: accepted; else the error's beginning

    // The signatures are made while the data is built, which needs the keys from initTestCase, so
    // the data function depends on that having run first.
    const QByteArray good = m_tool.sign(QStringLiteral("release"), m_payload);
    const QByteArray legacy = m_tool.sign(QStringLiteral("release"), m_payload, /*legacy=*/true);
    const QByteArray stranger = m_tool.sign(QStringLiteral("stranger"), m_payload);
    QVERIFY(!good.isEmpty() && !legacy.isEmpty() && !stranger.isEmpty());
    QVERIFY(QByteArray::fromBase64(good.split('\n').value(1)).startsWith("ED"));   // prehashed
    QVERIFY(QByteArray::fromBase64(legacy.split('\n').value(1)).startsWith("Ed")); // legacy
    // The key id of the trusted release key, used to relabel a stranger's signature as if the
    // release key had made it.
    const QByteArray releaseKeyId =
        MinisignTool::keyIdOfPublicKey(m_tool.publicKeyFile(QStringLiteral("release")));
    QByteArray tampered = m_payload;
    // Byte 100 lies inside the 4096 filler bytes, which take indexes 24 to 4119. Flipping its
    // lowest bit changes the data while keeping its length.
    tampered[100] = char(tampered[100] ^ 0x01);

    QTest::newRow("prehashed signature") << m_payload << good << "";
    QTest::newRow("legacy signature") << m_payload << legacy << "";
    // The untrusted comment is not covered by any signature, so changing it is accepted.
    QTest::newRow("untrusted comment changed")
        << m_payload << QByteArray(good).replace("untrusted comment: ", "untrusted comment: edited ") << "";
    // CRLF line endings must parse the same as LF.
    QTest::newRow("windows line endings") << m_payload << QByteArray(good).replace("\n", "\r\n") << "";
    // A foreign signature is refused at the key id check, before any cryptography runs.
    QTest::newRow("signed by another key")
        << m_payload << stranger << "the release was signed with a different key";
    // With the key id swapped the id check passes, so only the signature check can refuse it. This
    // shows that the key id alone is not trusted.
    QTest::newRow("another key posing under our key id")
        << m_payload << MinisignTool::withKeyId(stranger, releaseKeyId)
        << "the release signature does not match";
    // Eight bytes matches the key id length that keyIdOfPublicKey and withKeyId work with, so the
    // file still parses and fails only on the id.
    QTest::newRow("wrong key id") << m_payload << MinisignTool::withKeyId(good, QByteArray(8, '\x01'))
                                  << "the release was signed with a different key";
    QTest::newRow("tampered byte") << tampered << good << "the release signature does not match";
    QTest::newRow("tampered byte, legacy") << tampered << legacy << "the release signature does not match";
    // Cutting the file in half breaks its structure, so it fails parsing before any key or
    // signature check.
    QTest::newRow("truncated signature")
        << m_payload << good.left(good.size() / 2) << "the release signature is not a minisign signature";
    // The trusted comment carries a second signature. Editing it fails with its own message even
    // though the data signature still matches.
    QTest::newRow("trusted comment changed")
        << m_payload << MinisignTool::withTrustedComment(good, "timestamp:0\tfile:other.deb")
        << "the trusted comment of the release signature is not signed";
    // Empty data is checked like any other data and simply fails to match, not refused as
    // malformed.
    QTest::newRow("empty data") << QByteArray() << good << "the release signature does not match";
}

void TestUpdateLogic::minisign() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, signatureFile);
    QFETCH(QString, error);
    // Both the signature file and the public key are passed as base64 of the whole file, not of a
    // single line. An empty result means accepted.
    const QString result = verifyMinisign(data, MinisignTool::base64(signatureFile),
                                          m_tool.publicKeyBase64(QStringLiteral("release")));
    if (error.isEmpty())
        QVERIFY2(result.isEmpty(), qPrintable(result));
    else
        QVERIFY2(result.startsWith(error), qPrintable(result));
}

void TestUpdateLogic::minisignRejectsBrokenKey_data() {
    QTest::addColumn<QString>("publicKey");
    const QByteArray keyFile = m_tool.publicKeyFile(QStringLiteral("release"));
    QTest::newRow("empty") << QString();
    QTest::newRow("not base64") << QStringLiteral("not*base64!");
    // Only the base64 key line, without the comment line and not wrapped in base64 again, is
    // refused, because the whole key file is required.
    QTest::newRow("bare key line, not the file") << QString::fromLatin1(keyFile.split('\n').value(1));
    // Dropping the last ten bytes shortens the key line. The newline is added back so that only
    // the key length is wrong.
    QTest::newRow("key line cut short") << MinisignTool::base64(keyFile.left(keyFile.size() - 10) + "\n");
    QTest::newRow("comment line only") << MinisignTool::base64(keyFile.split('\n').value(0) + "\n");
}

void TestUpdateLogic::minisignRejectsBrokenKey() {
    QFETCH(QString, publicKey);
    // The signature is valid, so any refusal here comes from the key. Every broken key is refused
    // with a message about the public key and not with a signature mismatch.
    const QByteArray good = m_tool.sign(QStringLiteral("release"), m_payload);
    const QString result = verifyMinisign(m_payload, MinisignTool::base64(good), publicKey);
    QVERIFY2(result.startsWith(QLatin1String("the update public key")), qPrintable(result));
}

// Builds main with a QCoreApplication instead of a GUI application, since no test here needs
// widgets or a display.
QTEST_GUILESS_MAIN(TestUpdateLogic)
#include "tst_updatelogic.moc"
