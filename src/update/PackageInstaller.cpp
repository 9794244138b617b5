/*
 * Installs an unpacked update by moving files rather than copying them. install() unpacks into a
 * temporary folder inside the program folder, leaves out the settings file and, unless
 * replaceDatabase is set, the database, and copies the installed database aside. Each remaining
 * relative path goes to a Swap, which moves the installed entry into the version backup folder and
 * the staged one into place. Swap records every move and created folder so undo() can reverse them
 * when any path fails. The new version is written only after all moves succeed.
 */
#include "PackageInstaller.h"

#include "PackageArchive.h"
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(PackageInstaller)
};

const char kSettingsFile[] = "sys/sys.ini";
const char kDatabaseFile[] = "marlo.dat3";

bool exists(const QString &path)
{
    const QFileInfo info(path);
    // A dangling link reports exists() false because it is followed; isSymLink() still counts it,
    // so it is moved aside rather than overwritten.
    return info.exists() || info.isSymLink();
}

// rename(2): moves files, folders and links themselves, atomically, and never
// falls back to copying as QFile::rename does.
bool moveEntry(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Files and links of a folder tree, relative to it, sorted.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Paths use '/' separators, e.g. "sys/sys.ini", so they compare directly with keptFiles();
        // folders are not listed and are created by Swap as needed.
        files.append(QDir(root).relativeFilePath(it.filePath()));
    }
    files.sort();
    return files;
}

// The steps of a swap, undone in reverse order when a later step fails.
class Swap
{
public:
    // The canonical program path is taken once, before any move, and is the fence for every later
    // replace().
    Swap(QString programDir, QString stagingDir, QString backupDir)
        : m_program(std::move(programDir)), m_staging(std::move(stagingDir)), m_backup(std::move(backupDir)),
          m_canonicalProgram(QFileInfo(m_program).canonicalFilePath())
    {
    }

    bool replace(const QString &relative, QString *error)
    {
        const QString target = m_program + QLatin1Char('/') + relative;
        const QString staged = m_staging + QLatin1Char('/') + relative;
        if (!makeFolder(QFileInfo(target).path())) {
            *error = Texts::tr("Cannot create the folder for %1.").arg(relative);
            return false;
        }
        // A folder of the installation that is a link to elsewhere is not
        // followed: nothing is written outside the program's folder.
        const QString folder = QFileInfo(QFileInfo(target).path()).canonicalFilePath();
        // The added '/' keeps a sibling out: with the program at /opt/app, /opt/app/lib passes and
        // /opt/appx fails.
        if (folder != m_canonicalProgram && !folder.startsWith(m_canonicalProgram + QLatin1Char('/'))) {
            *error = Texts::tr("%1 would be written outside the program folder.").arg(relative);
            return false;
        }
        if (exists(target)) {
            const QString saved = m_backup + QLatin1Char('/') + relative;
            if (!makeFolder(QFileInfo(saved).path()) || !moveEntry(target, saved)) {
                *error = Texts::tr("Cannot move %1 aside.").arg(relative);
                return false;
            }
            m_moves.append({target, saved});
        }
        if (!moveEntry(staged, target)) {
            *error = Texts::tr("Cannot put %1 in place.").arg(relative);
            return false;
        }
        // The move aside is recorded before the move into place, so undo() first returns the new
        // file to staging and then restores the old one.
        m_moves.append({staged, target});
        return true;
    }

    void undo()
    {
        for (auto move = m_moves.crbegin(); move != m_moves.crend(); ++move)
            moveEntry(move->second, move->first);
        for (auto folder = m_createdFolders.crbegin(); folder != m_createdFolders.crend(); ++folder)
            QDir().rmdir(*folder);
        m_moves.clear();
        m_createdFolders.clear();
    }

private:
    bool makeFolder(const QString &folder)
    {
        QStringList missing;
        // Example: for a/b/c where only a exists, missing becomes [a/b, a/b/c], created in that
        // order; if the nearest existing path is a file, nothing is created and isDir() fails.
        for (QString path = folder; !QFileInfo(path).exists(); path = QFileInfo(path).path())
            missing.prepend(path);
        for (const QString &path : missing) {
            if (!QDir().mkdir(path))
                return false;
            m_createdFolders.append(path);
        }
        return QFileInfo(folder).isDir();
    }

    QString m_program;
    QString m_staging;
    QString m_backup;
    QString m_canonicalProgram;
    QList<QPair<QString, QString>> m_moves; // from, to
    QStringList m_createdFolders;
};

} // namespace

QStringList PackageInstaller::keptFiles(bool replaceDatabase)
{
    QStringList kept{QLatin1String(kSettingsFile)};
    if (!replaceDatabase)
        kept.append(QLatin1String(kDatabaseFile));
    return kept;
}

bool PackageInstaller::install(const InstallRequest &request, QString *error)
{
    const QString programDir = QDir(request.programDir).absolutePath();
    if (!QFileInfo(programDir).isDir()) {
        *error = Texts::tr("The program folder %1 does not exist.").arg(programDir);
        return false;
    }
    // Unpack folders left by an installation that was cut short (the program
    // ended while unpacking) hold nothing anyone needs.
    for (const QString &stale : QDir(programDir).entryList({QStringLiteral(".update-*")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(programDir + QLatin1Char('/') + stale).removeRecursively();
    // Inside the program's folder, so that every move is a rename on one file system.
    QTemporaryDir staging(programDir + QStringLiteral("/.update-XXXXXX"));
    // QTemporaryDir deletes the staging folder with whatever is still in it when install()
    // returns, on success or failure.
    if (!staging.isValid()) {
        *error = Texts::tr("Cannot create a folder in %1.").arg(programDir);
        return false;
    }
    if (!unpackPackageArchive(request.packagePath, staging.path(), error))
        return false;

    const QStringList kept = keptFiles(request.replaceDatabase);
    QStringList files;
    // Kept files are dropped only from the list; the temporary folder discards them.
    for (const QString &file : filesBelow(staging.path())) {
        if (!kept.contains(file))
            files.append(file);
    }
    if (files.isEmpty()) {
        *error = Texts::tr("The package holds no files to install.");
        return false;
    }

    const QString backupRoot = programDir + QStringLiteral("/backup");
    const QString installedDatabase = programDir + QLatin1Char('/') + QLatin1String(kDatabaseFile);
    // The copy is made whether or not the database is replaced; QFile::copy does not overwrite,
    // hence the remove.
    if (QFile::exists(installedDatabase)) {
        const QString copy = backupRoot + QLatin1Char('/') + QLatin1String(kDatabaseFile);
        QDir().mkpath(backupRoot);
        QFile::remove(copy);
        if (!QFile::copy(installedDatabase, copy)) {
            *error = Texts::tr("Cannot back up %1.").arg(QLatin1String(kDatabaseFile));
            return false;
        }
    }
    // The files replaced now, kept for going back by hand.
    QString versionName = request.installedVersion.isEmpty() ? QStringLiteral("previous") : request.installedVersion;
    // A version such as 1.2/beta becomes 1.2_beta, one folder below backup.
    versionName.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString backupDir = backupRoot + QLatin1Char('/') + versionName;
    // An older backup of the same version is cleared so no move aside lands on an existing entry.
    QDir(backupDir).removeRecursively();

    Swap swap(programDir, staging.path(), backupDir);
    for (const QString &file : files) {
        if (!swap.replace(file, error)) {
            // After undo() the backup folder holds nothing from this attempt and is removed; the
            // database copy in backup stays.
            swap.undo();
            QDir(backupDir).removeRecursively();
            return false;
        }
    }
    const QString settingsFile = request.settingsFile.isEmpty()
                                     ? programDir + QLatin1Char('/') + QLatin1String(kSettingsFile)
                                     : request.settingsFile;
    // Reached only after every swap succeeded, so a failed install leaves the recorded version
    // unchanged.
    UpdateSettings(settingsFile).setModuleVersion(request.newVersion);
    return true;
}

bool PackageInstaller::startRestart(const QString &program, const QString &workingDir)
{
    return QProcess::startDetached(program, {}, workingDir);
}
