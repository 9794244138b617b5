#include "CliSession.h"

#include "comm/CANThread.h"
#include "comm/CANopenProtocol.h"
#include "comm/CanBusThread.h"
#include "comm/LinkShutdown.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace {
constexpr int kAnswerTimeoutMs = 10000;

void printLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
} // namespace

CliSession::CliSession(CliOptions options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

QString CliSession::odKey(quint32 od) const
{
    return QStringLiteral("%1").arg(od, 6, 16, QLatin1Char('0')).toUpper();
}

QString CliSession::objectName(quint32 od) const
{
    const ODInfo info = Global::getInstance()->getODInfo(od);
    return m_options.language == QLatin1String("zh") ? info.objectNameCh : info.objectName;
}

int CliSession::run()
{
    Global *g = Global::getInstance();
    g->setDatFilePath(m_options.dbPath);
    if (!QFileInfo(m_options.dbPath).isFile() || !g->loadODDatabase()) {
        printLine(stderr, tr("cannot read parameter database %1").arg(m_options.dbPath));
        return ExitNoDatabase;
    }
    const QString &cmd = m_options.command;
    if (cmd == QLatin1String("objects"))
        return listObjects();

    if (cmd == QLatin1String("read") || cmd == QLatin1String("write")) {
        const int wanted = cmd == QLatin1String("read") ? 1 : 2;
        if (m_options.args.size() != wanted) {
            printLine(stderr, cmd == QLatin1String("read") ? tr("usage: read OD [--unit U]")
                                                           : tr("usage: write OD VALUE [--unit U]"));
            return ExitUsage;
        }
        if (!parseObjects(m_options.args.mid(0, 1), m_ods))
            return m_status;
        m_unit = m_options.unit;
        if (!checkUnit(m_ods.first(), m_unit))
            return m_status;
        if (cmd == QLatin1String("write") && g->getWriteCmd(m_ods.first()) == 0) {
            printLine(stderr, tr("object %1 cannot be written by value").arg(odKey(m_ods.first())));
            return ExitBadInput;
        }
    } else if (cmd == QLatin1String("poll")) {
        if (m_options.args.isEmpty() || m_options.seconds <= 0) {
            printLine(stderr, tr("usage: poll OD... --seconds S"));
            return ExitUsage;
        }
        if (!parseObjects(m_options.args, m_ods))
            return m_status;
    } else {
        printLine(stderr, tr("unknown command \"%1\" (objects, read, write, poll)").arg(cmd));
        return ExitUsage;
    }

    if (!openLink())
        return m_status;

    QEventLoop loop;
    auto *subject = MySubject::getInstance();
    PollingProtocol *protocol = g->connectionType >= 2 ? static_cast<PollingProtocol *>(CANopenProtocol::getInstance())
                                                       : static_cast<PollingProtocol *>(RS232Protocol::getInstance());
    QList<QMetaObject::Connection> connections;
    connections << connect(subject, &MySubject::updateData, this, &CliSession::dealValue);
    connections << connect(protocol, &PollingProtocol::sigRequestAnswered, this, &CliSession::dealAnswered,
                           Qt::QueuedConnection);
    connections << connect(g, &Global::sigDisconnected, this, [this] {
        finish(ExitLinkLost, tr("link lost: drive %1 on %2 does not answer").arg(m_options.driverId).arg(m_options.port));
    });
    QTimer guard;
    guard.setSingleShot(true);
    if (cmd != QLatin1String("poll")) {
        connect(&guard, &QTimer::timeout, this, [this] {
            finish(ExitLinkLost, tr("no answer for object %1 within %2 s").arg(odKey(m_ods.first())).arg(kAnswerTimeoutMs / 1000));
        });
        guard.start(kAnswerTimeoutMs);
    }
    m_loop = &loop;
    m_step = Step::WaitFirstValue;
    startPolling(m_ods);
    if (!m_finished)
        loop.exec();
    m_loop = nullptr;

    for (const auto &c : connections)
        disconnect(c);
    g->stopConnectCheck();
    g->connectState = 2;
    closeLink();
    return m_status;
}

int CliSession::listObjects()
{
    Global *g = Global::getInstance();
    const QList<quint32> ods = g->odList();
    QList<quint32> seen;
    for (quint32 od : ods) {
        if (seen.contains(od))
            continue;
        seen.append(od);
        const ODInfo info = g->getODInfo(od);
        printLine(stdout, QStringList{odKey(od), objectName(od), info.dataType,
                                      info.attribute, info.unitList.join(QLatin1Char(','))}
                              .join(QLatin1Char('\t')));
    }
    return ExitOk;
}

bool CliSession::parseObjects(const QStringList &texts, QList<quint32> &ods)
{
    Global *g = Global::getInstance();
    for (QString text : texts) {
        text = text.trimmed();
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            text.remove(0, 2);
        bool ok = false;
        quint32 od = 0;
        if (text.contains(QLatin1Char(':'))) {
            const QStringList parts = text.split(QLatin1Char(':'));
            bool okIndex = false, okSub = false;
            const uint index = parts.value(0).toUInt(&okIndex, 16);
            const uint sub = parts.value(1).toUInt(&okSub, 16);
            ok = parts.size() == 2 && okIndex && okSub && index <= 0xFFFF && sub <= 0xFF;
            od = (index << 8) | sub;
        } else {
            od = text.toUInt(&ok, 16);
            ok = ok && text.size() == 6;
        }
        if (!ok || !g->contains(od)) {
            printLine(stderr, tr("unknown object %1").arg(text));
            m_status = ExitBadInput;
            return false;
        }
        ods.append(od);
    }
    return true;
}

bool CliSession::checkUnit(quint32 od, QString &unit)
{
    Global *g = Global::getInstance();
    const QStringList units = g->getUnitList(od);
    if (unit.isEmpty())
        unit = g->getDefaultUnit(od);
    if (unit.isEmpty())
        unit = g->isVisibleString(od) ? QStringLiteral("String") : QStringLiteral("DEC");
    if (units.contains(unit) || unit == QLatin1String("DEC") || unit == QLatin1String("HEX"))
        return true;
    printLine(stderr, tr("unknown unit %1 for object %2 (units: %3)").arg(unit, odKey(od), units.join(QLatin1String(", "))));
    m_status = ExitBadInput;
    return false;
}

bool CliSession::openLink()
{
    Global *g = Global::getInstance();
    const QString &link = m_options.link;
    if (link == QLatin1String("rs232") || link == QLatin1String("rs485")) {
        g->connectionType = link == QLatin1String("rs232") ? 0 : 1;
        QString error;
        if (!RS232Protocol::getInstance()->openPort(m_options.port, m_options.baudRate, &error)) {
            if (!QFileInfo::exists(m_options.port) && !QFileInfo::exists(QStringLiteral("/dev/") + m_options.port))
                printLine(stderr, tr("no such port %1").arg(m_options.port));
            else
                printLine(stderr, tr("cannot open port %1: %2").arg(m_options.port, error));
            m_status = ExitNoPort;
            return false;
        }
        return true;
    }
    if (link == QLatin1String("peak") || link == QLatin1String("chuangxin") || link == QLatin1String("socketcan")) {
        // The same adapters as the communication dialog; bit rate in kbit/s.
        const int kbps = m_options.bitRate;
        bool opened = false;
        if (link == QLatin1String("chuangxin")) {
            // Port: the adapter's channel, "1" / "CAN 1" or "2" / "CAN 2".
            QString channel = m_options.port.trimmed();
            channel.remove(QStringLiteral("CAN"), Qt::CaseInsensitive);
            bool ok = false;
            const int n = channel.trimmed().toInt(&ok);
            if (!ok || n < 1 || n > 2) {
                printLine(stderr, tr("--port for chuangxin is the channel 1 or 2, got \"%1\"").arg(m_options.port));
                m_status = ExitUsage;
                return false;
            }
            CANThread *adapter = CANThread::getInstance();
            adapter->setDeviceType(VCI_USBCAN2);
            adapter->setDeviceIndex(0);
            adapter->setChannel(static_cast<DWORD>(n - 1));
            adapter->setBaudRate(static_cast<quint32>(kbps));
            g->connectionType = 3;
            opened = adapter->open();
        } else {
            CanBusThread *adapter = link == QLatin1String("peak") ? static_cast<CanBusThread *>(PeakCanThread::getInstance())
                                                                 : static_cast<CanBusThread *>(SocketCanThread::getInstance());
            g->connectionType = link == QLatin1String("peak") ? 2 : 4;
            opened = adapter->open(m_options.port, kbps * 1000);
        }
        if (!opened) {
            QString text = tr("cannot open CAN link %1 on %2 at %3 kbit/s").arg(link, m_options.port).arg(kbps);
            if (link == QLatin1String("chuangxin") && !CANThread::getInstance()->lastError().isEmpty())
                text += QStringLiteral(": ") + CANThread::getInstance()->lastError();
            printLine(stderr, text);
            m_status = ExitNoPort;
            return false;
        }
        return true;
    }
    printLine(stderr, tr("unknown link \"%1\" (rs232, rs485, peak, chuangxin, socketcan)").arg(link));
    m_status = ExitUsage;
    return false;
}

void CliSession::closeLink()
{
    // Every link, not only the one of the connection type: each adapter's
    // thread must be idle before the exit routines end it.
    closeAllLinks();
}

void CliSession::startPolling(const QList<quint32> &ods)
{
    Global *g = Global::getInstance();
    g->driverID = static_cast<quint8>(m_options.driverId);
    {
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList = g->formulaODListFull();
        g->m_readODList = ods;
        g->m_readODList2.clear();
        g->m_readOnceODList.clear();
        g->m_writeODHash.clear();
        g->readIndex = 0;
        g->readIndex2 = 0;
    }
    g->connectState = 1;
    g->updateFormulaODValue();
}

void CliSession::finish(int status, const QString &errorLine)
{
    if (m_finished)
        return;
    m_finished = true;
    m_step = Step::Done;
    m_status = status;
    if (!errorLine.isEmpty())
        printLine(stderr, errorLine);
    if (m_loop)
        m_loop->quit();
}

void CliSession::dealValue(uint od, const QString &text, bool ok)
{
    if (m_finished || !m_ods.contains(od))
        return;
    Global *g = Global::getInstance();
    const QString &cmd = m_options.command;
    if (cmd == QLatin1String("poll")) {
        if (!m_pollClock.isValid()) {
            m_pollClock.start();
            QTimer::singleShot(static_cast<int>(m_options.seconds * 1000), this, &CliSession::dealPollEnd);
        }
        QString shown = tr("refused: %1").arg(text);
        if (ok) {
            const QString unit = g->getDefaultUnit(od).isEmpty() ? QStringLiteral("DEC") : g->getDefaultUnit(od);
            const ConvertedValue value = g->displayText(od, unit, text);
            shown = value.ok ? value.text : tr("cannot show: %1").arg(value.reason);
        }
        if (!m_lastText.contains(od) || m_lastText.value(od) != shown) {
            m_lastText.insert(od, shown);
            printLine(stdout, QStringLiteral("%1\t%2\t%3\t%4")
                                  .arg(m_pollClock.elapsed() / 1000.0, 0, 'f', 3)
                                  .arg(odKey(od), shown, ok ? g->getDefaultUnit(od) : QString()));
        }
        if (!ok && m_refusal.isEmpty())
            m_refusal = tr("drive refused reading %1: %2").arg(odKey(od), text);
        return;
    }
    if (cmd == QLatin1String("read")) {
        if (!ok) {
            finish(ExitRefused, tr("drive refused reading %1: %2").arg(odKey(od), text));
            return;
        }
        showValue(od, text);
        return;
    }
    // write
    if (m_step == Step::WaitFirstValue) {
        // Polling runs and the formula objects are known: the value converts
        // now, through the one door every write takes.
        QString refusal;
        const auto refused = connect(g, &Global::sigWriteRefused, this,
                                     [&refusal](uint, const QString &, const QString &reason) { refusal = reason; });
        const bool queued = g->insertWriteOD(od, m_options.args.at(1), m_unit);
        disconnect(refused);
        if (!queued) {
            finish(ExitBadInput, tr("cannot write %1: %2").arg(odKey(od), refusal));
            return;
        }
        m_step = Step::WaitWriteReply;
    } else if (m_step == Step::WaitReadBack) {
        if (!ok) {
            finish(ExitRefused, tr("drive refused reading %1: %2").arg(odKey(od), text));
            return;
        }
        showValue(od, text);
    }
}

void CliSession::showValue(quint32 od, const QString &text)
{
    // A value that does not convert (a formula object the drive did not
    // give) is named as such, never printed as if it were the value.
    const ConvertedValue value = Global::getInstance()->displayText(od, m_unit, text);
    if (!value.ok) {
        finish(ExitBadInput, tr("cannot show %1 in %2: %3").arg(odKey(od), m_unit, value.reason));
        return;
    }
    printLine(stdout, value.text);
    finish(ExitOk);
}

void CliSession::dealAnswered(uint od, uint cmd, uint data, bool ok)
{
    if (m_finished)
        return;
    if (m_options.command == QLatin1String("poll")) {
        if (m_pollClock.isValid())
            ++m_answered;
        return;
    }
    if (m_step != Step::WaitWriteReply || od != m_ods.first() || cmd == 0x40)
        return;
    if (!ok) {
        finish(ExitRefused, tr("drive refused writing %1: %2").arg(odKey(od), Global::getInstance()->getAbortCodeText(data)));
        return;
    }
    m_step = Step::WaitReadBack;
}

void CliSession::dealPollEnd()
{
    if (m_finished)
        return;
    const double seconds = m_pollClock.elapsed() / 1000.0;
    printLine(stdout, tr("%1 requests in %2 s: %3 requests per second")
                          .arg(m_answered)
                          .arg(seconds, 0, 'f', 2)
                          .arg(seconds > 0 ? m_answered / seconds : 0.0, 0, 'f', 1));
    if (!m_refusal.isEmpty())
        finish(ExitRefused, m_refusal);
    else
        finish(ExitOk);
}
