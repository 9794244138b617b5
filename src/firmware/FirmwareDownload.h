#pragma once

#include "FirmwareFile.h"
#include "FirmwareTransfer.h"

#include <QElapsedTimer>
#include <QObject>
#include <memory>

class DownloadConnectionChecker;
class PollingProtocol;
class SegmentedUpload;
class QTimer;

// One firmware download from start to the version check afterwards, for the
// page and for marlo-cli alike. Lives on the thread that uses it (GUI or the
// command's main thread); the transfer itself runs on the protocol thread.
//
//   readDriveVersion()  the drive's software version before anything is sent
//   start(file)          the transfer fitting Global's connection type:
//                        text dialogue (RS232) or segmented download (RS485, CAN)
//   stop()               ends it; the protocol returns to normal polling
//
// Every download ends with exactly one sigDownloadEnded: true only after the
// drive confirmed the last step ("Download Finished!"), false with a warning
// message otherwise. After a success the drive's version is read again and
// compared with the one the image carries.
class FirmwareDownload : public QObject
{
    Q_OBJECT
public:
    enum class MessageKind { Status, Warning, Info };

    explicit FirmwareDownload(PollingProtocol *protocol, QObject *parent = nullptr);
    ~FirmwareDownload() override;

    // The protocol serving Global's connection type.
    static PollingProtocol *protocolForConnection();

    // Starts the download of a checked file. False (with a warning message)
    // when the link is not open or something else is under way.
    bool start(const FirmwareFile &file);
    void stop();
    // Reads the drive's software version (0x100A00); sigDriveVersion follows.
    bool readDriveVersion();

    bool isBusy() const { return m_phase != Phase::Idle; }
    bool isDownloading() const { return m_phase == Phase::Downloading; }
    QString versionBefore() const { return m_versionBefore; }
    // The last version read got no answer at all (rather than a refusal).
    bool versionReadWasSilent() const { return m_versionReadSilent; }
    QString versionAfter() const { return m_versionAfter; }
    // For tests: the silence check's interval (2000 ms by default) and the
    // wait before the version is read again after a download (1000 ms).
    void setCheckInterval(int ms);
    void setVerifyDelay(int ms) { m_verifyDelayMs = ms; }

signals:
    // A line for the log: status ("Download Finished!"), warning (a failure;
    // the bar turns red) or information. Texts are translated.
    void sigMessage(FirmwareDownload::MessageKind kind, QString text);
    void sigProgress(int percent);
    // Bytes of the image sent, its size, the rate in bytes per second and
    // the seconds left at that rate (negative while unknown).
    void sigRate(qint64 bytesSent, qint64 total, double bytesPerSecond, double secondsLeft);
    // Milliseconds since the drive's first answer.
    void updateDownloadTime(qint64 ms);
    // The version read by readDriveVersion (ok false: no answer).
    void sigDriveVersion(QString version, bool ok);
    void sigDownloadEnded(bool success);
    // All done, including the version check after a successful download:
    // success is true when the drive confirmed the download and, where the
    // image names its version, now reports it.
    void sigFinished(bool success);

private:
    enum class Phase { Idle, ReadingVersion, Downloading, Verifying };

    void dealEvent(const DownloadEvent &event);
    void dealTransferFinished();
    void dealGiveUp();
    void endDownload(bool success);
    void verifyVersion();
    void dealVersionRead(bool ok, const QString &version);
    void emitMessage(MessageKind kind, const char *text, const QString &detail = QString());
    void resumePolling();

    PollingProtocol *m_protocol;
    DownloadConnectionChecker *m_checker;
    QTimer *m_clockTimer;
    QElapsedTimer m_clock;
    Phase m_phase = Phase::Idle;
    std::shared_ptr<FirmwareTransfer> m_transfer;
    std::shared_ptr<SegmentedUpload> m_versionRead;
    QString m_expectedVersion;
    QString m_versionBefore;
    QString m_versionAfter;
    int m_verifyDelayMs = 1000;
    bool m_versionReadSilent = false;
    int m_connectionType = 0;
};

Q_DECLARE_METATYPE(FirmwareDownload::MessageKind)
