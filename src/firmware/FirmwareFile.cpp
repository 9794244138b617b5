/*
 * Reads a firmware text file and checks it before anything uses it. load opens the file and hands
 * its bytes to parse, which resets the object, finds the firmware name in the header line,
 * requires a second line of printable characters, and only then fills the fields. description and
 * carriedVersion derive display text from the stored header and image. hasFirmwareExtension and
 * fitsDrive are static checks that need no loaded file. Because parse resets first, a failed parse
 * leaves an empty object for which isValid is false.
 */
#include "FirmwareFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Writes the message only when the caller asked for one and always returns false, so each check
// can end with "return fail(...)".
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}
} // namespace

bool FirmwareFile::hasFirmwareExtension(const QString &path)
{
    return path.endsWith(QLatin1String(".marlo"), Qt::CaseInsensitive);
}

bool FirmwareFile::load(const QString &path, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(reason, QCoreApplication::translate("FirmwareFile", "Error opening *.Marlo file!"));
    // The path is set after parse because parse resets every field; after a failed parse the path
    // stays empty.
    const bool ok = parse(file.readAll(), reason);
    if (ok)
        m_path = path;
    return ok;
}

bool FirmwareFile::parse(const QByteArray &contents, QString *reason)
{
    *this = FirmwareFile();
    // The header ends at the first line feed. With no line feed the whole content counts as the
    // header, and the image-line check below then fails.
    const int firstEnd = contents.indexOf('\n');
    const QByteArray header = (firstEnd < 0 ? contents : contents.left(firstEnd)).trimmed();
    if (header.isEmpty())
        return fail(reason, QCoreApplication::translate("FirmwareFile", "The firmware file has no header line."));
    // Case-sensitive match of "is", optional spaces, one word, optional spaces, "firmware"
    // anywhere in the header: "This is MARLO firmware.1a2b" captures "MARLO".
    const QRegularExpression nameRule(QStringLiteral("is\\s*(\\w+)\\s*firmware"));
    const QRegularExpressionMatch match = nameRule.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return fail(reason, QCoreApplication::translate("FirmwareFile", "The header line names no firmware."));
    if (firstEnd < 0)
        return fail(reason, QCoreApplication::translate("FirmwareFile", "The firmware file has no image line."));
    const int secondEnd = contents.indexOf('\n', firstEnd + 1);
    // The image keeps its line end. For contents "H\nAB\nX", firstEnd is 1 and secondEnd is 4, so
    // mid(2, 3) gives "AB\n". Text after the second line is ignored.
    QByteArray image = secondEnd < 0 ? contents.mid(firstEnd + 1) : contents.mid(firstEnd + 1, secondEnd - firstEnd);
    if (image.trimmed().isEmpty())
        return fail(reason, QCoreApplication::translate("FirmwareFile", "The image line of the firmware file is empty."));
    // Line-end bytes are skipped; any other byte outside printable ASCII 0x20 to 0x7E rejects the
    // whole file.
    for (char c : image) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r')
            continue;
        if (u < 0x20 || u > 0x7E)
            return fail(reason, QCoreApplication::translate("FirmwareFile", "The image line holds characters a firmware image cannot have."));
    }
    m_header = QString::fromLatin1(header);
    m_name = match.captured(1);
    // With at least three dot-separated parts, the second is taken as the checksum text, trimmed
    // and upper-cased; otherwise m_crc stays empty.
    const QStringList parts = m_header.split(QLatin1Char('.'));
    if (parts.size() >= 3)
        m_crc = parts.at(1).trimmed().toUpper();
    m_image = image.toLower();
    return true;
}

QString FirmwareFile::description() const
{
    const QStringList parts = m_header.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return m_header;
    // "This is MARLO firmware.1a2b3c4d.Built X" gives "This is MARLO firmware. Built X. \nCRC:
    // 1A2B3C4D"; any parts after the third are dropped.
    return parts.at(0) + QStringLiteral(". ") + parts.at(2) + QStringLiteral(". \n") + QStringLiteral("CRC: ")
           + parts.at(1).toUpper();
}

QString FirmwareFile::carriedVersion() const
{
    static const QByteArray marker = QByteArrayLiteral("SWVER:");
    // The stored line is hexadecimal text, so it is decoded to program bytes before the marker is
    // searched for; trimming removes the kept line end.
    const QByteArray program = QByteArray::fromHex(m_image.trimmed());
    const int at = program.indexOf(marker);
    if (at < 0)
        return {};
    const int start = at + marker.size();
    // The version runs from just after the marker to the next zero byte, or to the end of the
    // program, and is cut to 64 characters.
    const int end = program.indexOf('\0', start);
    return QString::fromLatin1(program.mid(start, end < 0 ? -1 : end - start).left(64));
}

bool FirmwareFile::fitsDrive(const QString &firmwareName, const QString &driveVersion)
{
    // A case-insensitive substring test: name "MARLO" fits version "v2 marlo-x". An empty name
    // never fits, and an empty version cannot contain a non-empty name.
    return !firmwareName.isEmpty() && driveVersion.contains(firmwareName, Qt::CaseInsensitive);
}
