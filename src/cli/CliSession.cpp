/*
 * Runs the objects, read, write and poll commands against one drive. run() loads the database,
 * checks the arguments and opens the link, then works from a local event loop. Polled values reach
 * dealValue through MySubject, protocol answers reach dealAnswered through a queued connection,
 * and a lost link or the 10 s guard ends the session. A write walks m_step from WaitFirstValue
 * through WaitWriteReply to WaitReadBack, so the printed value is the one read after the drive
 * accepted the write. finish() keeps only the first status and quits the loop, and every handler
 * returns early once it has run.
 */
#include "CliSession.h"
#include "CliLink.h"

#include "dictionary/Global.h"
#include "dictionary/PollingProtocol.h"
#include "dictionary/MySubject.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace {
// Read and write must get their answer within this time. poll has no such guard and ends after
// --seconds instead.
constexpr int kAnswerTimeoutMs = 10000;
} // namespace

CliSession::CliSession(CliOptions options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

QString CliSession::odKey(quint32 od) const
{
    // The object number becomes six upper-case hex digits with zero padding, for example 0x10100 →
    // "010100".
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
    if (!loadCliDatabase(m_options))
        return ExitNoDatabase;
    const QString &cmd = m_options.command;
    if (cmd == QLatin1String("objects"))
        return listObjects();

    if (cmd == QLatin1String("read") || cmd == QLatin1String("write")) {
        // read expects one argument and write two. Only the first is parsed as an object; the
        // write value stays in args.at(1) until dealValue queues it.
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
        // An object with write command 0 is refused here, before any link is opened.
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

    m_status = openCliLink(m_options);
    if (m_status != ExitOk)
        return m_status;

    QEventLoop loop;
    auto *subject = MySubject::getInstance();
    PollingProtocol *protocol = cliProtocol();
    QList<QMetaObject::Connection> connections;
    // The answer connection is queued, so dealAnswered runs from this loop after the emitting code
    // has returned.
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
    // startPolling may already call finish. A quit before exec does not stop a QEventLoop, so
    // entering the loop then would hang.
    if (!m_finished)
        loop.exec();
    // m_loop is cleared so that a late finish does not reach the destroyed local loop.
    m_loop = nullptr;

    for (const auto &c : connections)
        disconnect(c);
    g->stopConnectCheck();
    g->connectState = 2;
    closeCliLink();
    return m_status;
}

int CliSession::listObjects()
{
    Global *g = Global::getInstance();
    const QList<quint32> ods = g->odList();
    QList<quint32> seen;
    // The database list may name an object more than once. Only the first occurrence is printed,
    // with the columns key, name, type, attribute and units.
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
    // Three forms are accepted: an optional "0x", "INDEX:SUB" in hex, or exactly six hex digits.
    // For example, "2000:1A" gives (0x2000 << 8) | 0x1A = 0x20001A, while "1:2:3" and the
    // five-digit "20001" are rejected. The first bad entry stops the parse and sets ExitBadInput.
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
    // The unit falls back in turn to the one given, then the object's default, then "String" for
    // visible strings and "DEC" for everything else. DEC and HEX pass for every object.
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

void CliSession::startPolling(const QList<quint32> &ods)
{
    Global *g = Global::getInstance();
    g->driverID = static_cast<quint8>(m_options.driverId);
    {
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList = g->formulaODListFull();
        // Unlike the backup connect, the asked objects are polled in every round, next to the
        // formula objects.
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
    // Only the first call counts, so a timeout arriving after a result cannot overwrite its
    // status.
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
        // The clock starts at the first value, so the --seconds window counts from the first
        // answer and not from opening the link.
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
        // A line is printed only when an object's shown text changes, so a steady value appears
        // once. Its columns are the seconds since the first value to three decimals, the key, the
        // text and the unit.
        if (!m_lastText.contains(od) || m_lastText.value(od) != shown) {
            m_lastText.insert(od, shown);
            printLine(stdout, QStringLiteral("%1\t%2\t%3\t%4")
                                  .arg(m_pollClock.elapsed() / 1000.0, 0, 'f', 3)
                                  .arg(odKey(od), shown, ok ? g->getDefaultUnit(od) : QString()));
        }
        // The first refusal is kept and decides the exit status when the poll ends.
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
        // This only catches a reason emitted during insertWriteOD itself, because the connection
        // is dropped straight after the call.
        const auto refused = connect(g, &Global::sigWriteRefused, this,
                                     [&refusal](uint, const QString &, const QString &reason) { refusal = reason; });
        const bool queued = g->insertWriteOD(od, m_options.args.at(1), m_unit);
        disconnect(refused);
        if (!queued) {
            finish(ExitBadInput, tr("cannot write %1: %2").arg(odKey(od), refusal));
            return;
        }
        // In WaitWriteReply, dealValue ignores every value until dealAnswered sees the drive
        // accept the write.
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
    // Answers carrying command 0x40 and answers for other objects are ignored, so only the reply
    // to the write moves the step on.
    if (m_step != Step::WaitWriteReply || od != m_ods.first() || cmd == 0x40)
        return;
    if (!ok) {
        // A refused write turns the answer's data into abort-code text.
        finish(ExitRefused, tr("drive refused writing %1: %2").arg(odKey(od), Global::getInstance()->getAbortCodeText(data)));
        return;
    }
    m_step = Step::WaitReadBack;
}

void CliSession::dealPollEnd()
{
    if (m_finished)
        return;
    // For example, 500 answers in 5.00 s print "100.0 requests per second". A zero elapsed time
    // prints 0.0 instead of dividing.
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
