#pragma once

#include "ControlCan.h"

#include <QByteArray>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <vector>

Q_DECLARE_METATYPE(VCI_BOARD_INFO)

// The link of connection type 3: a two-channel USB-CAN adapter through the
// adapter layer (ControlCan.h). open() initialises and starts both channels
// with the same bit rate; traffic uses one of them. The receive loop runs on
// this thread and hands every SDO reply of the drive (identifier 0x580 +
// drive ID, eight data bytes) to the protocol by sigReceiveData.
class CANThread : public QThread
{
    Q_OBJECT
public:
    static CANThread *getInstance();

    // Opens, initialises and starts the adapter with the settings below;
    // false (and closed) when any step fails or the bit rate is not listed.
    bool open();
    // Stops the receive loop, then releases the adapter. Always true.
    bool close();
    // Transmits one frame to 0x600 + drive ID, in the caller's thread.
    // Frames longer than eight bytes are not sent.
    void send(const QByteArray &data);
    bool getIsOpen() const { return m_isOpen; }
    // Why the last open() failed, e.g. which channel has no interface.
    QString lastError() const;

    // Settings; ignored while the adapter is open.
    void setDeviceType(DWORD type);
    void setDeviceIndex(DWORD index);
    void setBaudRate(quint32 kbps);
    void setChannel(DWORD channel);
    DWORD deviceType() const { return m_deviceType; }
    DWORD deviceIndex() const { return m_deviceIndex; }
    quint32 baudRate() const { return m_baudRate; }
    DWORD channel() const { return m_channel; }
    quint32 frameId() const { return m_frameId; }

    // How long one receive call waits for frames. A frame wakes the loop at
    // once, so this only bounds how quickly close() returns; 0 polls without
    // waiting (a busy loop, kept for comparison measurements).
    void setReceiveWaitMs(int ms) { m_receiveWaitMs = ms; }

    static constexpr int kReceiveBufferFrames = 2500;
    static constexpr int kDefaultReceiveWaitMs = 50;

signals:
    void boardInfo(VCI_BOARD_INFO vbi);
    void sigReceiveData(QByteArray array);

protected:
    void run() override;

private:
    CANThread();
    bool initCan();
    bool startCan();
    void fail(const QString &reason);

    std::atomic<bool> m_isOpen{false};
    // Set by the GUI thread while closed; read by the sending and receiving threads.
    std::atomic<DWORD> m_deviceType{VCI_USBCAN2};
    std::atomic<DWORD> m_deviceIndex{0};
    std::atomic<quint32> m_baudRate{500};
    std::atomic<DWORD> m_channel{0};
    std::atomic<quint32> m_frameId{0};
    BYTE m_remoteFlag = 0;
    BYTE m_externFlag = 0;
    std::atomic<int> m_receiveWaitMs{kDefaultReceiveWaitMs};
    std::vector<VCI_CAN_OBJ> m_receiveBuffer; // receive thread only
    mutable QMutex m_errorMutex;
    QString m_lastError;
};
