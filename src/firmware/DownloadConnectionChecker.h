#pragma once

#include <QObject>

class QTimer;

// Watches a firmware download for silence. Every interval (2000 ms) it looks
// at Global's replySeen flag: a reply since the last look clears the count;
// the first two silent looks in a row ask for the last frame again
// (sigResend), the third gives up (sigGiveUp). It stops by itself when the
// link is no longer open.
class DownloadConnectionChecker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 2000;
    static constexpr int kSilentChecks = 3;

    explicit DownloadConnectionChecker(QObject *parent = nullptr);

    // The interval between looks; 2000 ms unless a test needs it shorter.
    void setInterval(int ms);
    bool isChecking() const;

    // The text of a download that went silent in a step, by link: 0 RS232
    // text dialogue, 1 RS485, 2 to 4 CAN. Empty where the step has none.
    // Untranslated (context "FirmwareDownload").
    static const char *silenceMessage(int connectionType, int step);

signals:
    void sigResend();
    void sigGiveUp();

public slots:
    void startDownloadConnectCheck();
    void stopDownloadConnectCheck();
    void checkDownloadConnection();

private:
    QTimer *m_checkTimer = nullptr;
    int m_noReplyCount = 0;
};
