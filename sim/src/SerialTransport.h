#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class Drive;
class FaultInjector;
class QSocketNotifier;
class SdoServer;

// The drive's serial port: a pseudo-terminal whose slave is reachable by a
// symlink. Receives 10-byte frames (node id, 8 SDO bytes, checksum),
// reassembling partial reads and resynchronising on garbage by dropping one
// byte at a time; frames for other node ids and frames with a wrong
// checksum get no answer. While the drive's bootloader runs, the line
// carries the bootloader's text dialogue instead.
class SerialTransport : public QObject
{
    Q_OBJECT
public:
    SerialTransport(Drive &drive, FaultInjector &faults, QObject *parent = nullptr);
    ~SerialTransport() override;

    // Creates the pty and the symlink at linkPath (replacing a stale link).
    bool open(const QString &linkPath, QString *error);
    void close();
    QString slaveName() const { return m_slaveName; }
    QString linkPath() const { return m_linkPath; }

private:
    void readAvailable();
    void processFrames();
    void handleFrame(const QByteArray &frame);
    void sendReply(QByteArray reply);
    void writeNow(const QByteArray &bytes);
    void writeText(const QByteArray &text);
    void log(const char *dir, const QByteArray &bytes) const;

    Drive &m_drive;
    FaultInjector &m_faults;
    std::unique_ptr<SdoServer> m_sdo;
    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_slaveName;
    QString m_linkPath;
    QByteArray m_buffer;
    QByteArray m_held;      // reply kept back to be merged with the next one
    QByteArray m_lastThree; // for spotting the bootloader handshake
    class QTimer *m_gapTimer = nullptr;
};
