#pragma once

#include <QByteArray>
#include <QString>

// Receives firmware the two ways the drive accepts it and keeps the last
// complete image: through the program-control / program-data objects
// (0x1F51/1, 0x1F50/1; CRC in 0x1F56/1), and through the serial text
// bootloader dialogue.
class FirmwareReceiver
{
public:
    enum class ProgramState { Running, Stopped, Erased };

    FirmwareReceiver(const QString &expectedName, bool rejectFirmware, const QString &outFile);

    // Program control: 0 stop, 1 start, 3 erase. Returns an abort code or 0.
    quint32 control(quint8 value);
    // A complete image arrived by segmented download.
    quint32 imageReceived(const QByteArray &image);

    ProgramState programState() const { return m_state; }
    QByteArray image() const { return m_image; }
    quint32 crc() const { return m_crc; }
    int imagesReceived() const { return m_count; }
    QString expectedName() const { return m_expectedName; }
    bool rejects() const { return m_reject; }

    static quint32 crc32(const QByteArray &data);

    // The software version an image carries: the image line is the program
    // in hexadecimal text, and the program holds "SWVER:" followed by the
    // version text up to a NUL byte. Empty when the image carries none.
    static QByteArray versionIn(const QByteArray &image);
    // The version of an image installed since the program last started;
    // empty when none was installed or it carries none. Clears it.
    QByteArray takeInstalledVersion();
    // An image has been installed that the next start of the program runs.
    bool hasNewImage() const { return m_newImage; }

    // ---- Text bootloader ---------------------------------------------------
    // Starts the dialogue anew (the bootloader was entered).
    void enterBootloader();
    // Feeds received characters; returns the bootloader's answer (maybe
    // empty); *leave is set when "go" starts the new program.
    QByteArray textInput(const QByteArray &bytes, bool *leave);

    static constexpr int kChunksPerBlock = 206;
    static constexpr int kChunkLength = 20;
    static constexpr int kBlockLength = kChunksPerBlock * kChunkLength;

private:
    enum class TextState { WaitHello, WaitName, Command, Block };
    QByteArray handleLine(const QByteArray &line, bool *leave);
    QByteArray handleBlock();
    void install(const QByteArray &image);

    QString m_expectedName;
    bool m_reject = false;
    QString m_outFile;
    ProgramState m_state = ProgramState::Running;
    QByteArray m_image;
    quint32 m_crc = 0;
    int m_count = 0;
    bool m_newImage = false;
    QByteArray m_installedVersion;

    TextState m_textState = TextState::WaitHello;
    QByteArray m_line;
    QByteArray m_block;
    QByteArray m_textImage;
};
