// The main window: sub-windows found again instead of opened twice, table
// heights, project files, the automatic database choice, the mode switch and
// the language switch.
#include "PageTestSupport.h"
#include "settings/IniSettings.h"
#include "app/MainWindow.h"
#include "settings/MyLinguist.h"
#include "app/SwitchModePasswordDialog.h"
#include "dictionary/MySubject.h"
#include "views/SpecialistTable.h"
#include "views/UnitComboBox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QtTest>

using namespace serialtest;

namespace {
// Returns an empty array when the file cannot be opened. Callers that need the file to exist check
// that the result is not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Searches the open sub-windows in list order and returns the first whose title matches, or
// nullptr if none does.
QMdiSubWindow *subWindowTitled(MainWindow &w, const QString &title)
{
    for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
        if (sub->windowTitle() == title)
            return sub;
    return nullptr;
}
} // namespace

// All windows run inside the installation copy that m_install makes current, so relative database
// paths such as ./marlo.dat3 and the Temporary folder belong to this run only.
class TestMainWindow : public QObject
{
    Q_OBJECT
    pagetest::Installation m_install;

private slots:
    // English is chosen so that titles can be compared as English text.
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        // Test mode sends QStandardPaths locations to test folders, so saving and opening projects
        // never touches the user's own settings.
        QStandardPaths::setTestModeEnabled(true); // the last project path is a per-user setting
    }
    // Runs before every slot. It undoes what earlier slots left in the Global singleton: a changed
    // database, a hand-picked database and the connection state. connectState 2 is the value later
    // marked "closed by the user". Removing Temporary lets each table start from its default rows.
    void init()
    {
        Global *g = Global::getInstance();
        g->setDatFilePath(QStringLiteral("./marlo.dat3"));
        QVERIFY(g->loadODDatabase());
        g->manualDatSelected = false;
        g->connectState = 2;
        QDir(SpecialistTable::temporaryDir()).removeRecursively();
    }

    // Triggering an action opens its table only once. Later triggers restore a minimized window,
    // show a hidden one and make it active, without adding a second window.
    void subWindowsAreFoundAgain()
    {
        MainWindow w;
        w.show();
        QAction *basic = w.action(QStringLiteral("actionBasicOperationSpecialist"));
        basic->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow *sub = w.mdiArea()->subWindowList().first();
        QCOMPARE(sub->windowTitle(), QStringLiteral("Basic Operation Specialist"));
        QCOMPARE(w.getSubWindowByActionName(QStringLiteral("actionBasicOperationSpecialist")), sub);

        sub->showMinimized();
        basic->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QVERIFY(!sub->isMinimized());
        sub->hide();
        basic->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QVERIFY(sub->isVisible());
        QCOMPARE(w.mdiArea()->activeSubWindow(), sub);

        // A closed table leaves the registry.
        sub->close();
        // QTRY is used because the registry entry can disappear only after the close has been
        // processed, not during the close() call.
        QTRY_VERIFY(!w.getSubWindowByActionName(QStringLiteral("actionBasicOperationSpecialist")));
    }

    // What a page registers is all the window needs: each registered page
    // opens from its action, is found again instead of opened twice, and
    // comes back from a project file.
    void everyRegisteredPageOpensOnceAndComesBack()
    {
        const QString path = m_install.path(QStringLiteral("all-pages.zp"));
        QStringList names;
        {
            MainWindow w;
            w.showNormal();
            names = w.pages().actionNames();
            QVERIFY(names.size() >= 21); // the settings page and twenty tables
            for (const QString &name : qAsConst(names)) {
                QAction *a = w.action(name);
                QVERIFY2(a && a->isEnabled(), qPrintable(name));
                a->trigger();
                QMdiSubWindow *sub = w.getSubWindowByActionName(name);
                QVERIFY2(sub, qPrintable(name));
                // The title comes from the registry entry for the action, so the check holds for
                // pages without a fixed English title.
                QCOMPARE(sub->windowTitle(), w.pages().find(name)->title(*a));
                const int open = w.mdiArea()->subWindowList().size();
                a->trigger();
                QCOMPARE(w.mdiArea()->subWindowList().size(), open);
                QCOMPARE(w.getSubWindowByActionName(name), sub);
            }
            QVERIFY(w.saveProject(path));
        }
        MainWindow w;
        w.showNormal();
        QVERIFY(w.openProject(path));
        for (const QString &name : qAsConst(names))
            QVERIFY2(w.getSubWindowByActionName(name), qPrintable(name));
        // The reopened window holds exactly the saved pages, one sub-window per name.
        QCOMPARE(w.mdiArea()->subWindowList().size(), names.size());
    }

    // The height is 23 per row plus 83, with at most 27 rows counted. For example, 40 rows give 27
    // × 23 + 83 = 704, and 5 rows give 5 × 23 + 83 = 198.
    void tableHeightFollowsItsRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::newRow("40 rows are capped at 27") << 40 << 27 * 23 + 83;
        QTest::newRow("5 rows") << 5 << 5 * 23 + 83;
    }
    void tableHeightFollowsItsRows()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        // The table file is written after construction for this reason. A file written before the
        // window is built would be deleted.
        MainWindow w; // empties "Temporary" as it starts
        w.showNormal();
        // Without this size, the MDI area could cut the 27-row table short, and the height check
        // would measure the area instead of the rows.
        w.resize(1385, 1000); // room for the tallest table
        QVERIFY(QDir().mkpath(SpecialistTable::temporaryDir()));
        // The table reads its rows from this file in Temporary. Each key 1..rows names object
        // 606C00, so the row count alone sets the height.
        QFile f(SpecialistTable::temporaryDir() + "/VelocityLoop.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[VelocityLoop]\n");
        for (int i = 1; i <= rows; ++i)
            f.write(QStringLiteral("%1=606C00\n").arg(i).toLatin1());
        f.close();
        w.action(QStringLiteral("actionVelocityLoopSpecialist"))->trigger();
        QMdiSubWindow *sub = subWindowTitled(w, QStringLiteral("Velocity Loop Specialist"));
        QVERIFY(sub);
        QCOMPARE(sub->height(), height);
        // The width stays at 493 for both row counts.
        QCOMPARE(sub->width(), 493);
    }

    void projectFileRoundTrip()
    {
        const QString path = m_install.path(QStringLiteral("project.zp"));
        QRect basicGeometry;
        QStringList motorKeys;
        {
            MainWindow w;
            w.showNormal();
            w.action(QStringLiteral("actionBasicOperationSpecialist"))->trigger();
            w.action(QStringLiteral("actionMotorSettings"))->trigger();
            QMdiSubWindow *basic = w.getSubWindowByActionName(QStringLiteral("actionBasicOperationSpecialist"));
            // An unusual geometry shows that the reopened window takes its position and size from
            // the project and not from defaults.
            basic->setGeometry(20, 30, 533, 400);
            basicGeometry = basic->geometry();
            auto *motor = qobject_cast<SpecialistTable *>(
                w.getSubWindowByActionName(QStringLiteral("actionMotorSettings"))->widget());
            motor->setCurrentIndex(motor->tableModel()->index(0, 0));
            // Deleting the first row makes the saved key list differ from the table's default, so
            // a match after reopening proves the keys came from the project.
            motor->deleteCurrentRow();
            motorKeys = motor->keyList();
            QVERIFY(w.saveProject(path));
        }
        // Without this, the reopened table could take its rows from leftover files in Temporary
        // instead of from the project.
        QDir(SpecialistTable::temporaryDir()).removeRecursively();

        MainWindow w;
        w.showNormal();
        QVERIFY(w.openProject(path));
        QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
        QMdiSubWindow *basic = w.getSubWindowByActionName(QStringLiteral("actionBasicOperationSpecialist"));
        QVERIFY(basic);
        QCOMPARE(basic->geometry(), basicGeometry);
        auto *motor = qobject_cast<SpecialistTable *>(w.getSubWindowByActionName(QStringLiteral("actionMotorSettings"))->widget());
        QVERIFY(motor);
        QCOMPARE(motor->keyList(), motorKeys);

        // A save that cannot complete leaves the previous file as it was.
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // A path that lies beneath a regular file cannot be created, so this save fails, and the
        // earlier file must be left byte for byte.
        QVERIFY(!w.saveProject(path + QStringLiteral("/inside-a-file.zp")));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before);
        // A missing project file makes openProject return false.
        QVERIFY(!w.openProject(m_install.path(QStringLiteral("missing.zp"))));
    }

    // Table names in a project file become file names in the temporary
    // folder; a name that would leave it is refused, the rest still opens.
    // A window of the size the tool starts with: every table opens wholly
    // inside the MDI area, however the area places it.
    void subWindowsOpenInsideTheArea()
    {
        MainWindow w;
        w.showNormal();
        // Sub-windows are children of the area's viewport, so their geometry and the viewport's
        // rect share coordinates in the check below.
        w.resize(1385, 868);
        for (const char *name : {"actionBasicOperationSpecialist", "actionDriverConfigurationSpecialist",
                                 "actionVelocityLoopSpecialist", "actionMotorSettings", "actionDriver_Properties",
                                 "actionF003Specialist", "actionCommSetting"}) {
            w.action(QLatin1String(name))->trigger();
            QMdiSubWindow *sub = w.getSubWindowByActionName(QLatin1String(name));
            QVERIFY2(sub, name);
            const QRect area = w.mdiArea()->viewport()->rect();
            QVERIFY2(area.contains(sub->geometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7").arg(QLatin1String(name)).arg(sub->x()).arg(sub->y())
                                    .arg(sub->width()).arg(sub->height()).arg(area.width()).arg(area.height())));
        }
    }

    // "proj1" typed into the save dialog is saved as "proj1.zp"; with no
    // page open there is nothing to save and no dialog.
    void savedProjectsGetTheirExtension()
    {
        MainWindow w;
        w.show();
        const QString typed = m_install.path(QStringLiteral("proj1"));
        QFile::remove(typed + QStringLiteral(".zp"));
        int dialogs = 0;
        // Every 20 ms the timer answers whatever modal widget is open. A file dialog gets the
        // typed name and is accepted, and a message box is accepted. dialogs counts ticks that
        // found a modal widget, so one dialog open for several ticks counts more than once.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            dialogs += modal ? 1 : 0;
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                dialog->selectFile(typed);
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                box->accept();
            }
        });
        answer.start(20);
        // With no page open, Save shows no dialog at all during the 100 ms wait.
        w.action(QStringLiteral("actionSave"))->trigger();
        QTest::qWait(100);
        QCOMPARE(dialogs, 0);

        w.action(QStringLiteral("actionMotorSettings"))->trigger();
        w.action(QStringLiteral("actionSave"))->trigger();
        // trigger returns only after the modal dialogs it opened have closed, so stopping the
        // timer here cannot leave one unanswered.
        answer.stop();
        // The check is ">= 2" because each dialog may have been counted on several ticks.
        QVERIFY(dialogs >= 2); // the file dialog, then the success box
        QVERIFY(QFile::exists(typed + QStringLiteral(".zp")));
        QVERIFY(!QFile::exists(typed));
    }

    void projectEntriesCannotLeaveTheirFolder()
    {
        const QString sysIni = m_install.path(QStringLiteral("sys/sys.ini"));
        // A snapshot of sys.ini is taken to prove the open never writes through a section name
        // that leads into sys.
        const QByteArray sysBefore = readAll(sysIni);
        QVERIFY(!sysBefore.isEmpty());
        // The path one level above the installation is removed first, so any file found there
        // afterwards was written by the open.
        const QString outside = QDir::cleanPath(m_install.path(QStringLiteral("../x.ini")));
        QFile::remove(outside);

        const QString path = m_install.path(QStringLiteral("hostile.zp"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The hostile file holds three section names that must be refused: two climb out with
        // "../" and one contains a dot. It also holds one valid table with two rows, plus a window
        // entry that opens Basic Operation.
        f.write("[../sys/sysTable]\n0=606000,DEC\n"
                "[../../xTable]\n0=606000,DEC\n"
                "[Basic.OperationTable]\n0=606000,DEC\n"
                "[BasicOperationTable]\n0=606000,DEC\n1=606100,DEC\n"
                "[actionBasicOperationSpecialist]\nisMaximized=false\n");
        f.close();

        MainWindow w;
        w.showNormal();
        QStringList refused;
        // The open still succeeds. refused receives the rejected section names in the order they
        // appear in the file.
        QVERIFY(w.openProject(path, &refused));
        QCOMPARE(readAll(sysIni), sysBefore);
        QVERIFY(!QFile::exists(outside));
        QCOMPARE(refused, QStringList({QStringLiteral("../sys/sysTable"), QStringLiteral("../../xTable"),
                                       QStringLiteral("Basic.OperationTable")}));
        QVERIFY(!QFile::exists(m_install.path(QStringLiteral("x.ini"))));
        auto *basic = qobject_cast<SpecialistTable *>(
            w.getSubWindowByActionName(QStringLiteral("actionBasicOperationSpecialist"))->widget());
        QVERIFY(basic);
        // The valid section alone supplies the table's keys.
        QCOMPARE(basic->keyList(), QStringList({QStringLiteral("606000"), QStringLiteral("606100")}));
    }

    // Opening a project closes and opens tables while the link polls: the
    // open completes, polling goes on, and the new tables' objects are read.
    void projectOpensWhileTheLinkPolls()
    {
        SimProcess sim(m_install.databasePath());
        QVERIFY(sim.isReady());
        const QString path = m_install.path(QStringLiteral("polled.zp"));
        MainWindow w;
        w.showNormal();
        w.action(QStringLiteral("actionMotorSettings"))->trigger();
        w.action(QStringLiteral("actionBasicOperationSpecialist"))->trigger();
        // The project is saved before the link exists, so each later open replaces tables while
        // polling is running.
        QVERIFY(w.saveProject(path));

        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {0x606C00}));
        w.action(QStringLiteral("actionBasicOperationSpecialist"))->trigger(); // its objects join the polling
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x606C00).size() > 3, 10000);
        // Three rounds repeat the close-and-reopen while polling continues. Each round needs fresh
        // speed readings and at least one new read of a reopened Basic Operation object.
        for (int round = 0; round < 3; ++round) {
            QVERIFY(w.openProject(path));
            QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
            const int speeds = h.publishedFor(0x606C00).size();
            const int modes = h.publishedFor(0x606000).size(); // a Basic Operation row
            QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x606C00).size() > speeds + 3, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x606000).size() > modes, 10000);
        }
    }

    // The window repaints all the time (a blinking cursor, live values); a
    // lost link is still noticed by the connection check.
    void linkLossNoticedWhileTheWindowPaints()
    {
        SimProcess sim(m_install.databasePath());
        QVERIFY(sim.isReady());
        MainWindow w;
        w.showNormal();
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {0x606C00}));
        Global *g = Global::getInstance();
        // The connection check is started here by hand. Only that check can report the loss,
        // because killing the simulator sends no message.
        g->startConnectCheck();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x606C00).size() > 3, 10000);
        // The spy is attached before the kill, so the single disconnect signal cannot be missed.
        QSignalSpy lost(g, &Global::sigDisconnected);
        QTimer painter;
        // Repainting every 50 ms keeps the event loop busy painting. The check must still run and
        // report the silence.
        connect(&painter, &QTimer::timeout, &w, [&w] { w.repaint(); });
        painter.start(50);
        sim.process().kill();
        // Five silent checks of 200 ms; the bound only keeps a failing run short.
        QTRY_VERIFY_WITH_TIMEOUT(lost.count() == 1, 15000);
        // connectState 0 is the value later marked "lost".
        QCOMPARE(g->connectState.load(), 0);
    }

    void databaseFollowsTheDriveModelOncePerConnection()
    {
        // The simulator reports this model as its version, which should lead the window to the
        // matching database, marlo_RV1X5.dat3.
        SimProcess sim(m_install.databasePath(), {QStringLiteral("--model"), QStringLiteral("MARLO-RV1X5 V2.01")});
        QVERIFY(sim.isReady());
        MainWindow w;
        LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {0x604100}, {0x100A00}));
        QTRY_COMPARE_WITH_TIMEOUT(Global::getInstance()->datFilePath(), QStringLiteral("./marlo_RV1X5.dat3"), 10000);
        // 0x222000 is an object that only the RV1X5 database contains, so finding it proves that
        // database was loaded and not just its path stored.
        QVERIFY(Global::getInstance()->contains(0x222000)); // an object only that model has
        // The reload starts the connection over; the next version reply confirms the choice.
        QTRY_VERIFY_WITH_TIMEOUT(Global::getInstance()->datChecked, 10000);
        QCOMPARE(Global::getInstance()->datFilePath(), QStringLiteral("./marlo_RV1X5.dat3"));

        // Later version replies of the same connection change nothing.
        Global::getInstance()->setDatFilePath(QStringLiteral("./marlo.dat3"));
        const int seen = h.publishedFor(0x100A00).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x100A00).size() > seen + 1, 10000);
        QCOMPARE(Global::getInstance()->datFilePath(), QStringLiteral("./marlo.dat3"));

        // A database picked by hand is never replaced.
        Global::getInstance()->manualDatSelected = true;
        // Clearing datChecked acts like a new connection. Because the database was picked by hand,
        // the next reply sets datChecked again but keeps the path.
        Global::getInstance()->datChecked = false; // as on the next connection
        const int seen2 = h.publishedFor(0x100A00).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x100A00).size() > seen2 + 1, 10000);
        QCOMPARE(Global::getInstance()->datFilePath(), QStringLiteral("./marlo.dat3"));
        QVERIFY(Global::getInstance()->datChecked);
    }

    // A refused read is the drive's reason, not a value: it never shows as
    // a healthy error state, as "No Warning", or picks a database.
    void refusedReadsAreNeverGoodNews()
    {
        Global *g = Global::getInstance();
        MySubject *subject = MySubject::getInstance();
        // The refusal text is the one the program shows for this abort code, and it arrives with
        // the ok flag false.
        const QString refusal = g->getAbortCodeText(0x06020000);
        MainWindow w;
        QAction *errors = w.action(QStringLiteral("actionError_Display"));
        // The action's icon is compared with a resource picture by rendering both at 24 pixels and
        // comparing the images.
        const auto showsPicture = [errors](const char *name) {
            return errors->icon().pixmap(24).toImage()
                   == QIcon(QStringLiteral(":/Pictures/%1.svg").arg(QLatin1String(name))).pixmap(24).toImage();
        };

        // Both words read 0 with the ok flag true, so the icon is green. A refusal in either word
        // removes the green, even while the other word reads 0. A value of 4 in 0x260100 shows
        // red.
        emit subject->updateData(0x260100, QStringLiteral("0"), true);
        emit subject->updateData(0x260200, QStringLiteral("0"), true);
        QVERIFY(showsPicture("green"));
        emit subject->updateData(0x260200, refusal, false);
        QVERIFY(!showsPicture("green"));
        emit subject->updateData(0x260100, refusal, false);
        emit subject->updateData(0x260200, QStringLiteral("0"), true);
        QVERIFY(!showsPicture("green"));
        emit subject->updateData(0x260100, QStringLiteral("4"), true);
        QVERIFY(showsPicture("red"));

        // A refused warning word shows neither "No Warning" nor the refusal text itself. Only a
        // real 0 brings back "No Warning".
        emit subject->updateData(0x268000, refusal, false);
        QVERIFY(w.warningWordButton()->text() != QStringLiteral("No Warning"));
        QVERIFY(!w.warningWordButton()->text().contains(refusal));
        emit subject->updateData(0x268000, QStringLiteral("0"), true);
        QCOMPARE(w.warningWordButton()->text(), QStringLiteral("No Warning"));

        // The database choice waits for a version the drive gives.
        g->setDatFilePath(QStringLiteral("./marlo_RV1X5.dat3"));
        QVERIFY(g->loadODDatabase());
        g->datChecked = false;
        // A refused version reply neither switches the database nor marks it checked. The S3
        // version that follows switches to ./marlo.dat3.
        emit subject->updateData(0x100A00, refusal, false);
        QCOMPARE(g->datFilePath(), QStringLiteral("./marlo_RV1X5.dat3"));
        QVERIFY(!g->datChecked);
        emit subject->updateData(0x100A00, QStringLiteral("MARLO-S3 V1.00"), true);
        QCOMPARE(g->datFilePath(), QStringLiteral("./marlo.dat3"));
    }

    // After the link is closed or lost the strip shows its last values grey,
    // each until a fresh value of its own arrives.
    void liveValuesGoStaleWithTheLink()
    {
        Global *g = Global::getInstance();
        MySubject *subject = MySubject::getInstance();
        MainWindow w;
        // ensurePolished applies any pending style before the palette is read, so the colour
        // reflects the field's current state.
        const auto textColour = [&w](int field) {
            QLineEdit *edit = w.liveValueField(field);
            edit->ensurePolished();
            return edit->palette().color(QPalette::Text);
        };
        // connectState 1 is treated as connected, and updateConnectionState lets the strip pick it
        // up at once.
        g->connectState = 1;
        w.updateConnectionState();
        emit subject->updateData(0x604100, QStringLiteral("567"), true);
        emit subject->updateData(0x606C00, QStringLiteral("1000"), true);
        const QColor live = textColour(0);
        // Both fields start in the same live colour after their first values.
        QCOMPARE(textColour(2), live);

        // The strip may learn of the link's state by a signal or by looking.
        g->connectState = 0; // lost
        w.updateConnectionState();
        // QTRY allows the strip to turn grey after a signal and not only at the time of the call.
        QTRY_VERIFY(textColour(0) != live);
        QTRY_VERIFY(textColour(2) != live);
        QVERIFY(!w.liveValueField(0)->text().isEmpty()); // the last value stays readable

        g->connectState = 1;
        w.updateConnectionState();
        QVERIFY(textColour(0) != live); // reconnected, but nothing new yet
        // A reply with the ok flag false is a refusal and leaves field 0 grey. The true reply that
        // follows restores it, while field 2, which got nothing new, stays grey.
        emit subject->updateData(0x604100, QStringLiteral("0x237"), false);
        QVERIFY(textColour(0) != live); // a refusal is not a fresh value
        emit subject->updateData(0x604100, QStringLiteral("567"), true);
        QCOMPARE(textColour(0), live);
        QVERIFY(textColour(2) != live);

        g->connectState = 2; // closed by the user
        w.updateConnectionState();
        QTRY_VERIFY(textColour(0) != live);
    }

    // While connectState is 2, insertWriteOD refuses the write. The status bar then says the link
    // is not connected and names the object's key from the database.
    void refusedWritesShowInTheStatusBar()
    {
        Global *g = Global::getInstance();
        MainWindow w;
        g->connectState = 2;
        QVERIFY(!g->insertWriteOD(0x606000, QStringLiteral("3"), QStringLiteral("DEC")));
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("not connected")));
        QVERIFY(w.statusBar()->currentMessage().contains(g->getODKey(0x606000)));
    }

    // A password with a trailing space is rejected: no signal is sent, the dialog stays open and
    // the field turns red. The exact password sends the signal with true, sets developer mode,
    // renames the action and stores dev_mode=1 in sys.ini.
    void developerModeNeedsTheExactPassword()
    {
        MainWindow w;
        // The dialog is a singleton, so the spy and the button belong to the same instance that
        // the window uses.
        auto *dialog = SwitchModePasswordDialog::getInstance();
        QSignalSpy spy(dialog, &SwitchModePasswordDialog::sigSwichMode);
        QPushButton *ok = dialog->findChild<QPushButton *>(QStringLiteral("pushButtonOK"));
        dialog->show();
        dialog->passwordEdit()->setText(QStringLiteral("4719305 "));
        ok->click();
        QCOMPARE(spy.count(), 0);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->passwordEdit()->styleSheet().contains(QLatin1String("red")));
        dialog->passwordEdit()->setText(QStringLiteral("4719305"));
        ok->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toBool(), true);
        QVERIFY(Global::getInstance()->isDevMode);
        QCOMPARE(w.action(QStringLiteral("actionSwitchMode"))->text(), QStringLiteral("Normal Mode"));
        QCOMPARE(readIniValue(sysIniPath(), QStringLiteral("/sys/dev_mode")), QStringLiteral("1"));

        // Leaving developer mode asks for nothing.
        w.action(QStringLiteral("actionSwitchMode"))->trigger();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toBool(), false);
        QVERIFY(!Global::getInstance()->isDevMode);
        QCOMPARE(w.action(QStringLiteral("actionSwitchMode"))->text(), QStringLiteral("Dev Mode"));
    }

    void languageSwitchRetranslates()
    {
        MainWindow w;
        w.show();
        w.action(QStringLiteral("actionBasicOperationSpecialist"))->trigger();
        QMdiSubWindow *sub = w.mdiArea()->subWindowList().first();
        auto *table = qobject_cast<SpecialistTable *>(sub->widget());
        // The English name in column 1 of the first row is stored so it can be compared after
        // switching back.
        const QString englishName = table->tableModel()->item(0, 1)->text();

        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("Chinese"));
        // Setting the language alone retranslates the open window, its table rows, actions and
        // status label, without any further call.
        QCOMPARE(sub->windowTitle(), QStringLiteral("基本操作 专家"));
        // The Chinese row name is taken from the database's objectNameCh for 0x606000.
        QCOMPARE(table->tableModel()->item(0, 1)->text(), Global::getInstance()->getODInfo(0x606000).objectNameCh);
        QVERIFY(table->tableModel()->item(0, 1)->text() != englishName);
        QCOMPARE(w.action(QStringLiteral("actionSave"))->text(), QStringLiteral("保存"));
        QVERIFY(w.statusLabel()->text().contains(QStringLiteral("当前连接")));

        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        QCOMPARE(sub->windowTitle(), QStringLiteral("Basic Operation Specialist"));
        QCOMPARE(table->tableModel()->item(0, 1)->text(), englishName);
        // The action of the current language is marked with a leading asterisk.
        QCOMPARE(w.action(QStringLiteral("actionEnglish"))->text(), QStringLiteral("*English"));
    }

    // The first list must be disabled in this build, and the second enabled.
    void pagesNotInThisBuildAreDisabled()
    {
        MainWindow w;
        for (const char *name : {"actionScope", "actionDigital_In", "actionError_History", "actionLoad_Firmware",
                                 "actionObject_Dictionary"})
            QVERIFY2(!w.action(QLatin1String(name))->isEnabled(), name);
        for (const char *name : {"actionBasicOperationSpecialist", "actionCommSetting", "actionSave", "actionSwitchMode"})
            QVERIFY2(w.action(QLatin1String(name))->isEnabled(), name);
    }
};

// Builds the QApplication with the leak check paused and at 96 dpi, then runs the slots.
MARLO_PAGE_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
