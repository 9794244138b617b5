/*
 * Shows ModbusList's rows in a read-only five-column table and saves the same rows as CSV. m_rows
 * holds what fill() last loaded, so the file matches the table, and a dictionary load or a
 * language switch reloads both.
 */
#include "ModBusTable.h"

#include "ReadOnlyDelegate.h"
#include "dictionary/Global.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

ModBusTable::ModBusTable(QWidget *parent) : MyWidget(parent)
{
    setObjectName(QStringLiteral("ModBusTable"));
    // Starts with zero rows and five columns; fill() adds the rows.
    m_model = new QStandardItemModel(0, 5, this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ReadOnlyDelegate(m_view));
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section{background:#F0F0F0;color: black;}"));
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->setDefaultSectionSize(23);
    m_view->setFont(QFont(QStringLiteral("Microsoft Yahei"), 11));
    // The widths follow the column order ModBus, Index, Name, ATTR, Type.
    const int widths[] = {70, 65, 180, 75, 100};
    for (int c = 0; c < 5; ++c)
        m_view->setColumnWidth(c, widths[c]);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("pushButtonSaveCsv"));
    connect(m_save, &QPushButton::clicked, this, &ModBusTable::on_pushButtonSaveCsv_clicked);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    // A database switch brings other objects.
    connect(Global::getInstance(), &Global::sigDictionaryLoaded, this, &ModBusTable::fill);
    // Must come after m_model, m_view and m_save are created, since it uses all three; it also
    // performs the first fill().
    changeLanguage();
    setMinimumSize(540, 400);
    resize(560, 632);
}

void ModBusTable::fill()
{
    // The model is emptied and rebuilt each time, so a second call leaves no duplicate rows.
    m_rows = ModbusList::rowsOfDictionary();
    m_model->removeRows(0, m_model->rowCount());
    for (const ModbusList::Row &r : qAsConst(m_rows)) {
        m_model->appendRow({new QStandardItem(r.address), new QStandardItem(r.key), new QStandardItem(r.name),
                            new QStandardItem(r.attribute), new QStandardItem(r.dataType)});
    }
}

void ModBusTable::changeLanguage()
{
    m_model->setHorizontalHeaderLabels({tr("ModBus"), tr("Index"), tr("Name"), tr("ATTR"), tr("Type")});
    m_save->setText(tr("Save as CSV..."));
    // The names change language; the rows and the scroll position stay.
    const int scroll = m_view->verticalScrollBar()->value();
    fill();
    m_view->verticalScrollBar()->setValue(scroll);
}

bool ModBusTable::saveCsv(const QString &path, QString *error) const
{
    return ModbusList::saveCsv(m_rows, path, error);
}

void ModBusTable::on_pushButtonSaveCsv_clicked()
{
    Global *g = Global::getInstance();
    // A modal dialog is no silent drive.
    const bool watching = g->connectTimer && g->connectTimer->isActive();
    g->stopConnectCheck();
    const QString path = QFileDialog::getSaveFileName(this, tr("Save the Modbus List"), QStringLiteral("ModbusList.csv"),
                                                      tr("CSV files (*.csv)"));
    if (watching)
        g->startConnectCheck();
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // ".csv" is appended unless the name already ends in it, in any case: "list" becomes
    // "list.csv", while "List.CSV" is kept.
    if (!saveCsv(path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".csv"), &error))
        QMessageBox::warning(this, tr("Error"), tr("The list was not saved: %1").arg(error));
}
