/*
 * Installs a Qt message handler that writes messages, whatever their type, to standard output as
 * one line each in the local encoding.
 */
#include "MessageLog.h"

#include <QtGlobal>
#include <QString>
#include <cstdio>

namespace {
void writeMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // This image-profile warning is dropped.
    if (message.contains(QLatin1String("iCCP: known incorrect sRGB profile")))
        return;
    const QByteArray line = message.toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

void installMessageLog()
{
    qInstallMessageHandler(writeMessage);
}
