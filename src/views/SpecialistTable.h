#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QTableView>

class QSettings;
class QStandardItemModel;
class MyLineEdit;
class UnitComboBox;
class ReadOnlyDelegate;

// A parameter table: one row per drive object with its key, name, live value
// and unit. The objects come from the table file named after the table; the
// values are polled while the table is shown; Return in a value cell writes
// what the user typed there. A value cell tells when its text is not the
// drive's value: a refused read or write, or a closed link.
class SpecialistTable : public QTableView
{
    Q_OBJECT
public:
    explicit SpecialistTable(const QString &tableName, QWidget *parent = nullptr);
    ~SpecialistTable() override;

    QString tableName() const { return m_tableName; }
    QStandardItemModel *tableModel() const { return m_model; }
    QStringList keyList() const { return m_keyList; }
    QList<quint32> readOnlyODs() const { return m_readOnlyODs; }
    QList<quint32> writableODs() const { return m_writableODs; }
    MyLineEdit *valueEditor(int row) const;
    UnitComboBox *unitBox(int row) const;

    // Folder of the per-installation copies of the table files.
    static QString temporaryDir();
    // The table file a table reads: its copy in the temporary folder when it
    // exists, else the one in "./sys/".
    static QString tableFilePath(const QString &tableName);
    // Writes the table's rows to its copy in the temporary folder.
    bool saveTableFile() const;
    // Writes a table file listing the object keys into the temporary folder;
    // the file is replaced only once it has been written whole.
    // chosenUnits, row by row, are the units the rows show (empty: the default).
    static bool writeTableFile(const QString &tableName, const QStringList &objectKeys,
                               const QStringList &chosenUnits = QStringList());

    // The table's part of a project file: group "<table name>Table", one key
    // per row ("0", "1", ...) holding "<object key>,<unit>".
    void saveToProject(QSettings &file) const;
    // Makes the rows and units of such a group the table's copy in the
    // temporary folder, so that the table opens with them.
    static bool restoreFromProject(QSettings &file, const QString &group);

signals:
    void sigShowDictionary(uint od, int lineNum, QString strWindowName);

public slots:
    void changeLanguage();
    void updateTableColor();
    // Removes the current row (the context menu's "Delete Row").
    void deleteCurrentRow();
    // Lets the user choose an object and adds it below the current row (the
    // context menu's "Add Row"); an object the table has already becomes current.
    void chooseAndAddRow();
    void insertObject(quint32 od, int afterRow);
    // Opens the object dictionary browser on the current row's object (the
    // context menu's "Help"); returns its window, null without a current row.
    QWidget *showHelp();

private slots:
    void dealReceiveData(uint od, QString strData, bool isReadSuccess);
    void on_operModeClicked();
    void showContextMenu(QPoint pos);
    void addOD(uint od, int lineNum, QString strODWindowName);
    void updateTable();
    void dealWriteRefused(uint od, const QString &text, const QString &reason);
    void markValuesStale();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void readTableFile();
    void addRow(int row, quint32 od, const QString &chosenUnit = QString());
    static QString unitGroup(const QString &tableName);
    quint32 odOfRow(int row) const;
    // The rows showing an object. Looked up for every value the drive
    // sends, so kept in a table that any change of the model's rows clears.
    const QVector<int> &rowsOfOd(quint32 od) const;
    int rowOfEditor(const QWidget *editor) const;
    void writeRow(int row);
    void showValue(int row, const QString &value);
    void connectReceiver(bool on);
    MyLineEdit *makeValueEditor(int row);

    QString m_tableName;
    QStandardItemModel *m_model = nullptr;
    mutable QHash<quint32, QVector<int>> m_rowsOfOd;
    mutable bool m_rowsOfOdValid = false;
    ReadOnlyDelegate *m_readOnlyDelegate = nullptr;
    QStringList m_keyList;
    QList<quint32> m_readOnlyODs;
    QList<quint32> m_writableODs;
    bool m_registered = false;
    bool m_openModeListOnShow = false; // the mode editor was entered by a click
    QList<quint32> m_registeredReadOnly;
    QList<quint32> m_registeredWritable;
};
