#pragma once

// A serial port without a device: what the program writes goes to a function
// that plays the drive, and what it returns is read back as the drive's
// reply. Used where the timing or the bytes of a real pseudo-terminal would
// get in the way (frame timing, fuzzing).
#include "dictionary/PollingProtocol.h"

#include <QSerialPort>
#include <QThread>
#include <algorithm>
#include <functional>

class FakeSerialPort : public QSerialPort
{
public:
    // Called with each chunk written; returns the bytes the drive answers.
    std::function<QByteArray(const QByteArray &written)> answer;
    // A write that takes this long to leave (a slow adapter).
    int writeMs = 0;
    // Clock times (PollingProtocol::clockNsecs) at which each write began and ended.
    QList<qint64> writeBegan, writeEnded;

    bool open(OpenMode mode) override { return QIODevice::open(mode | QIODevice::Unbuffered); }
    void close() override { m_input.clear(); QIODevice::close(); }
    qint64 bytesAvailable() const override { return m_input.size() + QIODevice::bytesAvailable(); }
    qint64 bytesToWrite() const override { return 0; }

    // Bytes from the drive that arrive without a request.
    void inject(const QByteArray &bytes)
    {
        m_input.append(bytes);
        if (!bytes.isEmpty())
            emit readyRead();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_input.size());
        std::copy_n(m_input.constData(), n, data);
        m_input.remove(0, static_cast<int>(n));
        return n;
    }
    qint64 writeData(const char *data, qint64 size) override
    {
        writeBegan << PollingProtocol::clockNsecs();
        if (writeMs > 0)
            QThread::msleep(static_cast<unsigned long>(writeMs));
        writeEnded << PollingProtocol::clockNsecs();
        const QByteArray reply = answer ? answer(QByteArray(data, static_cast<int>(size))) : QByteArray();
        if (!reply.isEmpty())
            QMetaObject::invokeMethod(this, [this, reply] { inject(reply); }, Qt::QueuedConnection);
        return size;
    }

private:
    QByteArray m_input;
};
