// The firmware page on the offscreen platform: the panel follows the
// connection type, the file chosen earlier is loaded, and a download into
// the drive simulator over RS485 runs from the Download button to
// "Download Finished!" with the drive's versions before and after in the
// log; a refused download ends with a warning line and the red bar.
#include "../pages/PageTestSupport.h"
#include "FirmwareTestSupport.h"
#include "comm/CommDialog.h"
#include "firmware/DownloadWidget.h"
#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

using namespace serialtest;
using namespace firmwaretest;

// Every slot builds its own DownloadWidget. The Global and CommDialog singletons keep
// connectionType and the link between slots, so each slot sets the connection type it needs before
// building a page.
class TestFirmwarePage : public QObject
{
    Q_OBJECT

private:
    // The constructor copies the installation into a temporary folder and makes that folder the
    // current directory, so sysIniPath() and relative paths resolve inside the copy.
    pagetest::Installation m_install;
    // Its path is given both to Global's database and to every simulator, so the page and the
    // drive agree on the objects.
    FixtureDatabase m_db;

    // Returns the whole log as plain text, so checks can search it for a message line and print
    // all of it when a check fails.
    static QString logText(DownloadPanel *panel)
    {
        return panel->findChild<QTextEdit *>(QStringLiteral("textEditLog"))->toPlainText();
    }
    static QPushButton *button(DownloadPanel *panel, const char *name)
    {
        return panel->findChild<QPushButton *>(QLatin1String(name));
    }
    // Writes fw.MARLO into the installation and stores its path under /Firmware/firmwareFilePath,
    // where a DownloadWidget built afterwards finds the file chosen earlier. Every call overwrites
    // the same file. If the file cannot be opened, it returns an empty string and leaves the
    // setting unchanged.
    QString writeFirmware(const QString &version, const QString &name = QStringLiteral("MARLO"))
    {
        QFile f(m_install.path(QStringLiteral("fw.MARLO")));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(fileContents(imageLine(700, version), name));
        writeIniValue(sysIniPath(), QStringLiteral("/Firmware/firmwareFilePath"), f.fileName());
        return f.fileName();
    }

private slots:
    // The database has to be loaded before any page is built, because the panels and the
    // simulator's link read objects from it.
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        QVERIFY(m_db.isValid());
        Global::getInstance()->setDatFilePath(m_db.path());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // The first panel is chosen when the page is built. Later panels come only from commSignal,
    // which makes the page read connectionType again and replace its panel: 0 gives RS232, 3 gives
    // CAN and 1 gives RS485.
    void panelFollowsConnectionType()
    {
        Global *g = Global::getInstance();
        g->connectionType = 0;
        DownloadWidget page;
        QVERIFY(qobject_cast<RS232_DownloadWidget *>(page.panel()));
        g->connectionType = 3;
        emit CommDialog::getInstance()->commSignal();
        QVERIFY(qobject_cast<CANDownloadWidget *>(page.panel()));
        g->connectionType = 1;
        emit CommDialog::getInstance()->commSignal();
        QVERIFY(qobject_cast<RS485DownloadWidget *>(page.panel()));
    }

    // A page that loads an existing file enables Download. A stored path to a file that was never
    // written leaves Download disabled.
    void fileChosenEarlierIsLoaded()
    {
        const QString path = writeFirmware(QStringLiteral("V"));
        DownloadWidget page;
        QVERIFY(button(page.panel(), "pushButtonDownLoad")->isEnabled());
        // A page loads the setting only when it is built, so a second page is needed to see the
        // changed path.
        writeIniValue(sysIniPath(), QStringLiteral("/Firmware/firmwareFilePath"), path + QStringLiteral(".bin"));
        DownloadWidget other;
        QVERIFY(!button(other.panel(), "pushButtonDownLoad")->isEnabled());
    }

    // The panel's texts and the download's messages in Chinese and back.
    void bothLanguages()
    {
        // Type 1 builds the RS485 panel, whose download object is started directly below.
        Global::getInstance()->connectionType = 1;
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("Chinese"));
        DownloadWidget page;
        QCOMPARE(button(page.panel(), "pushButtonLoadFile")->text(), QStringLiteral("加载文件"));
        QCOMPARE(button(page.panel(), "pushButtonDownLoad")->text(), QStringLiteral("下载"));
        // A default FirmwareFile holds no image, so start refuses it and logs a translated
        // warning.
        page.panel()->download().start(FirmwareFile()); // no file: a warning in the log
        QVERIFY2(logText(page.panel()).contains(QStringLiteral("警告: 请先加载固件！")), qPrintable(logText(page.panel())));
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        // Switching back is checked through an explicit changeLanguage call on the page.
        page.changeLanguage();
        QCOMPARE(button(page.panel(), "pushButtonLoadFile")->text(), QStringLiteral("Load File"));
    }

    void downloadFromThePage_data()
    {
        QTest::addColumn<bool>("reject");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    // Both rows connect the way the main window does, wait for polling, then press Download. The
    // refused row runs the simulator with --reject-firmware.
    void downloadFromThePage()
    {
        QFETCH(bool, reject);
        QStringList args{QStringLiteral("--reboot-ms"), QStringLiteral("100")};
        if (reject)
            args << QStringLiteral("--reject-firmware");
        SimProcess sim(m_db.path(), args);
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kPosActual}));
        h.g->connectionType = 1;
        // Waiting for the first published position shows the link is polling before the download
        // takes it over.
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kPosActual).isEmpty(), 10000);
        // The file's version, V3.10, differs from the simulator's V1.00, so the log can show the
        // version before and after the download.
        writeFirmware(QStringLiteral("MARLO-S3 V3.10"));

        DownloadWidget page;
        page.show();
        DownloadPanel *panel = page.panel();
        QVERIFY(qobject_cast<RS485DownloadWidget *>(panel));
        panel->download().setVerifyDelay(200);
        QPushButton *download = button(panel, "pushButtonDownLoad");
        QVERIFY(download->isEnabled());
        // While the download runs, the same button reads "Stop" and Load File stays disabled. Both
        // return to normal once the download is no longer busy.
        QTest::mouseClick(download, Qt::LeftButton);
        QCOMPARE(download->text(), QStringLiteral("Stop"));
        QVERIFY(!button(panel, "pushButtonLoadFile")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->download().isBusy(), 30000);

        const QString log = logText(panel);
        // The version read before the download appears in the log in both rows.
        QVERIFY2(log.contains(QStringLiteral("MARLO-S3 V1.00")), qPrintable(log));
        QCOMPARE(download->text(), QStringLiteral("Download"));
        QVERIFY(button(panel, "pushButtonLoadFile")->isEnabled());
        QProgressBar *bar = panel->findChild<QProgressBar *>();
        if (reject) {
            QVERIFY2(log.contains(QStringLiteral("Warning: Firmware version error!")), qPrintable(log));
            QVERIFY(!log.contains(QStringLiteral("Download Finished!")));
            // A failed download is recognised by this RGB triple in the bar's style sheet, not by
            // its value.
            QVERIFY(bar->styleSheet().contains(QStringLiteral("237, 14, 12")));
        } else {
            QVERIFY2(log.contains(QStringLiteral("Download Status: Download Finished!")), qPrintable(log));
            QVERIFY2(log.contains(QStringLiteral("The drive now runs the new firmware: MARLO-S3 V3.10.")), qPrintable(log));
            QVERIFY(!log.contains(QStringLiteral("Warning")));
            QCOMPARE(bar->value(), 100);
            QVERIFY(!bar->styleSheet().contains(QStringLiteral("237, 14, 12")));
        }
    }
    // The link closes in the middle of a download: the panel shows it as
    // failed, and the download state is left.
    void linkClosedDuringDownload()
    {
        SimProcess sim(m_db.path());
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kPosActual}));
        h.g->connectionType = 1;
        QTRY_VERIFY_WITH_TIMEOUT(!h.publishedFor(kPosActual).isEmpty(), 10000);
        QFile f(m_install.path(QStringLiteral("big.marlo")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A long image keeps the download running when the link is closed after the first few
        // percent.
        f.write(fileContents(imageLine(300000, QStringLiteral("MARLO-S3 V3.20"))));
        f.close();
        writeIniValue(sysIniPath(), QStringLiteral("/Firmware/firmwareFilePath"), f.fileName());

        DownloadWidget page;
        page.show();
        DownloadPanel *panel = page.panel();
        QTest::mouseClick(button(panel, "pushButtonDownLoad"), Qt::LeftButton);
        // Progress of 2 or more means segments are already going out when the link closes.
        QTRY_VERIFY_WITH_TIMEOUT(panel->findChild<QProgressBar *>()->value() >= 2, 30000);
        h.close();
        // Closing the link by itself does not stop the download. It ends when commSignal reaches
        // the page, which is why the next line checks right away without waiting.
        emit CommDialog::getInstance()->commSignal();
        QVERIFY(!panel->download().isBusy());
        const QString log = logText(panel);
        QVERIFY2(log.contains(QStringLiteral("Warning: The connection closed during the download.")), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("Download Finished!")));
        QVERIFY(panel->findChild<QProgressBar *>()->styleSheet().contains(QStringLiteral("237, 14, 12")));
        QCOMPARE(button(panel, "pushButtonDownLoad")->text(), QStringLiteral("Download"));
        QVERIFY(button(panel, "pushButtonLoadFile")->isEnabled());
        // commState no longer holds 4, the value this test treats as the download state.
        QVERIFY(h.g->commState != 4);
    }
};

// Builds the QApplication with the leak check paused and at 96 dpi, then runs the slots.
MARLO_PAGE_TEST_MAIN(TestFirmwarePage)
#include "tst_firmware_page.moc"
