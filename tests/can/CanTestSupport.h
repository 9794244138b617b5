#pragma once

// Shared pieces of the CAN link tests: the drive simulator as a child process
// hosting the virtual CAN bus, a bus client that records every frame and can
// play a scripted drive on another node, and a harness that connects Global
// and the CANopen protocol through one of the three adapters.

#include "../sim/SimTestSupport.h"
#include "comm/CANThread.h"
#include "comm/CANopenProtocol.h"
#include "comm/CanBusThread.h"
#include "comm/SdoFrame.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace cantest {

constexpr quint32 kU8 = 0x200001;
constexpr quint32 kI8 = 0x200002;
constexpr quint32 kU16 = 0x200003;
constexpr quint32 kI16 = 0x200004;
constexpr quint32 kU32 = 0x200005;
constexpr quint32 kI32 = 0x200006;
constexpr quint32 kSoftware = 0x100A00;
constexpr quint32 kPosActual = 0x606300;
constexpr quint32 kSpeed = 0x606C00;
// The simulator refuses this object with the abort code below.
constexpr quint32 kAbortCode = 0x06020000;
// The string of 0x100A: ten bytes, sent as one segment of seven and one of three.
inline QString softwareText() { return QStringLiteral("MS3-V1.234"); }

// A virtual bus of this test process's own (its own TCP port), so that other
// programs using the virtual bus on the same machine do not talk into it.
inline QString busChannel(int channel)
{
    static const int port = 36000 + static_cast<int>(QCoreApplication::applicationPid() % 2000);
    return QStringLiteral("tcp://127.0.0.1:%1/can%2").arg(port).arg(channel);
}

// Points the adapters at the virtual bus. Must run before the adapters are
// first used (they read the environment when created).
inline void useVirtualBus()
{
    qputenv("MARLO_CONTROLCAN_BACKEND", "virtualcan");
    qputenv("MARLO_CONTROLCAN_CHANNELS", (busChannel(0) + QLatin1Char(',') + busChannel(1)).toLatin1());
    qputenv("MARLO_PEAKCAN_PLUGIN", "virtualcan");
    qputenv("MARLO_SOCKETCAN_PLUGIN", "virtualcan");
}

// The simulator in a process of its own, serving node 1 on channel 0 of the bus.
// Started first, it hosts the bus.
class SimProcess
{
public:
    bool start(const QString &dbPath, const QStringList &extra = {})
    {
        m_process.setProgram(QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim"));
        m_process.setArguments(QStringList{QStringLiteral("--can"), QStringLiteral("virtualcan:") + busChannel(0),
                                           QStringLiteral("--db"), dbPath, QStringLiteral("--model"), softwareText(),
                                           QStringLiteral("--abort"), QStringLiteral("606C00:06020000")}
                               + extra);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("ready") && t.elapsed() < 10000) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
            if (m_process.state() != QProcess::Running)
                return false;
        }
        return out.contains("ready");
    }
    ~SimProcess()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    QProcess m_process;
};

struct BusFrame
{
    quint32 id;
    QByteArray payload;
};

// A client of the virtual bus in the test's thread: records every frame of
// the others, and may answer requests for one node by a script.
class BusClient : public QObject
{
public:
    // Called for each request to 0x600 + scriptedNode.
    std::function<void(const QByteArray &request)> onRequest;
    quint8 scriptedNode = 0;

    bool open()
    {
        QString error;
        m_device.reset(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), busChannel(0), &error));
        if (!m_device || !m_device->connectDevice())
            return false;
        connect(m_device.get(), &QCanBusDevice::framesReceived, this, [this] {
            while (m_device->framesAvailable() > 0) {
                const QCanBusFrame f = m_device->readFrame();
                frames << BusFrame{f.frameId(), f.payload()};
                if (scriptedNode && onRequest && f.frameId() == SdoFrame::kRequestBase + scriptedNode)
                    onRequest(f.payload());
            }
        });
        return QTest::qWaitFor([this] { return m_device->state() == QCanBusDevice::ConnectedState; }, 5000);
    }
    void send(quint32 id, const QByteArray &payload) { m_device->writeFrame(QCanBusFrame(id, payload)); }
    QList<QByteArray> payloadsOf(quint32 id) const
    {
        QList<QByteArray> out;
        for (const BusFrame &f : frames)
            if (f.id == id)
                out << f.payload;
        return out;
    }

    QList<BusFrame> frames;

private:
    std::unique_ptr<QCanBusDevice> m_device;
};

struct Published
{
    uint od;
    QString text;
    bool ok;
};

struct Answered
{
    uint od;
    uint cmd;
    uint data;
    bool ok;
    int framesBefore; // frames sent by the protocol when the answer was complete
};

// Connects Global and the CANopen protocol through one adapter and records
// the frames sent, the values published and the program's log.
class CanHarness : public QObject
{
public:
    Global *g = Global::getInstance();
    CANopenProtocol *protocol = CANopenProtocol::getInstance();
    QList<QByteArray> frames;
    QList<qint64> frameTimes;
    QList<Published> published;
    QList<Answered> answered;

    CanHarness()
    {
        // Both recorded on the protocol thread, in the order they happen there.
        connect(protocol, &PollingProtocol::sigFrameSent, this,
                [this](const QByteArray &f, qint64 t) {
                    QMutexLocker locker(&m_mutex);
                    m_frames << f;
                    m_frameTimes << t;
                },
                Qt::DirectConnection);
        connect(protocol, &PollingProtocol::sigRequestAnswered, this,
                [this](uint od, uint cmd, uint data, bool ok) {
                    QMutexLocker locker(&m_mutex);
                    m_answered << Answered{od, cmd, data, ok, m_frames.size()};
                },
                Qt::DirectConnection);
        connect(MySubject::getInstance(), &MySubject::updateData, this,
                [this](uint od, const QString &text, bool ok) { published << Published{od, text, ok}; });
        {
            QMutexLocker locker(&s_logMutex);
            s_current = this;
        }
        s_previousHandler = qInstallMessageHandler(&CanHarness::captureLog);
    }
    ~CanHarness() override
    {
        close();
        qInstallMessageHandler(s_previousHandler);
        QMutexLocker locker(&s_logMutex);
        s_current = nullptr;
    }

    // Opens the adapter of a connection type (2 PEAK, 3 ControlCAN, 4
    // SocketCAN) on can0 and starts polling the lists.
    bool connectTo(int type, quint8 node, const QList<quint32> &list1, const QList<quint32> &list2 = {})
    {
        close();
        g->driverID = node;
        bool opened = false;
        if (type == 2) {
            opened = PeakCanThread::getInstance()->open(busChannel(0), 1000000);
        } else if (type == 3) {
            CANThread *t = CANThread::getInstance();
            t->setDeviceType(VCI_USBCAN2);
            t->setDeviceIndex(0);
            t->setChannel(0);
            t->setBaudRate(1000);
            opened = t->open();
        } else if (type == 4) {
            opened = SocketCanThread::getInstance()->open(busChannel(0), 500000);
        }
        if (!opened)
            return false;
        m_type = type;
        g->connectionType = type;
        {
            MySpinLockGuard guard(g->m_spinLock);
            g->m_formulaODList.clear();
            g->m_readODList = list1;
            g->m_readODList2 = list2;
            g->m_writeODHash.clear();
            g->readIndex = 0;
            g->readIndex2 = 0;
        }
        g->connectState = 1;
        g->updateFormulaODValue();
        return true;
    }

    void close()
    {
        g->stopConnectCheck();
        g->connectState = 2;
        if (m_type == 2)
            PeakCanThread::getInstance()->close();
        else if (m_type == 3)
            CANThread::getInstance()->close();
        else if (m_type == 4)
            SocketCanThread::getInstance()->close();
        m_type = 0;
        QTest::qWait(30); // let queued replies of the closed link drain
        sync();
    }

    // Copies what the protocol thread recorded.
    void sync()
    {
        QMutexLocker locker(&m_mutex);
        frames = m_frames;
        frameTimes = m_frameTimes;
        answered = m_answered;
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_frames.clear();
        m_frameTimes.clear();
        m_answered.clear();
        frames.clear();
        frameTimes.clear();
        answered.clear();
        published.clear();
        QMutexLocker logLocker(&s_logMutex);
        m_log.clear();
    }
    QList<Published> publishedFor(uint od) const
    {
        QList<Published> out;
        for (const Published &p : published)
            if (p.od == od)
                out << p;
        return out;
    }
    int logCount(const QString &text)
    {
        QMutexLocker locker(&s_logMutex);
        int n = 0;
        for (const QString &line : qAsConst(m_log))
            n += line.contains(text) ? 1 : 0;
        return n;
    }

private:
    static void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker locker(&s_logMutex);
        if (s_current)
            s_current->m_log << message;
    }

    int m_type = 0;
    QMutex m_mutex;
    QList<QByteArray> m_frames;
    QList<qint64> m_frameTimes;
    QList<Answered> m_answered;
    QStringList m_log;
    static inline QMutex s_logMutex;
    static inline CanHarness *s_current = nullptr;
    static inline QtMessageHandler s_previousHandler = nullptr;
};

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// What every CAN link test stands on: a fixture database, the simulator on
// the virtual bus, a scripted node of the test's own on the same bus, and the
// harness that watches the tool's side.
class CanLinkTest : public QObject
{
protected:
    // Call from initTestCase; false (with the reason in why) when something did not start.
    bool setUpRig(QString *why)
    {
        useVirtualBus();
        const auto fail = [why](const char *text) {
            *why = QString::fromLatin1(text);
            return false;
        };
        if (!m_dir.isValid())
            return fail("no temporary folder");
        m_db = m_dir.filePath(QStringLiteral("fixture.dat3"));
        if (!simtest::makeDatabase(m_db))
            return fail("the fixture database could not be made");
        if (!m_sim.start(m_db))
            return fail("the simulator did not start");
        if (!m_bus.open())
            return fail("the scripted node could not join the bus");
        m_harness = std::make_unique<CanHarness>();
        m_harness->g->setDatFilePath(m_db);
        if (!m_harness->g->loadODDatabase())
            return fail("the fixture database did not load");
        return true;
    }

    QTemporaryDir m_dir;
    QString m_db;
    SimProcess m_sim;
    BusClient m_bus;
    std::unique_ptr<CanHarness> m_harness;
};

} // namespace cantest
