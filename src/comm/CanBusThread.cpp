/*
 * Runs a Qt CAN bus plugin device on a thread of its own, shared by the PEAK and SocketCAN
 * singletons, which differ only in plugin name, environment variable and label. The constructor
 * starts an event loop, and m_context lives on that thread, so device creation, signal handlers,
 * closing and frame writes all run there. open() and close() block the caller until the thread has
 * done the work; send() only queues the write. Received frames are reduced to the current drive's
 * SDO replies and emitted as payloads.
 */
#include "CanBusThread.h"

#include "dictionary/PollingProtocol.h"

#include "SdoFrame.h"
#include "dictionary/Global.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMetaEnum>
#include <QTimer>

namespace {
constexpr int kConnectTimeoutMs = 3000;

// Looks up the enumerator's name through the meta-object, and falls back to the number when no
// name matches.
QString errorName(QCanBusDevice::CanBusError error)
{
    const QMetaEnum e = QMetaEnum::fromType<QCanBusDevice::CanBusError>();
    const char *key = e.valueToKey(error);
    return key ? QString::fromLatin1(key) : QString::number(error);
}
} // namespace

CanBusThread::CanBusThread(const QString &defaultPlugin, const char *pluginEnvVar, const QString &label)
    : m_label(label)
{
    // A non-empty, trimmed environment variable replaces the default plugin name.
    const QString env = qEnvironmentVariable(pluginEnvVar).trimmed();
    m_plugin = env.isEmpty() ? defaultPlugin : env;
    setObjectName(label);
    // m_context has no parent so that it can be moved to this thread. It is deleted in the
    // destructor after the thread has stopped.
    m_context = new QObject;
    m_context->moveToThread(this);
    start(QThread::InheritPriority);
}

CanBusThread::~CanBusThread()
{
    shutdown();
    delete m_context;
}

void CanBusThread::run()
{
    // Only the event loop runs here; all work arrives as calls queued to m_context.
    exec();
}

// close() comes first because its blocking call needs the event loop still running; quit and wait
// follow.
void CanBusThread::shutdown()
{
    if (!isRunning())
        return;
    close();
    quit();
    wait();
}

QString CanBusThread::portName() const
{
    QMutexLocker locker(&m_nameMutex);
    return m_portName;
}

// Runs in the caller's thread. The lists stay empty when the plugin is not installed.
void CanBusThread::scanCan()
{
    m_deviceNames.clear();
    m_deviceInfos.clear();
    QCanBus *bus = QCanBus::instance();
    if (bus->plugins().contains(m_plugin)) {
        m_deviceInfos = bus->availableDevices(m_plugin);
        for (const QCanBusDeviceInfo &info : qAsConst(m_deviceInfos))
            m_deviceNames << info.name();
    }
    qDebug() << m_label + QStringLiteral(" devices scanCan :") << m_deviceNames;
}

bool CanBusThread::open(const QString &name, int bitRate)
{
    if (!isRunning())
        return false;
    bool ok = false;
    // The caller waits until the lambda has run, which is why ok, name and bitRate can be captured
    // by reference. It returns false without trying if the thread is not running.
    QMetaObject::invokeMethod(m_context, [&] { ok = openOnThread(name, bitRate); }, Qt::BlockingQueuedConnection);
    return ok;
}

bool CanBusThread::close()
{
    // On the adapter thread itself the close is done directly, because a blocking call to one's
    // own thread cannot complete.
    if (QThread::currentThread() == this)
        closeOnThread();
    else if (isRunning())
        QMetaObject::invokeMethod(m_context, [this] { closeOnThread(); }, Qt::BlockingQueuedConnection);
    return true;
}

bool CanBusThread::openOnThread(const QString &name, int bitRate)
{
    // Any earlier device is closed first, so a second open() replaces it.
    closeOnThread();
    m_bitRate = bitRate;
    {
        QMutexLocker locker(&m_nameMutex);
        m_portName = name;
    }
    QString error;
    m_device = QCanBus::instance()->createDevice(m_plugin, name, &error);
    if (!m_device) {
        qDebug().noquote() << QStringLiteral("Failed to create %1 device").arg(m_label) << error;
        return false;
    }
    // The bit rate is passed in bit/s. SocketCAN keeps the rate its interface already has, so
    // there the request is only logged.
    if (m_plugin != QLatin1String("socketcan"))
        m_device->setConfigurationParameter(QCanBusDevice::BitRateKey, bitRate);
    else
        qDebug().noquote() << QStringLiteral("%1: %2 keeps the bit rate the system set (requested %3 bit/s)")
                                  .arg(m_label, name)
                                  .arg(bitRate);
    // These handlers run on the adapter thread. stateChanged keeps m_open in step with the device,
    // so once the device leaves ConnectedState, send() refuses frames.
    connect(m_device, &QCanBusDevice::errorOccurred, m_context, [this](QCanBusDevice::CanBusError e) {
        qDebug().noquote() << QStringLiteral("%1 Error:").arg(m_label) << errorName(e)
                           << (m_device ? m_device->errorString() : QString());
    });
    connect(m_device, &QCanBusDevice::framesReceived, m_context, [this] { takeFrames(); });
    connect(m_device, &QCanBusDevice::stateChanged, m_context, [this](QCanBusDevice::CanBusDeviceState s) {
        m_open = s == QCanBusDevice::ConnectedState;
    });
    bool connected = m_device->connectDevice();
    // connectDevice can return true while the device is still connecting. A local loop then waits
    // up to 3000 ms for the connected or unconnected state, and the caller of open() waits that
    // long too.
    if (connected && m_device->state() != QCanBusDevice::ConnectedState) {
        QEventLoop loop;
        QTimer::singleShot(kConnectTimeoutMs, &loop, &QEventLoop::quit);
        connect(m_device, &QCanBusDevice::stateChanged, &loop, [&loop](QCanBusDevice::CanBusDeviceState s) {
            if (s == QCanBusDevice::ConnectedState || s == QCanBusDevice::UnconnectedState)
                loop.quit();
        });
        loop.exec();
        connected = m_device->state() == QCanBusDevice::ConnectedState;
    }
    if (!connected) {
        qDebug().noquote() << QStringLiteral("Failed to connect %1 device").arg(m_label) << m_device->errorString();
        // The handlers are detached before the device is deleted, so none of them runs on a
        // deleted device.
        m_device->disconnect(m_context);
        delete m_device;
        m_device = nullptr;
        m_open = false;
        return false;
    }
    m_open = true;
    return true;
}

void CanBusThread::closeOnThread()
{
    m_open = false;
    if (!m_device)
        return;
    m_device->disconnect(m_context);
    m_device->disconnectDevice();
    delete m_device;
    m_device = nullptr;
}

void CanBusThread::takeFrames()
{
    if (!m_device)
        return;
    Global *g = Global::getInstance();
    // Recomputed for each batch, so a change of drive ID applies to the next frames read.
    const quint32 replyId = SdoFrame::kReplyBase + g->driverID;
    while (m_device->framesAvailable() > 0) {
        const QCanBusFrame frame = m_device->readFrame();
        if (frame.frameType() == QCanBusFrame::ErrorFrame) {
            qDebug().noquote() << m_label << m_device->interpretErrorFrame(frame);
            continue;
        }
        // Only standard-format data frames with the reply identifier and eight bytes pass;
        // everything else is dropped unseen.
        if (frame.frameType() != QCanBusFrame::DataFrame || frame.hasExtendedFrameFormat() || frame.frameId() != replyId
            || frame.payload().size() != SdoFrame::kLength)
            continue;
        emit sigReceiveData(frame.payload());
    }
}

void CanBusThread::send(QByteArray data)
{
    if (!m_open) {
        qDebug().noquote() << QStringLiteral("%1 device is not open").arg(m_label);
        return;
    }
    if (data.size() > 8) {
        qDebug() << "Data size exceeds maximum CAN frame size";
        return;
    }
    // Computed from the current drive ID and stored, in the caller's thread.
    m_frameId = SdoFrame::kRequestBase + Global::getInstance()->driverID;
    QCanBusFrame frame(m_frameId, data);
    frame.setExtendedFrameFormat(false);
    frame.setFlexibleDataRateFormat(false);
    frame.setBitrateSwitch(false);
    // The frame is captured by value because the write may run later on the adapter thread. The
    // time stamp is set even when the write fails, and the protocol compares it with the handover
    // time.
    auto write = [this, frame] {
        if (m_device && !m_device->writeFrame(frame))
            qDebug().noquote() << QStringLiteral("%1: frame not written:").arg(m_label) << m_device->errorString();
        m_lastWrittenNsecs = PollingProtocol::clockNsecs();
    };
    // On the adapter thread the write happens at once; from any other thread it is queued and
    // send() returns immediately.
    if (QThread::currentThread() == this)
        write();
    else
        QMetaObject::invokeMethod(m_context, write, Qt::QueuedConnection);
}

// ---- The two plug-ins -----------------------------------------------------------

PeakCanThread::PeakCanThread() : CanBusThread(QStringLiteral("peakcan"), "MARLO_PEAKCAN_PLUGIN", QStringLiteral("PeakCAN")) {}

// The mutex is taken on every call. At exit the post routine closes the device and stops the
// thread.
PeakCanThread *PeakCanThread::getInstance()
{
    static QMutex mutex;
    static PeakCanThread *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance) {
        instance = new PeakCanThread;
        qAddPostRoutine([] { PeakCanThread::getInstance()->shutdown(); });
    }
    return instance;
}

SocketCanThread::SocketCanThread()
    : CanBusThread(QStringLiteral("socketcan"), "MARLO_SOCKETCAN_PLUGIN", QStringLiteral("SocketCAN"))
{
}

SocketCanThread *SocketCanThread::getInstance()
{
    static QMutex mutex;
    static SocketCanThread *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance) {
        instance = new SocketCanThread;
        qAddPostRoutine([] { SocketCanThread::getInstance()->shutdown(); });
    }
    return instance;
}
