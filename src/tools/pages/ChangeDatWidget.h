#pragma once

#include "DatFileList.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// Lets the user pick the parameter database by hand. A database picked here
// stops the main window from choosing one by the drive's software version
// until the program ends.
class ChangeDatWidget : public QWidget
{
    Q_OBJECT
public:
    static ChangeDatWidget *getInstance();
    // For tests: a page of its own on a settings file and program folder.
    ChangeDatWidget(const QString &settingsFile, const QString &appDir, QWidget *parent = nullptr);

    QComboBox *fileBox() const { return m_files; }
    // Selects a listed file (or adds it); false when it does not exist.
    bool selectFile(const QString &path);

signals:
    void sigChangeDat(QString strDatFilePath);

public slots:
    void changeLanguage();
    // The main window switched the database: show it.
    void changeDat(QString strDatFilePath);
    void on_pushButtonAddFile_clicked();
    void on_pushButtonOK_clicked();

private:
    void refresh();

    DatFileList m_list;
    QLabel *m_current, *m_note;
    QComboBox *m_files;
    QPushButton *m_add, *m_ok;
};
