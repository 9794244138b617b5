// The USB-CAN adapter layer on Linux: each channel of a device is one Qt CAN
// bus device (SocketCAN interface or the virtual bus). The Qt devices live on
// one I/O thread of this layer, which runs for the life of the process;
// received frames wait in a bounded queue per channel until VCI_Receive
// takes them, waking a waiting receiver at once.
#include "ControlCan.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

namespace ControlCan {

namespace {
struct TimingRow
{
    quint32 kbps;
    BYTE t0;
    BYTE t1;
};

constexpr TimingRow kTimingTable[] = {
    {10, 0x31, 0x1C},  {20, 0x18, 0x1C},  {33, 0x09, 0x6F},  {40, 0x87, 0xFF},  {50, 0x09, 0x1C},
    {66, 0x04, 0x6F},  {80, 0x83, 0xFF},  {83, 0x03, 0x6F},  {100, 0x04, 0x1C}, {125, 0x03, 0x1C},
    {200, 0x81, 0xFA}, {250, 0x01, 0x1C}, {400, 0x80, 0xFA}, {500, 0x00, 0x1C}, {666, 0x80, 0xB6},
    {800, 0x00, 0x16}, {1000, 0x00, 0x14},
};
} // namespace

bool timingForBitRate(quint32 kbps, BYTE *timing0, BYTE *timing1)
{
    for (const TimingRow &row : kTimingTable) {
        if (row.kbps == kbps) {
            if (timing0)
                *timing0 = row.t0;
            if (timing1)
                *timing1 = row.t1;
            return true;
        }
    }
    return false;
}

quint32 bitRateForTiming(BYTE timing0, BYTE timing1)
{
    for (const TimingRow &row : kTimingTable)
        if (row.t0 == timing0 && row.t1 == timing1)
            return row.kbps;
    return 0;
}

QString backendPlugin()
{
    const QString env = qEnvironmentVariable("MARLO_CONTROLCAN_BACKEND").trimmed();
    return env.isEmpty() ? QStringLiteral("socketcan") : env;
}

QString interfaceName(DWORD deviceIndex, DWORD canIndex)
{
    const QStringList names = qEnvironmentVariable("MARLO_CONTROLCAN_CHANNELS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int pos = static_cast<int>(deviceIndex * 2 + canIndex);
    if (pos < names.size() && !names.at(pos).trimmed().isEmpty())
        return names.at(pos).trimmed();
    return QStringLiteral("can%1").arg(pos);
}

} // namespace ControlCan

namespace {

constexpr DWORD kChannels = 2;
constexpr int kConnectTimeoutMs = 3000;

struct Channel
{
    QString interfaceName;
    quint32 bitRate = 0; // bit/s once initialised
    bool initialised = false;
    bool started = false;
    QCanBusDevice *device = nullptr; // owned by the I/O thread
    std::deque<VCI_CAN_OBJ> received;
    QElapsedTimer clock;
    quint64 dropped = 0;
};

struct Device
{
    bool open = false;
    QString plugin;
    Channel channels[kChannels];
};

// All state of the layer. Device records are created once per (type, index)
// and never freed, so that the I/O thread's handlers may keep pointers.
class Layer
{
public:
    static Layer &instance()
    {
        static Layer *layer = new Layer; // lives until the process ends
        return *layer;
    }

    QMutex mutex;
    QWaitCondition frameArrived;

    Device *device(DWORD type, DWORD index, bool create)
    {
        const quint64 key = (quint64(type) << 32) | index;
        auto it = m_devices.find(key);
        if (it != m_devices.end())
            return it->second.get();
        if (!create)
            return nullptr;
        auto &slot = m_devices[key];
        slot = std::make_unique<Device>();
        return slot.get();
    }

    // Runs work on the I/O thread and waits for it; false, without running
    // it, once the thread has ended (program exit), since a blocking call
    // into a thread that no longer runs never returns.
    bool runOnIoThread(const std::function<void()> &work)
    {
        if (QThread::currentThread() == &m_thread) {
            work();
            return true;
        }
        QMutexLocker life(&m_lifeMutex);
        if (m_stopped)
            return false;
        QMetaObject::invokeMethod(m_io, work, Qt::BlockingQueuedConnection);
        return true;
    }
    void postToIoThread(const std::function<void()> &work) { QMetaObject::invokeMethod(m_io, work, Qt::QueuedConnection); }

    // Why the last VCI_StartCAN failed (under mutex).
    QString lastError;

private:
    Layer()
    {
        m_thread.setObjectName(QStringLiteral("controlcan-io"));
        m_io = new QObject;
        m_io->moveToThread(&m_thread);
        m_thread.start();
        // The thread ends with the application object, before Qt's globals go.
        qAddPostRoutine([] { Layer::instance().stop(); });
    }
    // Ends the I/O thread for good. The Qt devices are deleted on it; the
    // devices stay marked open, so that a later VCI_CloseDevice (a link
    // closed by an exit routine that runs after this one) still succeeds.
    void stop()
    {
        runOnIoThread([this] {
            QMutexLocker locker(&mutex);
            for (auto &d : m_devices)
                for (Channel &c : d.second->channels) {
                    delete c.device;
                    c.device = nullptr;
                    c.started = false;
                }
        });
        {
            QMutexLocker life(&m_lifeMutex);
            m_stopped = true;
        }
        frameArrived.wakeAll();
        m_thread.quit();
        m_thread.wait();
    }

    QMutex m_lifeMutex; // m_stopped, and no blocking call starts while the thread ends
    bool m_stopped = false;
    QThread m_thread;
    QObject *m_io = nullptr;
    std::unordered_map<quint64, std::unique_ptr<Device>> m_devices;
};

// I/O thread: moves the frames of a channel's Qt device into its queue.
void takeFrames(Channel *channel)
{
    Layer &layer = Layer::instance();
    QCanBusDevice *dev = channel->device;
    if (!dev)
        return;
    const QVector<QCanBusFrame> frames = dev->readAllFrames();
    QMutexLocker locker(&layer.mutex);
    bool any = false;
    for (const QCanBusFrame &f : frames) {
        if (!f.isValid())
            continue;
        if (f.frameType() != QCanBusFrame::DataFrame && f.frameType() != QCanBusFrame::RemoteRequestFrame)
            continue;
        const QByteArray payload = f.payload();
        if (payload.size() > 8)
            continue; // flexible data-rate frames do not fit the adapter's frame
        VCI_CAN_OBJ obj;
        std::memset(&obj, 0, sizeof obj);
        obj.ID = f.frameId();
        obj.TimeStamp = static_cast<DWORD>(channel->clock.nsecsElapsed() / 1000);
        obj.TimeFlag = 1;
        obj.RemoteFlag = f.frameType() == QCanBusFrame::RemoteRequestFrame ? 1 : 0;
        obj.ExternFlag = f.hasExtendedFrameFormat() ? 1 : 0;
        obj.DataLen = static_cast<BYTE>(payload.size());
        std::memcpy(obj.Data, payload.constData(), static_cast<size_t>(payload.size()));
        channel->received.push_back(obj);
        if (channel->received.size() > static_cast<size_t>(ControlCan::kReceiveQueueLimit)) {
            channel->received.pop_front();
            if (channel->dropped++ % 1000 == 0)
                qDebug().noquote() << QStringLiteral("CAN channel %1: receive queue full, oldest frames dropped")
                                          .arg(channel->interfaceName);
        }
        any = true;
    }
    // Woken after the lock is released: a receiver woken while it is held
    // would only block again on the lock (two more thread switches a frame).
    locker.unlock();
    if (any)
        layer.frameArrived.wakeAll();
}

// I/O thread: creates and connects the Qt device of a channel.
// On failure, *error says why.
QCanBusDevice *connectChannel(const QString &plugin, Channel *channel, quint32 bitRate, QString *error)
{
    QCanBusDevice *dev = QCanBus::instance()->createDevice(plugin, channel->interfaceName, error);
    if (!dev) {
        qDebug().noquote() << QStringLiteral("CAN %1:%2 not available: %3").arg(plugin, channel->interfaceName, *error);
        return nullptr;
    }
    // A SocketCAN interface keeps the bit rate the system gave it
    // (ip link set canN type can bitrate N); the virtual bus has none.
    if (plugin != QLatin1String("socketcan"))
        dev->setConfigurationParameter(QCanBusDevice::BitRateKey, bitRate);
    QObject::connect(dev, &QCanBusDevice::framesReceived, dev, [channel] { takeFrames(channel); });
    QObject::connect(dev, &QCanBusDevice::errorOccurred, dev, [dev, channel](QCanBusDevice::CanBusError e) {
        qDebug().noquote() << QStringLiteral("CAN %1 error %2: %3").arg(channel->interfaceName).arg(int(e)).arg(dev->errorString());
    });
    if (!dev->connectDevice()) {
        *error = dev->errorString();
        qDebug().noquote() << QStringLiteral("CAN %1 does not connect: %2").arg(channel->interfaceName, *error);
        delete dev;
        return nullptr;
    }
    if (dev->state() != QCanBusDevice::ConnectedState) {
        QEventLoop loop;
        QTimer::singleShot(kConnectTimeoutMs, &loop, &QEventLoop::quit);
        QObject::connect(dev, &QCanBusDevice::stateChanged, &loop, [&loop](QCanBusDevice::CanBusDeviceState s) {
            if (s == QCanBusDevice::ConnectedState || s == QCanBusDevice::UnconnectedState)
                loop.quit();
        });
        loop.exec();
    }
    if (dev->state() != QCanBusDevice::ConnectedState) {
        *error = dev->errorString().isEmpty() ? QStringLiteral("no connection within %1 s").arg(kConnectTimeoutMs / 1000)
                                              : dev->errorString();
        qDebug().noquote() << QStringLiteral("CAN %1 does not connect: %2").arg(channel->interfaceName, *error);
        delete dev;
        return nullptr;
    }
    return dev;
}

// The open device and channel of a call, under the layer's lock; null when
// the call does not name an open device and a valid channel.
Channel *openChannel(Layer &layer, DWORD type, DWORD index, DWORD canIndex)
{
    Device *d = layer.device(type, index, false);
    if (!d || !d->open || canIndex >= kChannels)
        return nullptr;
    return &d->channels[canIndex];
}

} // namespace

DWORD VCI_OpenDevice(DWORD deviceType, DWORD deviceIndex, DWORD)
{
    if (deviceType != VCI_USBCAN2)
        return 0;
    const QString plugin = ControlCan::backendPlugin();
    if (!QCanBus::instance()->plugins().contains(plugin)) {
        qDebug().noquote() << QStringLiteral("CAN backend \"%1\" is not installed").arg(plugin);
        return 0;
    }
    Layer &layer = Layer::instance();
    QMutexLocker locker(&layer.mutex);
    Device *d = layer.device(deviceType, deviceIndex, true);
    if (d->open)
        return 0;
    d->open = true;
    d->plugin = plugin;
    for (DWORD c = 0; c < kChannels; ++c) {
        Channel &ch = d->channels[c];
        ch.interfaceName = ControlCan::interfaceName(deviceIndex, c);
        ch.bitRate = 0;
        ch.initialised = false;
        ch.started = false;
        ch.received.clear();
        ch.dropped = 0;
    }
    return 1;
}

DWORD VCI_CloseDevice(DWORD deviceType, DWORD deviceIndex)
{
    Layer &layer = Layer::instance();
    {
        QMutexLocker locker(&layer.mutex);
        Device *d = layer.device(deviceType, deviceIndex, false);
        if (!d || !d->open)
            return 0;
    }
    // Once the I/O thread has ended, its devices are already deleted: the
    // state is reset here instead.
    const auto release = [&layer, deviceType, deviceIndex] {
        QList<QCanBusDevice *> devices;
        {
            QMutexLocker locker(&layer.mutex);
            Device *d = layer.device(deviceType, deviceIndex, false);
            for (Channel &c : d->channels) {
                if (c.device)
                    devices << c.device;
                c.device = nullptr;
                c.started = false;
                c.initialised = false;
                c.received.clear();
            }
            d->open = false;
        }
        for (QCanBusDevice *dev : devices) {
            dev->disconnect();
            dev->disconnectDevice();
            delete dev;
        }
    };
    if (!layer.runOnIoThread(release))
        release();
    layer.frameArrived.wakeAll(); // a waiting receiver returns at once
    return 1;
}

DWORD VCI_InitCAN(DWORD deviceType, DWORD deviceIndex, DWORD canIndex, const VCI_INIT_CONFIG *config)
{
    if (!config)
        return 0;
    const quint32 kbps = ControlCan::bitRateForTiming(config->Timing0, config->Timing1);
    if (kbps == 0)
        return 0;
    Layer &layer = Layer::instance();
    QMutexLocker locker(&layer.mutex);
    Channel *ch = openChannel(layer, deviceType, deviceIndex, canIndex);
    if (!ch || ch->started)
        return 0;
    ch->bitRate = kbps * 1000;
    ch->initialised = true;
    return 1;
}

DWORD VCI_ReadBoardInfo(DWORD deviceType, DWORD deviceIndex, VCI_BOARD_INFO *info)
{
    if (!info)
        return 0;
    Layer &layer = Layer::instance();
    QMutexLocker locker(&layer.mutex);
    Device *d = layer.device(deviceType, deviceIndex, false);
    if (!d || !d->open)
        return 0;
    std::memset(info, 0, sizeof *info);
    info->HardwareVersion = 0x0100;
    info->FirmwareVersion = 0x0100;
    info->DriverVersion = 0x0100;
    info->InterfaceVersion = 0x0100;
    info->ChannelCount = kChannels;
    const QByteArray serial = QStringLiteral("%1-%2").arg(d->plugin).arg(deviceIndex).toLatin1().left(19);
    std::memcpy(info->SerialNumber, serial.constData(), static_cast<size_t>(serial.size()));
    const QByteArray type = QStringLiteral("CAN %1,%2")
                                .arg(d->channels[0].interfaceName, d->channels[1].interfaceName)
                                .toLatin1()
                                .left(39);
    std::memcpy(info->HardwareType, type.constData(), static_cast<size_t>(type.size()));
    return 1;
}

DWORD VCI_ClearBuffer(DWORD deviceType, DWORD deviceIndex, DWORD canIndex)
{
    Layer &layer = Layer::instance();
    QMutexLocker locker(&layer.mutex);
    Channel *ch = openChannel(layer, deviceType, deviceIndex, canIndex);
    if (!ch)
        return 0;
    ch->received.clear();
    return 1;
}

DWORD VCI_StartCAN(DWORD deviceType, DWORD deviceIndex, DWORD canIndex)
{
    Layer &layer = Layer::instance();
    QString plugin;
    quint32 bitRate = 0;
    Channel *ch = nullptr;
    {
        QMutexLocker locker(&layer.mutex);
        ch = openChannel(layer, deviceType, deviceIndex, canIndex);
        if (!ch || !ch->initialised)
            return 0;
        if (ch->started)
            return 1;
        plugin = layer.device(deviceType, deviceIndex, false)->plugin;
        bitRate = ch->bitRate;
    }
    bool started = false;
    QString error;
    const bool ran = layer.runOnIoThread([&] {
        QCanBusDevice *dev = connectChannel(plugin, ch, bitRate, &error);
        if (!dev)
            return;
        QMutexLocker locker(&layer.mutex);
        ch->device = dev;
        ch->started = true;
        ch->clock.start();
        started = true;
    });
    if (!ran)
        error = QStringLiteral("the program is ending");
    QMutexLocker locker(&layer.mutex);
    layer.lastError = started ? QString() : QStringLiteral("interface %1: %2").arg(ch->interfaceName, error);
    return started ? 1 : 0;
}

DWORD VCI_Transmit(DWORD deviceType, DWORD deviceIndex, DWORD canIndex, const VCI_CAN_OBJ *frames, DWORD length)
{
    if (!frames)
        return 0;
    Layer &layer = Layer::instance();
    Channel *ch = nullptr;
    {
        QMutexLocker locker(&layer.mutex);
        ch = openChannel(layer, deviceType, deviceIndex, canIndex);
        if (!ch || !ch->started)
            return 0;
    }
    DWORD accepted = 0;
    for (DWORD i = 0; i < length; ++i) {
        const VCI_CAN_OBJ &obj = frames[i];
        if (obj.DataLen > 8)
            break; // a classic CAN frame has at most eight bytes
        QCanBusFrame frame(obj.ID, QByteArray(reinterpret_cast<const char *>(obj.Data), obj.DataLen));
        frame.setExtendedFrameFormat(obj.ExternFlag != 0);
        if (obj.RemoteFlag)
            frame.setFrameType(QCanBusFrame::RemoteRequestFrame);
        if (!frame.isValid())
            break; // e.g. an identifier wider than its format
        layer.postToIoThread([&layer, ch, frame] {
            QCanBusDevice *dev = nullptr;
            {
                QMutexLocker locker(&layer.mutex);
                dev = ch->started ? ch->device : nullptr;
            }
            if (dev && !dev->writeFrame(frame))
                qDebug().noquote() << QStringLiteral("CAN %1: frame not written: %2").arg(ch->interfaceName, dev->errorString());
        });
        ++accepted;
    }
    return accepted;
}

DWORD VCI_Receive(DWORD deviceType, DWORD deviceIndex, DWORD canIndex, VCI_CAN_OBJ *frames, DWORD length, int waitMs)
{
    if (!frames || length == 0)
        return 0;
    Layer &layer = Layer::instance();
    QMutexLocker locker(&layer.mutex);
    QDeadlineTimer deadline(waitMs > 0 ? waitMs : 0, Qt::PreciseTimer);
    for (;;) {
        Channel *ch = openChannel(layer, deviceType, deviceIndex, canIndex);
        if (ch && ch->started && !ch->received.empty()) {
            DWORD n = 0;
            while (n < length && !ch->received.empty()) {
                frames[n++] = ch->received.front();
                ch->received.pop_front();
            }
            return n;
        }
        if (waitMs <= 0 || deadline.hasExpired())
            return 0;
        // A channel that is not started waits out the time too, so that a
        // loop calling this never spins.
        const bool wasStarted = ch && ch->started;
        if (!layer.frameArrived.wait(&layer.mutex, deadline))
            return 0;
        Channel *now = openChannel(layer, deviceType, deviceIndex, canIndex);
        if (wasStarted && !(now && now->started))
            return 0; // closed while waiting
    }
}

QString ControlCan::lastStartError()
{
    Layer &layer = Layer::instance();
    QMutexLocker locker(&layer.mutex);
    return layer.lastError;
}
