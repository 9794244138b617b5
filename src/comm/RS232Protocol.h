#pragma once

#include "dictionary/PollingProtocol.h"

#include <QByteArray>
#include <QSerialPort>
#include <atomic>
#include <functional>


// The drive's serial protocol over RS232 or RS485: fixed 10-byte frames
// (node id, command, index low/high, subindex, four data bytes, checksum).
// The polling rules come from PollingProtocol; this class adds the frames and
// the serial port, which it creates and uses on its own thread only.
class RS232Protocol : public PollingProtocol
{
    Q_OBJECT
public:
    static RS232Protocol *getInstance();
    // A protocol of its own on a port the factory makes (called on the
    // protocol thread at the first openPort), not registered with Global:
    // for harnesses that put a model drive behind a port object. The caller
    // owns the result.
    static RS232Protocol *createWithPort(std::function<QSerialPort *()> portFactory);

    // Opens the port (closing a previous one) on the protocol thread and
    // waits for the result. Unsupported line settings of the port (a
    // pseudo-terminal) are not fatal. Must not be called while holding
    // Global's lock.
    bool openPort(const QString &portName, qint32 baudRate, QString *errorText = nullptr);
    // Closes the port; bytes still arriving are not read. Waits like openPort.
    void closePort();
    bool isPortOpen() const;

signals:
    // One decoded reply: object, raw value (the abort code when ok is false)
    // and the bytes of a string object.
    void rs232Signal(uint od, uint data, QByteArray ba, bool ok);
    // The port was closed because it failed (adapter unplugged).
    void sigPortFailed(QString errorText);

public slots:
    void dealRecvData();

protected:
    QByteArray buildRequestFrame(quint32 od, quint8 cmd, quint32 data) const override;
    bool transmit(const QByteArray &frame) override;
    void dropReceivedBytes() override;
    void publish(uint od, uint data, const QByteArray &bytes, bool ok) override;
    // The serial write reply echoes the value the object now holds.
    quint32 writtenValue(quint32 replyData, quint32 requestData) const override;
    // The size of a segmented read is byte 5 of the 0x41 reply.
    quint32 announcedSizeMask() const override { return 0xFF; }
    bool confirmsSegmentedStrings() const override { return true; }

private:
    explicit RS232Protocol(std::function<QSerialPort *()> portFactory = {});
    void dealPortError(QSerialPort::SerialPortError error);
    void runBlocking(const std::function<void()> &work);

    std::function<QSerialPort *()> m_portFactory;
    QSerialPort *m_port = nullptr; // protocol thread only
    QByteArray m_recvBuffer;        // protocol thread only
    std::atomic<bool> m_portOpen{false};
};
