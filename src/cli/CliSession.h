#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What the command line asked for.
struct CliOptions
{
    QString dbPath;
    QString language = QStringLiteral("en"); // en | zh
    QString link;                             // rs232 | rs485 (CAN links: peak | chuangxin | socketcan)
    QString port;
    qint32 baudRate = 115200;
    int bitRate = 500;                        // CAN, kbit/s
    int driverId = 1;
    QString unit;
    double seconds = 0;
    QString command;    // objects | read | write | poll, or one of extraCliCommands()
    QStringList args;   // the command's own arguments
    QHash<QString, QString> values; // options of the extra commands ("--out" -> path)
    QSet<QString> flags;            // flags of the extra commands ("--yes")
};

// Exit status of the tool.
enum CliExit {
    ExitOk = 0,
    ExitUsage = 1,
    ExitNoPort = 2,     // no such port, port cannot be opened, link kind not available
    ExitLinkLost = 3,   // the drive stopped answering
    ExitBadInput = 4,   // unknown object or unit, value that does not convert, object not writable
    ExitRefused = 5,    // the drive refused the request (abort code)
    ExitNoDatabase = 6,
};

// One run of the command-line tool: opens the link through the same request
// path as the windows (Global's polling loop on a drive protocol), performs
// the command and reports on stdout; a failure is one line on stderr.
class QEventLoop;

class CliSession : public QObject
{
    Q_OBJECT
public:
    explicit CliSession(CliOptions options, QObject *parent = nullptr);
    // Runs the command to its end; returns the exit status.
    int run();

private:
    enum class Step { Starting, WaitFirstValue, WaitWriteReply, WaitReadBack, Polling, Done };

    int listObjects();
    bool parseObjects(const QStringList &texts, QList<quint32> &ods);
    bool checkUnit(quint32 od, QString &unit);
    void startPolling(const QList<quint32> &ods);
    void finish(int status, const QString &errorLine = QString());
    QString odKey(quint32 od) const;
    QString objectName(quint32 od) const;

    void dealValue(uint od, const QString &text, bool ok);
    void showValue(quint32 od, const QString &text);
    void dealAnswered(uint od, uint cmd, uint data, bool ok);
    void dealPollEnd();

    CliOptions m_options;
    QList<quint32> m_ods;
    QString m_unit;
    Step m_step = Step::Starting;
    int m_status = ExitOk;
    bool m_finished = false;
    QEventLoop *m_loop = nullptr;
    // poll
    QElapsedTimer m_pollClock;
    QHash<quint32, QString> m_lastText;
    qint64 m_answered = 0;
    QString m_refusal;
};
