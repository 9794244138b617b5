#pragma once

#include <QObject>
#include <QString>
#include <memory>

class Drive;
class FaultInjector;
class QCanBusDevice;
class SdoServer;

// The drive's CAN port: an SDO server on identifier 0x600 + node id that
// answers on 0x580 + node id, through a Qt CAN bus plug-in ("virtualcan",
// "socketcan", ...). Silent while the drive reboots or runs its bootloader.
class CanTransport : public QObject
{
    Q_OBJECT
public:
    CanTransport(Drive &drive, FaultInjector &faults, QObject *parent = nullptr);
    ~CanTransport() override;

    // device is "plugin:interface", e.g. "virtualcan:can0".
    bool open(const QString &device, QString *error);
    void close();

private:
    void framesReceived();
    void stateChanged();
    void send(const QByteArray &payload);
    void log(const char *dir, quint32 id, const QByteArray &bytes) const;

    Drive &m_drive;
    FaultInjector &m_faults;
    std::unique_ptr<SdoServer> m_sdo;
    QCanBusDevice *m_device = nullptr;
    bool m_closing = false;
};
