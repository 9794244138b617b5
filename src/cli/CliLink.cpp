/*
 * Shared groundwork of the command-line tool: printing lines, loading the parameter database, and
 * opening and closing the drive link. openCliLink turns the --link name into a serial port or one
 * of three CAN adapters and stores the drive ID and a connectionType code (0 to 4) in Global.
 * cliProtocol later reads that code back to choose the protocol, so it is only meaningful after
 * openCliLink has succeeded. closeCliLink closes every link through closeAllLinks, whichever one
 * was opened.
 */
#include "CliLink.h"

#include "comm/CANThread.h"
#include "comm/CANopenProtocol.h"
#include "comm/CanBusThread.h"
#include "comm/LinkShutdown.h"
#include "comm/RS232Protocol.h"
#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QFileInfo>

// The text is sent as raw UTF-8 bytes through fwrite, followed by a newline and a flush, so a line
// reaches a pipe or file even when the tool exits right afterwards.
void printLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The path is handed to Global before the check so that loadODDatabase reads it. A path that is
// not a regular file short-circuits the test, and the database is then never loaded.
bool loadCliDatabase(const CliOptions &options)
{
    Global *g = Global::getInstance();
    g->setDatFilePath(options.dbPath);
    if (!QFileInfo(options.dbPath).isFile() || !g->loadODDatabase()) {
        printLine(stderr, QCoreApplication::translate("CliSession", "cannot read parameter database %1").arg(options.dbPath));
        return false;
    }
    return true;
}

// Both serial names share one branch, and so do the three CAN names. Any other name ends with
// ExitUsage, and bad input ends with ExitUsage or ExitNoPort, always after one line on stderr.
int openCliLink(const CliOptions &options)
{
    Global *g = Global::getInstance();
    g->driverID = static_cast<quint8>(options.driverId);
    const QString &link = options.link;
    if (link == QLatin1String("rs232") || link == QLatin1String("rs485")) {
        g->connectionType = link == QLatin1String("rs232") ? 0 : 1;
        QString error;
        if (!RS232Protocol::getInstance()->openPort(options.port, options.baudRate, &error)) {
            // The port is looked up both as given and under /dev/ to tell a missing port from one
            // that exists but will not open. For example, "ttyUSB9" present in neither place
            // prints "no such port".
            if (!QFileInfo::exists(options.port) && !QFileInfo::exists(QStringLiteral("/dev/") + options.port))
                printLine(stderr, QCoreApplication::translate("CliSession", "no such port %1").arg(options.port));
            else
                printLine(stderr, QCoreApplication::translate("CliSession", "cannot open port %1: %2").arg(options.port, error));
            return ExitNoPort;
        }
        return ExitOk;
    }
    if (link == QLatin1String("peak") || link == QLatin1String("chuangxin") || link == QLatin1String("socketcan")) {
        // The same adapters as the communication dialog; bit rate in kbit/s.
        const int kbps = options.bitRate;
        bool opened = false;
        if (link == QLatin1String("chuangxin")) {
            // Port: the adapter's channel, "1" / "CAN 1" or "2" / "CAN 2".
            QString channel = options.port.trimmed();
            // For example, "CAN 2" loses "CAN" and becomes " 2", trims to "2" and gives n = 2.
            // Inputs such as "3" or "CAN" fail here with ExitUsage, before any adapter is set up.
            channel.remove(QStringLiteral("CAN"), Qt::CaseInsensitive);
            bool ok = false;
            const int n = channel.trimmed().toInt(&ok);
            if (!ok || n < 1 || n > 2) {
                printLine(stderr, QCoreApplication::translate("CliSession", "--port for chuangxin is the channel 1 or 2, got \"%1\"").arg(options.port));
                return ExitUsage;
            }
            CANThread *adapter = CANThread::getInstance();
            adapter->setDeviceType(VCI_USBCAN2);
            adapter->setDeviceIndex(0);
            // The adapter numbers its channels from 0, while the option counts from 1, so channel
            // 2 becomes index 1.
            adapter->setChannel(static_cast<DWORD>(n - 1));
            adapter->setBaudRate(static_cast<quint32>(kbps));
            g->connectionType = 3;
            opened = adapter->open();
        } else {
            CanBusThread *adapter = link == QLatin1String("peak") ? static_cast<CanBusThread *>(PeakCanThread::getInstance())
                                                                 : static_cast<CanBusThread *>(SocketCanThread::getInstance());
            g->connectionType = link == QLatin1String("peak") ? 2 : 4;
            // These adapters take the rate in bit/s, so 500 kbit/s becomes 500000. The CANThread
            // adapter above takes the kbit/s value as it is.
            opened = adapter->open(options.port, kbps * 1000);
        }
        if (!opened) {
            QString text = QCoreApplication::translate("CliSession", "cannot open CAN link %1 on %2 at %3 kbit/s").arg(link, options.port).arg(kbps);
            // Only the CANThread adapter is asked for a last error. When it has one, the error is
            // appended to the message.
            if (link == QLatin1String("chuangxin") && !CANThread::getInstance()->lastError().isEmpty())
                text += QStringLiteral(": ") + CANThread::getInstance()->lastError();
            printLine(stderr, text);
            return ExitNoPort;
        }
        return ExitOk;
    }
    printLine(stderr, QCoreApplication::translate("CliSession", "unknown link \"%1\" (rs232, rs485, peak, chuangxin, socketcan)").arg(link));
    return ExitUsage;
}

void closeCliLink()
{
    // Every link, not only the one of the connection type: each adapter's
    // thread must be idle before the exit routines end it.
    closeAllLinks();
}

PollingProtocol *cliProtocol()
{
    // Codes 2, 3 and 4 are the three CAN links set in openCliLink and use CANopen. Codes 0 and 1
    // are the serial links.
    if (Global::getInstance()->connectionType >= 2)
        return CANopenProtocol::getInstance();
    return RS232Protocol::getInstance();
}
