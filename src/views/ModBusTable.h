#pragma once

#include "ModbusList.h"
#include "views/MyWidget.h"

class QPushButton;
class QStandardItemModel;
class QTableView;

// The "ModBus List" page: every object of the parameter database that has a
// Modbus address, in the database's order, with its index, name, access and
// type; the list can be saved as CSV. It follows a database switch.
class ModBusTable : public MyWidget
{
    Q_OBJECT
public:
    explicit ModBusTable(QWidget *parent = nullptr);

    QStandardItemModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    bool saveCsv(const QString &path, QString *error = nullptr) const;

public slots:
    void changeLanguage() override;
    void fill();
    void on_pushButtonSaveCsv_clicked();

private:
    QList<ModbusList::Row> m_rows;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QPushButton *m_save = nullptr;
};
