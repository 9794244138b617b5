#pragma once

// Firmware files for the download tests, made the way
// scripts/make-firmware-image.py makes them: a header naming the firmware,
// then the program as hexadecimal text carrying "SWVER:<version>" and a NUL.

#include "firmware/FirmwareDownload.h"
#include "firmware/FirmwareFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>

namespace firmwaretest {

// An image line of exactly length characters (without the line end): the
// program's hexadecimal text, padded with a repeating pattern.
inline QByteArray imageLine(int length, const QString &version)
{
    QByteArray program = "SWVER:" + version.toLatin1() + '\0';
    for (int i = 0; program.size() * 2 < length; ++i)
        program.append(static_cast<char>((i * 37 + 11) & 0xFF));
    return program.toHex().left(length);
}

inline QByteArray fileContents(const QByteArray &line, const QString &name = QStringLiteral("MARLO"))
{
    return "This is " + name.toLatin1() + " firmware.5a5a1234.Test build\n" + line + "\n";
}

inline QString writeFile(const QTemporaryDir &dir, const QString &fileName, const QByteArray &contents)
{
    const QString path = dir.filePath(fileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
        return {};
    return path;
}

// What a download said, in order.
struct Recorder
{
    explicit Recorder(FirmwareDownload &d)
        : messages(&d, &FirmwareDownload::sigMessage),
          progress(&d, &FirmwareDownload::sigProgress),
          ended(&d, &FirmwareDownload::sigDownloadEnded),
          finished(&d, &FirmwareDownload::sigFinished)
    {
    }
    QStringList texts(FirmwareDownload::MessageKind kind) const
    {
        QStringList out;
        for (const QList<QVariant> &m : messages)
            if (m.at(0).value<FirmwareDownload::MessageKind>() == kind)
                out << m.at(1).toString();
        return out;
    }
    QList<int> percents() const
    {
        QList<int> out;
        for (const QList<QVariant> &p : progress)
            out << p.at(0).toInt();
        return out;
    }
    QSignalSpy messages;
    QSignalSpy progress;
    QSignalSpy ended;
    QSignalSpy finished;
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace firmwaretest
