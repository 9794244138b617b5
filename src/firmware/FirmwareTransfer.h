#pragma once

#include "dictionary/DriveTransfer.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// What a firmware transfer tells the one who started it. Reported on the
// protocol thread; the receiver passes it on to its own thread.
struct DownloadEvent
{
    enum class Kind {
        FirstReply, // the drive answered the first request: the download clock starts
        Progress,   // percent and bytes of the image sent
        Ended       // success, or a failure with its message
    };
    Kind kind = Kind::Progress;
    int percent = 0;
    qint64 bytesSent = 0;
    qint64 total = 0;
    bool success = false;
    // Failure text: one of the fixed texts of FirmwareTransfer (translated
    // when shown), or empty; detail is added untranslated (an abort code).
    const char *text = nullptr;
    QString detail;
};

// Base of the two ways an image reaches the drive's bootloader: the serial
// text dialogue and the segmented download through the program objects.
// Runs on the protocol thread as a DriveTransfer in receive state 4 (no
// frame spacing, no resends by Global's connection check); the
// DownloadConnectionChecker watches it for silence.
class FirmwareTransfer : public DriveTransfer, public std::enable_shared_from_this<FirmwareTransfer>
{
public:
    using Reporter = std::function<void(const DownloadEvent &)>;

    FirmwareTransfer(QByteArray image, Reporter reporter);

    int receiveState() const override { return 4; }

    // The step the transfer waits in; the numbers of the silence messages
    // (DownloadConnectionChecker::silenceMessage).
    int step() const { return m_step; }
    // Ends the transfer for good: nothing more is sent, replies are ignored.
    // Thread-safe.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    // The transfer has ended, successfully or not.
    bool hasEnded() const { return m_ended; }
    // Gives up after silence: the step becomes the end step. Thread-safe.
    virtual void giveUp() = 0;
    qint64 imageSize() const { return m_image.size(); }

    // The fixed texts of the transfers, in the "FirmwareDownload" context.
    static const char *const kFinished;
    static const char *const kVersionError;
    static const char *const kDataWrong;
    static const char *const kProgrammingError;
    static const char *const kRefused;
    static const char *const kTooShort;

protected:
    // Sends a request ms later on the protocol thread, unless the transfer
    // has ended or been cancelled meanwhile, or the receive state changed.
    // Replies that come while it is due are not the answer it waits for.
    void sendLater(int ms, Link &link, quint32 od, quint8 cmd, quint32 data);
    // The first reply starts the download clock.
    void noteReply();
    void reportProgress(int percent, qint64 bytesSent);
    // Ends the transfer (polling resumes) and reports the outcome.
    void end(Link &link, bool success, const char *text = nullptr, const QString &detail = QString());
    bool isWaiting() const { return m_waiting; }

    QByteArray m_image;
    Reporter m_report;
    std::atomic<int> m_step{0};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_ended{false};

private:
    bool m_firstReplySeen = false;
    bool m_waiting = false;
};

// The segmented download through the drive's program objects, the same over
// RS485 (serial frames) and CAN (SDO): read 0x1F56/1, stop the program and
// erase it through 0x1F51/1, write the image to 0x1F50/1 in segments of
// seven bytes, start the program.
//
// Steps: 0 waiting for the first reply, 1 for the answer to stop-program,
// 2 to erase, 3 sending segments, 4 waiting for the answer to the last
// segment, 5 to start-program, 6 ended (refused or silent).
//
// A reply moves the transfer on only when it names the object of the step
// (the protocol has already matched command and segment toggle to the last
// request); a duplicated or late acknowledgement never skips image bytes.
class ProgramDownload : public FirmwareTransfer
{
public:
    static constexpr quint32 kProgramData = 0x1F5001;
    static constexpr quint32 kProgramControl = 0x1F5101;
    static constexpr quint32 kProgramCrc = 0x1F5601;
    static constexpr quint32 kHardwareError = 0x06060000;

    // overSerial: the log names the steps as those of the serial link.
    ProgramDownload(QByteArray image, Reporter reporter, bool overSerial = false);

    void start(Link &link) override;
    void handleReply(const Reply &reply, Link &link) override;
    void giveUp() override { m_step = 6; }

private:
    void sendNextSegment(Link &link);
    void logStep(const char *step) const;
    bool m_overSerial;
    int m_pos = 0;
    int m_reportedPercent = -1;
};

// The serial bootloader's text dialogue (RS232): "hi", the jump into the
// bootloader through 0x2FFF00, the firmware name, erase, then the image in
// blocks of 4120 characters (206 chunks of 20), each confirmed with
// "programmed.", and "go".
//
// Steps: 1 waiting for "bootloader", 2 for "right", 3 for "erased
// successfully", 4 for "switch to block receive mode...", 5 for
// "programmed.", 6 for the answer to "go", 7 ended after a failure.
class BootloaderDialogue : public FirmwareTransfer
{
public:
    static constexpr int kChunkLength = 20;
    static constexpr int kChunksPerBlock = 206;
    static constexpr int kBlockLength = kChunkLength * kChunksPerBlock;
    static constexpr quint32 kRebootObject = 0x2FFF00;

    BootloaderDialogue(QByteArray image, QString firmwareName, Reporter reporter);

    bool takesRawBytes() const override { return true; }
    void start(Link &link) override;
    void handleReply(const Reply &reply, Link &link) override;
    void handleBytes(const QByteArray &bytes, Link &link) override;
    void giveUp() override { m_step = 7; }

    int blockCount() const { return m_image.size() / kBlockLength; }

private:
    void sendBlock(Link &link);

    QString m_name;
    QByteArray m_buffer;
    int m_block = 0;
};
