// Update core: version logic, manifest checks, the check against a real HTTP
// server on loopback, downloads with their SHA-256, and installation from real
// zip packages into a scratch program folder.

#include "HttpTestServer.h"
#include "PackageBuilder.h"
#include "update/PackageArchive.h"
#include "update/PackageDownload.h"
#include "update/PackageInstaller.h"
#include "update/UpdateCheck.h"
#include "update/UpdateManifest.h"
#include "update/UpdateSettings.h"
#include "update/UpdateVersion.h"
#include "settings/IniSettings.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Registers the list type so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<PackageEntry>)

namespace {

// Builds a manifest with a single linux entry; extra is inserted after the changelog member, so it
// must start with a comma, and passing an empty downloadUrl leaves nothing to fetch.
QByteArray manifest(const QString &version, const QString &downloadUrl = QStringLiteral("https://example.test/p.zip"),
                    const QString &extra = QString())
{
    return QStringLiteral(R"({"updates": {"linux": {"latest-version": "%1", "download-url": "%2",
                          "open-url": "", "changelog": "## What is new\n- faster"%3}}})")
        .arg(version, downloadUrl, extra)
        .toUtf8();
}

// A scratch installation: the program, its database, settings and a table file.
struct ProgramFolder
{
    // Removed with everything in it when the ProgramFolder is destroyed.
    QTemporaryDir dir;
    // Seeds the program, its database, a settings file with module and skip versions, and a table,
    // all with "old" content, so a test can tell replaced files from kept ones.
    ProgramFolder()
    {
        writeFileBytes(path("marloservo3"), "#!/bin/sh\necho old\n");
        writeFileBytes(path("marlo.dat3"), "old database");
        writeFileBytes(path("sys/sys.ini"), "[Update]\nmoduleVersion=1.0.0\nskipVersion=0.0.0\n");
        writeFileBytes(path("sys/BasicOperation.ini"), "old table");
    }
    QString path(const QString &relative = QString()) const
    {
        // An empty relative path gives the folder itself.
        return relative.isEmpty() ? dir.path() : dir.filePath(relative);
    }
};

} // namespace

class TestUpdateCore : public QObject
{
    Q_OBJECT
private slots:
    void versionComparison_data();
    void versionComparison();
    void wellFormedVersions();
    void manifestRefused_data();
    void manifestRefused();
    void manifestAccepted();

    void checkOffersNewerVersionOnly_data();
    void checkOffersNewerVersionOnly();
    void checkFallsBackOnceWhenFirstLocationFails();
    void checkRefusesMalformedAndHugeManifests();
    void locationsFromSettings();

    void downloadVerifiesHashAndNamesFile();
    void downloadRefusesMismatchAndCutOff_data();
    void downloadRefusesMismatchAndCutOff();

    void installSwapsInNewFiles();
    void installRefusesUnsafePackages_data();
    void installRefusesUnsafePackages();
    void installUndoesHalfDoneSwap();
    void installDoesNotFollowInstalledLinks();
    void commandLineInstallsOnlyMatchingPackage_data();
    void commandLineInstallsOnlyMatchingPackage();
};

// Parts are compared as numbers from the left: for "1.10" against "1.9", 10 > 9, so it is newer.
// When the common parts are equal, the version with more parts wins, even when the extra part is
// 0.
void TestUpdateCore::versionComparison_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<bool>("newer");
    QTest::newRow("minor as number") << "1.10" << "1.9" << true;
    QTest::newRow("older minor") << "1.9" << "1.10" << false;
    QTest::newRow("equal") << "2.0" << "2.0" << false;
    QTest::newRow("more parts") << "2.0.1" << "2.0" << true;
    QTest::newRow("zero part still more") << "1.2.0" << "1.2" << true;
    QTest::newRow("fewer parts") << "1.2" << "1.2.0" << false;
    QTest::newRow("first part decides") << "2.0" << "1.99.99" << true;
    // "x" counts as 0, so "1.x" equals "1.0" and is not newer.
    QTest::newRow("text part counts as 0") << "1.x" << "1.0" << false;
}

void TestUpdateCore::versionComparison()
{
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(x, y), newer);
}

void TestUpdateCore::wellFormedVersions()
{
    // The valid examples have one to four dot-separated digit groups; the invalid ones include a
    // prefix, empty groups, a suffix, five groups, surrounding whitespace and a ten-digit group.
    for (const char *good : {"1", "1.2", "1.2.10", "10.0.0.1"})
        QVERIFY2(isWellFormedVersion(QLatin1String(good)), good);
    for (const char *bad : {"", "v1.2", "1..2", "1.2.", ".1", "1.2-beta", "1.2.3.4.5", "1.2\n", "1234567890.0", " 1.2"})
        QVERIFY2(!isWellFormedVersion(QLatin1String(bad)), bad);
}

void TestUpdateCore::manifestRefused_data()
{
    // Each row pairs a body with a fragment the error text must contain, so each refusal is
    // checked by its reason and not only by failing.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("<html>maintenance</html>") << "not a JSON";
    QTest::newRow("array") << QByteArray("[1,2]") << "not a JSON";
    QTest::newRow("no updates") << QByteArray(R"({"update": {}})") << "\"updates\"";
    QTest::newRow("no platform") << QByteArray(R"({"updates": {"windows": {}}})") << "\"linux\"";
    QTest::newRow("no version") << QByteArray(R"({"updates": {"linux": {"download-url": "https://a/p.zip", "open-url": "", "changelog": ""}}})")
                                << "\"latest-version\"";
    // The replace turns the quoted version into a JSON number.
    QTest::newRow("number as version") << manifest(QStringLiteral("1")).replace("\"1\"", "1") << "\"latest-version\"";
    QTest::newRow("malformed version") << manifest(QStringLiteral("1.2-rc1")) << "malformed version";
    QTest::newRow("file address") << manifest(QStringLiteral("1.2"), QStringLiteral("file:///etc/passwd")) << "not a web address";
    QTest::newRow("nothing to get") << manifest(QStringLiteral("1.2"), QString()) << "neither";
    QTest::newRow("mandatory as text") << manifest(QStringLiteral("1.2"), QStringLiteral("https://a/p.zip"), QStringLiteral(R"(, "mandatory-update": "yes")"))
                                       << "mandatory-update";
    QTest::newRow("short hash") << manifest(QStringLiteral("1.2"), QStringLiteral("https://a/p.zip"), QStringLiteral(R"(, "sha256": "abc")"))
                                << "sha256";
    QByteArray huge = manifest(QStringLiteral("1.2"));
    // A padding member of kMaxManifestBytes characters is inserted just after the opening brace,
    // so the body is still valid JSON but longer than the limit and must be refused for its size.
    huge.insert(1, QByteArray(R"("padding": ")") + QByteArray(int(kMaxManifestBytes), 'x') + "\",");
    QTest::newRow("huge") << huge << "too large";
}

void TestUpdateCore::manifestRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    const ManifestParseResult result = parseManifest(body, QStringLiteral("linux"));
    QVERIFY(!result.entry);
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
}

void TestUpdateCore::manifestAccepted()
{
    // The hash is given in uppercase and must come back in lowercase, equal to sha256Hex.
    const QByteArray digest = sha256Hex("package").toUpper();
    ManifestParseResult result = parseManifest(
        manifest(QStringLiteral("1.2.10"), QStringLiteral("https://a/p.zip"),
                 QStringLiteral(R"(, "mandatory-update": true, "sha256": "%1")").arg(QString::fromLatin1(digest))),
        QStringLiteral("linux"));
    QVERIFY2(result.entry, qPrintable(result.error));
    QCOMPARE(result.entry->latestVersion, QStringLiteral("1.2.10"));
    QCOMPARE(result.entry->changelog, QStringLiteral("## What is new\n- faster"));
    // mandatory is an optional: set only when the member is present, and true here.
    QCOMPARE(result.entry->mandatory, std::optional<bool>(true));
    QCOMPARE(result.entry->sha256, sha256Hex("package"));

    // Without the optional members the flag stays unset and no hash is expected.
    result = parseManifest(manifest(QStringLiteral("1.2.10")), QStringLiteral("linux"));
    QVERIFY(result.entry);
    QVERIFY(!result.entry->mandatory.has_value());
    QVERIFY(result.entry->sha256.isEmpty());
}

void TestUpdateCore::checkOffersNewerVersionOnly_data()
{
    // Against a manifest offering 1.2.0: 1.0.0 is older, so an update is offered; 1.2.0 is equal;
    // and 1.10 is newer, because 10 > 2, so both of these are up to date.
    QTest::addColumn<QString>("installed");
    QTest::addColumn<int>("outcome");
    QTest::newRow("newer offered") << "1.0.0" << int(UpdateCheck::Outcome::UpdateAvailable);
    QTest::newRow("same version") << "1.2.0" << int(UpdateCheck::Outcome::UpToDate);
    QTest::newRow("installed is newer") << "1.10" << int(UpdateCheck::Outcome::UpToDate);
}

void TestUpdateCore::checkOffersNewerVersionOnly()
{
    QFETCH(QString, installed);
    QFETCH(int, outcome);
    HttpTestServer server;
    server.serve(QStringLiteral("/updates.json"), manifest(QStringLiteral("1.2.0")));
    UpdateCheck check;
    check.setLocations({server.url(QStringLiteral("/updates.json"))});
    check.setModuleVersion(installed);
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.start();
    QVERIFY(finished.wait());
    // The Result is the first argument of the signal, carried as a QVariant.
    const auto result = finished.first().first().value<UpdateCheck::Result>();
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.entry.latestVersion, QStringLiteral("1.2.0"));
    // The first location answered, so no fallback was used.
    QVERIFY(!check.fallbackTried());
}

void TestUpdateCore::checkFallsBackOnceWhenFirstLocationFails()
{
    HttpTestServer server;
    server.serve(QStringLiteral("/second/updates.json"), manifest(QStringLiteral("2.0")));
    UpdateCheck check;
    check.setModuleVersion(QStringLiteral("1.0"));
    // First: a 404 on a live server; then a port nobody listens on.
    check.setLocations({server.url(QStringLiteral("/first/updates.json")), server.url(QStringLiteral("/second/updates.json"))});
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.start();
    QVERIFY(finished.wait());
    // takeFirst empties the spy, so the result of the next wait is again its first entry.
    auto result = finished.takeFirst().first().value<UpdateCheck::Result>();
    QCOMPARE(result.outcome, UpdateCheck::Outcome::UpdateAvailable);
    QVERIFY(check.fallbackTried());
    // Each location was requested exactly once: the 404 led to one fallback, which succeeded.
    QCOMPARE(server.requests(QStringLiteral("/first/updates.json")), 1);
    QCOMPARE(server.requests(QStringLiteral("/second/updates.json")), 1);

    // Both unreachable: one fallback, then the check ends as unreachable.
    check.setLocations({HttpTestServer::deadUrl(QStringLiteral("/updates.json")), server.url(QStringLiteral("/gone.json")),
                        server.url(QStringLiteral("/second/updates.json"))});
    check.start();
    QVERIFY(finished.wait());
    result = finished.takeFirst().first().value<UpdateCheck::Result>();
    QCOMPARE(result.outcome, UpdateCheck::Outcome::Unreachable);
    QCOMPARE(server.requests(QStringLiteral("/gone.json")), 1);
    QCOMPARE(server.requests(QStringLiteral("/second/updates.json")), 1);
}

void TestUpdateCore::checkRefusesMalformedAndHugeManifests()
{
    HttpTestServer server;
    server.serve(QStringLiteral("/broken.json"), QByteArray("{\"updates\": {\"linux\": "));
    // A body three times kMaxManifestBytes, made of spaces.
    server.serve(QStringLiteral("/huge.json"), QByteArray(int(kMaxManifestBytes) * 3, ' '));
    UpdateCheck check;
    check.setModuleVersion(QStringLiteral("1.0"));
    QSignalSpy finished(&check, &UpdateCheck::finished);
    for (const char *path : {"/broken.json", "/huge.json"}) {
        check.setLocations({server.url(QLatin1String(path)), server.url(QStringLiteral("/unused.json"))});
        check.start();
        QVERIFY(finished.wait());
        const auto result = finished.takeFirst().first().value<UpdateCheck::Result>();
        QCOMPARE(result.outcome, UpdateCheck::Outcome::Refused);
        QVERIFY(!result.message.isEmpty());
    }
    // A refused manifest is an answer: the fallback is for locations that do not answer.
    QCOMPARE(server.requests(QStringLiteral("/unused.json")), 0);
}

void TestUpdateCore::locationsFromSettings()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sys.ini"));
    // The settings file does not exist yet, so the built-in locations are used.
    UpdateSettings settings(file);
    QCOMPARE(settings.manifestLocations(), UpdateSettings::builtInLocations());
    QCOMPARE(settings.manifestLocations().size(), 2);
    for (const QString &location : settings.manifestLocations())
        QVERIFY(location.startsWith(QLatin1String("https://")) && location.endsWith(QLatin1String("/updates.json")));
    writeIniValue(file, QStringLiteral("/Update/url"), QStringLiteral("http://mirror.local/updates.json"));
    // The same UpdateSettings object returns the value written to the file after it was built, so
    // it must read the file on each call.
    QCOMPARE(settings.manifestLocations(), QStringList{QStringLiteral("http://mirror.local/updates.json")});

    // Empty versions get their defaults, written back.
    QCOMPARE(settings.moduleVersion(), QStringLiteral("0.0.1"));
    // The default is written back to the file, not only returned.
    QCOMPARE(readIniValue(file, QStringLiteral("/Update/moduleVersion")), QStringLiteral("0.0.1"));
    QCOMPARE(settings.skipVersion(), QStringLiteral("0.0.0"));
    QVERIFY(settings.automaticCheck());
    settings.setAutomaticCheck(false);
    QVERIFY(!settings.automaticCheck());
}

void TestUpdateCore::downloadVerifiesHashAndNamesFile()
{
    HttpTestServer server;
    const QByteArray package(200000, 'p');
    HttpTestServer::Response response;
    response.body = package;
    // The server offers a percent-encoded name with two parent-folder steps; only its last part is
    // kept.
    response.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"..%2F..%2Fevil.zip\"")));
    server.serve(QStringLiteral("/pkg"), response);
    QTemporaryDir dir;
    PackageDownload download;
    download.setDirectory(dir.path());
    download.setExpectedSha256(sha256Hex(package));
    QSignalSpy finished(&download, &PackageDownload::finished);
    download.start(QUrl(server.url(QStringLiteral("/pkg"))));
    QVERIFY(finished.wait());
    // The first signal argument is the success flag, and the last is the message shown when it
    // fails.
    QVERIFY2(finished.first().first().toBool(), qPrintable(finished.first().last().toString()));
    QVERIFY(download.verified());
    // The server's name is kept, its folders are not.
    QCOMPARE(download.filePath(), dir.filePath(QStringLiteral("evil.zip")));
    QCOMPARE(fileBytes(download.filePath()), package);
    // The folder holds only the package, so no temporary or partial file was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("evil.zip")});

    // A hidden name is not taken.
    download.setFileName(QStringLiteral("../.profile"));
    // A name with folders that would be hidden is refused, and the default name is used instead.
    QCOMPARE(download.fileName(), QStringLiteral("QSU_Update.bin"));

    // Without a name from the server, the default.
    server.serve(QStringLiteral("/plain"), package);
    // The name is cleared, and /plain sends no Content-Disposition, so the default name applies.
    download.setFileName(QString());
    download.start(QUrl(server.url(QStringLiteral("/plain"))));
    QVERIFY(finished.wait());
    QVERIFY(finished.last().first().toBool());
    QCOMPARE(QFileInfo(download.filePath()).fileName(), QStringLiteral("QSU_Update.bin"));

    // Without a checksum, plain http is not enough: nothing is fetched.
    download.setExpectedSha256(QByteArray());
    download.start(QUrl(server.url(QStringLiteral("/plain"))));
    // The count is checked without a wait, so the refusal is signalled during start, and the
    // request count for /plain stays at 1 from the download above.
    QCOMPARE(finished.size(), 3);
    QCOMPARE(finished.last().first().toBool(), false);
    QVERIFY(finished.last().last().toString().contains(QStringLiteral("https")));
    QCOMPARE(server.requests(QStringLiteral("/plain")), 1);
}

void TestUpdateCore::downloadRefusesMismatchAndCutOff_data()
{
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<qint64>("cutAfter");
    QTest::newRow("hash mismatch") << true << qint64(-1);
    QTest::newRow("cut off mid-way") << false << qint64(100000);
}

void TestUpdateCore::downloadRefusesMismatchAndCutOff()
{
    QFETCH(bool, tamper);
    QFETCH(qint64, cutAfter);
    // 300000 bytes; the tampered row changes the byte at index 5, and the cut row stops after
    // 100000 bytes while Content-Length still announces all 300000.
    const QByteArray package(300000, 'p');
    HttpTestServer server;
    HttpTestServer::Response response;
    response.body = tamper ? QByteArray(package).replace(5, 1, "q") : package;
    response.cutAfter = cutAfter;
    server.serve(QStringLiteral("/update.zip"), response);
    QTemporaryDir dir;
    // A package left by an earlier run must not survive as if it were this one.
    writeFileBytes(dir.filePath(QStringLiteral("update.zip")), "earlier");
    PackageDownload download;
    download.setDirectory(dir.path());
    download.setFileName(QStringLiteral("update.zip"));
    download.setExpectedSha256(sha256Hex(package));
    QSignalSpy finished(&download, &PackageDownload::finished);
    download.start(QUrl(server.url(QStringLiteral("/update.zip"))));
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!finished.first().last().toString().isEmpty());
    QVERIFY(!download.verified());
    // Even hidden files count, so both the failed download and the earlier file with the same name
    // must be gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestUpdateCore::installSwapsInNewFiles()
{
    ProgramFolder program;
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("update.zip"));
    // changelog/latest.md is a link to 1.1.0.md, so reading it after installation yields that
    // file's content.
    QVERIFY(writeZip(zip, {packageFile(QStringLiteral("marloservo3"), "#!/bin/sh\necho new\n", 0755),
                           packageFile(QStringLiteral("marlo.dat3"), "new database"),
                           packageFile(QStringLiteral("sys/sys.ini"), "[Update]\nmoduleVersion=9.9.9\n"),
                           packageFile(QStringLiteral("sys/BasicOperation.ini"), "new table"),
                           packageFile(QStringLiteral("changelog/1.1.0.md"), "# 1.1.0"),
                           packageLink(QStringLiteral("changelog/latest.md"), "1.1.0.md")}));
    // Left by an installation cut short.
    writeFileBytes(program.path(QStringLiteral(".update-AbC123/marloservo3")), "half");
    // The fifth field is false here, which keeps the database; the same request is reused later
    // with replaceDatabase set to true.
    InstallRequest request{zip, program.path(), QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), false, QString()};
    QString error;
    QVERIFY2(PackageInstaller::install(request, &error), qPrintable(error));

    QCOMPARE(fileBytes(program.path(QStringLiteral("marloservo3"))), QByteArray("#!/bin/sh\necho new\n"));
    // The 0755 mode from the package is carried through to the installed file.
    QVERIFY(QFileInfo(program.path(QStringLiteral("marloservo3"))).isExecutable());
    QCOMPARE(fileBytes(program.path(QStringLiteral("sys/BasicOperation.ini"))), QByteArray("new table"));
    QCOMPARE(fileBytes(program.path(QStringLiteral("changelog/latest.md"))), QByteArray("# 1.1.0"));
    // The user's database stays when not asked to replace it, and is backed up.
    QCOMPARE(fileBytes(program.path(QStringLiteral("marlo.dat3"))), QByteArray("old database"));
    QCOMPARE(fileBytes(program.path(QStringLiteral("backup/marlo.dat3"))), QByteArray("old database"));
    // The old program is backed up under the version being replaced, 1.0.0.
    QCOMPARE(fileBytes(program.path(QStringLiteral("backup/1.0.0/marloservo3"))), QByteArray("#!/bin/sh\necho old\n"));
    // The user's settings stay; the new version is recorded in them.
    const QString settings = program.path(QStringLiteral("sys/sys.ini"));
    // The package's own sys.ini, which holds 9.9.9, is not installed; only moduleVersion changes,
    // to the request's 1.1.0, while skipVersion stays the same.
    QCOMPARE(readIniValue(settings, QStringLiteral("/Update/moduleVersion")), QStringLiteral("1.1.0"));
    QCOMPARE(readIniValue(settings, QStringLiteral("/Update/skipVersion")), QStringLiteral("0.0.0"));
    QCOMPARE(QDir(program.path()).entryList({QStringLiteral(".update-*")}, QDir::AllEntries | QDir::Hidden), QStringList());

    // Asked to, the database is replaced too.
    request.replaceDatabase = true;
    // The request still says 1.0.0 although 1.1.0 is now installed; only the database choice
    // differs.
    QVERIFY2(PackageInstaller::install(request, &error), qPrintable(error));
    QCOMPARE(fileBytes(program.path(QStringLiteral("marlo.dat3"))), QByteArray("new database"));
}

void TestUpdateCore::installRefusesUnsafePackages_data()
{
    QTest::addColumn<QList<PackageEntry>>("entries");
    QTest::addColumn<QString>("reason");
    const PackageEntry program = packageFile(QStringLiteral("marloservo3"), "#!/bin/sh\necho new\n", 0755);
    // %OUTSIDE% in a path or link target is replaced in the test body with a temporary folder
    // outside the program folder.
    QTest::newRow("path traversal") << QList<PackageEntry>{program, packageFile(QStringLiteral("sys/../../escaped"), "x")}
                                    << "leaves its folder";
    QTest::newRow("absolute path") << QList<PackageEntry>{program, packageFile(QStringLiteral("%OUTSIDE%/escaped"), "x")}
                                   << "absolute path";
    QTest::newRow("link out of the folder") << QList<PackageEntry>{program, packageLink(QStringLiteral("lib/escaped"), "../../escaped")}
                                            << "outside";
    QTest::newRow("absolute link") << QList<PackageEntry>{program, packageLink(QStringLiteral("escaped"), "%OUTSIDE%/escaped")}
                                   << "outside";
    // Each link alone points inside the folder, but "up" resolves through "here" to the program
    // folder's parent; both links come before the program file.
    QTest::newRow("link through a link") << QList<PackageEntry>{packageLink(QStringLiteral("up"), "here/.."),
                                                                packageLink(QStringLiteral("here"), "."), program}
                                         << "outside";
    // sys becomes a link to changelog, and the following file would then be written through that
    // link.
    QTest::newRow("write through a link") << QList<PackageEntry>{program, packageLink(QStringLiteral("sys"), "changelog"),
                                                                 packageFile(QStringLiteral("sys/escaped"), "x")}
                                          << "through a link";
}

void TestUpdateCore::installRefusesUnsafePackages()
{
    QFETCH(QList<PackageEntry>, entries);
    QFETCH(QString, reason);
    ProgramFolder program;
    QTemporaryDir outside;
    for (PackageEntry &entry : entries) {
        entry.path.replace(QLatin1String("%OUTSIDE%"), outside.path());
        entry.content.replace("%OUTSIDE%", QFile::encodeName(outside.path()));
    }
    const QString zip = outside.filePath(QStringLiteral("update.zip"));
    QVERIFY(writeZip(zip, entries));
    const auto before = folderSnapshot(program.path());

    // checkPackageArchive on its own must return error text for each unsafe package, separately
    // from install.
    QVERIFY2(!checkPackageArchive(zip).isEmpty(), "the check lets the package pass");
    QString error;
    QVERIFY(!PackageInstaller::install({zip, program.path(), QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), true, QString()},
                                       &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(folderSnapshot(program.path()), before);
    // The outside folder holds only the zip, and the program folder's parent has no "escaped", so
    // nothing was written beyond the program folder.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("update.zip")});
    QVERIFY(!QFileInfo::exists(QFileInfo(program.path()).path() + QStringLiteral("/escaped")));
}

void TestUpdateCore::installUndoesHalfDoneSwap()
{
    ProgramFolder program;
    // "tools" is a file in the installation, a folder in the package: the
    // swap fails after it has replaced the files before it.
    writeFileBytes(program.path(QStringLiteral("tools")), "a file");
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("update.zip"));
    QVERIFY(writeZip(zip, {packageFile(QStringLiteral("marloservo3"), "new program", 0755),
                           packageFile(QStringLiteral("sys/BasicOperation.ini"), "new table"),
                           packageFile(QStringLiteral("tools/converter"), "new converter")}));
    const auto before = folderSnapshot(program.path());
    QString error;
    QVERIFY(!PackageInstaller::install({zip, program.path(), QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), true, QString()},
                                       &error));
    QVERIFY(!error.isEmpty());
    auto after = folderSnapshot(program.path());
    // Only the database copy made before the swap remains.
    after.remove(QStringLiteral("backup/marlo.dat3"));
    // The folder itself is removed from the snapshot too, because snapshots list folders as
    // entries.
    after.remove(QStringLiteral("backup"));
    QCOMPARE(after, before);
}

void TestUpdateCore::installDoesNotFollowInstalledLinks()
{
    ProgramFolder program;
    QTemporaryDir outside;
    // The installation's change-log folder is a link to a folder elsewhere.
    QVERIFY(QFile::link(outside.path(), program.path(QStringLiteral("changelog"))));
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("update.zip"));
    QVERIFY(writeZip(zip, {packageFile(QStringLiteral("marloservo3"), "new program", 0755),
                           packageFile(QStringLiteral("changelog/1.1.0.md"), "# 1.1.0")}));
    const auto before = folderSnapshot(program.path());
    QString error;
    QVERIFY(!PackageInstaller::install({zip, program.path(), QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), true, QString()},
                                       &error));
    QVERIFY2(error.contains(QStringLiteral("outside")), qPrintable(error));
    // Nothing was written into the folder the installed link points to.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    auto after = folderSnapshot(program.path());
    after.remove(QStringLiteral("backup/marlo.dat3"));
    after.remove(QStringLiteral("backup"));
    QCOMPARE(after, before);
}

void TestUpdateCore::commandLineInstallsOnlyMatchingPackage_data()
{
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<int>("exitCode");
    // The exit code the tool must return for each case.
    QTest::newRow("matching package") << false << 11;
    QTest::newRow("tampered package") << true << 12;
}

void TestUpdateCore::commandLineInstallsOnlyMatchingPackage()
{
    QFETCH(bool, tamper);
    QFETCH(int, exitCode);
    ProgramFolder program;
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("p.zip"));
    QVERIFY(writeZip(zip, {packageFile(QStringLiteral("marloservo3"), "new program", 0755)}));
    QByteArray package = fileBytes(zip);
    // The digest is taken before tampering, so the appended byte makes the served package differ
    // from the manifest's hash.
    const QByteArray digest = sha256Hex(package);
    if (tamper)
        package.append('!');
    HttpTestServer server;
    server.serve(QStringLiteral("/p.zip"), package);
    server.serve(QStringLiteral("/updates.json"), manifest(QStringLiteral("1.1.0"), server.url(QStringLiteral("/p.zip")),
                                                           QStringLiteral(R"(, "sha256": "%1")").arg(QString::fromLatin1(digest))));
    const QString settings = program.path(QStringLiteral("sys/sys.ini"));
    // Points the tool's settings at the local manifest in place of the built-in locations.
    writeIniValue(settings, QStringLiteral("/Update/url"), server.url(QStringLiteral("/updates.json")));
    const auto before = folderSnapshot(program.path());

    // The server answers from this test's event loop while the tool runs.
    QProcess cli;
    // QOverload picks the two-argument finished signal.
    QSignalSpy finished(&cli, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    cli.start(QStringLiteral(MARLO_STAGE_DIR "/marlo-cli"),
              {QStringLiteral("update-check"), QStringLiteral("--settings"), settings, QStringLiteral("--install"),
               QStringLiteral("--program-dir"), program.path()});
    // Up to 60 s while the tool checks, downloads and installs.
    QVERIFY(finished.wait(60000));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == exitCode, qPrintable(out + err));
    // The tool prints the latest version after a tab.
    QVERIFY(out.contains(QStringLiteral("latest\t1.1.0")));
    if (tamper) {
        QVERIFY(err.contains(QStringLiteral("SHA-256")));
        // A package whose hash does not match leaves the program folder exactly as it was.
        QCOMPARE(folderSnapshot(program.path()), before);
    } else {
        QVERIFY(out.contains(QStringLiteral("verified")));
        QCOMPARE(fileBytes(program.path(QStringLiteral("marloservo3"))), QByteArray("new program"));
        QCOMPARE(readIniValue(settings, QStringLiteral("/Update/moduleVersion")), QStringLiteral("1.1.0"));
    }
}

QTEST_GUILESS_MAIN(TestUpdateCore)
#include "tst_update_core.moc"
