#pragma once

#include "dictionary/PollingProtocol.h"

#include <QByteArray>
#include <functional>

// The drive's CANopen SDO client over CAN (connection types 2, 3 and 4):
// expedited uploads and downloads of 1, 2 and 4 bytes, segmented uploads of
// Visible String objects, SDO aborts passed on as failed replies. Requests go
// to 0x600 + drive ID through the adapter of the current connection type;
// replies arrive from the adapters' receive threads by dealRecvData.
//
// The request/reply rules (formula objects, alternating polling lists,
// writes first, repeat on a reply for another object, spacing) are those of
// PollingProtocol; this class supplies the 8-byte frames and the adapters.
class CANopenProtocol : public PollingProtocol
{
    Q_OBJECT
public:
    static CANopenProtocol *getInstance();
    // A protocol of its own whose frames go to a function instead of an
    // adapter, not registered with Global: for harnesses that put a model
    // drive behind it and feed its replies to dealRecvData. The caller owns it.
    static CANopenProtocol *createWithSender(std::function<bool(const QByteArray &frame)> sender);

signals:
    // One decoded reply: object, raw value (the abort code when ok is false)
    // and the bytes of a string object.
    void CANSignal(uint od, uint data, QByteArray ba, bool ok);
    // A frame for the PEAK adapter (connected directly to PeakCanThread::send).
    void sigSendPeakCanData(QByteArray data);

public slots:
    // One received payload; anything but eight bytes is dropped.
    void dealRecvData(QByteArray recvData);

protected:
    QByteArray buildRequestFrame(quint32 od, quint8 cmd, quint32 data) const override;
    bool transmit(const QByteArray &frame) override;
    void dropReceivedBytes() override;
    void publish(uint od, uint data, const QByteArray &bytes, bool ok) override;
    // The PEAK and SocketCAN adapters write on their own threads: the frame
    // leaves when they say so.
    qint64 lastFrameWrittenNsecs(qint64 handedOverNsecs, qint64 transmitReturnedNsecs) const override;

private:
    explicit CANopenProtocol(std::function<bool(const QByteArray &)> sender = {});

    std::function<bool(const QByteArray &)> m_sender;
    QByteArray m_recvBuffer; // protocol thread only
};
