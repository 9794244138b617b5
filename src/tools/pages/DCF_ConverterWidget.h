#pragma once

#include "DcfModel.h"
#include "ObjectSequence.h"

#include <QWidget>
#include <memory>

class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QLabel;

// Turns a CDO list and the values read from the drive into a DCF file.
class DCF_ConverterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DCF_ConverterWidget(QWidget *parent = nullptr);

    // The steps behind the buttons, without file dialogs.
    bool loadCdoFile(const QString &path);
    // Adds ".DCF" when the path lacks it; returns the path written, empty on failure.
    QString saveDcfFile(const QString &path);
    bool isReading() const { return m_run.isRunning(); }
    bool isReadComplete() const { return m_readComplete; }
    QStandardItemModel *tableModel() const { return m_model; }

public slots:
    void on_pushButtonOpenFile_clicked();
    void on_pushButtonReadFromDriver_clicked();
    void on_pushButtonSave_clicked();
    void changeLanguage();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void dealOutcome(const StepOutcome &outcome);
    void dealFinished(bool complete, const QString &reason);

    QPushButton *m_open, *m_read, *m_save;
    QProgressBar *m_progress;
    QLabel *m_label;
    QTableView *m_table;
    QStandardItemModel *m_model;
    std::unique_ptr<DcfModel> m_dcf;
    QList<int> m_stepRows; // table row of each read step
    SequenceRun m_run;
    bool m_readComplete = false;
};

// The converter's version.
class DcfAboutWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DcfAboutWidget(QWidget *parent = nullptr);
};
