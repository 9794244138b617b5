/*
 * Counts silent timer ticks while a firmware download runs. Starting resets the count and Global's
 * replySeen flag and starts the timer, and each tick consumes that flag. Ticks in between emit
 * sigResend, and after kSilentChecks silent ticks in a row the checker stops and emits sigGiveUp.
 * silenceMessage() separately maps a link type and download step to the untranslated text shown
 * when that step went silent.
 */
#include "DownloadConnectionChecker.h"

#include "dictionary/Global.h"

#include <QCoreApplication>
#include <QTimer>

DownloadConnectionChecker::DownloadConnectionChecker(QObject *parent) : QObject(parent)
{
    m_checkTimer = new QTimer(this);
    m_checkTimer->setInterval(kIntervalMs);
    connect(m_checkTimer, &QTimer::timeout, this, &DownloadConnectionChecker::checkDownloadConnection);
}

void DownloadConnectionChecker::setInterval(int ms)
{
    m_checkTimer->setInterval(ms);
}

bool DownloadConnectionChecker::isChecking() const
{
    return m_checkTimer->isActive();
}

void DownloadConnectionChecker::startDownloadConnectCheck()
{
    m_noReplyCount = 0;
    // Cleared here so that a reply from before the download cannot count as an answer on the first
    // tick.
    Global::getInstance()->replySeen = false;
    m_checkTimer->start();
}

void DownloadConnectionChecker::stopDownloadConnectCheck()
{
    m_checkTimer->stop();
    m_noReplyCount = 0;
}

void DownloadConnectionChecker::checkDownloadConnection()
{
    Global *g = Global::getInstance();
    // Any connect state other than 1 stops the check without emitting either signal.
    if (g->connectState != 1) {
        stopDownloadConnectCheck();
        return;
    }
    // exchange reads and clears the flag in one step, so a reply arriving between a read and a
    // separate clear is not lost.
    if (g->replySeen.exchange(false)) {
        m_noReplyCount = 0;
        return;
    }
    // With kSilentChecks at 3, the first and second silent ticks in a row resend and the third
    // gives up.
    if (++m_noReplyCount < kSilentChecks) {
        emit sigResend();
        return;
    }
    stopDownloadConnectCheck();
    emit sigGiveUp();
}

const char *DownloadConnectionChecker::silenceMessage(int connectionType, int step)
{
    // QT_TRANSLATE_NOOP only marks a literal for translation and returns it unchanged.
    if (connectionType == 0) {
        switch (step) {
        case 1: return QT_TRANSLATE_NOOP("FirmwareDownload", "Shake hands with no response! Please Check Connection!");
        case 2: return QT_TRANSLATE_NOOP("FirmwareDownload", "Firmware not match!");
        case 3: return QT_TRANSLATE_NOOP("FirmwareDownload", "Erase with no response! Please Check Connection!");
        case 4: return QT_TRANSLATE_NOOP("FirmwareDownload", "Write command with no response! Please Check Connection!");
        case 5: return QT_TRANSLATE_NOOP("FirmwareDownload", "Programming overtime! Please Check Connection!");
        default: return "";
        }
    }
    switch (step) {
    case 0:
    case 5:
    case 6:
        return "";
    case 1: return QT_TRANSLATE_NOOP("FirmwareDownload", "Bootloader with no response! Please Check Connection!");
    case 2: return QT_TRANSLATE_NOOP("FirmwareDownload", "Erase with no response! Please Check Connection!");
    case 3: return QT_TRANSLATE_NOOP("FirmwareDownload", "Downloading with no response! Please Check Connection!");
    case 4: return QT_TRANSLATE_NOOP("FirmwareDownload", "Download finished but no response! Please Check Connection!");
    default: return QT_TRANSLATE_NOOP("FirmwareDownload", "Unknown error during download! Please Check Connection!");
    }
}
