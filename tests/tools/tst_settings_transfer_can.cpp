// Backup and restore over CANopen SDO against the drive simulator on Qt's
// virtual CAN bus.
#include "../can/CanTestSupport.h"
#include "TransferTestSupport.h"
#include "settings/MyLinguist.h"

#include <QtTest>

using namespace cantest;
using namespace transfertest;

class TestSettingsTransferCan : public QObject
{
    Q_OBJECT

    SimProcess m_sim;
    std::unique_ptr<CanHarness> m_harness;

private slots:
    void initTestCase()
    {
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        useVirtualBus();
        QVERIFY(m_sim.start(installed("marlo.dat3")));
        m_harness = std::make_unique<CanHarness>();
        m_harness->g->setDatFilePath(installed("marlo.dat3"));
        QVERIFY(m_harness->g->loadODDatabase());
    }
    void cleanupTestCase() { m_harness.reset(); }

    // Written values come back in the backup, a string object is read whole
    // through its segments, and an object the drive refuses is marked with
    // the drive's reason while the rest is read.
    void restoreThenBackup()
    {
        CanHarness &h = *m_harness;
        QVERIFY(h.connectTo(4, 1, {0x604100}));
        QTRY_COMPARE_WITH_TIMEOUT(h.g->commState.load(), 0, 10000);

        RestorePlan restore(parseCdi(QStringLiteral("64100208,9,True\r\n607C0020,-77,True\r\n")));
        QString why;
        QVERIFY2(compareThenWrite(restore, h.protocol, true, &why), qPrintable(why));
        QCOMPARE(restore.changedRows(), QList<int>{});
        QCOMPARE(restore.row(0).result, RestorePlan::Result::Written);
        QCOMPARE(restore.row(1).result, RestorePlan::Result::Written);

        const BackupPlan plan = backup(parseCdo(QStringLiteral("64100208\r\n607C0020\r\n606C0020\r\n100A0008\r\n")), h.protocol, &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(plan.rows().at(0).value, QStringLiteral("9"));
        QCOMPARE(plan.rows().at(1).value, QStringLiteral("-77"));
        QVERIFY(!plan.rows().at(2).ok);
        QVERIFY2(plan.rows().at(2).value.contains(QStringLiteral("06020000")), qPrintable(plan.rows().at(2).value));
        QCOMPARE(plan.rows().at(3).value, softwareText());
        QCOMPARE(plan.failureCount(), 1);
        const QList<CdiLine> lines = plan.cdiLines();
        QVERIFY(lines.at(0).ok && !lines.at(2).ok);

        // Polling resumes once the transfer has the link no more.
        const int before = h.publishedFor(0x604100).size();
        QTRY_VERIFY_WITH_TIMEOUT(h.publishedFor(0x604100).size() > before + 3, 5000);
        h.close();
    }
};

QTEST_GUILESS_MAIN(TestSettingsTransferCan)
#include "tst_settings_transfer_can.moc"
