// Recordings over CANopen on Qt's virtual CAN bus against the drive
// simulator: the recorder's upload through each adapter, "Computer" sampling.
#include "../can/CanTestSupport.h"
#include "ScopeTestSupport.h"

#include <QtTest>

using namespace scopetest;

// Fixture shared by every test function: initTestCase fills all three members once, each test
// connects the harness itself, and cleanup closes it again. m_harness stays null if the plug-in
// check skips the whole case.
class TestScopeCan : public QObject
{
    Q_OBJECT

private:
    // One database file is given to both the simulator and the harness, so the two use the same
    // objects.
    ScopeDatabase m_db;
    cantest::SimProcess m_sim;
    std::unique_ptr<cantest::CanHarness> m_harness;

private slots:
    void initTestCase()
    {
        // Skips before anything is started, which is why cleanup has to allow for a null harness.
        if (!QCanBus::instance()->plugins().contains(QStringLiteral("virtualcan")))
            QSKIP("no virtualcan plug-in");
        cantest::useVirtualBus();
        QVERIFY(m_db.isValid());
        QVERIFY(m_sim.start(m_db.path()));
        m_harness = std::make_unique<cantest::CanHarness>();
        // The path has to be set before loadODDatabase, which reads from it.
        m_harness->g->setDatFilePath(m_db.path());
        QVERIFY(m_harness->g->loadODDatabase());
    }
    void cleanupTestCase() { m_harness.reset(); }
    void cleanup()
    {
        // Closing after each test lets the next connectTo start from a closed link.
        if (m_harness)
            m_harness->close();
    }

    // A recording of mixed widths uploads segment by segment and decodes to
    // the objects' values, through every adapter.
    void driverUpload_data()
    {
        QTest::addColumn<int>("type");
        // The number is the adapter type handed to connectTo; the row name only labels it.
        QTest::newRow("PEAK") << 2;
        QTest::newRow("USB-CAN") << 3;
        QTest::newRow("SocketCAN") << 4;
    }
    void driverUpload()
    {
        QFETCH(int, type);
        QVERIFY(m_harness->connectTo(type, 1, {kU8}));
        // Extreme values of each width (65535 for U16, the 32-bit minimum, a negative I8) show
        // whether the upload decodes sign and width correctly.
        QVERIFY(writeValues({{kI8, "-7"}, {kU16, "65535"}, {kI32, "-2147483648"}, {kScale, "1000"}}));
        ScopeAcquisition acq;
        // Three objects of different widths in CH1 to CH3, CH4 left empty, 101 samples with a
        // sample time of 2.
        acq.setSetup(setupOf(ScopeMode::Driver, {kU16, kI32, kI8}, 101, 2));
        QString error;
        QVERIFY2(acq.start(true, &error), qPrintable(error));
        QVERIFY(waitIdle(acq, 30000));
        const ScopeRecording &r = acq.recording();
        QCOMPARE(r.channels[0].raw, QVector<double>(101, 65535));
        QCOMPARE(r.channels[1].raw, QVector<double>(101, -2147483648.0));
        QCOMPARE(r.channels[2].raw, QVector<double>(101, -7));
        // The unused fourth channel uploads nothing.
        QVERIFY(r.channels[3].raw.isEmpty());
        // The communication state is back at 0 once the recording is done.
        QCOMPARE(m_harness->g->commState.load(), 0);
    }

    void computerSampling()
    {
        QVERIFY(m_harness->connectTo(3, 1, {kU8}));
        QVERIFY(writeValues({{kI16, "-300"}, {kU32, "3000000000"}}));
        ScopeAcquisition acq;
        // CH1 and CH3 are left at 0, so only the objects in CH2 and CH4 are sampled.
        acq.setSetup(setupOf(ScopeMode::Computer, {0, kI16, 0, kU32}));
        QString error;
        // With the third argument at 10, each channel ends with 10 samples.
        QVERIFY2(acq.start(false, &error, 10), qPrintable(error));
        QVERIFY(waitIdle(acq, 30000));
        QCOMPARE(acq.recording().channels[1].raw, QVector<double>(10, -300));
        // 3000000000 is above the signed 32-bit maximum, so a match means the U32 object is read
        // as unsigned.
        QCOMPARE(acq.recording().channels[3].raw, QVector<double>(10, 3000000000.0));
    }
};

QTEST_MAIN(TestScopeCan)
#include "tst_scope_can.moc"
