// The parameter tool pages in the main window, offscreen: the actions and
// tool buttons open them, the database switch (by hand and automatic), and
// the transfer and DCF pages against the drive simulator over a pty.
#include "../pages/PageTestSupport.h"
#include "ChangeDatWidget.h"
#include "DCF_ConverterWidget.h"
#include "TransferSettingsWidget.h"
#include "app/MainWindow.h"
#include "settings/MyLinguist.h"
#include "views/SpecialistTable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace serialtest;

namespace {
// Returns true only when the file opens and every byte of text is written, so a short write counts
// as a failure the caller can QVERIFY.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Returns an empty string when the model has no item at that row and column, so a cell that was
// never filled compares equal to QString() without a null check.
QString cell(QStandardItemModel *model, int row, int column)
{
    QStandardItem *item = model->item(row, column);
    return item ? item->text() : QString();
}
} // namespace

// Each slot builds its own window or page; m_install is the one scratch installation shared by all
// slots, and every file the tests write goes under it.
class TestToolPages : public QObject
{
    Q_OBJECT
    pagetest::Installation m_install;

    // Returns false at once when the simulator is not ready or the pty connection fails; otherwise
    // waits up to 20 s for the harness's commState to read 0, so callers can wrap the whole call
    // in QVERIFY.
    bool connectToSim(LinkHarness &h, SimProcess &sim)
    {
        if (!sim.isReady() || !h.connectTo(sim.port(), {}))
            return false;
        return QTest::qWaitFor([&] { return h.g->commState == 0; }, 20000);
    }

private slots:
    // Runs once before any slot: checks the installation, fixes the language and loads the default
    // database, so every page built later has English names to show.
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        // The texts compared below, such as "Pole_Pairs" and the page messages, are the English
        // ones, so the language is set before any page exists.
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        // The slots expect marlo.dat3 as the starting database; databaseSwitch checks that the
        // page first shows it selected.
        Global::getInstance()->setDatFilePath(QStringLiteral("./marlo.dat3"));
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // The actions and the two tool buttons open the pages, enabled.
    void actionsOpenThePages()
    {
        MainWindow w;
        w.showNormal();
        // Each pair is an action's object name and the title its sub-window must carry; the
        // sub-window is then looked up by that same action name.
        const QList<QPair<const char *, const char *>> pages{{"actionR_W_Driver_Configuration", "Transfer Settings"},
                                                             {"actionDCF_Converter", "DCF Generator"},
                                                             {"actionAbout_DCF", "About"},
                                                             {"actionChange_Dat", "Change Dat"}};
        for (const auto &page : pages) {
            QAction *a = w.action(QLatin1String(page.first));
            QVERIFY2(a && a->isEnabled(), page.first);
            a->trigger();
            QMdiSubWindow *sub = w.getSubWindowByActionName(QLatin1String(page.first));
            QVERIFY2(sub && sub->widget(), page.first);
            QCOMPARE(sub->windowTitle(), QLatin1String(page.second));
        }
        auto *transfer = TransferSettingsWidget::getInstance();
        // The read button (tab 1) is clicked before the write button (tab 0), so the second click
        // has to move the shared TransferSettingsWidget off the tab the first click chose.
        for (int tab : {1, 0}) {
            auto *button = w.findChild<QToolButton *>(tab == 0 ? QStringLiteral("writeSettingsButton")
                                                               : QStringLiteral("readSettingsButton"));
            QVERIFY(button && button->isEnabled());
            button->click();
            QCOMPARE(transfer->currentTabIndex(), tab);
        }
        // The single-instance pages outlive the sub-windows and the window.
        QPointer<QWidget> dat = ChangeDatWidget::getInstance();
        w.closeAllSubWindows();
        // The short wait runs the event loop, including pending deferred deletions, so a page
        // scheduled for deletion would already be gone when it is checked.
        QTest::qWait(1);
        QVERIFY(dat && !dat->parent());
        QVERIFY(!transfer->parent());
        {
            // Closed by the user (hidden), then the window ends.
            MainWindow other;
            other.showNormal();
            other.action(QStringLiteral("actionChange_Dat"))->trigger();
            // The sub-window is closed first and the window is destroyed when the block ends; the
            // page must outlive both.
            other.getSubWindowByActionName(QStringLiteral("actionChange_Dat"))->close();
        }
        QTest::qWait(1);
        QVERIFY(dat && !dat->parent());
    }

    // Automatic switch by the drive's version: the page shows the database
    // the main window chose. By hand: the other database is loaded, the open
    // tables follow, and the drive's version no longer switches it back.
    void databaseSwitch()
    {
        MainWindow w;
        w.showNormal();
        Global *g = Global::getInstance();
        // The flag must start clear, because the later check shows that a manual choice stops the
        // drive's version from switching the database.
        QVERIFY(!g->manualDatSelected);
        w.action(QStringLiteral("actionChange_Dat"))->trigger();
        auto *page = ChangeDatWidget::getInstance();
        QComboBox *box = page->fileBox();
        // The box lists two files, the default database and the RV1X5 one that the automatic
        // switch picks.
        QCOMPARE(box->count(), 2);
        QVERIFY(box->currentData().toString().endsWith(QLatin1String("/marlo.dat3")));

        // Hands the main window a value for object 0x100A00 as if it came from the drive; a string
        // naming RV1X5 must make it load that family's database and update the page's box.
        w.dealReceiveData(0x100A00, QStringLiteral("MARLO-RV1X5 V2.00"), true);
        QVERIFY(g->datFilePath().contains(QLatin1String("RV1X5")));
        QVERIFY(box->currentData().toString().endsWith(QLatin1String("/marlo_RV1X5.dat3")));
        QVERIFY(g->contains(0x222002)); // an object only that drive family has

        // A specialist table is opened before the manual switch, so the reload happens while a
        // table is on screen.
        w.action(QStringLiteral("actionBasicOperationSpecialist"))->trigger();
        // Chooses the default database by the cleaned path stored as the item's data.
        box->setCurrentIndex(box->findData(QDir::cleanPath(m_install.path(QStringLiteral("marlo.dat3")))));
        // The spy is attached before the click and counted right after it, with no wait, so the
        // dictionary must finish reloading inside the click.
        QSignalSpy loaded(g, &Global::sigDictionaryLoaded);
        page->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
        QCOMPARE(loaded.count(), 1);
        QVERIFY(g->manualDatSelected);
        QVERIFY(!g->contains(0x222002));
        QVERIFY(QFileInfo(g->datFilePath()).fileName() == QLatin1String("marlo.dat3"));

        g->datChecked = false; // a new connection
        // The same version string as before, but with manualDatSelected set the file must stay
        // marlo.dat3.
        w.dealReceiveData(0x100A00, QStringLiteral("MARLO-RV1X5 V2.00"), true);
        QVERIFY(QFileInfo(g->datFilePath()).fileName() == QLatin1String("marlo.dat3"));

        // A listed file that vanished: refused, and dropped from the list.
        const QString gone = m_install.path(QStringLiteral("gone.dat3"));
        // The file exists when selectFile accepts it and is removed before OK, so the page meets a
        // listed path that no longer exists.
        QVERIFY(writeText(gone, "x"));
        QVERIFY(page->selectFile(gone));
        QVERIFY(QFile::remove(gone));
        page->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
        // The page keeps its last message in a property, which the test reads directly.
        QCOMPARE(page->property("lastMessage").toString(), QStringLiteral("The selected file does not exist."));
        QCOMPARE(box->findData(gone), -1);
        w.closeAllSubWindows();
    }

    // Reading: a CDO list into the table and a CDI file; writing: the file
    // compared with another drive, only what differs written, each checked.
    void readThenWriteThroughThePages()
    {
        const QString cdo = m_install.path(QStringLiteral("few.cdo"));
        // Four objects, each on its own CRLF line; the third, 12340020, is not in the database, so
        // its name cell reads "NONE" and the saved file marks it as not in the parameter database.
        QVERIFY(writeText(cdo, "64100208\r\n607C0020\r\n12340020\r\n60830020\r\n"));
        const QString cdi = m_install.path(QStringLiteral("few.cdi"));
        // The read page is built outside the simulator's block, so it and its table outlive the
        // first simulator, which ends before the file is edited.
        ReadSettingsWidget read;
        {
            SimProcess sim(m_install.databasePath());
            LinkHarness h;
            QVERIFY(connectToSim(h, sim));
            QVERIFY(read.loadCdoFile(cdo));
            QCOMPARE(cell(read.tableModel(), 2, 1), QStringLiteral("NONE"));
            // Saving before any read must fail and report the message checked below.
            QVERIFY(!read.saveCdiFile(cdi));
            QCOMPARE(read.property("lastMessage").toString(), QStringLiteral("Please read data first!"));
            read.findChild<QPushButton *>(QStringLiteral("pushButtonReadFromDriver"))->click();
            // QTRY keeps the event loop running, which the read needs in order to talk to the
            // simulator, for up to 20 s.
            QTRY_VERIFY_WITH_TIMEOUT(!read.isReading(), 20000);
            QCOMPARE(read.resultText(), QStringLiteral("Finished! Fail num: 0"));
            QCOMPARE(cell(read.tableModel(), 0, 2), QStringLiteral("4"));
            QCOMPARE(cell(read.tableModel(), 0, 3), QStringLiteral("True"));
            QCOMPARE(cell(read.tableModel(), 2, 2), QString()); // not asked for
            // With no failures the fail-only filter stays hidden; refusedObjectsThroughThePages
            // shows it appearing after a failure.
            QVERIFY(read.findChild<QCheckBox *>(QStringLiteral("checkBoxFailOnly"))->isHidden());
            // Names follow the language; unknown objects stay "NONE".
            MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("Chinese"));
            // The page is told of each language switch through changeLanguage before its names are
            // checked.
            read.changeLanguage();
            QCOMPARE(cell(read.tableModel(), 0, 1), QStringLiteral("电机极对数"));
            QCOMPARE(cell(read.tableModel(), 2, 1), QStringLiteral("NONE"));
            MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
            read.changeLanguage();
            QCOMPARE(cell(read.tableModel(), 0, 1), QStringLiteral("Pole_Pairs"));
            // Saved while this simulator is still connected; the block then ends, closing the
            // simulator and the link.
            QVERIFY(read.saveCdiFile(cdi));
        }
        // The file, edited as a user would: one value changed.
        QFile f(cdi);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        // Each saved line reads object, value, status, ending in CRLF; an object missing from the
        // database carries a text in place of a value and the status False.
        QVERIFY(text.contains("64100208,4,True\r\n"));
        QVERIFY(text.contains("12340020,not in the parameter database,False\r\n"));
        // Raising 4 to 5 makes row 0 the only one of the three valid rows that differs from the
        // drive; row 2, the object missing from the database, is shown as Invalid and left out of
        // the count.
        text.replace("64100208,4,True", "64100208,5,True");
        QVERIFY(writeText(cdi, text));

        // A fresh simulator, so the drive again holds 4 for row 0 when the file is compared with
        // it.
        SimProcess sim(m_install.databasePath());
        LinkHarness h;
        QVERIFY(connectToSim(h, sim));
        WriteSettingsWidget write;
        QVERIFY(write.loadCdiFile(cdi));
        // After loading, the result text names the connected drive's product.
        QVERIFY(write.resultText().contains(QStringLiteral("MARLO-RV1X2")));
        QCOMPARE(cell(write.tableModel(), 2, WriteSettingsWidget::ColResult), QStringLiteral("Invalid"));
        write.findChild<QPushButton *>(QStringLiteral("pushButtonCompare"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!write.isWriting(), 20000);
        QCOMPARE(write.resultText(), QStringLiteral("1 of 3 objects differ from the drive."));
        QCOMPARE(cell(write.tableModel(), 0, WriteSettingsWidget::ColResult), QStringLiteral("differs"));
        QCOMPARE(cell(write.tableModel(), 0, WriteSettingsWidget::ColDriveShown), QStringLiteral("4"));
        QCOMPARE(cell(write.tableModel(), 1, WriteSettingsWidget::ColResult), QStringLiteral("same"));
        auto *onlyChanged = write.findChild<QCheckBox *>(QStringLiteral("checkBoxOnlyChanged"));
        // After the compare the option is enabled and checked, so the write below sends only the
        // row that differs.
        QVERIFY(onlyChanged->isEnabled() && onlyChanged->isChecked());

        // Frames are counted before the write, so the frames from index framesBefore onward belong
        // to this write.
        const int framesBefore = h.frames.size();
        write.findChild<QPushButton *>(QStringLiteral("pushButtonWrite2Driver"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!write.isWriting(), 20000);
        QCOMPARE(cell(write.tableModel(), 0, WriteSettingsWidget::ColResult), QStringLiteral("True"));
        // The check column holds the value read back after writing, which must be the new 5.
        QCOMPARE(cell(write.tableModel(), 0, WriteSettingsWidget::ColCheck), QStringLiteral("5"));
        QCOMPARE(cell(write.tableModel(), 1, WriteSettingsWidget::ColResult), QStringLiteral("same, not written"));
        QVERIFY(write.resultText().startsWith(QStringLiteral("Finished! Fail num: 0")));
        // At least two new frames; the first must carry command 0x2F and object 0x641002, the
        // object of row 0, the only row that differed.
        QTRY_VERIFY(h.frames.size() >= framesBefore + 2);
        QCOMPARE(SerialFrame::command(h.frames.at(framesBefore)), quint8(0x2F));
        QCOMPARE(SerialFrame::od(h.frames.at(framesBefore)), 0x641002u);

        // Nothing differs any more: a write has nothing to send and ends at once.
        write.findChild<QPushButton *>(QStringLiteral("pushButtonWrite2Driver"))->click();
        QTRY_VERIFY(!write.isWriting());
        // The write button must be enabled again after a write that had nothing to send.
        QVERIFY(write.findChild<QPushButton *>(QStringLiteral("pushButtonWrite2Driver"))->isEnabled());
        QVERIFY(write.resultText().startsWith(QStringLiteral("Finished! Fail num: 0")));
    }

    // Objects the drive refuses: listed under "Fail Only" with the drive's
    // reason; a motor resistance or inductance that did not take is named.
    void refusedObjectsThroughThePages()
    {
        // The simulator is told to refuse object 64100C with the code 06090030, which must
        // reappear on the page as the drive's reason.
        SimProcess sim(m_install.databasePath(), {QStringLiteral("--abort"), QStringLiteral("64100C:06090030")});
        LinkHarness h;
        QVERIFY(connectToSim(h, sim));
        const QString cdo = m_install.path(QStringLiteral("motor.cdo"));
        // Three objects; only the middle one, 64100C10, uses the refused object, which accounts
        // for the single failure expected below.
        QVERIFY(writeText(cdo, "64100208\r\n64100C10\r\n64100D08\r\n"));
        ReadSettingsWidget read;
        QVERIFY(read.loadCdoFile(cdo));
        read.findChild<QPushButton *>(QStringLiteral("pushButtonReadFromDriver"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!read.isReading(), 20000);
        QCOMPARE(read.resultText(), QStringLiteral("Finished! Fail num: 1"));
        auto *failOnly = read.findChild<QCheckBox *>(QStringLiteral("checkBoxFailOnly"));
        QVERIFY(!failOnly->isHidden());
        // Clicked, not set, so the checkbox's own handler applies the filter to the view.
        failOnly->click();
        auto *view = read.findChild<QTableView *>(QStringLiteral("tableView"));
        // The view now holds only the failed row, with the drive's code in its third column.
        QCOMPARE(view->model()->rowCount(), 1);
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("64100C10"));
        QVERIFY(view->model()->index(0, 2).data().toString().contains(QStringLiteral("06090030")));

        const QString cdi = m_install.path(QStringLiteral("motor.cdi"));
        // The refused motor object comes first, then 64100D08, which the simulator accepts, so one
        // row fails and the other succeeds.
        QVERIFY(writeText(cdi, "64100C10,450,True\r\n64100D08,14,True\r\n"));
        WriteSettingsWidget write;
        QVERIFY(write.loadCdiFile(cdi));
        write.findChild<QPushButton *>(QStringLiteral("pushButtonWrite2Driver"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!write.isWriting(), 20000);
        // The page names the motor object that did not take, gives the row the reason "refused",
        // and enables retry for it.
        QCOMPARE(write.property("lastMessage").toString(), QStringLiteral("Writing to L_Motor failed!"));
        QVERIFY(cell(write.tableModel(), 0, WriteSettingsWidget::ColResult).startsWith(QStringLiteral("False: refused:")));
        QCOMPARE(cell(write.tableModel(), 1, WriteSettingsWidget::ColResult), QStringLiteral("True"));
        QVERIFY(write.findChild<QPushButton *>(QStringLiteral("pushButtonRetry"))->isEnabled());
    }

    // The DCF page reads the installed list and saves a file with ".DCF".
    void dcfPage()
    {
        SimProcess sim(m_install.databasePath());
        LinkHarness h;
        QVERIFY(connectToSim(h, sim));
        DCF_ConverterWidget page;
        // MARLO_STAGE_DIR points at the staged program tree; the first object in its installed
        // list is 10080008.
        QVERIFY(page.loadCdoFile(QStringLiteral(MARLO_STAGE_DIR "/cdo/settings.cdo")));
        QCOMPARE(cell(page.tableModel(), 0, 0), QStringLiteral("10080008"));
        page.findChild<QPushButton *>(QStringLiteral("pushButtonReadFromDriver"))->click();
        // 30 s here rather than 20, since the whole installed list is read.
        QTRY_VERIFY_WITH_TIMEOUT(!page.isReading(), 30000);
        QVERIFY(page.isReadComplete());
        QCOMPARE(cell(page.tableModel(), 0, 2), QStringLiteral("MARLO-RV1X2"));
        QCOMPARE(cell(page.tableModel(), 0, 3), QStringLiteral("TRUE"));
        // Given a name without a suffix, the page appends ".DCF" and returns the full path it
        // wrote.
        const QString saved = page.saveDcfFile(m_install.path(QStringLiteral("drive")));
        QCOMPARE(saved, m_install.path(QStringLiteral("drive.DCF")));
        QSettings dcf(saved, QSettings::IniFormat);
        // Only the first 11 characters are compared, the length of "MARLO-RV1X2", so text stored
        // after the name does not fail the check.
        QCOMPARE(dcf.value(QStringLiteral("DeviceInfo/ProductName")).toString().left(11), QStringLiteral("MARLO-RV1X2"));
        QCOMPARE(dcf.value(QStringLiteral("6410sub02/ParameterValue")).toString(), QStringLiteral("4"));
        QCOMPARE(dcf.value(QStringLiteral("MandatoryObjects/SupportedObjects")).toString(), QStringLiteral("3"));
    }
};

MARLO_PAGE_TEST_MAIN(TestToolPages)
#include "tst_tool_pages.moc"
