/*
 * Connects PollingProtocol to the three CAN adapters. getInstance creates the shared instance,
 * registers it with Global, and queues every adapter's received payloads to dealRecvData, so
 * decoding runs on this object's thread. transmit sends request frames built by SdoFrame either to
 * an injected sender or to the adapter chosen by Global's connectionType. dealRecvData splits each
 * payload into command, object, value and segment bytes and passes them to handleReply under
 * Global's spin lock.
 */
#include "CANopenProtocol.h"

#include "CANThread.h"
#include "CanBusThread.h"
#include "SdoFrame.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>

namespace {
CANopenProtocol *s_instance = nullptr;
} // namespace

// The mutex is taken on every call. Creating the protocol also creates all three adapter
// singletons, and the PEAK and SocketCAN threads start in their constructors. The connections are
// made once, at creation.
CANopenProtocol *CANopenProtocol::getInstance()
{
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new CANopenProtocol;
        Global::getInstance()->registerProtocol(true, s_instance);
        // Replies come from the adapters' threads and are handled on the
        // protocol thread.
        connect(CANThread::getInstance(), &CANThread::sigReceiveData, s_instance, &CANopenProtocol::dealRecvData,
                Qt::QueuedConnection);
        connect(PeakCanThread::getInstance(), &CanBusThread::sigReceiveData, s_instance,
                &CANopenProtocol::dealRecvData, Qt::QueuedConnection);
        connect(SocketCanThread::getInstance(), &CanBusThread::sigReceiveData, s_instance,
                &CANopenProtocol::dealRecvData, Qt::QueuedConnection);
        // PeakCanThread::send hands the frame to its own thread.
        connect(s_instance, &CANopenProtocol::sigSendPeakCanData, PeakCanThread::getInstance(), &CanBusThread::send,
                Qt::DirectConnection);
        // At application exit the protocol is shut down by its own shutdown().
        qAddPostRoutine([] { s_instance->shutdown(); });
    }
    return s_instance;
}

CANopenProtocol::CANopenProtocol(std::function<bool(const QByteArray &)> sender) : m_sender(std::move(sender)) {}

CANopenProtocol *CANopenProtocol::createWithSender(std::function<bool(const QByteArray &)> sender)
{
    return new CANopenProtocol(std::move(sender));
}

QByteArray CANopenProtocol::buildRequestFrame(quint32 od, quint8 cmd, quint32 data) const
{
    return SdoFrame::build(cmd, od, data);
}

bool CANopenProtocol::transmit(const QByteArray &frame)
{
    // An injected sender replaces the adapter choice entirely, and its return value is the result.
    if (m_sender)
        return m_sender(frame);
    // true means the frame was handed to an open adapter, not that it reached the bus. Any
    // connection type other than 2, 3 or 4 fails.
    switch (global()->connectionType) {
    case 2:
        if (!PeakCanThread::getInstance()->isOpen())
            return false;
        emit sigSendPeakCanData(frame);
        return true;
    case 3:
        if (!CANThread::getInstance()->getIsOpen())
            return false;
        CANThread::getInstance()->send(frame);
        return true;
    case 4:
        if (!SocketCanThread::getInstance()->isOpen())
            return false;
        SocketCanThread::getInstance()->send(frame);
        return true;
    default:
        return false;
    }
}

void CANopenProtocol::dropReceivedBytes()
{
    m_recvBuffer.clear();
}

void CANopenProtocol::publish(uint od, uint data, const QByteArray &bytes, bool ok)
{
    emit CANSignal(od, data, bytes, ok);
}

void CANopenProtocol::dealRecvData(QByteArray recvData)
{
    if (recvData.size() != SdoFrame::kLength) {
        qDebug() << "recvData.length() != PACKAGE_CAN_LEN";
        return;
    }
    Global *g = global();
    // The lock is held through both the check and the decode, so the connection state cannot
    // change between the check and handleReply.
    MySpinLockGuard guard(g->m_spinLock);
    if (g->connectionType < 2 || g->connectState != 1)
        return; // a frame still queued from a CAN link that has been closed
    m_recvBuffer = recvData;
    Reply reply;
    reply.cmd = SdoFrame::command(recvData);
    reply.od = SdoFrame::od(recvData);
    reply.data = SdoFrame::data(recvData);
    // The seven bytes after the command byte, which carry the data of a segmented upload.
    reply.segment = recvData.mid(1, 7);
    handleReply(reply);
}

// For PEAK and SocketCAN, transmit only queues the frame. The adapter's last write stamp counts
// only if it is not older than the handover: with a handover at 1000 ns and a last write at 900
// ns, the result is -1. Other links use the time at which transmit returned.
qint64 CANopenProtocol::lastFrameWrittenNsecs(qint64 handedOverNsecs, qint64 transmitReturnedNsecs) const
{
    const CanBusThread *adapter = nullptr;
    if (global()->connectionType == 2)
        adapter = PeakCanThread::getInstance();
    else if (global()->connectionType == 4)
        adapter = SocketCanThread::getInstance();
    if (!adapter || !adapter->isOpen())
        return transmitReturnedNsecs;
    const qint64 written = adapter->lastFrameWrittenNsecs();
    return written >= handedOverNsecs ? written : -1; // -1: still queued in the adapter
}
