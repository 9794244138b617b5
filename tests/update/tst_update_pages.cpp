// The update dialog, download window, change logs and about page on the
// offscreen platform, against a real HTTP server on loopback and real zip
// packages installed into a scratch program folder.

#include "../pages/PageTestSupport.h"
#include "HttpTestServer.h"
#include "PackageBuilder.h"
#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"
#include "update/AboutWidget.h"
#include "update/ChangeLogDialog.h"
#include "update/Downloader.h"
#include "update/UpdatePages.h"
#include "update/UpdaterDialog.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

namespace {

// Shell script installed as the new program by the package tests; when run, it creates a file
// named restarted beside itself, so that file's presence proves the restart step ran the installed
// program, and its bytes differ from the initial program so a byte comparison proves the program
// file was replaced.
const QByteArray kRestartScript = "#!/bin/sh\ntouch \"$(dirname \"$0\")/restarted\"\n";

// A scratch installation with its settings file pointing at the test server.
struct Installation
{
    // Removed with the Installation at the end of each test, so every test starts from its own
    // fresh program folder.
    QTemporaryDir dir;
    // Writes a program script that only exits 0, a database file whose content is exactly
    // "database", and in sys/sys.ini the installed version and the manifest URL; later tests
    // compare the folder against these starting bytes.
    explicit Installation(const QString &manifestUrl, const QString &installed = QStringLiteral("1.0.0"))
    {
        writeFileBytes(path(QStringLiteral("marloservo3")), "#!/bin/sh\nexit 0\n");
        writeFileBytes(path(QStringLiteral("marlo.dat3")), "database");
        // The check compares the manifest's latest-version with this value: with the default
        // 1.0.0, a manifest offering 1.1.0 is newer and one offering 1.0.0 is not.
        writeIniValue(settings(), QStringLiteral("/Update/moduleVersion"), installed);
        writeIniValue(settings(), QStringLiteral("/Update/url"), manifestUrl);
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    QString settings() const { return dir.filePath(QStringLiteral("sys/sys.ini")); }
};

// The multi-argument arg replaces every %1, so the version lands both in latest-version and in the
// changelog heading; extra is spliced just before the closing braces and must therefore begin with
// a comma, e.g. `, "sha256": "..."`, while the default empty string adds nothing; the \n inside
// the raw string reaches the JSON parser as an escape and becomes a newline.
QByteArray manifest(const QString &version, const QString &packageUrl, const QString &extra = QString())
{
    return QStringLiteral(R"({"updates": {"linux": {"latest-version": "%1", "download-url": "%2", "open-url": "",
                          "changelog": "## Version %1\n- the scope starts faster"%3}}})")
        .arg(version, packageUrl, extra)
        .toUtf8();
}

// findChildren searches all descendants, so a question box parented anywhere under owner is found;
// returns the first visible one or null, which lets QTRY_VERIFY poll until the box appears.
QMessageBox *visibleQuestion(QWidget *owner)
{
    for (QMessageBox *box : owner->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

class TestUpdatePages : public QObject
{
    Q_OBJECT
private slots:
    void silentCheckShowsOnlyNewerUnskippedVersions_data();
    void silentCheckShowsOnlyNewerUnskippedVersions();
    void automaticCheckOffMakesNoRequest();
    void mandatoryUpdateCannotBeDeclined();
    void skipRemembersVersion();
    void updateInstallsVerifiedPackageAndRestarts();
    void tamperedPackageIsRefused_data();
    void tamperedPackageIsRefused();
    void progressTexts_data();
    void progressTexts();
    void changeLogsNewestFirstFromAboutPage();
    void mainWindowChecksOnlyWhenAllowed();
};

// Installed version is 1.0.0 in every row; the dialog should appear only when latest is newer and
// differs from skipVersion, and skipVersion 0.0.0 matches nothing.
void TestUpdatePages::silentCheckShowsOnlyNewerUnskippedVersions_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<bool>("shown");
    QTest::newRow("newer") << "1.1.0" << "0.0.0" << true;
    QTest::newRow("same") << "1.0.0" << "0.0.0" << false;
    QTest::newRow("newer but skipped") << "1.1.0" << "1.1.0" << false;
}

void TestUpdatePages::silentCheckShowsOnlyNewerUnskippedVersions()
{
    QFETCH(QString, latest);
    QFETCH(QString, skipped);
    QFETCH(bool, shown);
    HttpTestServer server;
    server.serve(QStringLiteral("/updates.json"), manifest(latest, server.url(QStringLiteral("/p.zip"))));
    Installation installation(server.url(QStringLiteral("/updates.json")));
    writeIniValue(installation.settings(), QStringLiteral("/Update/skipVersion"), skipped);
    QWidget window;

    // Held in a QPointer because an up-to-date silent check is expected to delete its own dialog,
    // and the last branch checks for that through the pointer turning null.
    QPointer<UpdaterDialog> dialog = startSilentUpdateCheck(&window, installation.settings());
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible()); // nothing shows, nothing waits, until the answer is in
    QSignalSpy finished(dialog.data(), &UpdaterDialog::checkingFinished);
    QVERIFY(finished.wait());
    // Flushes pending deleteLater calls; without it the self-deleting dialog would still exist and
    // the QVerify(!dialog) branch would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (shown) {
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->newVersionLabel()->text().contains(latest));
        QVERIFY(dialog->textBrowser()->toPlainText().contains(QStringLiteral("the scope starts faster")));
        // isVisibleTo judges the buttons against the dialog itself, independent of whether the
        // offscreen window counts as shown on screen.
        QVERIFY(dialog->skipButton()->isVisibleTo(dialog) && dialog->laterButton()->isVisibleTo(dialog));
    } else if (latest == skipped) {
        // Offered but skipped: the dialog stays hidden.
        QVERIFY(dialog && !dialog->isVisible());
    } else {
        // Up to date: a silent check leaves nothing behind.
        QVERIFY(!dialog);
    }
}

void TestUpdatePages::automaticCheckOffMakesNoRequest()
{
    HttpTestServer server;
    server.serve(QStringLiteral("/updates.json"), manifest(QStringLiteral("2.0"), server.url(QStringLiteral("/p.zip"))));
    Installation installation(server.url(QStringLiteral("/updates.json")));
    QWidget window;
    {
        // The user-started check shows its dialog at once; the inner scope ends the spy and the
        // pointer before the silent check below runs.
        QPointer<UpdaterDialog> dialog = showUpdateCheck(&window, installation.settings());
        QSignalSpy finished(dialog.data(), &UpdaterDialog::checkingFinished);
        QVERIFY(finished.wait());
        // Switched off from the dialog the user sees.
        QVERIFY(dialog->automaticCheckBox()->isChecked());
        // Unchecking the box is expected to write autoCheck=0 to the settings file, which the
        // comparison after the scope reads back.
        dialog->automaticCheckBox()->click();
        dialog->close();
    }
    // Exactly one request: the manifest fetch of the visible check, with no package download.
    QCOMPARE(server.totalRequests(), 1);
    QCOMPARE(readIniValue(installation.settings(), QStringLiteral("/Update/autoCheck")), QStringLiteral("0"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.findChildren<UpdaterDialog *>().isEmpty());
    // With autoCheck off the silent check returns null and builds no dialog; processEvents then
    // gives any queued network work a chance before the request count is read again, so a late
    // request would still be caught.
    QVERIFY(!startSilentUpdateCheck(&window, installation.settings()));
    QCoreApplication::processEvents();
    QCOMPARE(server.totalRequests(), 1);
    QVERIFY(window.findChildren<UpdaterDialog *>().isEmpty());
}

void TestUpdatePages::mandatoryUpdateCannotBeDeclined()
{
    HttpTestServer server;
    // The mandatory flag is spliced into the manifest along with a digest, but /p.zip is never
    // served, so the download later fails.
    server.serve(QStringLiteral("/updates.json"), manifest(QStringLiteral("1.1.0"), server.url(QStringLiteral("/p.zip")),
                                                           QStringLiteral(R"(, "mandatory-update": true, "sha256": "%1")")
                                                               .arg(QString::fromLatin1(sha256Hex("p")))));
    Installation installation(server.url(QStringLiteral("/updates.json")));
    // Even a skipped version is offered when it is mandatory.
    writeIniValue(installation.settings(), QStringLiteral("/Update/skipVersion"), QStringLiteral("1.1.0"));
    QWidget window;
    QPointer<UpdaterDialog> dialog = startSilentUpdateCheck(&window, installation.settings());
    QSignalSpy finished(dialog.data(), &UpdaterDialog::checkingFinished);
    QVERIFY(finished.wait());
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isMandatoryUpdate());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(!dialog->skipButton()->isVisibleTo(dialog));
    QVERIFY(!dialog->laterButton()->isVisibleTo(dialog));
    QVERIFY(dialog->updateButton()->isVisibleTo(dialog));
    // Neither Escape nor close() may dismiss a mandatory dialog, so it must still be visible
    // afterwards.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    QVERIFY(dialog->isVisible());

    // The package cannot be had (404): closing the download window ends the program.
    QObject::disconnect(dialog, &UpdaterDialog::quitRequested, qApp, nullptr);
    QSignalSpy quit(dialog.data(), &UpdaterDialog::quitRequested);
    QTemporaryDir downloads;
    dialog->setDownloadDir(downloads.path());
    // The spy is attached before the click so a fast failure cannot emit finished before anyone is
    // listening.
    QSignalSpy downloadEnded(&dialog->downloader()->download(), &PackageDownload::finished);
    dialog->updateButton()->click();
    QCOMPARE(dialog->downloader()->windowModality(), Qt::ApplicationModal);
    QVERIFY(downloadEnded.wait());
    // A failed download alone requests no quit; only stopping the download window does, so the
    // count goes from 0 to 1 across the click.
    QCOMPARE(quit.count(), 0);
    dialog->downloader()->stopButton()->click();
    QCOMPARE(quit.count(), 1);
}

void TestUpdatePages::skipRemembersVersion()
{
    HttpTestServer server;
    server.serve(QStringLiteral("/updates.json"), manifest(QStringLiteral("1.1.0"), server.url(QStringLiteral("/p.zip"))));
    Installation installation(server.url(QStringLiteral("/updates.json")));
    QWidget window;
    QPointer<UpdaterDialog> dialog = startSilentUpdateCheck(&window, installation.settings());
    QSignalSpy finished(dialog.data(), &UpdaterDialog::checkingFinished);
    QVERIFY(finished.wait());
    QSignalSpy skipped(dialog.data(), &UpdaterDialog::skipVersionChanged);
    // Skipping emits skipVersionChanged once, hides the dialog and stores 1.1.0 as skipVersion, so
    // the next silent check stays hidden, as the "newer but skipped" row shows.
    dialog->skipButton()->click();
    QCOMPARE(skipped.count(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(readIniValue(installation.settings(), QStringLiteral("/Update/skipVersion")), QStringLiteral("1.1.0"));
}

void TestUpdatePages::updateInstallsVerifiedPackageAndRestarts()
{
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("MarloServo3-1.1.0.zip"));
    // The package holds the restart script as the program with mode 0755 so it can be executed, a
    // changed database and a change log for the new version.
    QVERIFY(writeZip(zip, {packageFile(QStringLiteral("marloservo3"), kRestartScript, 0755),
                           packageFile(QStringLiteral("marlo.dat3"), "new database"),
                           packageFile(QStringLiteral("changelog/1.1.0.md"), "# 1.1.0")}));
    const QByteArray package = fileBytes(zip);
    HttpTestServer server;
    server.serve(QStringLiteral("/MarloServo3-1.1.0.zip"), package);
    server.serve(QStringLiteral("/updates.json"),
                 manifest(QStringLiteral("1.1.0"), server.url(QStringLiteral("/MarloServo3-1.1.0.zip")),
                          QStringLiteral(R"(, "sha256": "%1")").arg(QString::fromLatin1(sha256Hex(package)))));
    Installation installation(server.url(QStringLiteral("/updates.json")));
    QWidget window;
    UpdaterDialog *dialog = showUpdateCheck(&window, installation.settings());
    // The test application stays; the request to quit is counted instead.
    QObject::disconnect(dialog, &UpdaterDialog::quitRequested, qApp, nullptr);
    dialog->setDownloadDir(work.filePath(QStringLiteral("downloads")));
    dialog->downloader()->setProgramDir(installation.dir.path());
    dialog->downloader()->setRestartProgram(QStringLiteral("marloservo3"));
    QSignalSpy finished(dialog, &UpdaterDialog::checkingFinished);
    QSignalSpy quit(dialog, &UpdaterDialog::quitRequested);
    QVERIFY(finished.wait());
    QVERIFY(dialog->verificationLabel()->text().contains(QStringLiteral("SHA-256")));
    // Database updating is off by default, which is why the installed database must still read
    // "database" although the package carries "new database".
    QVERIFY(!dialog->updateDatabaseBox()->isChecked());

    dialog->updateButton()->click();
    Downloader *downloader = dialog->downloader();
    QVERIFY(downloader->isVisible());
    // Polls until download, verification and the downloader's question box have all completed,
    // since they run asynchronously on the event loop.
    QTRY_VERIFY(visibleQuestion(downloader));
    QVERIFY(downloader->verificationLabel()->text().startsWith(QStringLiteral("Verified")));
    QCOMPARE(downloader->downloadLabel()->text(), QStringLiteral("Download complete!"));
    QVERIFY(visibleQuestion(downloader)->informativeText().startsWith(QStringLiteral("Verified")));
    // Accepting the question installs the package, writes the new moduleVersion and requests one
    // quit, which the four checks below confirm.
    visibleQuestion(downloader)->button(QMessageBox::Ok)->click();

    QCOMPARE(quit.count(), 1);
    QCOMPARE(fileBytes(installation.path(QStringLiteral("marloservo3"))), kRestartScript);
    QCOMPARE(fileBytes(installation.path(QStringLiteral("marlo.dat3"))), QByteArray("database"));
    QCOMPARE(readIniValue(installation.settings(), QStringLiteral("/Update/moduleVersion")), QStringLiteral("1.1.0"));
    // The restart step started the installed program.
    QTRY_VERIFY(QFile::exists(installation.path(QStringLiteral("restarted"))));
}

void TestUpdatePages::tamperedPackageIsRefused_data()
{
    QTest::addColumn<bool>("cutOff");
    QTest::addColumn<QString>("reason");
    // In the tampered row the whole body arrives plus extra bytes, so the digest mismatch is
    // reported with SHA-256; in the cut-off row the reason is empty, and contains("") always
    // holds, so only the download label and the cleanup checks decide that row.
    QTest::newRow("tampered") << false << "SHA-256";
    QTest::newRow("cut off mid-way") << true << "";
}

void TestUpdatePages::tamperedPackageIsRefused()
{
    QFETCH(bool, cutOff);
    QFETCH(QString, reason);
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("p.zip"));
    QVERIFY(writeZip(zip, {packageFile(QStringLiteral("marloservo3"), kRestartScript, 0755),
                           packageFile(QStringLiteral("filler"), QByteArray(100000, 'f'))}));
    HttpTestServer server;
    HttpTestServer::Response response;
    response.body = fileBytes(zip);
    // Hashed before the body is altered, so the manifest advertises the genuine package and only
    // the delivered bytes differ.
    const QByteArray digest = sha256Hex(response.body);
    if (cutOff)
        response.cutAfter = response.body.size() / 2;
    else
        response.body.append("appended by someone else");
    server.serve(QStringLiteral("/p.zip"), response);
    server.serve(QStringLiteral("/updates.json"),
                 manifest(QStringLiteral("1.1.0"), server.url(QStringLiteral("/p.zip")),
                          QStringLiteral(R"(, "sha256": "%1")").arg(QString::fromLatin1(digest))));
    Installation installation(server.url(QStringLiteral("/updates.json")));
    QWidget window;
    UpdaterDialog *dialog = showUpdateCheck(&window, installation.settings());
    QObject::disconnect(dialog, &UpdaterDialog::quitRequested, qApp, nullptr);
    const QString downloads = work.filePath(QStringLiteral("downloads"));
    dialog->setDownloadDir(downloads);
    dialog->downloader()->setProgramDir(installation.dir.path());
    QSignalSpy finished(dialog, &UpdaterDialog::checkingFinished);
    QVERIFY(finished.wait());
    // Snapshot of the program folder, compared at the end to show a refused package changes
    // nothing there.
    const auto before = folderSnapshot(installation.dir.path());
    QSignalSpy downloadEnded(&dialog->downloader()->download(), &PackageDownload::finished);
    dialog->updateButton()->click();
    QVERIFY(downloadEnded.wait());
    // The first argument of finished reports success; it must be false for both a bad digest and a
    // truncated transfer.
    QCOMPARE(downloadEnded.first().first().toBool(), false);
    QVERIFY(dialog->downloader()->timeLabel()->text().contains(reason));
    QCOMPARE(dialog->downloader()->downloadLabel()->text(), QStringLiteral("The update was not downloaded."));
    QVERIFY(!visibleQuestion(dialog->downloader()));
    // Hidden files are included so that a leftover partial download is also caught; the downloads
    // folder must end up with no files at all.
    QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(folderSnapshot(installation.dir.path()), before);
}

void TestUpdatePages::progressTexts_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("size");
    // The expected texts fit remaining = (total - received) * elapsed / received: 1024 of 10240 in
    // 3 s leaves 9216 bytes, 27 s; 100 of 1100 in 30 s leaves 300 s, 5 minutes; 1000 of 11000 in
    // 1800 s leaves 18000 s, about 5 hours; nothing received gives no estimate; 1000 bytes stays
    // in bytes while 1024 becomes 1.00 KB.
    QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << qint64(0) << "" << "0 bytes";
    QTest::newRow("last second") << qint64(999) << qint64(1000) << qint64(1) << "1 second" << "999 bytes";
    QTest::newRow("seconds") << qint64(1024) << qint64(10 * 1024) << qint64(3) << "27 seconds" << "1.00 KB";
    QTest::newRow("one minute") << qint64(1048576) << qint64(2 * 1048576) << qint64(61) << "1 minute" << "1.00 MB";
    QTest::newRow("minutes") << qint64(100) << qint64(1100) << qint64(30) << "5 minutes" << "100 bytes";
    QTest::newRow("hours") << qint64(1000) << qint64(11000) << qint64(1800) << "about 5 hours" << "1000 bytes";
}

void TestUpdatePages::progressTexts()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsed);
    QFETCH(QString, remaining);
    QFETCH(QString, size);
    // Both helpers are static, so the texts are checked without any window or download.
    QCOMPARE(Downloader::timeRemainingText(received, total, elapsed), remaining);
    QCOMPARE(Downloader::sizeText(received), size);
}

void TestUpdatePages::changeLogsNewestFirstFromAboutPage()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("changelog"));
    writeFileBytes(folder + QStringLiteral("/1.0.0.md"), "# First release");
    writeFileBytes(folder + QStringLiteral("/1.9.0.md"), "# Nine");
    writeFileBytes(folder + QStringLiteral("/1.10.0.md"), "# Ten\n\n![scope](./photo/scope.png)\n");
    writeFileBytes(folder + QStringLiteral("/notes.txt"), "not a change log");
    // The versions must be compared numerically: as plain strings 1.9.0 would sort above 1.10.0;
    // notes.txt is left out since only .md files name versions.
    QCOMPARE(ChangeLogDialog::versionsIn(folder), (QStringList{QStringLiteral("1.10.0"), QStringLiteral("1.9.0"),
                                                              QStringLiteral("1.0.0")}));

    AboutWidget about(nullptr, dir.filePath(QStringLiteral("sys/sys.ini")), folder);
    // The newest change log by version is 1.10.0, although 1.9.0 would come first in a string
    // sort.
    QCOMPARE(about.latestChangeLog(), QStringLiteral("1.10.0"));
    // Emitting the label's signal directly has the same effect as clicking its link, opening the
    // change-log dialog.
    emit about.changeLogLabel()->linkActivated(QStringLiteral("#"));
    ChangeLogDialog *dialog = about.changeLogDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->versionBox()->currentText(), QStringLiteral("1.10.0"));
    // The first line of the rendered text is the heading without its "# " marker, showing the file
    // was read as Markdown.
    QCOMPARE(dialog->textBrowser()->toPlainText().trimmed().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Ten"));
    // The relative image path ./photo/scope.png must be resolved against the change-log folder to
    // load from beside the files.
    QVERIFY(dialog->textBrowser()->toHtml().contains(folder + QStringLiteral("/photo/scope.png")));
    dialog->versionBox()->setCurrentText(QStringLiteral("1.0.0"));
    // Choosing another version in the combo box reloads the browser with that file's text.
    QCOMPARE(dialog->textBrowser()->toPlainText().trimmed(), QStringLiteral("First release"));
}

void TestUpdatePages::mainWindowChecksOnlyWhenAllowed()
{
    pagetest::Installation installation;
    QVERIFY(installation.isValid());
    HttpTestServer server;
    server.serve(QStringLiteral("/updates.json"), manifest(QStringLiteral("9.0"), server.url(QStringLiteral("/p.zip"))));
    const QString settings = installation.path(QStringLiteral("sys/sys.ini"));
    writeIniValue(settings, QStringLiteral("/Update/url"), server.url(QStringLiteral("/updates.json")));

    // Switched off: the window is built without a single request.
    writeIniValue(settings, QStringLiteral("/Update/autoCheck"), QStringLiteral("0"));
    {
        // Built with autoCheck 0; processEvents lets any queued startup work run before the
        // request count must still be zero.
        MainWindow window;
        QVERIFY(window.findChildren<UpdaterDialog *>().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(server.totalRequests(), 0);
        // Asked for, the check runs and shows its dialog.
        QAction *checkUpdate = window.action(QStringLiteral("actionCheck_Update"));
        QVERIFY(checkUpdate->isEnabled());
        // Triggering the menu action runs a visible check despite autoCheck being off;
        // QTRY_COMPARE waits for the asynchronous request.
        checkUpdate->trigger();
        QTRY_COMPARE(server.requests(QStringLiteral("/updates.json")), 1);
        UpdaterDialog *dialog = window.findChild<UpdaterDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QTRY_VERIFY(dialog->newVersionLabel()->isVisible());
    }

    writeIniValue(settings, QStringLiteral("/Update/autoCheck"), QStringLiteral("1"));
    // With autoCheck 1, building the window itself starts a silent check and parents its dialog to
    // the window.
    MainWindow window;
    UpdaterDialog *dialog = window.findChild<UpdaterDialog *>();
    QVERIFY(dialog);
    QSignalSpy finished(dialog, &UpdaterDialog::checkingFinished);
    QVERIFY(finished.wait());
    QVERIFY(dialog->isVisible());
    // Two manifest requests in total: the manual check in the first window and this automatic one.
    QCOMPARE(server.requests(QStringLiteral("/updates.json")), 2);

    // The about page and the change logs beside the program.
    QVERIFY(window.action(QStringLiteral("actionChange_Log"))->isEnabled());
    // The about page opens as an MDI sub-window whose widget is an AboutWidget.
    QMdiSubWindow *about = window.openPage(QStringLiteral("actionAbout"));
    QVERIFY(about && qobject_cast<AboutWidget *>(about->widget()));
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));

    // The area's own translations follow the language switch.
    MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("Chinese"));
    // Already-open dialogs and actions are expected to retranslate as soon as the language
    // changes, without being rebuilt.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("远程更新"));
    QCOMPARE(dialog->skipButton()->text(), QStringLiteral("跳过此版本"));
    QCOMPARE(window.action(QStringLiteral("actionChange_Log"))->text(), QStringLiteral("更新日志"));
    // Switching back must restore the English titles on the same dialog.
    MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Remote Update"));
}

MARLO_PAGE_TEST_MAIN(TestUpdatePages)
#include "tst_update_pages.moc"
