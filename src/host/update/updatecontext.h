#pragma once

#include "host/update/installer.h"
#include "host/update/releasedescription.h"

#include <QString>
#include <QStringList>

namespace velmo::host {

// Everything the updater needs to know about the running program and system. Tests set it
// to play another system (a Windows install on a Linux build machine, a private temp folder).
struct UpdaterContext {
    QString currentVersion;
    OperatingSystem os = OperatingSystem::Other;
    QString architecture; // as used in platform keys: "x86_64", "aarch64", ...
    WindowsInstallMode windowsMode = WindowsInstallMode::Passive;
    QStringList currentArguments; // the arguments the program was started with, without argv[0]
    QString systemRoot;
    QString tempDir;
    QString userAgent;

    // Reads the running process: version, system, processor, arguments, SYSTEMROOT, temp
    // folder. Call it after the application object exists.
    static UpdaterContext forRunningProcess();

    QStringList platformKeys() const { return velmo::host::platformKeys(os, architecture); }
    InstallContext installContext() const { return {os, windowsMode, currentArguments, systemRoot, tempDir}; }
};

} // namespace velmo::host
