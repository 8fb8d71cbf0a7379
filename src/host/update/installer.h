#pragma once

#include "host/update/releasedescription.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo::host {

// What the verified download is, judged by its first bytes, never by its name.
enum class InstallerKind {
    Unknown,
    WindowsExecutable, // "MZ": an NSIS setup program
    WindowsMsi,        // D0 CF 11 E0 A1 B1 1A E1: a compound document, i.e. an MSI package
    DebianPackage,     // "!<arch>\n": an ar archive as used by .deb
    AppImage,          // an ELF executable
};

InstallerKind installerKind(QByteArrayView head);

// How much of the Windows installer the user sees; the product leaves it unset, so Passive.
enum class WindowsInstallMode { Passive, Quiet, BasicUi };

// An installer ready to be started. On Windows `program` is run through the shell's "open"
// verb with `commandLine` as its parameters; elsewhere `program` is the package handed to the
// desktop's open action and both argument fields are empty.
struct InstallerCommand {
    QString program;
    QStringList arguments; // the arguments one by one (what the installer will see)
    QString commandLine;   // the same, as one Windows parameter string
};

// Quotes one argument so that the Windows C runtime's command-line parser gives it back
// unchanged (spaces, quotes and backslashes included).
QString windowsQuoteArgument(const QString &argument);
QString windowsCommandLine(const QStringList &arguments);

// NSIS setup program: install-mode switches, "/UPDATE", then "/ARGS" and the arguments the
// running process was started with, so the relaunched program gets them back.
InstallerCommand nsisInstallerCommand(const QString &installerPath, WindowsInstallMode mode,
                                      const QStringList &currentArguments);

// MSI package through %SYSTEMROOT%\System32\msiexec.exe. Empty when systemRoot is empty:
// msiexec is never looked up relative to the working folder.
std::optional<InstallerCommand> msiInstallerCommand(const QString &packagePath, WindowsInstallMode mode,
                                                    const QStringList &currentArguments,
                                                    const QString &systemRoot);

// Everything about the running process that decides how an update is installed.
struct InstallContext {
    OperatingSystem os = OperatingSystem::Other;
    WindowsInstallMode windowsMode = WindowsInstallMode::Passive;
    QStringList currentArguments; // without the program itself
    QString systemRoot;           // %SYSTEMROOT% on Windows
    QString tempDir;              // where the installer file is written
};

struct PreparedInstaller {
    std::optional<InstallerCommand> command;
    QString filePath; // the written file; empty (and nothing left on disk) on failure
    QString error;    // set when command is empty
};

// Writes already verified bytes to a new private file (owner read/write only, kept after the
// program exits so the installer can read it) and builds the command that starts it.
PreparedInstaller writeInstaller(const QByteArray &verifiedBytes, const InstallContext &context);

// The seam through which an installer is started; the host supplies the desktop's open action.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // Starts the installer without waiting for it; false when it could not be started.
    virtual bool launch(const InstallerCommand &command) = 0;
    // When launch() failed: what the user can run by hand to install the kept file (empty when
    // there is no such way, and the file is then removed).
    virtual QString manualInstruction(const InstallerCommand &command) const {
        Q_UNUSED(command)
        return {};
    }
};

} // namespace velmo::host
