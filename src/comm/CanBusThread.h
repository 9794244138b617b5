#pragma once

#include <QByteArray>
#include <QCanBusDeviceInfo>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>

class QCanBusDevice;

// A CAN adapter reached through a Qt CAN bus plug-in. The device is created,
// read and written only on this object's thread, which runs an event loop
// for the life of the program: frames are handed on as the device reports
// them (no polling loop). Replies of the drive (identifier 0x580 + drive ID,
// eight bytes, standard data frame) go out by sigReceiveData; everything
// else on the bus is dropped.
//
// The plug-in is the class's default ("peakcan", "socketcan") unless the
// environment variable named at construction gives another one, e.g.
// "virtualcan" for the simulator's bus.
class CanBusThread : public QThread
{
    Q_OBJECT
public:
    ~CanBusThread() override;

    QString pluginName() const { return m_plugin; }
    // Refreshes the list of devices the plug-in reports (GUI thread).
    void scanCan();
    QStringList getDeviceNames() const { return m_deviceNames; }
    QList<QCanBusDeviceInfo> getDeviceInfos() const { return m_deviceInfos; }

    // Opens portName at bitRate bit/s, closing a previous device first.
    bool open(const QString &portName, int bitRate);
    // Disconnects and releases the device. Always true.
    bool close();
    // True while the device is connected.
    bool isOpen() const { return m_open; }
    // PollingProtocol clock time at which the last frame was written to the device.
    qint64 lastFrameWrittenNsecs() const { return m_lastWrittenNsecs; }
    int bitRate() const { return m_bitRate; }
    QString portName() const;
    quint32 frameId() const { return m_frameId; }

    // Stops the thread for good (program end).
    void shutdown();

public slots:
    // Transmits one frame to 0x600 + drive ID. Callable from any thread.
    void send(QByteArray data);

signals:
    void sigReceiveData(QByteArray array);

protected:
    CanBusThread(const QString &defaultPlugin, const char *pluginEnvVar, const QString &label);
    void run() override;

private:
    bool openOnThread(const QString &portName, int bitRate);
    void closeOnThread();
    void takeFrames();

    QString m_plugin;
    QString m_label;
    QList<QCanBusDeviceInfo> m_deviceInfos; // GUI thread
    QStringList m_deviceNames;              // GUI thread
    QObject *m_context = nullptr;           // lives on this thread
    QCanBusDevice *m_device = nullptr;      // this thread only
    std::atomic<bool> m_open{false};
    std::atomic<qint64> m_lastWrittenNsecs{-1};
    std::atomic<int> m_bitRate{0};
    std::atomic<quint32> m_frameId{0};
    mutable QMutex m_nameMutex;
    QString m_portName;
};

// Connection type 2: a PEAK adapter through the "peakcan" plug-in
// (MARLO_PEAKCAN_PLUGIN overrides the plug-in).
class PeakCanThread : public CanBusThread
{
    Q_OBJECT
public:
    static PeakCanThread *getInstance();

private:
    PeakCanThread();
};

// Connection type 4: a SocketCAN interface of Linux (can0, vcan0, a PEAK or
// any other adapter with a kernel driver) through the "socketcan" plug-in
// (MARLO_SOCKETCAN_PLUGIN overrides the plug-in). The interface keeps the
// bit rate the system configured for it.
class SocketCanThread : public CanBusThread
{
    Q_OBJECT
public:
    static SocketCanThread *getInstance();

private:
    SocketCanThread();
};
