// Backup, comparison and restore of a drive's settings against the drive
// simulator over a real pseudo-terminal, through the serial protocol.
#include "../serial/SerialTestSupport.h"
#include "TransferTestSupport.h"
#include "settings/MyLinguist.h"

#include <QtTest>

using namespace serialtest;
using namespace transfertest;

namespace {
// A few settings changed from the simulator's factory values.
const char kChanged[] = "64100208,7,True\r\n"    // pole pairs (factory 4)
                        "608F0120,20000,True\r\n" // encoder increments (10000)
                        "607C0020,-1234,True\r\n" // home offset (0)
                        "60830020,55555,True\r\n";
} // namespace

class TestSettingsTransferSerial : public QObject
{
    Q_OBJECT

    QString m_db = installed("marlo.dat3");

    bool connectToSim(LinkHarness &h, SimProcess &sim)
    {
        if (!sim.isReady() || !h.connectTo(sim.port(), {}))
            return false;
        // The objects of the unit formulas are read first; then the link is free.
        return QTest::qWaitFor([&] { return h.g->commState == 0; }, 20000);
    }

private slots:
    void initTestCase()
    {
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        QVERIFY(QFileInfo::exists(QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim")));
        Global::getInstance()->setDatFilePath(m_db);
        QVERIFY(Global::getInstance()->loadODDatabase());
    }

    // Settings changed in one drive are backed up, compared with a drive
    // with factory values (exactly the changed objects differ), restored
    // into it (only those are written), and both drives then agree on every
    // object of the list. Frames keep their spacing throughout.
    void backupCompareRestoreRoundTrip()
    {
        const CdoList list = installedCdo();
        QVERIFY(list.entries.size() > 300);
        QString why;
        BackupPlan source(list);
        {
            SimProcess simA(m_db);
            LinkHarness h;
            QVERIFY(connectToSim(h, simA));
            RestorePlan change(parseCdi(QString::fromLatin1(kChanged)));
            QVERIFY2(compareThenWrite(change, h.protocol, false, &why), qPrintable(why));
            QVERIFY(change.failedRows().isEmpty());
            source = backup(list, h.protocol, &why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QCOMPARE(source.failureCount(), 0);
            const auto values = valuesOf(source);
            QCOMPARE(values.value(0x641002), QStringLiteral("7"));
            QCOMPARE(values.value(0x608F01), QStringLiteral("20000"));
            QCOMPARE(values.value(0x607C00), QStringLiteral("-1234"));
            QCOMPARE(values.value(0x608F02), QStringLiteral("1")); // a factory value, untouched
            const BackupOrigin origin = source.origin(1, QStringLiteral("t"));
            QCOMPARE(origin.model, QStringLiteral("MARLO-RV1X2"));
            QVERIFY(!origin.software.isEmpty());
            QString detail;
            QVERIFY2(framesSpaced(h.frameTimes, &detail), qPrintable(detail));
        }
        // The file as it is saved and read back.
        const CdiFile file = parseCdi(cdiText(source.cdiLines(), source.origin(1, QStringLiteral("t"))));
        QVERIFY(file.problems.isEmpty());

        SimProcess simB(m_db);
        LinkHarness h;
        QVERIFY(connectToSim(h, simB));
        RestorePlan restore(file);
        const QList<SequenceStep> reads = restore.compareSteps();
        const RunRecord compared = runSteps(reads, h.protocol, 60000);
        QVERIFY2(compared.complete, qPrintable(compared.reason));
        for (const StepOutcome &o : compared.outcomes)
            restore.takeCompare(o);
        QStringList changed;
        for (int row : restore.changedRows())
            changed << restore.row(row).entry.key;
        changed.sort();
        QCOMPARE(changed, (QStringList{"607C0020", "60830020", "608F0120", "64100208"}));

        const int framesBefore = h.frames.size();
        const RunRecord written = runSteps(restore.writeSteps(true), h.protocol, 60000);
        QVERIFY2(written.complete, qPrintable(written.reason));
        for (const StepOutcome &o : written.outcomes)
            restore.takeWrite(o);
        QTRY_VERIFY(h.frames.size() >= framesBefore + 8);
        int writes = 0;
        for (int i = framesBefore; i < h.frames.size(); ++i)
            writes += SerialFrame::command(h.frames.at(i)) != 0x40 ? 1 : 0;
        QCOMPARE(writes, 4);
        QVERIFY(restore.failedRows().isEmpty());

        const BackupPlan after = backup(list, h.protocol, &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const auto a = valuesOf(source);
        const auto b = valuesOf(after);
        for (const BackupPlan::Row &row : after.rows()) {
            if (Global::getInstance()->isReadOnly(row.entry.od))
                continue;
            QVERIFY2(a.value(row.entry.od) == b.value(row.entry.od),
                     qPrintable(row.entry.key + QLatin1Char(' ') + a.value(row.entry.od) + QStringLiteral(" != ") + b.value(row.entry.od)));
        }
    }

    // A value the drive refuses is marked failed with the drive's reason
    // while the rest is written; a value that does not fit its type is never
    // sent at all.
    void refusedAndUnfitValues()
    {
        SimProcess sim(m_db, {QStringLiteral("--abort"), QStringLiteral("608F01:06090030")});
        LinkHarness h;
        QVERIFY(connectToSim(h, sim));
        RestorePlan plan(parseCdi(QString::fromLatin1(kChanged) + QStringLiteral("607E0008,256,True\r\n")));
        QCOMPARE(plan.row(4).kind, RestorePlan::Entry::BadValue);
        const RunRecord written = runSteps(plan.writeSteps(false), h.protocol, 30000);
        QVERIFY2(written.complete, qPrintable(written.reason));
        for (const StepOutcome &o : written.outcomes)
            plan.takeWrite(o);
        QCOMPARE(plan.failedRows(), (QList<int>{1, 4}));
        QVERIFY2(plan.row(1).reason.contains(QStringLiteral("06090030")), qPrintable(plan.row(1).reason));
        QVERIFY2(!plan.row(1).reason.contains(QStringLiteral("Unknown")), qPrintable(plan.row(1).reason));
        for (int row : {0, 2, 3})
            QCOMPARE(plan.row(row).result, RestorePlan::Result::Written);
        QTRY_VERIFY(!h.frames.isEmpty());
        for (const QByteArray &frame : qAsConst(h.frames))
            QVERIFY(SerialFrame::od(frame) != 0x607E00);
    }

    // Stopped by the user: the run ends at once, says where, and the link
    // goes back to polling.
    void stopFreesTheLink()
    {
        SimProcess sim(m_db);
        LinkHarness h;
        QVERIFY(sim.isReady() && h.connectTo(sim.port(), {kStatusword}));
        QTRY_COMPARE_WITH_TIMEOUT(h.g->commState.load(), 0, 20000);
        BackupPlan plan(installedCdo());
        SequenceRun run;
        RunRecord record;
        connect(&run, &SequenceRun::sigStepDone, this, [&](const StepOutcome &o) {
            record.outcomes << o;
            if (o.index == 10)
                run.stop();
        });
        connect(&run, &SequenceRun::sigFinished, this, [&](bool complete, const QString &reason) {
            record.finished = true;
            record.complete = complete;
            record.reason = reason;
        });
        QString why;
        QVERIFY2(run.start(plan.steps(), h.protocol, &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(record.finished, 10000);
        QVERIFY(!record.complete);
        QVERIFY2(record.reason.contains(QStringLiteral("(11 of ")) && record.reason.contains(QStringLiteral("user")),
                 qPrintable(record.reason));
        QCOMPARE(record.outcomes.size(), 11);
        QTRY_COMPARE(h.g->commState.load(), 0);
        const int polled = h.publishedFor(kStatusword).size();
        QTRY_VERIFY(h.publishedFor(kStatusword).size() > polled + 2);
    }

    // The drive goes away in the middle of a backup: the run stops, says at
    // which object, and polling does not pretend to go on.
    void lostLinkStopsTheRun()
    {
        SimProcess sim(m_db);
        LinkHarness h;
        QVERIFY(connectToSim(h, sim));
        BackupPlan plan(installedCdo());
        const RunRecord record = runSteps(plan.steps(), h.protocol, 20000, [&](const StepOutcome &o) {
            if (o.index == 20)
                sim.process().kill();
        });
        QVERIFY(record.finished);
        QVERIFY(!record.complete);
        QVERIFY2(record.reason.contains(QStringLiteral("Stopped at object")), qPrintable(record.reason));
        QVERIFY2(record.reason.contains(QStringLiteral("lost")), qPrintable(record.reason));
        QVERIFY(record.outcomes.size() >= 21 && record.outcomes.size() < plan.steps().size());
        QCOMPARE(h.g->connectState.load(), 0);
    }

    // A restore cut off by a lost link: the rows say which objects were
    // written and which were not, and the run says where it stopped.
    void lostLinkDuringRestore()
    {
        SimProcess sim(m_db);
        LinkHarness h;
        QVERIFY(connectToSim(h, sim));
        QString text;
        for (int sub = 3; sub <= 9; ++sub) // digital input functions 2010:03..09, a value each
            text += QStringLiteral("20100%1").arg(sub) + QStringLiteral("10,%1,True\r\n").arg(sub);
        RestorePlan plan(parseCdi(text));
        QCOMPARE(plan.writableCount(), 7);
        const QList<SequenceStep> steps = plan.writeSteps(false);
        const RunRecord record = runSteps(steps, h.protocol, 20000, [&](const StepOutcome &o) {
            if (o.index == 2)
                sim.process().kill();
        });
        for (const StepOutcome &o : record.outcomes)
            plan.takeWrite(o);
        QVERIFY(!record.complete);
        QVERIFY2(record.reason.startsWith(QStringLiteral("Stopped at object 201006 (3 of 7 done)")), qPrintable(record.reason));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(plan.row(r).result, RestorePlan::Result::Written);
        for (int r = 3; r < 7; ++r)
            QCOMPARE(plan.row(r).result, RestorePlan::Result::NotDone);
    }
};

QTEST_GUILESS_MAIN(TestSettingsTransferSerial)
#include "tst_settings_transfer_serial.moc"
