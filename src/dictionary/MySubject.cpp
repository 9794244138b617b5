/*
 * Gathers drive replies that the serial and CAN protocols emit on their own threads, queues them
 * under a mutex, and hands them to the GUI thread in batches. The first reply after an idle spell
 * posts one queued publishNow; each drain swaps the queue out and turns every reply into text
 * through Global. With a positive interval, a single-shot timer keeps draining and the pending
 * flag stays set, so new replies are not posted again until a drain finds the queue empty.
 */
#include "MySubject.h"

#include "Global.h"
#include "comm/CANopenProtocol.h"
#include "comm/RS232Protocol.h"

#include <QDebug>

MySubject *MySubject::getInstance()
{
    static QMutex mutex;
    static MySubject *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance)
        instance = new MySubject;
    return instance;
}

MySubject::MySubject()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MySubject::publishOnTimer);
    // Direct: the replies are queued here, so that the protocol's thread
    // wakes the GUI thread once per batch rather than once per reply.
    auto enqueueReply = [this](uint od, uint data, QByteArray bytes, bool ok) { enqueue(od, data, bytes, ok); };
    connect(RS232Protocol::getInstance(), &RS232Protocol::rs232Signal, this, enqueueReply, Qt::DirectConnection);
    connect(CANopenProtocol::getInstance(), &CANopenProtocol::CANSignal, this, enqueueReply, Qt::DirectConnection);
}

void MySubject::setPublishInterval(int ms)
{
    // A negative interval counts as 0, so every drain clears the pending flag and no timer runs.
    m_intervalMs = qMax(0, ms);
}

void MySubject::enqueue(uint od, uint data, const QByteArray &bytes, bool ok)
{
    QMutexLocker locker(&m_queueMutex);
    m_queue.append(Reply{od, data, bytes, ok});
    if (m_publishPending)
        return;
    m_publishPending = true;
    // Unlocked before posting, so a protocol thread holds the queue mutex only for the append.
    locker.unlock();
    QMetaObject::invokeMethod(this, &MySubject::publishNow, Qt::QueuedConnection);
}

bool MySubject::publishQueued()
{
    QVector<Reply> replies;
    {
        QMutexLocker locker(&m_queueMutex);
        // Replies that arrive while this batch is published wait for the next drain.
        replies.swap(m_queue);
        // Nothing came since the last batch: the next reply posts again.
        if (replies.isEmpty() || m_intervalMs == 0)
            m_publishPending = false;
    }
    for (const Reply &reply : replies)
        publish(reply);
    return !replies.isEmpty();
}

void MySubject::publishNow()
{
    // With a 50 ms interval, a non-empty batch starts the timer, and publishOnTimer drains every
    // 50 ms until one drain comes up empty.
    if (publishQueued() && m_intervalMs > 0)
        m_timer.start(m_intervalMs);
}

void MySubject::publishOnTimer()
{
    if (publishQueued())
        m_timer.start(m_intervalMs);
}

void MySubject::updateUI(uint od, uint data, QByteArray ba, bool ok)
{
    publish(Reply{od, data, ba, ok});
}

void MySubject::publish(const Reply &reply)
{
    Global *g = Global::getInstance();
    QString text;
    if (reply.ok) {
        text = g->valueToString(reply.od, reply.data, reply.bytes);
    } else {
        text = g->getAbortCodeText(reply.data);
        qDebug().noquote() << QStringLiteral("%1").arg(reply.od, 6, 16, QLatin1Char('0')).toUpper()
                           << "read error! Error code : "
                           << QStringLiteral("%1").arg(reply.data, 8, 16, QLatin1Char('0')).toUpper() << text;
    }
    // The reply is still converted, but nothing reaches the views unless connectState is 1.
    if (g->connectState == 1)
        emit updateData(reply.od, text, reply.ok);
}
