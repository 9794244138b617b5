/*
 * Connects a Qt CAN bus device to the simulated drive's SDO server. Data frames on the request
 * identifier for the configured node go to the SdoServer, and its replies go out on the reply
 * identifier, where the FaultInjector may drop or delay them. open builds the device from a
 * "plugin:interface" string. stateChanged joins the bus again after it drops to unconnected, and
 * close tears the device down and sets a flag that stops any later reconnect.
 */
#include "CanTransport.h"

#include "Drive.h"
#include "FaultInjector.h"
#include "SdoServer.h"
#include "comm/SdoFrame.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QTextStream>
#include <QTimer>

CanTransport::CanTransport(Drive &drive, FaultInjector &faults, QObject *parent)
    : QObject(parent), m_drive(drive), m_faults(faults),
      m_sdo(std::make_unique<SdoServer>(drive, drive.config().forcedAborts))
{
    // Every mode change the Drive emits (reboot, bootloader, running again) resets the SDO server.
    connect(&m_drive, &Drive::modeChanged, this, [this] { m_sdo->reset(); });
}

CanTransport::~CanTransport()
{
    close();
}

bool CanTransport::open(const QString &device, QString *error)
{
    const int colon = device.indexOf(QLatin1Char(':'));
    // The colon needs at least one character on each side. "virtualcan:can0" has its colon at 10
    // and splits into "virtualcan" and "can0". ":can0" (colon at 0), "virtualcan:" (colon last)
    // and text with no colon (-1) are refused. Only the first colon splits, so later colons stay
    // in the interface name.
    if (colon <= 0 || colon == device.size() - 1) {
        if (error)
            *error = QStringLiteral("CAN device must be PLUGIN:INTERFACE, got \"%1\"").arg(device);
        return false;
    }
    QString message;
    m_device = QCanBus::instance()->createDevice(device.left(colon), device.mid(colon + 1), &message);
    if (!m_device) {
        if (error)
            *error = QStringLiteral("cannot create CAN device %1: %2").arg(device, message);
        return false;
    }
    // Parenting lets Qt delete the device with the transport. The signals are connected before
    // connectDevice so that early state changes and frames are not missed.
    m_device->setParent(this);
    connect(m_device, &QCanBusDevice::framesReceived, this, &CanTransport::framesReceived);
    connect(m_device, &QCanBusDevice::stateChanged, this, &CanTransport::stateChanged);
    if (!m_device->connectDevice()) {
        if (error)
            *error = QStringLiteral("cannot connect CAN device %1: %2").arg(device, m_device->errorString());
        // The pointer is cleared so that framesReceived, send and close later see no device.
        delete m_device;
        m_device = nullptr;
        return false;
    }
    return true;
}

void CanTransport::stateChanged()
{
    // A virtual bus hosted by another process that ended drops every member
    // to unconnected: join again (and host it, if nobody else does).
    if (m_closing || !m_device || m_device->state() != QCanBusDevice::UnconnectedState)
        return;
    // The state is checked again after 500 ms, because close may have run or the device may have
    // reconnected in the meantime. Each drop to unconnected arms its own timer.
    QTimer::singleShot(500, this, [this] {
        if (!m_closing && m_device && m_device->state() == QCanBusDevice::UnconnectedState) {
            if (m_drive.config().verbose)
                QTextStream(stderr) << "can: bus lost, connecting again\n";
            m_device->connectDevice();
        }
    });
}

void CanTransport::close()
{
    // The flag is set before disconnectDevice so that the state change this causes does not
    // schedule a reconnect. Any pending reconnect timer also sees it and does nothing.
    m_closing = true;
    if (m_device) {
        m_device->disconnectDevice();
        delete m_device;
        m_device = nullptr;
    }
}

void CanTransport::log(const char *dir, quint32 id, const QByteArray &bytes) const
{
    if (!m_drive.config().verbose)
        return;
    QTextStream(stderr) << "can " << dir << " " << QString::number(id, 16).toUpper() << ": "
                        << bytes.toHex(' ').toUpper() << "\n";
}

void CanTransport::framesReceived()
{
    // The identifier is the request base plus the node id, so only requests addressed to this node
    // are answered. Other frames are read and discarded.
    const quint32 requestId = SdoFrame::kRequestBase + m_drive.config().nodeId;
    // The loop drains every queued frame. The device is checked on each pass.
    while (m_device && m_device->framesAvailable() > 0) {
        const QCanBusFrame frame = m_device->readFrame();
        if (!frame.isValid() || frame.frameType() != QCanBusFrame::DataFrame || frame.frameId() != requestId)
            continue;
        QByteArray payload = frame.payload();
        log("rx", frame.frameId(), payload);
        // Requests that arrive while the drive is not answering or is silenced are still logged
        // and then discarded, not kept for later.
        if (!m_drive.answersFrames() || m_faults.silent())
            continue;
        if (payload.size() != SdoFrame::kLength)
            continue; // an SDO request always has eight bytes
        const QByteArray reply = m_sdo->handle(payload);
        if (reply.isEmpty())
            continue;
        // The reply is logged before the drop and delay faults, so the log shows what the server
        // produced even when nothing is sent.
        log("reply", SdoFrame::kReplyBase + m_drive.config().nodeId, reply); // before any link fault
        if (m_faults.dropReply()) {
            log("tx dropped", SdoFrame::kReplyBase + m_drive.config().nodeId, reply);
            continue;
        }
        // The delayed reply is captured by value. The timer is bound to this, and send checks the
        // device again, so a reply due after close goes nowhere.
        if (m_faults.delayMs() > 0)
            QTimer::singleShot(m_faults.delayMs(), this, [this, reply] { send(reply); });
        else
            send(reply);
    }
}

void CanTransport::send(const QByteArray &payload)
{
    if (!m_device)
        return;
    const quint32 id = SdoFrame::kReplyBase + m_drive.config().nodeId;
    log("tx", id, payload);
    m_device->writeFrame(QCanBusFrame(id, payload));
}
