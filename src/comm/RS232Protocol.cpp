#include "RS232Protocol.h"

#include "MySerialPort.h"
#include "SerialFrame.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <unistd.h>

namespace {
RS232Protocol *s_instance = nullptr;

void shutdownSerialProtocol()
{
    if (s_instance) {
        s_instance->closePort();
        s_instance->shutdown();
    }
}
} // namespace

RS232Protocol *RS232Protocol::getInstance()
{
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new RS232Protocol;
        Global::getInstance()->registerProtocol(false, s_instance);
        qAddPostRoutine(shutdownSerialProtocol);
    }
    return s_instance;
}

RS232Protocol::RS232Protocol(std::function<QSerialPort *()> portFactory) : m_portFactory(std::move(portFactory)) {}

RS232Protocol *RS232Protocol::createWithPort(std::function<QSerialPort *()> portFactory)
{
    return new RS232Protocol(std::move(portFactory));
}

void RS232Protocol::runBlocking(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread())
        work();
    else if (workerThread()->isRunning())
        QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

bool RS232Protocol::openPort(const QString &portName, qint32 baudRate, QString *errorText)
{
    bool opened = false;
    QString error;
    runBlocking([&] {
        if (!m_port) {
            m_port = m_portFactory ? m_portFactory() : new MySerialPort;
            m_port->setParent(this);
            connect(m_port, &QSerialPort::readyRead, this, &RS232Protocol::dealRecvData);
            connect(m_port, &QSerialPort::errorOccurred, this, &RS232Protocol::dealPortError);
        }
        if (m_port->isOpen())
            m_port->close();
        m_portOpen = false;
        {
            MySpinLockGuard guard(global()->m_spinLock);
            m_recvBuffer.clear();
            m_stringBytes.clear();
            m_stringState = 0;
        }
        m_port->setPortName(portName);
        // Other line settings stay the defaults (8N1). The rate is set before
        // the open, which applies it: a rate the port does not take fails the
        // open, as at its old rate the drive would not understand a frame.
        if (!m_port->setBaudRate(baudRate) || !m_port->open(QIODevice::ReadWrite)) {
            error = m_port->error() == QSerialPort::UnsupportedOperationError
                ? QStringLiteral("the port does not take the baud rate %1 (%2)").arg(baudRate).arg(m_port->errorString())
                : m_port->errorString();
            m_port->clearError();
            return;
        }
        m_port->clearError();
        m_port->clear();
        m_portOpen = true;
        opened = true;
    });
    if (!opened && error.isEmpty())
        error = QStringLiteral("the serial protocol thread is not running");
    if (errorText)
        *errorText = error;
    if (!opened)
        qDebug().noquote() << QStringLiteral("open %1 failed: %2").arg(portName, error);
    return opened;
}

void RS232Protocol::closePort()
{
    runBlocking([this] {
        m_portOpen = false;
        if (m_port && m_port->isOpen())
            m_port->close();
        MySpinLockGuard guard(global()->m_spinLock);
        m_recvBuffer.clear();
        m_stringBytes.clear();
        m_stringState = 0;
    });
}

bool RS232Protocol::isPortOpen() const
{
    return m_portOpen;
}

void RS232Protocol::dealPortError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    // Failures while the port is being set up (line settings a pseudo-terminal
    // refuses) are not a device that went away.
    if (!m_portOpen || !m_port || !m_port->isOpen())
        return;
    // The device went away (a USB adapter pulled out): the port would report
    // this error again on every event loop turn. Close it; the connection
    // check then notices the silence and declares the link lost.
    const QString text = m_port->errorString();
    qDebug().noquote() << QStringLiteral("serial port %1 failed (%2), closing it").arg(m_port->portName(), text);
    m_portOpen = false;
    m_port->close();
    m_port->clearError();
    emit sigPortFailed(text);
}

void RS232Protocol::dealRecvData()
{
    if (!m_port || !m_port->isOpen())
        return;
    Global *g = global();
    MySpinLockGuard guard(g->m_spinLock);
    const QByteArray bytes = m_port->readAll();
    // A download in the bootloader's text dialogue takes the bytes as they
    // come; the frames of a segmented download follow the rules below.
    if (g->commState == 4 && passRawBytes(bytes))
        return;
    m_recvBuffer.append(bytes);
    if (m_recvBuffer.size() < SerialFrame::kLength)
        return; // the rest of the reply comes with the next notification
    if (m_recvBuffer.size() > SerialFrame::kLength) {
        qDebug() << "reply of" << m_recvBuffer.size() << "bytes dropped";
        m_recvBuffer.clear();
        resend();
        return;
    }
    // Byte 0 names the drive: ten bytes that do not start with it are two
    // pieces of frames (a late tail and the start of the next reply), which
    // a rotation of one frame would pass the checksum.
    if (!SerialFrame::hasValidChecksum(m_recvBuffer) || SerialFrame::nodeId(m_recvBuffer) != g->driverID) {
        qDebug() << "checkResponseCheckSum error";
        m_recvBuffer.clear();
        resend();
        return;
    }
    Reply reply;
    reply.cmd = SerialFrame::command(m_recvBuffer);
    reply.od = SerialFrame::od(m_recvBuffer);
    reply.data = SerialFrame::data(m_recvBuffer);
    reply.segment = m_recvBuffer.mid(2, 7);
    m_recvBuffer.clear();
    handleReply(reply);
}

QByteArray RS232Protocol::buildRequestFrame(quint32 od, quint8 cmd, quint32 data) const
{
    return SerialFrame::build(global()->driverID, cmd, od, data);
}

bool RS232Protocol::transmit(const QByteArray &frame)
{
    if (!m_port || !m_port->isOpen())
        return false;
    // A frame is a few bytes and the port takes them at once: written
    // straight to the device, it costs one system call. The port's buffered
    // write would arm a write notifier and wake this thread twice more for
    // every frame. Whatever the device does not take at once, and any error
    // (which the port then reports as usual), goes the buffered way.
    qint64 direct = 0;
    const int fd = m_port->handle();
    if (fd >= 0 && m_port->bytesToWrite() == 0) {
        ssize_t n;
        do
            n = ::write(fd, frame.constData(), static_cast<size_t>(frame.size()));
        while (n < 0 && errno == EINTR);
        if (n == frame.size())
            return true;
        direct = qMax<ssize_t>(n, 0);
    }
    const QByteArray rest = frame.mid(int(direct));
    const qint64 written = m_port->write(rest);
    m_port->flush();
    return written == rest.size();
}

void RS232Protocol::dropReceivedBytes()
{
    m_recvBuffer.clear();
}

quint32 RS232Protocol::writtenValue(quint32 replyData, quint32) const
{
    return replyData;
}

void RS232Protocol::publish(uint od, uint data, const QByteArray &bytes, bool ok)
{
    emit rs232Signal(od, data, bytes, ok);
}
