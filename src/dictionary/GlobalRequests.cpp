// Request queue and connection watch of Global: what is asked of the drive
// next, and how silence on the link is noticed.
#include "Global.h"

#include <QDebug>
#include <QTimer>

namespace {
constexpr int kConnectCheckMs = 200;
constexpr int kMaxResends = 5;
} // namespace

bool Global::insertWriteOD(uint od, QString strData, QString strUnit)
{
    const auto refuse = [&](const QString &reason) {
        qWarning().noquote() << QStringLiteral("write of %1 refused:").arg(od, 6, 16, QLatin1Char('0')) << reason;
        emit sigWriteRefused(od, strData, reason);
        return false;
    };
    if (connectState != 1)
        return refuse(tr("The drive is not connected."));
    if (getWriteCmd(od) == 0) {
        // Strings and unknown objects have no write command; a frame with
        // command 0 would be nonsense to the drive.
        return refuse(tr("This object cannot be written."));
    }
    // Never send a value that did not convert or that the object's type
    // does not hold: a wrong value on a drive is worse than none.
    const ConvertedValue value = rawFromText(od, strData, strUnit);
    if (!value.ok)
        return refuse(value.reason);
    MySpinLockGuard guard(m_spinLock);
    m_writeODHash.insert(od, static_cast<quint32>(value.raw));
    return true;
}

void Global::checkConnection()
{
    bool lost = false;
    {
        MySpinLockGuard guard(m_spinLock);
        if (!connectTimer || !connectTimer->isActive()) {
            resendCount = 0;
            replySeen = true;
            return;
        }
        if (replySeen) {
            resendCount = 0;
            connectState = 1;
            replySeen = false;
            return;
        }
        if (resendCount == kMaxResends) {
            qDebug() << "did not receive data after resend 5 times!";
            connectState = 0;
            stopConnectCheck();
            resendCount = 0;
            lost = true;
        } else {
            ++resendCount;
            datChecked = false;
            qDebug().noquote() << QStringLiteral("resend %1 times!").arg(resendCount);
            if (commState != 4) {
                if (DriveProtocol *p = currentProtocol()) {
                    p->clearReceiveBuffer();
                    p->resendLastRequest();
                }
            }
        }
    }
    // Emitted without the lock: a receiver closes the link, which waits for
    // the protocol thread, which may be waiting for the lock.
    if (lost)
        emit sigDisconnected();
}

void Global::resend()
{
    if (commState == 4)
        return;
    MySpinLockGuard guard(m_spinLock);
    if (DriveProtocol *p = currentProtocol()) {
        p->clearReceiveBuffer();
        p->resendLastRequest();
    }
}

void Global::startConnectCheck()
{
    if (connectState != 1)
        return;
    if (!connectTimer) {
        connectTimer = new QTimer(this);
        connectTimer->setTimerType(Qt::PreciseTimer);
    }
    if (connectTimer->isActive())
        return;
    connect(connectTimer, &QTimer::timeout, this, &Global::checkConnection, Qt::UniqueConnection);
    connectTimer->start(kConnectCheckMs);
}

void Global::stopConnectCheck()
{
    resendCount = 0;
    if (connectTimer && connectTimer->isActive()) {
        disconnect(connectTimer, &QTimer::timeout, this, &Global::checkConnection);
        connectTimer->stop();
    }
}

void Global::updateFormulaODValue()
{
    datChecked = false;
    {
        MySpinLockGuard guard(m_spinLock);
        formulaIndex = 0;
        commState = 1;
        DriveProtocol *p = currentProtocol();
        if (p) {
            if (!m_formulaODList.isEmpty()) {
                p->request(m_formulaODList.first(), 0x40, 0);
            } else if (!m_readODList.isEmpty()) {
                // Nothing to read for the formulas: go straight to polling.
                commState = 0;
                readIndex = 0;
                p->setReadListSelector(0);
                p->request(m_readODList.first(), 0x40, 0);
            }
        }
    }
    startConnectCheck();
}

void Global::reRead()
{
    {
        MySpinLockGuard guard(m_spinLock);
        formulaIndex = 0;
        readIndex = 0;
        commState = 0;
    }
    QTimer::singleShot(kConnectCheckMs, this, [this] {
        MySpinLockGuard guard(m_spinLock);
        DriveProtocol *p = currentProtocol();
        if (p && !m_readODList.isEmpty()) {
            p->setReadListSelector(0);
            p->request(m_readODList.first(), 0x40, 0);
        }
    });
}
