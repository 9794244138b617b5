/*
 * Provides the shared scaffolding for the serial link tests: a parameter database written into a
 * temporary folder, a scripted drive on the master end of a pseudo-terminal, the drive simulator
 * process on a pseudo-terminal of its own, and a harness that binds the singleton Global and
 * RS232Protocol to a port. The scripted peer and the simulator each supply a port path,
 * LinkHarness::connectTo opens that path and resets Global's polling state, and the harness then
 * records frames sent, values published through MySubject and log lines so tests can assert on
 * them. Log capture goes through one static pointer, so the most recently built harness receives
 * every log line until it is destroyed.
 */
#pragma once

// Shared pieces of the serial link tests: a small parameter database, a
// scripted peer on a real pseudo-terminal, and a harness that connects
// Global and the serial protocol to a port and records what crosses it.

#include "../dictionary/DictionaryFixture.h"
#include "comm/RS232Protocol.h"
#include "comm/SerialFrame.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace serialtest {

// Each constant is the index of a fixture row followed by its two-digit subindex; for example, row
// "6063", "00" gives 0x606300.
constexpr quint32 kPosActual = 0x606300;
constexpr quint32 kStatusword = 0x604100;
constexpr quint32 kVelocity = 0x606C00;
constexpr quint32 kAccel = 0x608300;      // the formula object
constexpr quint32 kProfileVelocity = 0x608100;
constexpr quint32 kTargetPos = 0x607A00;
constexpr quint32 kControlword = 0x604000;
constexpr quint32 kTorque = 0x607100;
constexpr quint32 kMode = 0x606000;
constexpr quint32 kSoftware = 0x100A00;
constexpr quint32 kDeviceName = 0x100800;

// Objects of the test database; 608100 is shown in rpm through 608300, the
// one formula object.
inline QList<DictionaryFixture::Row> fixtureRows()
{
    using R = DictionaryFixture::Row;
    // Rows with several format entries join them with this newline inside one field.
    const QString lf = QStringLiteral("\n");
    return {
        R{"6063", "00", "实际位置", "Pos_Actual", "Integer32", "RO", "20", "[DEC]N" + lf + "[HEX]N"},
        R{"6041", "00", "状态字", "Statusword", "Unsigned16", "RO", "10", "[HEX]N" + lf + "[DEC]N"},
        R{"606C", "00", "实际速度", "Velocity_Actual", "Integer32", "RO", "20", "[DEC]N"},
        R{"6081", "00", "轮廓速度", "Profile_Velocity", "Unsigned32", "RW", "20",
          "[DEC rpm]N*6000/[60830020]" + lf + "[rpm DEC]N*[60830020]/6000" + lf + "[HEX]N"},
        R{"6083", "00", "轮廓加速度", "Profile_Acceleration", "Unsigned32", "RW", "20", "[DEC]N"},
        R{"607A", "00", "目标位置", "Target_Position", "Integer32", "RW", "20", "[DEC]N" + lf + "[HEX]N"},
        R{"6040", "00", "控制字", "Controlword", "Unsigned16", "RW", "10", "[HEX]N" + lf + "[DEC]N"},
        R{"6071", "00", "目标转矩", "Target_Torque", "Integer16", "RW", "10", "[DEC]N"},
        R{"6060", "00", "运行模式", "Modes_Of_Operation", "Integer8", "RW", "08", "[DEC]N"},
        R{"100A", "00", "软件版本", "Software_Version", "Visible String", "RO", "08", "[String]N"},
        R{"1008", "00", "设备名称", "Device_Name", "Visible String", "RO", "08", "[String]N"},
    };
}

// A parameter database in a temporary folder.
class FixtureDatabase
{
public:
    FixtureDatabase()
    {
        m_path = m_dir.filePath(QStringLiteral("fixture.dat3"));
        QString error;
        // Short-circuit evaluation skips the write when the temporary folder could not be made;
        // either failure leaves isValid() false.
        m_ok = m_dir.isValid() && DictionaryFixture::write(m_path, fixtureRows(), &error);
        if (!m_ok)
            qWarning() << "fixture database not written:" << error;
    }
    bool isValid() const { return m_ok; }
    QString path() const { return m_path; }

private:
    // QTemporaryDir deletes the folder, and with it the database file, when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};

// The drive end of a pseudo-terminal, scripted by the test. The program
// opens slavePath(); each complete 10-byte request is handed to onRequest.
class ScriptedPeer : public QObject
{
public:
    std::function<void(const QByteArray &request)> onRequest;

    ScriptedPeer()
    {
        // On failure m_master stays -1, so isValid() is false and no notifier is created; send()
        // and unplug() then do nothing.
        if (openpty(&m_master, &m_slaveKeep, nullptr, nullptr, nullptr) != 0) {
            qWarning() << "openpty failed" << errno;
            return;
        }
        termios t{};
        tcgetattr(m_slaveKeep, &t);
        // Raw mode on the slave stops the terminal from echoing or rewriting bytes, which would
        // otherwise alter binary frames.
        cfmakeraw(&t);
        tcsetattr(m_slaveKeep, TCSANOW, &t);
        // Non-blocking reads let readMaster drain everything available and stop at EAGAIN instead
        // of blocking the event loop.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readMaster(); });
    }
    // The slave is closed here as well, because unplug() returns early when the master is already
    // closed.
    ~ScriptedPeer() override { unplug(); if (m_slaveKeep >= 0) ::close(m_slaveKeep); }

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    QList<QByteArray> requests() const { return m_requests; }
    int requestCount() const { return m_requests.size(); }

    void send(const QByteArray &bytes)
    {
        if (m_master >= 0 && ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
            qWarning() << "peer write failed";
    }
    // A normal answer to a read: value in the width the command names.
    void answerRead(const QByteArray &request, quint8 replyCmd, quint32 value)
    {
        // The reply reuses the request's node id and object, so only the command byte and the
        // value differ.
        send(SerialFrame::build(SerialFrame::nodeId(request), replyCmd, SerialFrame::od(request), value));
    }
    // The device disappears, as a USB adapter pulled out: the master end closes.
    void unplug()
    {
        // Repeated calls are harmless: after the first, m_master is -1.
        if (m_master < 0)
            return;
        // The notifier is deleted before its descriptor is closed, so it can never fire on a
        // closed descriptor.
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_master);
        m_master = -1;
        // Closing the kept slave too leaves nothing holding the terminal open, so the program's
        // port sees the device vanish.
        if (m_slaveKeep >= 0) {
            ::close(m_slaveKeep);
            m_slaveKeep = -1;
        }
    }

private:
    void readMaster()
    {
        char buf[256];
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            // Zero or negative covers end of file, errors and EAGAIN once the buffer is empty.
            if (n <= 0)
                break;
            m_pending.append(buf, static_cast<int>(n));
        }
        // Only whole frames are taken; a trailing partial frame waits in m_pending for the next
        // notification. For example, 25 bytes give two 10-byte requests and keep 5.
        while (m_pending.size() >= SerialFrame::kLength) {
            const QByteArray frame = m_pending.left(SerialFrame::kLength);
            m_pending.remove(0, SerialFrame::kLength);
            m_requests.append(frame);
            if (onRequest)
                onRequest(frame);
        }
    }

    int m_master = -1;
    int m_slaveKeep = -1; // keeps the slave side alive while the program's port is closed
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
    QList<QByteArray> m_requests;
};

// One updateData emission as captured by the harness.
struct Published
{
    uint od;
    QString text;
    bool ok;
};

// Connects Global and the serial protocol to a port and records the frames
// sent (with their clock times) and the values published.
class LinkHarness : public QObject
{
public:
    // Both are process-wide singletons that the harness uses but does not own.
    Global *g = Global::getInstance();
    RS232Protocol *protocol = RS232Protocol::getInstance();
    QList<QByteArray> frames;
    QList<qint64> frameTimes;
    QList<Published> published;
    QStringList log;

    LinkHarness()
    {
        MySubject *subject = MySubject::getInstance();
        // Queued, so frames and frameTimes are only filled while the test's event loop runs; a
        // test must wait (qWait, QTRY_*) before reading them.
        connect(protocol, &PollingProtocol::sigFrameSent, this,
                [this](const QByteArray &f, qint64 t) {
                    frames << f;
                    frameTimes << t;
                },
                Qt::QueuedConnection);
        connect(subject, &MySubject::updateData, this,
                [this](uint od, const QString &text, bool ok) { published << Published{od, text, ok}; });
        {
            QMutexLocker locker(&s_logMutex);
            s_current = this;
        }
        // s_current is set first, so lines logged right after installation already find a harness;
        // the previous handler is kept for the destructor.
        s_previousHandler = qInstallMessageHandler(&LinkHarness::captureLog);
    }
    ~LinkHarness() override
    {
        // The port is closed while the capturing handler is still installed, so log lines from
        // closing are captured too.
        close();
        qInstallMessageHandler(s_previousHandler);
        QMutexLocker locker(&s_logMutex);
        s_current = nullptr;
    }

    bool loadDatabase(const QString &path)
    {
        g->setDatFilePath(path);
        return g->loadODDatabase();
    }

    // Opens the port and starts a connection with the given polling lists.
    bool connectTo(const QString &port, const QList<quint32> &list1, const QList<quint32> &list2 = {})
    {
        QString error;
        if (!protocol->openPort(port, 115200, &error)) {
            qWarning() << "open failed:" << error;
            return false;
        }
        g->driverID = 1;
        g->connectionType = 0;
        {
            // Lists and indexes are replaced together under the spin lock, and the indexes restart
            // at 0 so polling begins at the first entry of each list.
            MySpinLockGuard guard(g->m_spinLock);
            g->m_formulaODList = g->formulaODListFull();
            g->m_readODList = list1;
            g->m_readODList2 = list2;
            g->m_writeODHash.clear();
            g->readIndex = 0;
            g->readIndex2 = 0;
        }
        // Set only after the lists are in place; formula values are refreshed afterwards.
        g->connectState = 1;
        g->updateFormulaODValue();
        return true;
    }

    void close()
    {
        g->stopConnectCheck();
        g->connectState = 2;
        protocol->closePort();
        // Twenty milliseconds of event processing let queued signals from the closed link reach
        // the harness before the next test.
        QTest::qWait(20); // let queued replies of the closed link drain
    }

    // Sees only frames already delivered through the queued connection; 0x40 is the command these
    // tests use for reads.
    QList<quint32> requestedODs(quint8 cmd = 0x40) const
    {
        QList<quint32> ods;
        for (const QByteArray &f : frames)
            if (SerialFrame::command(f) == cmd)
                ods << SerialFrame::od(f);
        return ods;
    }
    QList<Published> publishedFor(uint od) const
    {
        QList<Published> out;
        for (const Published &p : published)
            if (p.od == od)
                out << p;
        return out;
    }
    // Lines of the program's log so far that contain text (or equal it).
    int logCount(const QString &text, bool exact = false)
    {
        {
            // Buffered lines move into log under the mutex; log keeps everything seen so far, so
            // counts cover the whole harness lifetime, not just lines since the last call.
            QMutexLocker locker(&s_logMutex);
            log << m_logBuffer;
            m_logBuffer.clear();
        }
        int n = 0;
        for (const QString &line : log)
            n += (exact ? line == text : line.contains(text)) ? 1 : 0;
        return n;
    }

private:
    // Log lines arrive from several threads.
    static void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Lines are stored and not passed to the previous handler, so nothing is printed while a
        // harness is live.
        QMutexLocker locker(&s_logMutex);
        if (s_current)
            s_current->m_logBuffer << message;
    }

    QStringList m_logBuffer;
    static inline QMutex s_logMutex;
    static inline LinkHarness *s_current = nullptr;
    static inline QtMessageHandler s_previousHandler = nullptr;
};

// The drive simulator program on a pseudo-terminal of its own.
class SimProcess
{
public:
    SimProcess(const QString &dbPath, const QStringList &extraArgs = {})
    {
        // The simulator is told to serve on this path inside the temporary folder, which the tests
        // pass to connectTo.
        m_link = m_dir.filePath(QStringLiteral("ttyDrive"));
        m_process.setProgram(QStringLiteral(MARLO_STAGE_DIR "/marlo-drive-sim"));
        m_process.setArguments(QStringList{QStringLiteral("--serial"), m_link, QStringLiteral("--db"), dbPath} + extraArgs);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        // If the process does not start within 10 seconds, m_ready stays false and isReady()
        // reports the failure.
        if (!m_process.waitForStarted(10000))
            return;
        QElapsedTimer t;
        t.start();
        // Standard output is polled in 200 ms steps for up to 20 seconds until it contains
        // "ready"; the loop ends early if the process exits.
        while (!m_ready && t.elapsed() < 20000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            m_output += m_process.readAllStandardOutput();
            m_ready = m_output.contains("ready");
        }
        if (!m_ready)
            qWarning() << "simulator not ready:" << m_output << m_process.readAllStandardError();
    }
    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // Terminate is tried first; kill follows only if the process is still running after 5
            // seconds.
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    bool isReady() const { return m_ready; }
    QString port() const { return m_link; }
    QProcess &process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QString m_link;
    QProcess m_process;
    QByteArray m_output;
    bool m_ready = false;
};

// Every two consecutive frames at least 10 ms apart on the protocol's clock.
inline bool framesSpaced(const QList<qint64> &times, QString *detail)
{
    // Times are in nanoseconds. For example, with a spacing of 10 ms, a gap of 9,500,000 ns fails
    // and is reported as 9500 us. Lists of zero or one entries pass. detail must be non-null
    // whenever a gap can be too short.
    for (int i = 1; i < times.size(); ++i) {
        const qint64 gap = times.at(i) - times.at(i - 1);
        if (gap < qint64(PollingProtocol::kFrameSpacingMs) * 1000 * 1000) {
            *detail = QStringLiteral("frames %1 and %2 only %3 us apart").arg(i - 1).arg(i).arg(gap / 1000);
            return false;
        }
    }
    return true;
}

} // namespace serialtest
