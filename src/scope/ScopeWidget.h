#pragma once

#include "ScopeAcquisition.h"
#include "views/MyWidget.h"

#include <QPointer>
#include <QVector>

class MyColorComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class ScopePlotWidget;

// The oscilloscope page: the recording set-up, four channel rows, the plot
// with its cursors, readings and statistics between the X cursors, and the
// file, copy and export buttons. Recording runs in ScopeAcquisition; this
// page shows and edits it. A recording opened from a file is shown in
// import mode (acquisition locked) until the user switches back.
class ScopeWidget : public MyWidget
{
    Q_OBJECT
public:
    explicit ScopeWidget(QWidget *parent = nullptr);
    ~ScopeWidget() override;

    // The recording shown (the last one made, or the file opened).
    const ScopeRecording &shownRecording() const { return m_shown; }
    // A channel's shown samples in its unit.
    const QVector<double> &shownValues(int channel) const { return m_values[channel]; }
    ScopePlotWidget *plot() const { return m_plot; }
    ScopeAcquisition *acquisition() { return &m_acquisition; }
    bool isImportMode() const { return m_importMode; }
    // Readings of the cursors and statistics as the labels show them.
    QString cursorText(const QString &name) const;
    QString statisticsText(int channel, int column) const;

    // The file operations behind the buttons, without dialogs; false with
    // lastError() set when they fail (what was shown stays).
    bool saveFile(const QString &path);
    bool openFile(const QString &path);
    bool exportCsv(const QString &path);
    bool exportPng(const QString &path);
    void copyToClipboard();
    // The shown recording becomes the faint reference curve; or a file's.
    void keepAsReference();
    bool referenceFromFile(const QString &path);
    void clearReference();
    void leaveImportMode();
    QString lastError() const { return m_lastError; }

    // The recording's set-up as the page's fields say.
    ScopeSetup setupFromFields() const;
    // Shows a recording (converted once per channel in its unit).
    void showRecording(const ScopeRecording &recording);

signals:
    void sigShowDictionary(uint od, int lineNum, QString strWindowName);
    void sigScopeFileOpen(bool isOpen);

public slots:
    void changeLanguage() override;
    // An object chosen in the dictionary browser for channel lineNum (1-4)
    // or, with lineNum 5, as the trigger source; calls meant for another
    // window (strODWindowName not "ScopeWidget") are ignored.
    void addOD(uint od, int lineNum, const QString &strODWindowName);

private slots:
    void on_pushButtonStart_clicked();
    void on_pushButtonReread_clicked();
    void on_comboBoxSampleMode_currentIndexChanged(int index);
    void on_pushButtonSave_clicked();
    void on_pushButtonOpenFile_clicked();
    void on_pushButtonCopy_clicked();
    void dealSampleAdded(int channel, double raw);
    void dealRecordingFinished();
    void dealStopped(const QString &error);
    void updateInfo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void retranslate();
    void fillObjectCombos();
    void loadUnits(QComboBox *units, quint32 od);
    quint32 comboOd(const QComboBox *combo) const;
    void selectOd(QComboBox *combo, quint32 od);
    void applySetupToFields(const ScopeSetup &setup);
    void setRunning(bool running, bool reread);
    void setImportMode(bool import);
    void convertChannel(int channel);
    void plotChannel(int channel);
    void updateTimeAxis();
    void updateEdgeButton();
    void showReference();
    int sampleIndexOf(double key) const;
    QString keyText(double key) const;
    QString startDirectory() const;
    void rememberDirectory(const QString &file);

    ScopeAcquisition m_acquisition;
    ScopeRecording m_shown;
    QVector<double> m_values[kScopeChannels];
    ScopeRecording m_reference;
    bool m_importMode = false;
    bool m_running = false;
    bool m_stoppedBefore = false;
    double m_keyPerSample = 1;  // time axis key of one sample
    double m_usPerKey = 0;      // microseconds of one key (0: keys count samples)
    quint32 m_triggerMode = 1;
    QString m_lastError;

    ScopePlotWidget *m_plot = nullptr;
    QComboBox *m_mode = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_reread = nullptr;
    QCheckBox *m_single = nullptr;
    QWidget *m_driverSettings = nullptr;
    QLineEdit *m_sampleTime = nullptr;
    QLabel *m_sampleTimeLabel = nullptr;
    QLineEdit *m_samples = nullptr;
    QComboBox *m_comparison = nullptr;
    QCheckBox *m_triggerEnabled = nullptr;
    QComboBox *m_triggerSource = nullptr;
    QLineEdit *m_level = nullptr;
    QComboBox *m_levelUnit = nullptr;
    QLineEdit *m_offset = nullptr;
    QPushButton *m_edge = nullptr;
    QCheckBox *m_maskEnabled = nullptr;
    QLineEdit *m_mask = nullptr;
    QWidget *m_channelRows = nullptr;
    QCheckBox *m_channelBox[kScopeChannels] = {};
    QComboBox *m_channelOd[kScopeChannels] = {};
    QPushButton *m_dictionary[kScopeChannels + 1] = {};
    QComboBox *m_unit[kScopeChannels] = {};
    MyColorComboBox *m_color[kScopeChannels] = {};
    QCheckBox *m_visible[kScopeChannels] = {};
    QLineEdit *m_scale[kScopeChannels] = {};
    QLineEdit *m_offsetY[kScopeChannels] = {};
    QPushButton *m_fit[kScopeChannels] = {};
    QPushButton *m_cursorButton[4] = {};
    QLabel *m_x1 = nullptr, *m_x2 = nullptr, *m_dx = nullptr, *m_fx = nullptr;
    QTableWidget *m_stats = nullptr;
    QLabel *m_importNotice = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_save = nullptr, *m_open = nullptr, *m_copy = nullptr, *m_csv = nullptr, *m_png = nullptr;
    QPushButton *m_refKeep = nullptr, *m_refOpen = nullptr, *m_refClear = nullptr;
    QList<QLabel *> m_captions; // labels retranslated by retranslate()
    QTimer *m_replotTimer = nullptr;
};
