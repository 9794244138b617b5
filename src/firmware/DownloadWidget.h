#pragma once

#include "FirmwareDownload.h"
#include "FirmwareFile.h"
#include "views/MyWidget.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
struct PageRegistration;

// One download panel: the firmware file, what the drive runs, the progress
// and the log of a download over one kind of link. The three panels differ
// in their link and their hints only.
class DownloadPanel : public MyWidget
{
    Q_OBJECT
public:
    enum class Link { RS232, RS485, CAN };

    ~DownloadPanel() override;
    Link link() const { return m_link; }
    FirmwareDownload &download() { return *m_download; }

public slots:
    void changeLanguage() override;
    void on_pushButtonLoadFile_clicked();
    void on_pushButtonDownLoad_clicked();
    void onUpdateDownloadTime(qlonglong time);
    void dealDownloadError();
    void dealReceiveData(uint od, QString strData);
    void showMsg(QString title, QString message);
    void loadFirmwareFile();
    void dealCommunication();

protected:
    DownloadPanel(Link link, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void parseFile(const QString &path);
    void dealMessage(FirmwareDownload::MessageKind kind, const QString &text);
    void dealDriveVersion(const QString &version, bool ok);
    void dealRate(qint64 sent, qint64 total, double rate, double secondsLeft);
    void dealEnded();
    void setRunning(bool running);

    Link m_link;
    FirmwareDownload *m_download;
    FirmwareFile m_file;
    QString m_filePath;
    QGroupBox *m_group;
    QLineEdit *m_pathEdit;
    QTextEdit *m_infoBox;
    QPushButton *m_loadButton;
    QPushButton *m_downloadButton;
    QLabel *m_versionLabel;
    QLineEdit *m_versionEdit;
    QLabel *m_crcLabel;
    QLineEdit *m_crcEdit;
    QProgressBar *m_progress;
    QLabel *m_timeLabel;
    QLabel *m_rateLabel;
    QTextEdit *m_log;
    QLabel *m_note;
    QLabel *m_hint;
};

class RS232_DownloadWidget : public DownloadPanel
{
    Q_OBJECT
public:
    explicit RS232_DownloadWidget(QWidget *parent = nullptr) : DownloadPanel(Link::RS232, parent) {}
};

class RS485DownloadWidget : public DownloadPanel
{
    Q_OBJECT
public:
    explicit RS485DownloadWidget(QWidget *parent = nullptr) : DownloadPanel(Link::RS485, parent) {}
};

class CANDownloadWidget : public DownloadPanel
{
    Q_OBJECT
public:
    explicit CANDownloadWidget(QWidget *parent = nullptr) : DownloadPanel(Link::CAN, parent) {}
};

// The firmware page: the panel of the current connection type, replaced
// when the connection type changes (not while a download runs).
class DownloadWidget : public MyWidget
{
    Q_OBJECT
public:
    explicit DownloadWidget(QWidget *parent = nullptr);
    DownloadPanel *panel() const { return m_panel; }

    static DownloadPanel::Link linkFor(int connectionType);

public slots:
    void changeLanguage() override;
    void setDownloadWidget();

private:
    DownloadPanel *m_panel = nullptr;
};

// The page's entry for the main window (load-firmware action).
PageRegistration firmwarePage();
