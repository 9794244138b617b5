// marlo-cli update-check: the program's update check without a window, for
// trying a company mirror and for scripted installations.
#include "CliCommand.h"
#include "CliLink.h"

#include "settings/IniSettings.h"
#include "update/PackageDownload.h"
#include "update/PackageInstaller.h"
#include "update/UpdateCheck.h"
#include "update/UpdateSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// These exit codes are set apart from the link statuses (0 to 6), so a script can tell what the
// update check found.
enum UpdateExit {
    UpdateNone = 0,
    UpdateOffered = 10,  // a newer version exists (not installed)
    UpdateInstalled = 11,
    UpdateFailed = 12,   // no location answered, or the manifest or package was refused
};

// Gives tr() under the UpdateCheckCommand context for the messages below.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(UpdateCheckCommand)
};

int runUpdateCheck(const CliOptions &options)
{
    // Without --settings the program's system ini file is used.
    const QString settingsFile = options.values.value(QStringLiteral("--settings"), sysIniPath());
    const UpdateSettings settings(settingsFile);
    UpdateCheck check;
    const QString url = options.values.value(QStringLiteral("--url"));
    // --url replaces all the configured locations with that single one.
    check.setLocations(url.isEmpty() ? settings.manifestLocations() : QStringList{url});
    check.setModuleVersion(settings.moduleVersion());

    UpdateCheck::Result result;
    QEventLoop loop;
    // The result is copied out before quitting, because the loop is reused for the download.
    QObject::connect(&check, &UpdateCheck::finished, &loop, [&](const UpdateCheck::Result &r) {
        result = r;
        loop.quit();
    });
    check.start();
    loop.exec();

    // The installed version is printed first on every path, even when the check fails.
    printLine(stdout, QStringLiteral("installed\t%1").arg(check.moduleVersion()));
    // When no location answered or the manifest was refused, the message goes to stderr and the
    // exit is 12.
    if (result.outcome == UpdateCheck::Outcome::Unreachable || result.outcome == UpdateCheck::Outcome::Refused) {
        printLine(stderr, result.message);
        return UpdateFailed;
    }
    const ManifestEntry &entry = result.entry;
    printLine(stdout, QStringLiteral("latest\t%1").arg(entry.latestVersion));
    printLine(stdout, QStringLiteral("from\t%1").arg(result.url));
    if (result.outcome == UpdateCheck::Outcome::UpToDate) {
        printLine(stdout, Texts::tr("up to date"));
        return UpdateNone;
    }
    // Shows the download link, or the web page when there is no package.
    printLine(stdout, QStringLiteral("package\t%1").arg(entry.downloadUrl.isEmpty() ? entry.openUrl : entry.downloadUrl));
    // "-" when the manifest gives no checksum.
    printLine(stdout, QStringLiteral("sha256\t%1").arg(entry.sha256.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(entry.sha256)));
    const bool install = options.flags.contains(QStringLiteral("--install"));
    QString downloadDir = options.values.value(QStringLiteral("--download"));
    // With neither --install nor --download, finding a newer version exits 10.
    if (!install && downloadDir.isEmpty())
        return UpdateOffered;
    // Neither downloading nor installing is possible without a package link.
    if (entry.downloadUrl.isEmpty()) {
        printLine(stderr, Texts::tr("the update is offered as a web page, not as a package: %1").arg(entry.openUrl));
        return UpdateFailed;
    }

    // Without --download the package goes into a temporary folder that is removed when this
    // function returns, so it lasts only until the install is done.
    QTemporaryDir scratch;
    if (downloadDir.isEmpty())
        downloadDir = scratch.path();
    PackageDownload download;
    download.setDirectory(downloadDir);
    // The file name is the last path segment: "/pkg/setup-2.zip" gives "setup-2.zip".
    download.setFileName(QUrl(entry.downloadUrl).path().section(QLatin1Char('/'), -1));
    // The expected SHA-256 lets the download report whether the file was verified.
    download.setExpectedSha256(entry.sha256);
    bool downloaded = false;
    QObject::connect(&download, &PackageDownload::finished, &loop, [&](bool ok, const QString &message) {
        downloaded = ok;
        if (!ok)
            printLine(stderr, message);
        loop.quit();
    });
    download.start(QUrl(entry.downloadUrl));
    // Same loop as the check, now waiting for the download's finished signal.
    loop.exec();
    if (!downloaded)
        return UpdateFailed;
    printLine(stdout, QStringLiteral("downloaded\t%1\t%2")
                          .arg(download.filePath(), download.verified() ? QStringLiteral("verified") : QStringLiteral("not verified")));
    // --download alone keeps the file and still exits 10, since nothing was installed.
    if (!install)
        return UpdateOffered;

    InstallRequest request;
    request.packagePath = download.filePath();
    // Without --program-dir, the tool installs into its own folder.
    request.programDir = options.values.value(QStringLiteral("--program-dir"), QCoreApplication::applicationDirPath());
    request.installedVersion = check.moduleVersion();
    request.newVersion = entry.latestVersion;
    // The database is replaced only with --update-db.
    request.replaceDatabase = options.flags.contains(QStringLiteral("--update-db"));
    // An absolute path, so the installer finds the settings whatever the working directory.
    request.settingsFile = QFileInfo(settingsFile).absoluteFilePath();
    QString error;
    if (!PackageInstaller::install(request, &error)) {
        printLine(stderr, error);
        return UpdateFailed;
    }
    printLine(stdout, QStringLiteral("installed\t%1\t%2").arg(entry.latestVersion, QDir(request.programDir).absolutePath()));
    return UpdateInstalled;
}

} // namespace

CliCommand updateCheckCommand()
{
    CliCommand command;
    command.name = QStringLiteral("update-check");
    command.usage = QStringLiteral(
        "  update-check [--settings FILE] [--url URL] [--download DIR] [--install [--program-dir DIR] [--update-db]]\n"
        "      ask the update locations of FILE (./sys/sys.ini) or URL for the latest version; exit 0 up to date,\n"
        "      10 newer version offered, 11 installed, 12 no answer or refused. --download keeps the package in DIR\n"
        "      after checking its SHA-256; --install also installs it into the program folder (marlo-cli's own by\n"
        "      default), replacing marlo.dat3 only with --update-db\n");
    command.valueOptions = QStringList{QStringLiteral("--settings"), QStringLiteral("--url"), QStringLiteral("--download"),
                                       QStringLiteral("--program-dir")};
    command.flags = QStringList{QStringLiteral("--install"), QStringLiteral("--update-db")};
    command.needsLink = false;
    command.run = runUpdateCheck;
    return command;
}
