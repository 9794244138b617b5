#pragma once

#include "dictionary/PollingProtocol.h"

#include <QByteArray>
#include <QSerialPort>
#include <atomic>
#include <functional>

class MySerialPort;

// The drive's serial protocol over RS232 or RS485: fixed 10-byte frames
// (node id, command, index low/high, subindex, four data bytes, checksum).
// The polling rules come from PollingProtocol; this class adds the frames and
// the serial port, which it creates and uses on its own thread only.
class RS232Protocol : public PollingProtocol
{
    Q_OBJECT
public:
    static RS232Protocol *getInstance();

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
    // Replies while a firmware download runs are the download's business.
    virtual void dealDownloadData();

private:
    RS232Protocol();
    void dealPortError(QSerialPort::SerialPortError error);
    void runBlocking(const std::function<void()> &work);

    MySerialPort *m_port = nullptr; // protocol thread only
    QByteArray m_recvBuffer;        // protocol thread only
    std::atomic<bool> m_portOpen{false};
};
