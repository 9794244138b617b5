#pragma once

// A bare polling loop on the benchmark's own link: one worker thread that
// reads one object of the simulated drive every 10 ms and hands each reply to
// the main thread through a queued call, and nothing else (no dictionary, no
// decoding, no request lists, no publishing). It is what polling with a
// worker thread that feeds the main thread costs on this machine, without
// any of the program's work. Measured in the same minutes as the program, it
// lets the program's CPU be read as a multiple of it: percentages alone
// differ several times between machines, and between minutes on a busy
// virtual machine.

#include "ProcessUsage.h"
#include "comm/SdoFrame.h"
#include "comm/SerialFrame.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <time.h>

namespace bench {

struct BarePollingResult
{
    bool ran = false;
    double seconds = 0;
    long replies = 0; // replies that reached the main thread
    double cpuSeconds = 0;
    long switches = 0;

    double readsPerSecond() const { return seconds > 0 ? replies / seconds : 0; }
    double cpuPercent() const { return seconds > 0 ? 100.0 * cpuSeconds / seconds : 0; }
    double cpuPerReplyMicroseconds() const { return replies > 0 ? cpuSeconds / replies * 1e6 : 0; }
    double switchesPerReply() const { return replies > 0 ? double(switches) / replies : 0; }
};

namespace detail {

inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What both workers share: the main thread's receiver of the replies, the
// count of replies it received, and whether the link opened.
class PollingWorker : public QThread
{
public:
    bool opened() const { return m_opened; }
    long replies() const { return m_replies; }
    // Main thread: runs the hand-overs still queued; the worker has ended.
    void takeQueuedReplies() { QCoreApplication::sendPostedEvents(&m_main); }

protected:
    // Worker thread: hands a reply's bytes to the main thread.
    void handOver(const QByteArray &reply)
    {
        QMetaObject::invokeMethod(&m_main, [this, reply] {
            m_lastReply = reply;
            ++m_replies;
        }, Qt::QueuedConnection);
    }

    std::atomic<bool> m_opened{false};

private:
    QObject m_main; // made by, and living in, the main thread
    std::atomic<long> m_replies{0};
    QByteArray m_lastReply;
};

// Runs the worker for warm-up plus the measured seconds, counting the
// replies that the main thread receives and the process's CPU meanwhile.
inline BarePollingResult measure(PollingWorker &worker, double seconds)
{
    BarePollingResult r;
    worker.start();
    runEventsFor(500); // warm-up: port or bus connected, first replies in
    const long replies0 = worker.replies();
    const ProcessUsage u0 = ProcessUsage::now();
    QElapsedTimer wall;
    wall.start();
    runEventsFor(static_cast<int>(seconds * 1000));
    const ProcessUsage u1 = ProcessUsage::now();
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.replies = worker.replies() - replies0;
    r.cpuSeconds = u1.cpuSeconds - u0.cpuSeconds;
    r.switches = u1.switches - u0.switches;
    worker.requestInterruption();
    worker.quit();
    worker.wait();
    worker.takeQueuedReplies();
    r.ran = worker.opened();
    return r;
}

// Serial: write a read request, sleep out the 10 ms spacing (the reply
// arrives meanwhile), read it, hand it on. One wake of the worker a request.
class SerialWorker : public PollingWorker
{
public:
    SerialWorker(QString port, int baud) : m_port(std::move(port)), m_baud(baud) {}

protected:
    void run() override
    {
        QSerialPort port(m_port);
        port.setBaudRate(m_baud);
        if (!port.open(QIODevice::ReadWrite))
            return;
        m_opened = true;
        const QByteArray request = SerialFrame::build(1, 0x40, 0x606300, 0);
        QByteArray pending;
        QElapsedTimer sent;
        while (!isInterruptionRequested()) {
            port.write(request);
            port.waitForBytesWritten(100);
            sent.start();
            const long long restNs = 10'000'000LL - sent.nsecsElapsed();
            if (restNs > 0) {
                const timespec rest{0, static_cast<long>(restNs)};
                nanosleep(&rest, nullptr);
            }
            // Without an event loop the port reads only here; the reply is
            // normally in already, so this returns at once.
            while (pending.size() + port.bytesAvailable() < SerialFrame::kLength && port.waitForReadyRead(20)) {
            }
            pending += port.readAll();
            while (pending.size() >= SerialFrame::kLength) {
                handOver(pending.left(SerialFrame::kLength));
                pending.remove(0, SerialFrame::kLength);
            }
        }
    }

private:
    QString m_port;
    int m_baud;
};

// CAN: the Qt device on the worker's event loop, a 10 ms timer that takes
// the replies received since the last request and sends the next one.
class CanWorker : public PollingWorker
{
public:
    CanWorker(QString plugin, QString interfaceName) : m_plugin(std::move(plugin)), m_interface(std::move(interfaceName))
    {
    }

protected:
    void run() override
    {
        std::unique_ptr<QCanBusDevice> device(QCanBus::instance()->createDevice(m_plugin, m_interface));
        if (!device || !device->connectDevice())
            return;
        QElapsedTimer connecting;
        connecting.start();
        while (device->state() != QCanBusDevice::ConnectedState && connecting.elapsed() < 3000)
            runEventsFor(10);
        if (device->state() != QCanBusDevice::ConnectedState)
            return;
        m_opened = true;
        const QCanBusFrame request(SdoFrame::kRequestBase + 1, QByteArray::fromHex("4063600000000000"));
        QTimer spacing;
        spacing.setTimerType(Qt::PreciseTimer);
        QObject::connect(&spacing, &QTimer::timeout, [&] {
            for (const QCanBusFrame &f : device->readAllFrames())
                if (f.frameId() == SdoFrame::kReplyBase + 1)
                    handOver(f.payload());
            if (isInterruptionRequested())
                quit();
            else
                device->writeFrame(request);
        });
        spacing.start(10);
        exec();
        device->disconnectDevice();
    }

private:
    QString m_plugin;
    QString m_interface;
};

} // namespace detail

// Bare polling of object 0x606300 of node 1 over a serial port.
inline BarePollingResult bareSerialPolling(const QString &port, int baud, double seconds)
{
    detail::SerialWorker worker(port, baud);
    return detail::measure(worker, seconds);
}

// Bare polling of object 0x606300 of node 1 by SDO on a CAN bus.
inline BarePollingResult bareCanPolling(const QString &plugin, const QString &interfaceName, double seconds)
{
    detail::CanWorker worker(plugin, interfaceName);
    return detail::measure(worker, seconds);
}

} // namespace bench
