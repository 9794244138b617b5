#include "MySubject.h"

#include "Global.h"
#include "comm/CANopenProtocol.h"
#include "comm/RS232Protocol.h"

#include <QDebug>
#include <QMutex>

MySubject *MySubject::getInstance()
{
    static QMutex mutex;
    static MySubject *instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!instance) {
        instance = new MySubject;
        connect(RS232Protocol::getInstance(), &RS232Protocol::rs232Signal, instance, &MySubject::updateUI,
                Qt::QueuedConnection);
        connect(CANopenProtocol::getInstance(), &CANopenProtocol::CANSignal, instance, &MySubject::updateUI,
                Qt::QueuedConnection);
    }
    return instance;
}

void MySubject::updateUI(uint od, uint data, QByteArray ba, bool ok)
{
    Global *g = Global::getInstance();
    QString text;
    if (ok) {
        text = g->valueToString(od, data, ba);
    } else {
        text = g->getAbortCodeText(data);
        qDebug().noquote() << QStringLiteral("%1").arg(od, 6, 16, QLatin1Char('0')).toUpper()
                           << "read error! Error code : "
                           << QStringLiteral("%1").arg(data, 8, 16, QLatin1Char('0')).toUpper() << text;
    }
    if (g->connectState == 1)
        emit updateData(od, text, ok);
}
