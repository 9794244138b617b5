#pragma once

#include <QString>
#include <QStringList>

// Installs a downloaded package into the program's folder:
// 1. the package is unpacked into a new folder inside the program's folder
//    (".update-XXXXXX"); a refused or failed unpack removes it and changes
//    nothing else;
// 2. the installed parameter database is copied to "backup/marlo.dat3";
// 3. the new files are swapped in one by one, each replaced file moved to
//    "backup/<installed version>/"; should any step fail, every step done is
//    undone in reverse order, so that the installed program stays as it was;
// 4. the new version is written to the kept settings file.
// The package's "sys/sys.ini" is never installed: the user's settings stay.
// Its "marlo.dat3" replaces the installed one only when asked to.
struct InstallRequest
{
    QString packagePath;
    QString programDir;
    QString installedVersion;
    QString newVersion;
    bool replaceDatabase = true;
    // Where the new version is recorded; "<programDir>/sys/sys.ini" when empty.
    QString settingsFile;
};

class PackageInstaller
{
public:
    // Returns false with a message when nothing was installed.
    static bool install(const InstallRequest &request, QString *error);

    // The files of the program's folder that an update leaves alone.
    static QStringList keptFiles(bool replaceDatabase);

    // Starts the installed program detached, in workingDir; the caller then
    // quits. False when it could not be started.
    static bool startRestart(const QString &program, const QString &workingDir);
};
