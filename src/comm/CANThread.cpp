/*
 * Drives a two-channel USB-CAN adapter through the VCI_ calls of the adapter layer, as one
 * process-wide QThread. Settings are stored only while the adapter is closed. open() opens the
 * device, clears and initialises both channels with one timing, starts both, and then starts
 * run(). run() receives on the configured channel until m_isOpen clears and emits the current
 * drive's SDO replies. send() transmits from the caller's thread. close() clears the flag and
 * waits for the loop to end before closing the device, so no receive call runs on a closed handle.
 */
#include "CANThread.h"

#include "SdoFrame.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <cstring>

namespace {
CANThread *s_instance = nullptr;
} // namespace

// The unlocked read returns an existing instance quickly, and the mutex ensures concurrent first
// calls create only one. The metatype is registered because open() emits boardInfo with that type.
// The post routine closes the adapter at application exit.
CANThread *CANThread::getInstance()
{
    static QMutex mutex;
    if (s_instance)
        return s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        qRegisterMetaType<VCI_BOARD_INFO>("VCI_BOARD_INFO");
        s_instance = new CANThread;
        qAddPostRoutine([] { s_instance->close(); });
    }
    return s_instance;
}

CANThread::CANThread()
{
    setObjectName(QStringLiteral("controlcan-receive"));
}

// Like the other setters, this is ignored while the adapter is open, so the running receive loop
// never sees the device or channel change under it.
void CANThread::setDeviceType(DWORD type)
{
    if (!m_isOpen)
        m_deviceType = type;
}

void CANThread::setDeviceIndex(DWORD index)
{
    if (!m_isOpen)
        m_deviceIndex = index;
}

void CANThread::setBaudRate(quint32 kbps)
{
    if (!m_isOpen)
        m_baudRate = kbps;
}

void CANThread::setChannel(DWORD channel)
{
    if (!m_isOpen)
        m_channel = channel;
}

bool CANThread::open()
{
    // Opening an adapter that is already open closes it first, so open() restarts it with the
    // current settings.
    if (m_isOpen || isRunning())
        close();
    m_lastError.clear();
    if (VCI_OpenDevice(m_deviceType, m_deviceIndex, 0) != 1) {
        fail(QStringLiteral("the USB-CAN adapter (device %1) does not open: back-end \"%2\" missing or device in use")
                 .arg(m_deviceIndex)
                 .arg(ControlCan::backendPlugin()));
        return false;
    }
    // On an init or start failure the device handle is released, m_isOpen stays false, and
    // lastError holds the reason for the failed step.
    if (!initCan() || !startCan()) {
        VCI_CloseDevice(m_deviceType, m_deviceIndex);
        return false;
    }
    // The buffer is sized before the thread starts; run() asks for at most this many frames per
    // call.
    m_receiveBuffer.resize(kReceiveBufferFrames);
    m_isOpen = true;
    // m_isOpen is set before start(), so the loop condition in run() is true on entry.
    start(QThread::InheritPriority);
    return true;
}

QString CANThread::lastError() const
{
    QMutexLocker locker(&m_errorMutex);
    return m_lastError;
}

void CANThread::fail(const QString &reason)
{
    qDebug().noquote() << QStringLiteral("CAN adapter:") << reason;
    QMutexLocker locker(&m_errorMutex);
    m_lastError = reason;
}

bool CANThread::initCan()
{
    // Clearing both channels' buffers keeps frames left from an earlier session from being taken
    // as replies.
    if (VCI_ClearBuffer(m_deviceType, m_deviceIndex, 0) != 1 || VCI_ClearBuffer(m_deviceType, m_deviceIndex, 1) != 1) {
        fail(QStringLiteral("the adapter's receive buffers do not clear"));
        return false;
    }
    VCI_INIT_CONFIG config;
    std::memset(&config, 0, sizeof config);
    config.AccCode = 0x80000008;
    config.AccMask = 0xFFFFFFFF; // every identifier is accepted
    config.Filter = 1;
    config.Mode = 0;
    // The same two timing bytes go to both channels, so both run at one bit rate.
    if (!ControlCan::timingForBitRate(m_baudRate, &config.Timing0, &config.Timing1)) {
        fail(QStringLiteral("bit rate %1 kbit/s is not supported").arg(m_baudRate.load()));
        return false;
    }
    for (DWORD c = 0; c < 2; ++c) {
        if (VCI_InitCAN(m_deviceType, m_deviceIndex, c, &config) != 1) {
            fail(QStringLiteral("channel %1 does not initialise").arg(c + 1));
            return false;
        }
    }
    VCI_BOARD_INFO info;
    if (VCI_ReadBoardInfo(m_deviceType, m_deviceIndex, &info) != 1) {
        fail(QStringLiteral("the adapter's board information does not read"));
        return false;
    }
    emit boardInfo(info);
    return true;
}

bool CANThread::startCan()
{
    // The adapter starts both of its channels, whichever one carries the
    // traffic: each needs an interface.
    for (DWORD c = 0; c < 2; ++c) {
        if (VCI_StartCAN(m_deviceType, m_deviceIndex, c) != 1) {
            fail(QStringLiteral("channel %1 (CAN %1) of the adapter is missing: %2; both channels need an interface "
                                "(MARLO_CONTROLCAN_CHANNELS)")
                     .arg(c + 1)
                     .arg(ControlCan::lastStartError()));
            return false;
        }
    }
    return true;
}

bool CANThread::close()
{
    // exchange clears the flag and reports whether it was set, so a second close() does not close
    // the device again. The wait is skipped on the receive thread itself, which cannot wait for
    // its own end.
    const bool wasOpen = m_isOpen.exchange(false);
    if (isRunning() && QThread::currentThread() != this)
        wait(); // the loop ends within one receive wait
    if (wasOpen)
        VCI_CloseDevice(m_deviceType, m_deviceIndex);
    return true;
}

void CANThread::run()
{
    Global *g = Global::getInstance();
    while (m_isOpen) {
        // Blocks for at most m_receiveWaitMs and returns how many frames were copied into the
        // buffer.
        const DWORD n = VCI_Receive(m_deviceType, m_deviceIndex, m_channel, m_receiveBuffer.data(),
                                    static_cast<DWORD>(m_receiveBuffer.size()), m_receiveWaitMs);
        // Recomputed on each pass, so a change of Global's driverID applies from the next batch
        // on.
        const quint32 replyId = SdoFrame::kReplyBase + g->driverID;
        // The second bound keeps a reported count larger than the buffer from reading past its
        // end.
        for (DWORD i = 0; i < n && i < m_receiveBuffer.size(); ++i) {
            const VCI_CAN_OBJ &obj = m_receiveBuffer[i];
            // Only the drive's SDO replies: other nodes' traffic (PDOs,
            // other servers) must neither be decoded as a reply nor keep a
            // silent link looking alive.
            if (obj.DataLen != SdoFrame::kLength || obj.RemoteFlag || obj.ExternFlag || obj.ID != replyId)
                continue;
            emit sigReceiveData(QByteArray(reinterpret_cast<const char *>(obj.Data), SdoFrame::kLength));
        }
    }
}

void CANThread::send(const QByteArray &data)
{
    // Recomputed from the current drive ID on every call and stored before the length check, so
    // frameId() shows the last identifier even for a rejected frame.
    m_frameId = SdoFrame::kRequestBase + Global::getInstance()->driverID;
    if (data.size() > 8) {
        qDebug() << "Data size exceeds maximum CAN frame size";
        return;
    }
    VCI_CAN_OBJ obj;
    std::memset(&obj, 0, sizeof obj);
    obj.ID = m_frameId;
    obj.SendType = 0;
    obj.RemoteFlag = m_remoteFlag;
    obj.ExternFlag = m_externFlag;
    // DataLen follows the payload, so a shorter payload gives a shorter frame.
    obj.DataLen = static_cast<BYTE>(data.size());
    std::memcpy(obj.Data, data.constData(), static_cast<size_t>(data.size()));
    // A failed transmit is only logged. send() returns nothing, so its callers cannot tell that
    // the frame did not go out.
    if (VCI_Transmit(m_deviceType, m_deviceIndex, m_channel, &obj, 1) == 0)
        qDebug() << "Failed to send data";
}
