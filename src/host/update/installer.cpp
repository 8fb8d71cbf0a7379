/*
 * Turns a downloaded update into a file on disk and the command that runs it. writeInstaller
 * identifies the bytes by their leading signature and accepts only kinds that match the running
 * system. It writes them to a private temporary file and, on Windows, builds an executable or
 * msiexec command with Windows argument quoting; other systems get the file itself as the program.
 * Errors come back in PreparedInstaller.error, and a file already written is removed when a later
 * step fails.
 */
#include "host/update/installer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace velmo::host {

// Only the leading bytes are compared; a head shorter than every signature matches none and gives
// Unknown.
InstallerKind installerKind(QByteArrayView head) {
    static constexpr char kMsi[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (head.startsWith(QByteArrayView("MZ")))
        return InstallerKind::WindowsExecutable;
    if (head.startsWith(QByteArrayView(kMsi, 8)))
        return InstallerKind::WindowsMsi;
    if (head.startsWith(QByteArrayView("!<arch>\n")))
        return InstallerKind::DebianPackage;
    if (head.startsWith(QByteArrayView("\x7f"
                                       "ELF")))
        return InstallerKind::AppImage;
    return InstallerKind::Unknown;
}

// Example: an argument containing a space, C:\dir a\, becomes "C:\dir a\\"; say "hi" becomes "say
// \"hi\""; an empty argument becomes "".
QString windowsQuoteArgument(const QString &argument) {
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
        !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('\n')) &&
        !argument.contains(QLatin1Char('"')))
        return argument;
    // Backslashes are literal except before a quote: there each must be doubled, and the
    // quote itself escaped; trailing ones are doubled because the closing quote follows.
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            quoted += QString(backslashes, QLatin1Char('\\'));
        }
        backslashes = 0;
        quoted += c;
    }
    // Any backslashes still counted at the end are doubled here, because the closing quote follows
    // them.
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

QString windowsCommandLine(const QStringList &arguments) {
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments)
        quoted << windowsQuoteArgument(argument);
    return quoted.join(QLatin1Char(' '));
}

// Passive and Quiet put their switch and /R first, BasicUi adds nothing, and the running program's
// arguments always come last, after /ARGS. The command line string is built from the same list.
InstallerCommand nsisInstallerCommand(const QString &installerPath, WindowsInstallMode mode,
                                      const QStringList &currentArguments) {
    QStringList arguments;
    switch (mode) {
    case WindowsInstallMode::Passive:
        arguments << QStringLiteral("/P") << QStringLiteral("/R");
        break;
    case WindowsInstallMode::Quiet:
        arguments << QStringLiteral("/S") << QStringLiteral("/R");
        break;
    case WindowsInstallMode::BasicUi:
        break;
    }
    arguments << QStringLiteral("/UPDATE") << QStringLiteral("/ARGS") << currentArguments;
    return {installerPath, arguments, windowsCommandLine(arguments)};
}

std::optional<InstallerCommand> msiInstallerCommand(const QString &packagePath, WindowsInstallMode mode,
                                                    const QStringList &currentArguments,
                                                    const QString &systemRoot) {
    // Without a system root there is no msiexec path, so the caller gets nullopt.
    if (systemRoot.isEmpty())
        return std::nullopt;
    QString modeSwitch;
    switch (mode) {
    case WindowsInstallMode::Passive:
        modeSwitch = QStringLiteral("/passive");
        break;
    case WindowsInstallMode::Quiet:
        modeSwitch = QStringLiteral("/quiet");
        break;
    case WindowsInstallMode::BasicUi:
        modeSwitch = QStringLiteral("/qb+");
        break;
    }
    QString root = systemRoot;
    // Trailing separators are trimmed, so "C:\Windows\" and "C:\Windows" both give
    // C:\Windows\System32\msiexec.exe.
    while (root.endsWith(QLatin1Char('\\')) || root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QString program = root + QStringLiteral("\\System32\\msiexec.exe");

    // The package relaunches the program with LAUNCHAPPARGS as its command line, so the
    // arguments are first quoted for that command line; msiexec then reads the property
    // value between quotes, where a quote is written twice.
    const QString launchArgs = windowsCommandLine(currentArguments);
    QStringList arguments{QStringLiteral("/i"),
                          packagePath,
                          modeSwitch,
                          QStringLiteral("/promptrestart"),
                          QStringLiteral("AUTOLAUNCHAPP=True"),
                          QStringLiteral("LAUNCHAPPARGS=") + launchArgs};
    // Example: arguments --open and a b quote to --open "a b", which is written as
    // LAUNCHAPPARGS="--open ""a b""". The arguments list keeps the value unescaped.
    QString escaped = launchArgs;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString commandLine = QStringList{QStringLiteral("/i"),
                                            windowsQuoteArgument(packagePath),
                                            modeSwitch,
                                            QStringLiteral("/promptrestart"),
                                            QStringLiteral("AUTOLAUNCHAPP=True"),
                                            QStringLiteral("LAUNCHAPPARGS=\"") + escaped + QLatin1Char('"')}
                                    .join(QLatin1Char(' '));
    return InstallerCommand{program, arguments, commandLine};
}

PreparedInstaller writeInstaller(const QByteArray &verifiedBytes, const InstallContext &context) {
    PreparedInstaller prepared;
    // A kind that does not match the running system, such as a Debian package on Windows, gets no
    // suffix and is refused before anything is written.
    const InstallerKind kind = installerKind(verifiedBytes);
    QString suffix;
    switch (context.os) {
    case OperatingSystem::Windows:
        if (kind == InstallerKind::WindowsExecutable)
            suffix = QStringLiteral(".exe");
        else if (kind == InstallerKind::WindowsMsi)
            suffix = QStringLiteral(".msi");
        break;
    case OperatingSystem::Linux:
        if (kind == InstallerKind::DebianPackage)
            suffix = QStringLiteral(".deb");
        else if (kind == InstallerKind::AppImage)
            suffix = QStringLiteral(".AppImage");
        break;
    case OperatingSystem::MacOs:
    case OperatingSystem::Other:
        break;
    }
    if (suffix.isEmpty()) {
        prepared.error = QStringLiteral("the downloaded file is not an installer for this system");
        return prepared;
    }

    // An empty tempDir falls back to the system temporary folder. The XXXXXX part is replaced with
    // a unique name and the suffix is kept.
    const QString dir = context.tempDir.isEmpty() ? QDir::tempPath() : context.tempDir;
    QTemporaryFile file(dir + QStringLiteral("/velmo-billing-update-XXXXXX") + suffix);
    // The installer reads the file after this process has exited.
    file.setAutoRemove(false);
    if (!file.open()) {
        prepared.error = QStringLiteral("the installer could not be saved: %1").arg(file.errorString());
        return prepared;
    }
    prepared.filePath = file.fileName();
    // QTemporaryFile creates the file readable and writable by its owner only; say so
    // explicitly since another local user must not be able to swap the installer.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write or a failed flush counts as failure, and the error text is read before close.
    const bool written = file.write(verifiedBytes) == verifiedBytes.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(prepared.filePath);
        prepared.filePath.clear();
        prepared.error = QStringLiteral("the installer could not be saved: %1").arg(writeError);
        return prepared;
    }

    if (context.os == OperatingSystem::Windows) {
        const QString nativePath = QDir::toNativeSeparators(prepared.filePath);
        if (kind == InstallerKind::WindowsExecutable) {
            prepared.command =
                nsisInstallerCommand(nativePath, context.windowsMode, context.currentArguments);
        } else {
            prepared.command = msiInstallerCommand(nativePath, context.windowsMode, context.currentArguments,
                                                   context.systemRoot);
            if (!prepared.command) {
                QFile::remove(prepared.filePath);
                prepared.filePath.clear();
                prepared.error =
                    QStringLiteral("the Windows system folder is unknown (SYSTEMROOT is not set)");
            }
        }
    } else {
        // Outside Windows no arguments or command line are prepared; the saved file itself is the
        // program to run.
        prepared.command = InstallerCommand{prepared.filePath, {}, {}};
    }
    return prepared;
}

} // namespace velmo::host
