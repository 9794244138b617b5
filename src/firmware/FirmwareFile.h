#pragma once

#include <QByteArray>
#include <QString>

// A firmware file (".marlo"): a header line that names the firmware and
// carries its checksum, then the program image as one line of text.
//
//   This is MARLO firmware.1a2b3c4d.Built 2026-12-01
//   0a1b2c...<image text>...
//
// The image is sent as it stands in the file (lower-cased, with its line
// end); the firmware name is what the serial bootloader checks.
class FirmwareFile
{
public:
    // Reads and checks a file. False with a reason (a sentence for the user)
    // when the file cannot be read or does not look like a firmware file.
    bool load(const QString &path, QString *reason = nullptr);
    // The same checks on a file's contents.
    bool parse(const QByteArray &contents, QString *reason = nullptr);

    // Whether a path names a firmware file by its extension (any letter case).
    static bool hasFirmwareExtension(const QString &path);

    QString path() const { return m_path; }
    QString header() const { return m_header; }
    // The header as the page shows it: "<text>. <remark>. \nCRC: <CRC>", or
    // the header unchanged when it has fewer than three parts.
    QString description() const;
    QString firmwareName() const { return m_name; }
    QString crcText() const { return m_crc; }
    // The image to send: line 2, lower-cased, with its line end.
    QByteArray image() const { return m_image; }
    // The software version the image carries ("SWVER:" inside the program,
    // which the line holds as hexadecimal text); empty when it carries none.
    QString carriedVersion() const;
    bool isValid() const { return !m_image.isEmpty(); }

    // Whether a firmware name fits a drive whose software version text is
    // given: the version text names the firmware (letter case aside). An
    // empty name or version fits nothing.
    static bool fitsDrive(const QString &firmwareName, const QString &driveVersion);

private:
    QString m_path;
    QString m_header;
    QString m_name;
    QString m_crc;
    QByteArray m_image;
};
