// marlo-cli polling the simulator through link faults: late replies, merged
// and split replies, and dropped, corrupted and stray ones. Whatever the link
// does, every value printed must be one the simulator held (its replies as it
// meant them, from its log), the position must keep moving, the device name
// must be the simulator's text, and a drive that stops answering must not end
// with exit status 0.
#include <QCanBus>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kStage = QStringLiteral(MARLO_STAGE_DIR);
constexpr quint32 kPosition = 0x606300;

struct CliLine
{
    double seconds;
    QString od;
    QString value;
};

// The drive simulator with --verbose, on a pseudo-terminal or the virtual bus.
class Simulator
{
public:
    bool start(const QStringList &link, const QStringList &faults)
    {
        // The log goes to a file: a pipe nobody reads while the tool runs would stop the simulator.
        m_process.setStandardErrorFile(m_logDir.filePath(QStringLiteral("sim.log")));
        m_process.setProgram(kStage + QStringLiteral("/marlo-drive-sim"));
        m_process.setArguments(link + QStringList{QStringLiteral("--db"), kStage + QStringLiteral("/marlo.dat3"),
                                                  QStringLiteral("--demo"), QStringLiteral("--verbose"),
                                                  QStringLiteral("--seed"), QStringLiteral("7")}
                               + faults);
        m_process.start();
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains("ready") && t.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        return out.contains("ready");
    }
    ~Simulator()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Raw values of every reply the simulator meant to send for an object.
    QSet<qint32> valuesSentFor(quint32 od)
    {
        QFile file(m_logDir.filePath(QStringLiteral("sim.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray log = file.readAll();
        QSet<qint32> values;
        static const QRegularExpression line(QStringLiteral("^(serial|can) reply[^:]*: ([0-9A-F ]+)$"),
                                             QRegularExpression::MultilineOption);
        auto it = line.globalMatch(QString::fromLatin1(log));
        while (it.hasNext()) {
            const auto m = it.next();
            QByteArray b = QByteArray::fromHex(m.captured(2).toLatin1().replace(' ', ""));
            if (m.captured(1) == QLatin1String("serial"))
                b = b.mid(1, 8); // the serial frame carries the eight SDO bytes after the node id
            if (b.size() != 8 || (static_cast<quint8>(b.at(0)) & 0xF0) != 0x40 || b.at(0) == 0x41)
                continue;
            const quint32 replyOd = quint32(quint8(b.at(2))) << 16 | quint32(quint8(b.at(1))) << 8 | quint8(b.at(3));
            if (replyOd != od)
                continue;
            quint32 v = 0;
            for (int i = 7; i >= 4; --i)
                v = v << 8 | quint8(b.at(i));
            values.insert(static_cast<qint32>(v));
        }
        return values;
    }

private:
    QTemporaryDir m_logDir;
    QProcess m_process;
};

struct CliRun
{
    int exitCode = -1;
    QString output;
    QList<CliLine> lines;
    QString errors;
};

CliRun runCli(const QStringList &link, const QStringList &command)
{
    QProcess cli;
    cli.setProgram(kStage + QStringLiteral("/marlo-cli"));
    cli.setArguments(QStringList{QStringLiteral("--db"), kStage + QStringLiteral("/marlo.dat3")} + link + command);
    cli.start();
    CliRun run;
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.exitCode = cli.exitCode();
    run.errors = QString::fromUtf8(cli.readAllStandardError());
    run.output = QString::fromUtf8(cli.readAllStandardOutput());
    for (const QString &text : run.output.split(QLatin1Char('\n'))) {
        const QStringList f = text.split(QLatin1Char('\t'));
        if (f.size() >= 3)
            run.lines << CliLine{f.at(0).toDouble(), f.at(1), f.at(2)};
    }
    return run;
}

// A bus of this test's own on the virtual CAN plug-in.
QString busChannel()
{
    return QStringLiteral("tcp://127.0.0.1:%1/can0").arg(38000 + QCoreApplication::applicationPid() % 1000);
}

} // namespace

class TestFaultRuns : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // How the simulator and the tool reach each other on each link.
    bool links(const QString &link, QStringList *simLink, QStringList *cliLink)
    {
        if (link == QLatin1String("serial")) {
            const QString tty = m_dir.filePath(QStringLiteral("ttyDrive"));
            *simLink = QStringList{QStringLiteral("--serial"), tty};
            *cliLink = QStringList{QStringLiteral("--link"), QStringLiteral("rs232"), QStringLiteral("--port"), tty};
            return true;
        }
        if (!QCanBus::instance()->plugins().contains(QStringLiteral("virtualcan")))
            return false;
        qputenv("MARLO_SOCKETCAN_PLUGIN", "virtualcan");
        *simLink = QStringList{QStringLiteral("--can"), QStringLiteral("virtualcan:") + busChannel()};
        *cliLink = QStringList{QStringLiteral("--link"), QStringLiteral("socketcan"), QStringLiteral("--port"), busChannel()};
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void pollThroughFaults_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("serial, replies 250 ms late") << "serial" << QStringList{"--delay-ms", "250"};
        QTest::newRow("serial, merged and split replies")
            << "serial" << QStringList{"--merge-replies", "10", "--split-replies"};
        QTest::newRow("serial, every fault at 10 %")
            << "serial"
            << QStringList{"--drop-replies", "10", "--corrupt-checksum", "10", "--stray-bytes", "10",
                           "--merge-replies", "10", "--split-replies"};
        QTest::newRow("CAN, replies 250 ms late, 10 % dropped")
            << "can" << QStringList{"--delay-ms", "250", "--drop-replies", "10"};
    }
    void pollThroughFaults()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, faults);
        QStringList simLink, cliLink;
        if (!links(link, &simLink, &cliLink))
            QSKIP("no virtualcan plug-in");
        QString deviceName; // the simulator's text, read over a link without faults
        {
            Simulator clean;
            QVERIFY(clean.start(simLink, {}));
            const CliRun read = runCli(cliLink, {QStringLiteral("read"), QStringLiteral("100800")});
            QCOMPARE(read.exitCode, 0);
            deviceName = read.output.trimmed();
            QVERIFY(deviceName.size() > 3);
        }
        Simulator sim;
        QVERIFY(sim.start(simLink, faults));
        const double seconds = 6;
        const CliRun run = runCli(cliLink, {QStringLiteral("poll"), QStringLiteral("606300"), QStringLiteral("606C00"),
                                            QStringLiteral("100800"), QStringLiteral("--seconds"),
                                            QString::number(seconds)});
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.errors)));

        const QSet<qint32> held = sim.valuesSentFor(kPosition);
        QSet<QString> positions;
        double lastPosition = -1;
        for (const CliLine &l : run.lines) {
            QVERIFY2(!l.value.startsWith(QLatin1String("refused")), qPrintable(l.od + QLatin1Char(' ') + l.value));
            if (l.od == QLatin1String("606300")) {
                bool ok = false;
                const qint32 v = l.value.toInt(&ok);
                QVERIFY2(ok && held.contains(v), qPrintable(QStringLiteral("position %1 never held").arg(l.value)));
                positions.insert(l.value);
                lastPosition = l.seconds;
            } else if (l.od == QLatin1String("100800")) {
                QCOMPARE(l.value, deviceName);
            }
        }
        QVERIFY2(positions.size() >= 3, "the position did not move");
        // Still moving at the end: no stall behind an exit status 0.
        QVERIFY2(lastPosition >= seconds - 3, qPrintable(QStringLiteral("last position at %1 s").arg(lastPosition)));
    }

    // A drive that stops answering mid-run: exit status 3 and one line on stderr.
    void stallIsNoSuccess_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("serial") << "serial";
        QTest::newRow("CAN") << "can";
    }
    void stallIsNoSuccess()
    {
        QFETCH(QString, link);
        QStringList simLink, cliLink;
        if (!links(link, &simLink, &cliLink))
            QSKIP("no virtualcan plug-in");
        Simulator sim;
        QVERIFY(sim.start(simLink, {QStringLiteral("--silent-after-ms"), QStringLiteral("2500")}));
        const CliRun run = runCli(cliLink, {QStringLiteral("poll"), QStringLiteral("606300"), QStringLiteral("--seconds"),
                                            QStringLiteral("6")});
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.errors.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY(run.errors.contains(QStringLiteral("link lost")));
    }
};

QTEST_GUILESS_MAIN(TestFaultRuns)
#include "tst_fault_runs.moc"
