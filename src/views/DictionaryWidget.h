#pragma once

#include "DictionarySearch.h"
#include "PolledObjects.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTextEdit;
class MyLineEdit;
class UnitComboBox;

// The object dictionary browser: every object of the loaded parameter
// database, searched as the user types (index, name in either language,
// Modbus address), with the selected object's definition (type, access,
// range, units and their formulas, Modbus address, help text) and its live
// value in a unit of choice. In Browse mode the value can be written; in
// Pick mode the browser chooses an object for a requester (a double-click
// or Return in the list, or choose()). Only the shown object is polled, and
// only while the browser is visible; nothing is written except by Return
// or the Write button on a value the user typed.
class DictionaryWidget : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Browse, Pick };
    explicit DictionaryWidget(Mode mode = Mode::Browse, QWidget *parent = nullptr);
    ~DictionaryWidget() override;

    Mode mode() const { return m_mode; }
    quint32 currentOD() const { return m_od; }
    // Selects, scrolls to and shows an object; false when it is not in the dictionary.
    bool showObject(quint32 od);
    int rowOf(quint32 od) const;
    bool isRowShown(int row) const;

    QLineEdit *searchField() const { return m_search; }
    QTableView *objectList() const { return m_list; }
    MyLineEdit *valueEditor() const { return m_value; }
    UnitComboBox *unitBox() const { return m_unit; }
    QPushButton *writeButton() const { return m_write; }
    QLabel *messageLabel() const { return m_message; }
    QString detailText() const;

signals:
    // Pick mode: the user chose the shown object.
    void objectChosen(quint32 od);

public slots:
    // Rebuilds the list from the dictionary (language change, database switch).
    void reload();
    void changeLanguage();
    // Moves to the next object matching the search text, wrapping round.
    void findNext();
    // Pick mode: chooses the shown object.
    void choose();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildList();
    void applyFilter(const QString &text);
    void selectRow(int row);
    void showRow(int row);
    void showDefinition();
    void showValue(const QString &rawText);
    void writeValue();
    void dealRecvData(uint od, const QString &strData, bool isReadSuccess);
    void retranslate();

    Mode m_mode;
    quint32 m_od = 0;
    DictionarySearch m_searchIndex;
    PolledObjects m_polled;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_find = nullptr;
    QLabel *m_details = nullptr;
    QTextEdit *m_comment = nullptr;
    QLabel *m_valueLabel = nullptr;
    MyLineEdit *m_value = nullptr;
    UnitComboBox *m_unit = nullptr;
    QPushButton *m_write = nullptr;
    QPushButton *m_choose = nullptr;
    QLabel *m_message = nullptr;
    QString m_lastRaw; // last value received for the shown object
};
