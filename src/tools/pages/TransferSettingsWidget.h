/*
 * Declares the settings transfer page and its two sides. ReadSettingsWidget loads a CDO list,
 * holds a BackupPlan and a SequenceRun for reading the drive, and saves the result as a CDI file.
 * WriteSettingsWidget loads a CDI file into a RestorePlan and runs compare and write sequences
 * through its own SequenceRun. Each side reports every StepOutcome and the end of a run to private
 * handlers, and keeps a full and a failed-rows table model. TransferSettingsWidget holds both
 * sides in a tab widget and is reached only through getInstance.
 */
#pragma once

#include "ObjectSequence.h"
#include "ParameterFiles.h"
#include "TransferPlans.h"

#include <QWidget>
#include <memory>

// Forward declarations are enough here because every widget and model member below is held by
// pointer.
class MyProgressBar;
class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

// Reads the objects of a CDO file from the drive and saves them as a CDI file.
class ReadSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ReadSettingsWidget(QWidget *parent = nullptr);

    // The steps behind the buttons, without file dialogs.
    bool loadCdoFile(const QString &path);
    bool saveCdiFile(const QString &path);
    bool isReading() const;
    // Returns the full model m_model, not m_failedModel, whatever the fail-only check box shows.
    QStandardItemModel *tableModel() const { return m_model; }
    QString resultText() const;

public slots:
    void changeLanguage();
    void on_pushButtonOpenFile_clicked();
    void on_pushButtonReadFromDriver_clicked();
    void on_pushButtonSave_clicked();
    void on_pushButtonStop_clicked();
    void on_checkBoxFailOnly_clicked(bool checked);

private:
    void dealOutcome(const StepOutcome &outcome);
    void dealFinished(bool complete, const QString &reason);
    void setBusy(bool busy);
    void fillNames();

    QPushButton *m_open, *m_read, *m_save, *m_stop;
    QCheckBox *m_failOnly;
    MyProgressBar *m_progress;
    QLabel *m_label;
    QTableView *m_table;
    QStandardItemModel *m_model, *m_failedModel;
    CdoList m_cdo;
    // Owned by the widget and null until a plan is assigned.
    std::unique_ptr<BackupPlan> m_plan;
    SequenceRun m_run;
    int m_state = 0; // 0 idle, 1 reading, 2 finished
};

// Loads a CDI file, compares it with the drive, writes its values (all, or
// only those that differ) and checks each by the value read back.
class WriteSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WriteSettingsWidget(QWidget *parent = nullptr);

    bool loadCdiFile(const QString &path);
    bool isWriting() const;
    QStandardItemModel *tableModel() const { return m_model; }
    // Non-owning pointer into m_plan; null while the widget holds no plan.
    const RestorePlan *plan() const { return m_plan.get(); }
    QString resultText() const;

    // ColumnCount is the last enumerator, so it equals the number of columns before it, eight.
    enum Column { ColIndex, ColName, ColSource, ColCheck, ColResult, ColUnit, ColFileShown, ColDriveShown, ColumnCount };

public slots:
    void changeLanguage();
    void on_pushButtonCompare_clicked();
    void on_pushButtonWrite2Driver_clicked();
    void on_pushButtonRetry_clicked();
    void on_pushButtonSaveEEPROM_clicked();
    void on_pushButtonReboot_clicked();
    void on_pushButtonOpenFile_clicked();
    void on_pushButtonStop_clicked();
    void on_checkBoxFailOnly_clicked(bool checked);

private:
    enum class Phase { Idle, Comparing, Writing };
    bool checkReady();
    void startWrite(const QList<SequenceStep> &steps);
    void dealOutcome(const StepOutcome &outcome);
    void dealFinished(bool complete, const QString &reason);
    void showRow(int row);
    void setBusy(bool busy);
    void fillNames();
    void rebuildFailed();

    QPushButton *m_open, *m_compare, *m_write, *m_retry, *m_eeprom, *m_reboot, *m_stop;
    QCheckBox *m_onlyChanged, *m_failOnly;
    MyProgressBar *m_progress;
    QLabel *m_label;
    QTableView *m_table;
    QStandardItemModel *m_model, *m_failedModel;
    std::unique_ptr<RestorePlan> m_plan;
    SequenceRun m_run;
    Phase m_phase = Phase::Idle;
};

// The settings transfer page: writing (tab 0) and reading (tab 1).
class TransferSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    // The constructor is private, so callers can obtain the page only through this function.
    static TransferSettingsWidget *getInstance();

    WriteSettingsWidget *writeSide() const { return m_write; }
    ReadSettingsWidget *readSide() const { return m_read; }
    int currentTabIndex() const;

public slots:
    void setCurrentTabIndex(int index);
    void changeLanguage();

private:
    explicit TransferSettingsWidget(QWidget *parent = nullptr);

    QTabWidget *m_tabs;
    WriteSettingsWidget *m_write;
    ReadSettingsWidget *m_read;
};
