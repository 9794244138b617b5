/*
 * Takes firmware in by two paths, the object interface (control and imageReceived) and the serial
 * text dialogue, and both end in install, which keeps the image, its CRC and its version and
 * writes it to the output file when one is configured. The text dialogue is a state machine: "hi"
 * leads to the name check, then the commands e, w and go, and w switches to taking one
 * fixed-length block ended by CR. Blocks that pass the checks build up in m_textImage until "go"
 * installs them.
 */
#include "FirmwareReceiver.h"

#include "ObjectStore.h"

#include <QFile>
#include <QTextStream>

FirmwareReceiver::FirmwareReceiver(const QString &expectedName, bool rejectFirmware, const QString &outFile)
    : m_expectedName(expectedName), m_reject(rejectFirmware), m_outFile(outFile)
{
}

quint32 FirmwareReceiver::crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // Reflected CRC-32 with polynomial 0xEDB88320, initial value all ones and a final
        // inversion, the common zlib form.
        crc ^= static_cast<quint8>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray FirmwareReceiver::versionIn(const QByteArray &image)
{
    static const QByteArray marker = QByteArrayLiteral("SWVER:");
    // The image is hex text; the marker is searched in the decoded bytes, not in the text.
    const QByteArray program = QByteArray::fromHex(image.trimmed());
    const int at = program.indexOf(marker);
    if (at < 0)
        return {};
    const int start = at + marker.size();
    const int end = program.indexOf('\0', start);
    // Without a NUL the version runs to the end of the program; it is capped at 64 bytes either
    // way.
    return program.mid(start, end < 0 ? -1 : end - start).left(64);
}

QByteArray FirmwareReceiver::takeInstalledVersion()
{
    const QByteArray version = m_installedVersion;
    m_installedVersion.clear();
    // Taking the version also clears the new-image flag, so both report only once per install.
    m_newImage = false;
    return version;
}

quint32 FirmwareReceiver::control(quint8 value)
{
    switch (value) {
    case 0:
        m_state = ProgramState::Stopped;
        return Abort::None;
    case 1:
        m_state = ProgramState::Running;
        return Abort::None;
    case 3:
        // With rejection configured only erase fails; stop and start still succeed, and values
        // other than 0, 1 and 3 are invalid.
        if (m_reject)
            return Abort::HardwareFault;
        m_state = ProgramState::Erased;
        return Abort::None;
    default:
        return Abort::InvalidValue;
    }
}

void FirmwareReceiver::install(const QByteArray &image)
{
    m_image = image;
    m_crc = crc32(image);
    ++m_count;
    m_newImage = true;
    m_installedVersion = versionIn(image);
    // A failed write is only reported on stderr; the image, CRC and count are already updated.
    if (!m_outFile.isEmpty()) {
        QFile f(m_outFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(image);
        else
            QTextStream(stderr) << "marlo-drive-sim: cannot write " << m_outFile << "\n";
    }
}

quint32 FirmwareReceiver::imageReceived(const QByteArray &image)
{
    if (m_reject)
        return Abort::HardwareFault;
    install(image);
    return Abort::None;
}

void FirmwareReceiver::enterBootloader()
{
    m_textState = TextState::WaitHello;
    m_line.clear();
    m_block.clear();
    m_textImage.clear();
}

QByteArray FirmwareReceiver::textInput(const QByteArray &bytes, bool *leave)
{
    QByteArray out;
    for (char ch : bytes) {
        if (m_textState == TextState::Block) {
            if (ch == '\r') {
                out += handleBlock();
            } else if (m_block.size() <= kBlockLength) {
                m_block.append(ch);
            }
            continue;
        }
        if (ch == '\r') {
            out += handleLine(m_line.trimmed(), leave);
            m_line.clear();
            // After "go" the remaining bytes are dropped; leave may be null, in which case the
            // loop goes on.
            if (leave && *leave)
                return out;
        } else if (ch != '\n' && m_line.size() < 256) {
            m_line.append(ch);
        }
    }
    return out;
}

QByteArray FirmwareReceiver::handleLine(const QByteArray &line, bool *leave)
{
    // "hi" restarts the dialogue from any state reached here.
    if (line == "hi") {
        m_textState = TextState::WaitName;
        return QByteArrayLiteral("bootloader\r\n");
    }
    switch (m_textState) {
    case TextState::WaitHello:
    case TextState::Block:
        return {};
    case TextState::WaitName:
        if (QString::fromLatin1(line) != m_expectedName)
            return {}; // another drive's firmware: no answer
        m_textState = TextState::Command;
        return QByteArrayLiteral("right\r\n");
    case TextState::Command:
        if (line == "e") {
            m_textImage.clear();
            return QByteArrayLiteral("erased successfully\r\n");
        }
        if (line == "w") {
            m_textState = TextState::Block;
            m_block.clear();
            return QByteArrayLiteral("switch to block receive mode...\r\n");
        }
        if (line == "go") {
            // Installs whatever blocks have built up since the last "e", even none.
            install(m_textImage);
            m_state = ProgramState::Running;
            m_textState = TextState::WaitHello;
            if (leave)
                *leave = true;
            return QByteArrayLiteral("0\r\n");
        }
        return {};
    }
    return {};
}

QByteArray FirmwareReceiver::handleBlock()
{
    m_textState = TextState::Command;
    // A block passes only when rejection is off, it is exactly kBlockLength long and every
    // character is printable and not an upper-case letter; a failed block is dropped, but the
    // dialogue returns to commands either way.
    bool ok = !m_reject && m_block.size() == kBlockLength;
    // The image travels as lower-case printable text; anything else was damaged on the line.
    for (int i = 0; ok && i < m_block.size(); ++i) {
        const auto c = static_cast<unsigned char>(m_block.at(i));
        ok = c >= 0x20 && c < 0x7F && !(c >= 'A' && c <= 'Z');
    }
    const QByteArray block = m_block;
    m_block.clear();
    if (!ok)
        return QByteArrayLiteral("wrong data\r\n");
    m_textImage.append(block);
    return QByteArrayLiteral("programmed.\r\n");
}
