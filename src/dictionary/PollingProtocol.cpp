#include "PollingProtocol.h"

#include "Global.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr quint8 kCmdRead = 0x40;
constexpr quint8 kCmdSegment0 = 0x60;
constexpr quint8 kCmdSegment1 = 0x70;
constexpr quint8 kReplyAbort = 0x80;
constexpr qint64 kSpacingNs = qint64(PollingProtocol::kFrameSpacingMs) * 1000 * 1000;

// An index a window left behind a list it shrank. An empty list is not
// polled at all, so no index is outside it.
bool outsideList(int index, const QList<quint32> &list)
{
    return !list.isEmpty() && (index < 0 || index >= list.size());
}

QString hex(quint32 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}
} // namespace

PollingProtocol::PollingProtocol(QObject *parent)
    : QObject(parent), m_global(Global::getInstance())
{
    clockNsecs(); // start the process-wide clock
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("drive-protocol"));
    moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

PollingProtocol::~PollingProtocol()
{
    shutdown();
    delete m_thread;
}

void PollingProtocol::shutdown()
{
    if (m_thread && m_thread->isRunning() && QThread::currentThread() != m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

qint64 PollingProtocol::clockNsecs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

// ---- Entry points for Global (any thread) ----------------------------------

bool PollingProtocol::runOnProtocolThread(void (PollingProtocol::*method)())
{
    if (QThread::currentThread() == thread())
        return false;
    QMetaObject::invokeMethod(this, [this, method] {
        MySpinLockGuard guard(m_global->m_spinLock);
        (this->*method)();
    }, Qt::QueuedConnection);
    return true;
}

void PollingProtocol::request(quint32 od, quint8 cmd, qint32 data)
{
    const auto value = static_cast<quint32>(data);
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, od, cmd, value] {
            MySpinLockGuard guard(m_global->m_spinLock);
            write(od, cmd, value);
        }, Qt::QueuedConnection);
        return;
    }
    MySpinLockGuard guard(m_global->m_spinLock);
    write(od, cmd, value);
}

void PollingProtocol::resendLastRequest()
{
    if (runOnProtocolThread(&PollingProtocol::resend))
        return;
    MySpinLockGuard guard(m_global->m_spinLock);
    resend();
}

void PollingProtocol::clearReceiveBuffer()
{
    if (runOnProtocolThread(&PollingProtocol::dropReceivedBytes))
        return;
    MySpinLockGuard guard(m_global->m_spinLock);
    dropReceivedBytes();
}

void PollingProtocol::setReadListSelector(int selector)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    m_readListSelector = selector;
}

int PollingProtocol::readListSelector() const
{
    MySpinLockGuard guard(m_global->m_spinLock);
    return m_readListSelector;
}

quint32 PollingProtocol::lastOD() const
{
    MySpinLockGuard guard(m_global->m_spinLock);
    return m_lastOD;
}

quint8 PollingProtocol::lastCmd() const
{
    MySpinLockGuard guard(m_global->m_spinLock);
    return m_lastCmd;
}

// ---- Sending (protocol thread, lock held) -----------------------------------

void PollingProtocol::write(quint32 od, quint8 cmd, quint32 data)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    m_stringState = m_global->isVisibleString(od) ? 1 : 0;
    if (cmd == kCmdRead)
        m_stringBytes.clear(); // a transfer cut off (link closed, restart) leaves nothing behind
    m_lastOD = od;
    m_lastCmd = cmd;
    m_lastData = data;
    dropReceivedBytes();
    writeArray(buildRequestFrame(od, cmd, data));
}

void PollingProtocol::writeArray(const QByteArray &frame)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    // At least 10 ms between frames outside a download: wait only for what is
    // left of them, so the link runs at the rate the spacing allows.
    if (m_global->commState != 4 && m_lastFrameNsecs >= 0) {
        const qint64 left = kSpacingNs - (clockNsecs() - m_lastFrameNsecs);
        if (left > 0)
            QThread::usleep(static_cast<unsigned long>((left + 999) / 1000));
    }
    m_lastFrameNsecs = clockNsecs();
    m_sendArray = frame;
    if (!transmit(frame))
        qDebug() << "send fail!";
    emit sigFrameSent(frame, m_lastFrameNsecs);
}

void PollingProtocol::resend()
{
    MySpinLockGuard guard(m_global->m_spinLock);
    dropReceivedBytes();
    if (!m_sendArray.isEmpty())
        writeArray(m_sendArray);
}

// ---- Replies (protocol thread) --------------------------------------------------

quint32 PollingProtocol::decode(const Reply &reply, bool &ok)
{
    if (reply.cmd == kReplyAbort) {
        ok = false;
        qDebug().noquote() << "CMD_RW_FAIL" << "OD = " + hex(reply.od, 6) << hex(reply.data, 8);
        return reply.data;
    }
    ok = true;
    switch (m_lastCmd) {
    case 0x23:
        return reply.data;
    case 0x2B:
        return reply.data & 0xFFFF;
    case 0x2F:
        return reply.data & 0xFF;
    case kCmdRead: {
        int expeditedBytes = 0;
        quint32 value = 0;
        switch (reply.cmd) {
        case 0x4F:
        case 0x42:
            expeditedBytes = 1;
            value = reply.data & 0xFF;
            break;
        case 0x4B:
            expeditedBytes = 2;
            value = reply.data & 0xFFFF;
            break;
        case 0x43:
            expeditedBytes = 4;
            value = reply.data;
            break;
        case 0x41:
            m_lastCmd = kCmdSegment0; // a segmented read begins
            return reply.data & 0xFF;
        default:
            return 0;
        }
        if (m_stringState == 1 && reply.od == m_lastOD) {
            // A short string sent whole in the first reply: its bytes are the
            // string; asking for segments of it would repeat the read forever.
            m_stringBytes.clear();
            for (int i = 0; i < expeditedBytes; ++i) {
                const char c = static_cast<char>((reply.data >> (8 * i)) & 0xFF);
                if (c == '\0')
                    break;
                m_stringBytes.append(c);
            }
            m_stringState = 2;
        }
        return value;
    }
    case kCmdSegment0:
    case kCmdSegment1: {
        const int n = 7 - ((reply.cmd >> 1) & 7);
        m_stringBytes.append(reply.segment.left(n));
        // The last segment says so in bit 0; a string whose length is a
        // multiple of seven ends with a full segment.
        const bool last = (reply.cmd & 0x01) != 0 || n < 7;
        if (!last)
            m_lastCmd = m_lastCmd == kCmdSegment0 ? kCmdSegment1 : kCmdSegment0;
        else
            m_stringState = 2;
        return 0;
    }
    default:
        qDebug() << "cmd error";
        return 0;
    }
}

bool PollingProtocol::isSegmentReplyFor(quint8, quint8) const
{
    return true;
}

void PollingProtocol::handleReply(const Reply &reply)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    const int state = m_global->commState;
    if (state == 4)
        return; // the firmware download reads its own replies
    const bool segmentRequested = m_stringState == 1 && (m_lastCmd == kCmdSegment0 || m_lastCmd == kCmdSegment1);
    if (segmentRequested && reply.cmd != kReplyAbort && !isSegmentReplyFor(reply.cmd, m_lastCmd)) {
        // A late copy of an earlier reply (after a resend): taking it would
        // put the same bytes into the string twice. The right reply follows,
        // or the connection check asks again.
        qDebug().noquote() << "stale reply" << hex(reply.cmd, 2) << "to segment request" << hex(m_lastCmd, 2) << "dropped";
        dropReceivedBytes();
        return;
    }
    bool ok = true;
    const quint32 value = decode(reply, ok);
    m_global->lastReplyOk = ok;
    switch (state) {
    case 0:
        handleNormalState(reply.od, value, ok);
        break;
    case 1:
        handleFormulaState(reply.od, value, ok);
        break;
    case 2:
        handleScopeComputerState(reply.od, value, ok);
        break;
    case 3:
        handleScopeDriverState(reply.od, value, ok);
        break;
    default:
        break;
    }
    dropReceivedBytes();
}

void PollingProtocol::handleFormulaState(quint32 od, quint32 value, bool ok)
{
    Global *g = m_global;
    if (g->formulaIndex < 0 || g->formulaIndex >= g->m_formulaODList.size()
        || od != g->m_formulaODList.at(g->formulaIndex)) {
        qDebug() << "recvOD != formulaOD ---------------------";
        return;
    }
    if (ok) {
        const QString text = g->valueToString(od, value, QByteArray());
        g->setCurrentValue(od, text);
        qDebug().noquote() << "formulaOD =" << hex(od, 6) << "data =" << value << "strDriverValue =" << text;
    } else {
        // An abort code is no value: the formulas keep the object's previous value.
        qDebug().noquote() << "formulaOD =" << hex(od, 6) << "refused:" << g->getAbortCodeText(value);
    }
    ++g->formulaIndex;
    if (g->formulaIndex < g->m_formulaODList.size()) {
        write(g->m_formulaODList.at(g->formulaIndex), kCmdRead, 0);
        return;
    }
    g->formulaIndex = 0;
    g->commState = 0;
    restartPolling();
}

void PollingProtocol::restartPolling()
{
    Global *g = m_global;
    m_readListSelector = 0;
    dropReceivedBytes();
    g->readIndex = 0;
    g->readIndex2 = 0;
    if (!g->m_readODList.isEmpty()) {
        write(g->m_readODList.first(), kCmdRead, 0);
    } else if (!g->m_readODList2.isEmpty()) {
        m_readListSelector = 1;
        g->readIndex2 = -1; // readNext moves to the first object
        readNext();
    }
}

void PollingProtocol::handleNormalState(quint32 od, quint32 value, bool ok)
{
    Global *g = m_global;
    if (od != m_lastOD && m_stringState == 0) {
        dropReceivedBytes();
        write(m_lastOD, m_lastCmd, m_lastData);
        return;
    }
    if (outsideList(g->readIndex, g->m_readODList) || outsideList(g->readIndex2, g->m_readODList2)) {
        restartPolling();
        return;
    }
    const quint32 requestOD = m_lastOD;
    if (!ok) {
        // An error ends a string transfer too; the abort code is published
        // as such and never stored as the object's value.
        const quint8 cmd = m_stringState == 0 ? m_lastCmd : kCmdRead;
        m_stringState = 0;
        m_stringBytes.clear();
        publish(requestOD, value, QByteArray(), false);
        emit sigRequestAnswered(requestOD, cmd, value, false);
    } else if (m_stringState == 1 && (m_lastCmd == kCmdSegment0 || m_lastCmd == kCmdSegment1)) {
        write(m_lastOD, m_lastCmd, 0); // next segment
        return;
    } else if (m_stringState == 2) {
        const QByteArray bytes = m_stringBytes;
        m_stringBytes.clear();
        m_stringState = 0;
        g->setCurrentValue(requestOD, g->valueToString(requestOD, value, bytes));
        publish(requestOD, value, bytes, true);
        emit sigRequestAnswered(requestOD, kCmdRead, value, true);
    } else {
        g->setCurrentValue(requestOD, g->valueToString(requestOD, value, m_stringBytes));
        publish(requestOD, value, m_stringBytes, true);
        emit sigRequestAnswered(requestOD, m_lastCmd, value, true);
    }
    if (!g->m_writeODHash.isEmpty())
        writeNextOD();
    else
        readNext();
}

void PollingProtocol::readNext()
{
    MySpinLockGuard guard(m_global->m_spinLock);
    Global *g = m_global;
    dropReceivedBytes();
    const QList<quint32> &list1 = g->m_readODList;
    const QList<quint32> &list2 = g->m_readODList2;
    if (list1.isEmpty() && list2.isEmpty())
        return; // nothing to poll; the connection check keeps the link alive
    const bool fromFirst = list2.isEmpty() || (m_readListSelector == 0 && !list1.isEmpty());
    if (fromFirst) {
        g->readIndex = (g->readIndex < 0 || g->readIndex + 1 >= list1.size()) ? 0 : g->readIndex + 1;
        const quint32 od = list1.at(g->readIndex);
        if (!list2.isEmpty())
            m_readListSelector = 1;
        write(od, kCmdRead, 0);
    } else {
        g->readIndex2 = (g->readIndex2 < 0 || g->readIndex2 + 1 >= list2.size()) ? 0 : g->readIndex2 + 1;
        const quint32 od = list2.at(g->readIndex2);
        if (!list1.isEmpty())
            m_readListSelector = 0;
        write(od, kCmdRead, 0);
    }
}

void PollingProtocol::writeNextOD()
{
    MySpinLockGuard guard(m_global->m_spinLock);
    Global *g = m_global;
    while (!g->m_writeODHash.isEmpty()) {
        const auto it = g->m_writeODHash.begin();
        const quint32 od = it.key();
        const quint32 value = it.value();
        g->m_writeODHash.erase(it);
        const quint8 cmd = g->getWriteCmd(od);
        if (cmd == 0) {
            qDebug().noquote() << "writeOD =" << hex(od, 6) << "dropped: the object has no write command";
            continue;
        }
        qDebug().noquote() << "writeOD =" << hex(od, 6) << "writeCMD =" << hex(cmd, 2) << "writeData =" << hex(value, 8);
        write(od, cmd, value);
        return;
    }
    readNext();
}

void PollingProtocol::readOnce()
{
    MySpinLockGuard guard(m_global->m_spinLock);
    if (m_global->m_readOnceODList.isEmpty())
        return;
    write(m_global->m_readOnceODList.takeFirst(), kCmdRead, 0);
}

void PollingProtocol::handleScopeComputerState(quint32, quint32, bool) {}
void PollingProtocol::handleScopeDriverState(quint32, quint32, bool) {}
