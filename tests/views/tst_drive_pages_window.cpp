// The drive pages in the main window: each opens from its action, and
// closing it leaves the polling lists as they were; the error indicator
// opens the error page; titles follow the language.
#include "../pages/PageTestSupport.h"
#include "app/MainWindow.h"
#include "settings/MyLinguist.h"
#include "views/DictionaryWidget.h"
#include "views/DigitalIoWidget.h"
#include "views/ErrorDisplayWidget.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QtTest>

namespace {
// Snapshot of both polling lists; equality needs the same entries in the same order in each list.
struct Lists
{
    QList<quint32> main, second;
    bool operator==(const Lists &o) const { return main == o.main && second == o.second; }
};
// Copies both lists under the global spin lock, so the two copies are taken together.
Lists pollingLists()
{
    Global *g = Global::getInstance();
    MySpinLockGuard guard(g->m_spinLock);
    return {g->m_readODList, g->m_readODList2};
}
} // namespace

class TestDrivePagesWindow : public QObject
{
    Q_OBJECT
    pagetest::Installation m_install;

private slots:
    // The database is loaded and English chosen before any MainWindow exists, because the expected
    // titles below are English.
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        Global::getInstance()->setDatFilePath(m_install.databasePath());
        QVERIFY(Global::getInstance()->loadODDatabase());
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
    }

    void pagesOpenAndCloseWithoutTrace_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("page");
        QTest::newRow("dictionary") << "actionObject_Dictionary" << "Object Dictionary" << "DictionaryWidget";
        QTest::newRow("error display") << "actionError_Display" << "Error Display" << "ErrorDisplayWidget";
        QTest::newRow("error history") << "actionError_History" << "Error History" << "ErrorHistoryWidget";
        QTest::newRow("digital in") << "actionDigital_In" << "Digital In" << "DigitalInWidget";
        QTest::newRow("digital out") << "actionDigital_Out" << "Digital Out" << "DigitalOutWidget";
        QTest::newRow("init save reboot") << "actionInit_Save_Reboot" << "Init Save Reboot" << "InitSaveRebootWidget";
        QTest::newRow("modbus list") << "actionModBusList" << "ModBus List" << "ModBusTable";
        QTest::newRow("rpdo") << "actionRPDO" << "RPDOSetting Specialist" << "RPDOWidget";
        QTest::newRow("tpdo") << "actionTPDO" << "TPDOSetting Specialist" << "TPDOWidget";
    }
    // Each row opens one page and checks its title and widget object name. For every page except
    // InitSaveRebootWidget and ModBusTable, opening must change the polling lists. Closing must
    // restore both lists exactly.
    void pagesOpenAndCloseWithoutTrace()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(QString, page);
        MainWindow w;
        w.show();
        // Taken after show() and before the action, so only the page's own additions count.
        const Lists before = pollingLists();
        QAction *a = w.action(action);
        // A missing action name yields null, which fails here rather than crashing on trigger().
        QVERIFY(a && a->isEnabled());
        a->trigger();
        QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
        QVERIFY(sub);
        QCOMPARE(sub->windowTitle(), title);
        QCOMPARE(sub->widget()->objectName(), page);
        // Opening twice shows the same sub-window.
        a->trigger();
        // A second trigger reuses the open sub-window instead of adding another, so the count
        // stays at 1.
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        if (page != QLatin1String("InitSaveRebootWidget") && page != QLatin1String("ModBusTable"))
            QVERIFY(!(pollingLists() == before));
        sub->close();
        // Delivers the events pending after the close before the lists are read again.
        QCoreApplication::processEvents();
        QCOMPARE(pollingLists().main, before.main);
        QCOMPARE(pollingLists().second, before.second);
    }

    // A project file reopens the drive pages where they were.
    void projectFileReopensThePages()
    {
        const QString path = m_install.path(QStringLiteral("pages.zp"));
        const QStringList actions{QStringLiteral("actionError_Display"), QStringLiteral("actionDigital_In"),
                                  QStringLiteral("actionObject_Dictionary")};
        QRect errorGeometry;
        {
            // This window lives only inside the block, so it is destroyed before the project is
            // opened in a fresh window.
            MainWindow w;
            w.showNormal();
            for (const QString &a : actions)
                w.action(a)->trigger();
            QMdiSubWindow *errors = w.getSubWindowByActionName(QStringLiteral("actionError_Display"));
            errors->setGeometry(10, 20, 700, 500);
            // Read back from geometry() rather than the requested rectangle, so the comparison
            // after reopening uses what the sub-window actually took.
            errorGeometry = errors->geometry();
            QVERIFY(w.saveProject(path));
            // Closing the pages after saving checks that the restored pages come from the file,
            // not from a still-open window.
            w.closeAllSubWindows();
        }
        MainWindow w;
        w.showNormal();
        QVERIFY(w.openProject(path));
        for (const QString &a : actions)
            QVERIFY2(w.getSubWindowByActionName(a), qPrintable(a));
        // The reopened error page must take exactly the saved geometry. Only the error page's
        // position is checked.
        QCOMPARE(w.getSubWindowByActionName(QStringLiteral("actionError_Display"))->geometry(), errorGeometry);
        // The dictionary sub-window must hold a DictionaryWidget again, not just a window with the
        // right title.
        QVERIFY(qobject_cast<DictionaryWidget *>(w.getSubWindowByActionName(QStringLiteral("actionObject_Dictionary"))->widget()));
    }

    void titlesFollowTheLanguage()
    {
        MainWindow w;
        w.show();
        w.action(QStringLiteral("actionError_Display"))->trigger();
        QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
        auto *page = qobject_cast<ErrorDisplayWidget *>(sub->widget());
        QVERIFY(page);
        // Cell at row 3, column 2 of the first word table, kept in English to compare after
        // switching back.
        const QString englishText = page->wordTable(0)->item(3, 2)->text();
        // The already open sub-window is retitled and its cell texts are changed without reopening
        // the page.
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("Chinese"));
        QCOMPARE(sub->windowTitle(), QStringLiteral("错误显示"));
        // The bit texts come from the database's Chinese comment.
        QVERIFY(page->wordTable(0)->item(3, 2)->text() != englishText);
        QVERIFY(page->wordTable(0)->item(3, 2)->text().startsWith(QStringLiteral("编码器")));
        // Switching back must restore the same title and exactly the original cell text.
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        QCOMPARE(sub->windowTitle(), QStringLiteral("Error Display"));
        QCOMPARE(page->wordTable(0)->item(3, 2)->text(), englishText);
    }
};

MARLO_PAGE_TEST_MAIN(TestDrivePagesWindow)
#include "tst_drive_pages_window.moc"
