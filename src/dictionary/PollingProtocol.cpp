#include "PollingProtocol.h"

#include "Global.h"

#include <QAbstractEventDispatcher>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr quint8 kCmdRead = 0x40;
constexpr quint8 kCmdSegment0 = 0x60;
constexpr quint8 kCmdSegment1 = 0x70;
constexpr quint8 kReplyAbort = 0x80;
constexpr quint8 kReplySegmented = 0x41;
constexpr quint8 kReplyWritten = 0x60;
constexpr qint64 kSpacingNs = qint64(PollingProtocol::kFrameSpacingMs) * 1000 * 1000;

bool isSegmentRequest(quint8 cmd)
{
    return cmd == kCmdSegment0 || cmd == kCmdSegment1;
}
// Initiate download, expedited (0x23, 0x2B, 0x2F, ...) or segmented (0x20, 0x21).
bool isWriteRequest(quint8 cmd)
{
    return (cmd & 0xE0) == 0x20;
}
// A download segment of a segmented write (firmware): command specifier 0.
bool isDownloadSegment(quint8 cmd)
{
    return (cmd & 0xE0) == 0x00;
}
// Bytes a write request carries: 4 - n for the expedited commands, 4 otherwise.
quint32 maskForWrite(quint8 cmd)
{
    if ((cmd & 0x03) != 0x03)
        return 0xFFFFFFFFu;
    const int bytes = 4 - ((cmd >> 2) & 3);
    return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
}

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
    QMetaObject::invokeMethod(this, [this] {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &PollingProtocol::sleepOutFrameSpacing, Qt::DirectConnection);
    }, Qt::QueuedConnection);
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

qint64 PollingProtocol::lastFrameWrittenNsecs(qint64, qint64 transmitReturnedNsecs) const
{
    return transmitReturnedNsecs;
}

void PollingProtocol::writeArray(const QByteArray &frame)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    // At least 10 ms between frames outside a download, counted from the
    // moment the previous frame actually left (a frame written late must not
    // be followed closely by the next); wait only for what is left of them,
    // so the link runs at the rate the spacing allows.
    if (m_spacingEnabled && m_global->commState != 4 && m_lastFrameNsecs >= 0) {
        qint64 previous = lastFrameWrittenNsecs(m_lastHandOverNsecs, m_lastFrameNsecs);
        // A frame still queued in an adapter: wait (briefly) until it is out.
        for (int i = 0; previous < 0 && i < 50; ++i) {
            QThread::usleep(1000);
            previous = lastFrameWrittenNsecs(m_lastHandOverNsecs, m_lastFrameNsecs);
        }
        if (previous < m_lastFrameNsecs)
            previous = m_lastFrameNsecs;
        const qint64 left = kSpacingNs - (clockNsecs() - previous);
        if (left > 0)
            QThread::usleep(static_cast<unsigned long>((left + 999) / 1000));
    }
    m_sendArray = frame;
    m_lastHandOverNsecs = clockNsecs();
    const bool sent = transmit(frame);
    m_lastFrameNsecs = clockNsecs(); // the frame has been written to the port / handed to the device
    m_spacingDue = m_spacingEnabled && m_global->commState != 4;
    if (!sent)
        qDebug() << "send fail!";
    emit sigFrameSent(frame, m_lastFrameNsecs);
}

void PollingProtocol::sleepOutFrameSpacing()
{
    // The spacing after a frame is slept here, when the thread has handled
    // everything and would wait for the reply, rather than just before the
    // next frame: the reply then arrives while the thread sleeps and is read
    // as soon as it wakes. The thread wakes once per request instead of
    // twice (for the reply, then after the spacing), and no lock is held
    // while it sleeps, so the windows never wait for the protocol's sleep.
    if (!m_spacingDue)
        return;
    m_spacingDue = false;
    qint64 sentAt = 0;
    {
        MySpinLockGuard guard(m_global->m_spinLock);
        if (!m_spacingEnabled || m_global->commState == 4)
            return;
        sentAt = qMax(m_lastFrameNsecs, lastFrameWrittenNsecs(m_lastHandOverNsecs, m_lastFrameNsecs));
    }
    const qint64 left = kSpacingNs - (clockNsecs() - sentAt);
    if (left > 0)
        QThread::usleep(static_cast<unsigned long>((left + 999) / 1000));
}

void PollingProtocol::resend()
{
    MySpinLockGuard guard(m_global->m_spinLock);
    dropReceivedBytes();
    if (!m_sendArray.isEmpty())
        writeArray(m_sendArray);
}

// ---- Transfers ------------------------------------------------------------------

void PollingProtocol::runTransfer(std::shared_ptr<DriveTransfer> transfer)
{
    if (!transfer)
        return;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, transfer] { startTransfer(transfer); }, Qt::QueuedConnection);
        return;
    }
    startTransfer(transfer);
}

void PollingProtocol::startTransfer(const std::shared_ptr<DriveTransfer> &transfer)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    m_transfer = transfer;
    m_global->commState = transfer->receiveState();
    transfer->start(*this);
}

void PollingProtocol::sendRequest(quint32 od, quint8 cmd, quint32 data)
{
    write(od, cmd, data);
}

void PollingProtocol::sendBytes(const QByteArray &bytes)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    writeArray(bytes);
}

bool PollingProtocol::passRawBytes(const QByteArray &bytes)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    if (!m_transfer || !m_transfer->takesRawBytes() || m_global->commState != m_transfer->receiveState())
        return false;
    m_global->replySeen = true;
    const std::shared_ptr<DriveTransfer> transfer = m_transfer;
    transfer->handleBytes(bytes, *this);
    return true;
}

void PollingProtocol::finishTransfer()
{
    MySpinLockGuard guard(m_global->m_spinLock);
    if (!m_transfer)
        return;
    // The transfer is the caller: handleReply and startTransfer hold it
    // until it has returned.
    m_transfer.reset();
    m_global->commState = 0;
    restartPolling();
    emit sigTransferFinished();
}

// ---- Replies (protocol thread) --------------------------------------------------

quint32 PollingProtocol::writtenValue(quint32, quint32 requestData) const
{
    return requestData;
}

quint32 PollingProtocol::announcedSizeMask() const
{
    return 0xFFFFFFFFu;
}

bool PollingProtocol::answersLastRequest(const Reply &reply, bool segmentedUploadAllowed) const
{
    if (reply.cmd == kReplyAbort)
        return reply.od == m_lastOD; // a refusal names the object of the transfer it ends
    if (m_lastCmd == kCmdRead) {
        if (reply.od != m_lastOD)
            return false;
        if (reply.cmd == kReplySegmented)
            return segmentedUploadAllowed;
        return expeditedReplyLength(reply.cmd) > 0;
    }
    if (isSegmentRequest(m_lastCmd)) // upload segment: specifier 0, the toggle of the request
        return (reply.cmd & 0xE0) == 0x00 && (reply.cmd & 0x10) == (m_lastCmd & 0x10);
    if (isWriteRequest(m_lastCmd))
        return reply.cmd == kReplyWritten && reply.od == m_lastOD;
    if (isDownloadSegment(m_lastCmd)) // download segment acknowledged with its toggle
        return (reply.cmd & 0xEF) == 0x20 && (reply.cmd & 0x10) == (m_lastCmd & 0x10);
    return false;
}

bool PollingProtocol::takeReply(const Reply &reply, Answer &answer, bool &rejected)
{
    rejected = false;
    answer.od = m_lastOD;
    answer.cmd = m_lastCmd;
    if (reply.cmd == kReplyAbort) {
        qDebug().noquote() << "CMD_RW_FAIL" << "OD = " + hex(reply.od, 6) << hex(reply.data, 8);
        // A refusal ends a string transfer too; the abort code is published
        // as such and never stored as the object's value.
        if (m_stringState == 1 && (m_lastCmd == kCmdRead || isSegmentRequest(m_lastCmd)))
            answer.cmd = kCmdRead;
        m_stringBytes.clear();
        answer.value = reply.data;
        answer.ok = false;
        return true;
    }
    if (isWriteRequest(m_lastCmd)) {
        answer.value = writtenValue(reply.data, m_lastData) & maskForWrite(m_lastCmd);
        return true;
    }
    if (m_lastCmd == kCmdRead) {
        if (reply.cmd == kReplySegmented) { // a string object's segments follow
            m_stringBytes.clear();
            m_announcedSize = reply.data & announcedSizeMask();
            write(m_lastOD, kCmdSegment0, 0);
            return false;
        }
        const int n = expeditedReplyLength(reply.cmd);
        answer.value = n >= 4 ? reply.data : reply.data & ((1u << (8 * n)) - 1);
        if (m_stringState == 1) {
            // A short string sent whole in the first reply: its bytes are the string.
            for (int i = 0; i < n; ++i) {
                const char c = static_cast<char>((reply.data >> (8 * i)) & 0xFF);
                if (c == '\0')
                    break;
                answer.bytes.append(c);
            }
        }
        return true;
    }
    if (isSegmentRequest(m_lastCmd)) {
        const int n = 7 - ((reply.cmd >> 1) & 7);
        // The last segment says so in bit 0; a string whose length is a
        // multiple of seven ends with a full segment.
        const bool last = (reply.cmd & 0x01) != 0 || n < 7;
        const quint32 total = static_cast<quint32>(m_stringBytes.size() + n);
        const quint32 mask = announcedSizeMask();
        const bool fits = last ? (total & mask) == m_announcedSize
                               : (mask != 0xFFFFFFFFu || total < m_announcedSize); // a partial size may wrap
        if (!fits) {
            // A stale segment of an earlier transfer with the same toggle: the
            // string would not have the size the drive announced.
            rejected = true;
            return false;
        }
        if (confirmsSegmentedStrings() && hasControlBytes(reply.segment.left(n))) {
            // Text holds no control bytes, while every torn or shifted reply
            // carries the node byte (1..) of a frame within its data.
            rejected = true;
            return false;
        }
        m_stringBytes.append(reply.segment.left(n));
        if (!last) {
            write(m_lastOD, m_lastCmd == kCmdSegment0 ? kCmdSegment1 : kCmdSegment0, 0);
            return false;
        }
        answer.cmd = kCmdRead;
        answer.bytes = m_stringBytes;
        m_stringBytes.clear();
        if (confirmsSegmentedStrings() && !confirmedString(m_lastOD, answer.bytes)) {
            if (m_unconfirmedStringReads < kMaxUnconfirmedStringReads || m_global->commState == 1)
                write(m_lastOD, kCmdRead, 0); // once more, before anything is shown
            else
                m_skipUnconfirmedString = true; // shown nothing this round; polling moves on
            return false;
        }
        return true;
    }
    answer.value = reply.data; // a download segment acknowledged
    return true;
}

bool PollingProtocol::hasControlBytes(const QByteArray &text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u != 0 && u < 0x20) || u == 0x7F)
            return true;
    }
    return false;
}

bool PollingProtocol::confirmedString(quint32 od, const QByteArray &bytes)
{
    // Published when it equals the previous read of the object: a string
    // that really changed agrees with itself on the next read. One that never
    // reads the same twice is not shown at all: a wrong text would be worse.
    auto previous = m_lastStringRead.find(od);
    const bool agrees = previous != m_lastStringRead.end() && *previous == bytes;
    m_lastStringRead.insert(od, bytes);
    if (agrees) {
        m_unconfirmedStringReads = 0;
        return true;
    }
    ++m_unconfirmedStringReads;
    return false;
}

void PollingProtocol::handleReply(const Reply &reply)
{
    MySpinLockGuard guard(m_global->m_spinLock);
    const int state = m_global->commState;
    if (state == 4 && !(m_transfer && m_transfer->receiveState() == 4)) {
        m_global->replySeen = true;
        return; // a firmware download outside a transfer reads its own replies
    }
    if (m_transfer && state != m_transfer->receiveState()) {
        qDebug() << "transfer abandoned: the receive state changed to" << state;
        m_transfer.reset();
        emit sigTransferFinished(); // unfinished: the transfer itself says so
    }
    const bool inTransfer = m_transfer != nullptr;
    if (!answersLastRequest(reply, inTransfer || m_stringState == 1)) {
        // A late or repeated reply, another object's, or one this request
        // cannot have: nothing of it is taken. The connection check asks again.
        qDebug().noquote() << "reply" << hex(reply.cmd, 2) << hex(reply.od, 6) << "does not answer request"
                           << hex(m_lastCmd, 2) << hex(m_lastOD, 6) << "- dropped";
        dropReceivedBytes();
        return;
    }
    dropReceivedBytes();
    if (inTransfer) {
        m_global->replySeen = true;
        m_global->lastReplyOk = reply.cmd != kReplyAbort;
        DriveTransfer::Reply r;
        r.od = isSegmentRequest(m_lastCmd) ? 0 : reply.od;
        r.cmd = reply.cmd;
        r.data = reply.data;
        r.segment = reply.segment;
        r.ok = reply.cmd != kReplyAbort;
        const std::shared_ptr<DriveTransfer> transfer = m_transfer;
        transfer->handleReply(r, *this);
        return;
    }
    Answer answer;
    bool rejected = false;
    const bool complete = takeReply(reply, answer, rejected);
    if (rejected) {
        qDebug().noquote() << "segment" << hex(reply.cmd, 2) << "does not fit the size announced for" << hex(m_lastOD, 6)
                           << "- dropped";
        return;
    }
    m_global->replySeen = true;
    m_global->lastReplyOk = reply.cmd != kReplyAbort;
    if (m_skipUnconfirmedString) {
        m_skipUnconfirmedString = false;
        m_unconfirmedStringReads = 0;
        qDebug().noquote() << "string" << hex(m_lastOD, 6) << "read differently" << kMaxUnconfirmedStringReads
                           << "times - not shown";
        if (!m_global->m_writeODHash.isEmpty())
            writeNextOD();
        else
            readNext();
        return;
    }
    if (!complete)
        return;
    if (state == 1)
        handleFormulaState(answer);
    else
        handleNormalState(answer); // 0, or an oscilloscope state without a transfer
}

void PollingProtocol::handleFormulaState(const Answer &answer)
{
    Global *g = m_global;
    const quint32 od = answer.od;
    if (g->formulaIndex < 0 || g->formulaIndex >= g->m_formulaODList.size()
        || od != g->m_formulaODList.at(g->formulaIndex)) {
        qDebug() << "recvOD != formulaOD ---------------------";
        return;
    }
    if (answer.ok) {
        const QString text = g->valueToString(od, answer.value, answer.bytes);
        g->setCurrentValue(od, text);
        qDebug().noquote() << "formulaOD =" << hex(od, 6) << "data =" << answer.value << "strDriverValue =" << text;
    } else {
        // An abort code is no value: the formulas keep the object's previous value.
        qDebug().noquote() << "formulaOD =" << hex(od, 6) << "refused:" << g->getAbortCodeText(answer.value);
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

void PollingProtocol::handleNormalState(const Answer &answer)
{
    Global *g = m_global;
    if (outsideList(g->readIndex, g->m_readODList) || outsideList(g->readIndex2, g->m_readODList2)) {
        restartPolling();
        return;
    }
    if (answer.ok)
        g->setCurrentValue(answer.od, g->valueToString(answer.od, answer.value, answer.bytes));
    publish(answer.od, answer.value, answer.bytes, answer.ok);
    emit sigRequestAnswered(answer.od, answer.cmd, answer.value, answer.ok);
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
