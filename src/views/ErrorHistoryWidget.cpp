/*
 * The error history page: a table of ErrorHistoryData's rows that is refreshed when a polling
 * cycle completes. Values from MySubject::updateData go through dealReceiveData, which converts
 * each into its object's default unit with Global before it is stored in the data. The 64 history
 * objects are polled only while the page is visible, and the Copy button puts the rows as
 * tab-separated text on the clipboard.
 */
#include "ErrorHistoryWidget.h"

#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ErrorHistoryWidget::ErrorHistoryWidget(QWidget *parent) : MyWidget(parent)
{
    setObjectName(QStringLiteral("ErrorHistoryWidget"));
    m_table = new QTableWidget(ErrorHistoryData::kRows, ErrorHistoryData::kColumns, this);
    m_table->setObjectName(QStringLiteral("tableErrorHistory"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_copy = new QPushButton(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_copy, 0, Qt::AlignRight);
    setMinimumSize(500, 270);
    resize(720, 300);
    // Every history object, entry by entry, so each cycle ends with the time of the last entry.
    m_polled.setObjects(ErrorHistoryData::objects());
    connect(MySubject::getInstance(), &MySubject::updateData, this, &ErrorHistoryWidget::dealReceiveData);
    // The text is built at click time, from the rows of the last completed cycle.
    connect(m_copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(reportText()); });
    changeLanguage();
    // Creates the cell items at once, so the table shows empty rows before any reads come in.
    showRows();
}

ErrorHistoryWidget::~ErrorHistoryWidget()
{
    // MySubject outlives the page, so its connection is removed explicitly.
    disconnect(MySubject::getInstance(), nullptr, this, nullptr);
}

QStringList ErrorHistoryWidget::headers() const
{
    return {tr("Code"), tr("DC V"), tr("RPM"), tr("Ap"), tr("°C"), tr("Operation Mode"), tr("PWM State"), tr("Time Min")};
}

void ErrorHistoryWidget::changeLanguage()
{
    m_table->setHorizontalHeaderLabels(headers());
    m_copy->setText(tr("Copy"));
}

void ErrorHistoryWidget::dealReceiveData(uint od, QString strData, bool isReadSuccess)
{
    Global *g = Global::getInstance();
    // Values count only while Global's datChecked is set and the read succeeded.
    if (!g->datChecked || !isReadSuccess)
        return;
    int row = 0, column = 0;
    // Objects outside the history are dropped before any unit conversion.
    if (!ErrorHistoryData::position(od, &row, &column))
        return;
    // In the object's default unit: volts, amperes, degrees, minutes.
    const QString text = g->getDisplayValue(od, g->getDefaultUnit(od), strData);
    // If the conversion gives empty text the raw value is stored instead; the table is redrawn
    // only when this value completed a cycle.
    if (m_data.setValue(od, text.isEmpty() ? strData : text))
        showRows();
}

void ErrorHistoryWidget::showRows()
{
    const QList<QStringList> rows = m_data.rows();
    // Items are created on first use, and a text is set only when it differs, so unchanged cells
    // are not repainted.
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            QTableWidgetItem *item = m_table->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                m_table->setItem(r, c, item);
            }
            if (item->text() != rows.at(r).at(c))
                item->setText(rows.at(r).at(c));
        }
    }
}

QString ErrorHistoryWidget::reportText() const
{
    // The headers are translated at the time of the call, like the table's own.
    return m_data.toText(headers());
}

void ErrorHistoryWidget::showEvent(QShowEvent *event)
{
    MyWidget::showEvent(event);
    // Paired with deactivate in hideEvent, so polling stops while the page is hidden.
    m_polled.activate();
}

void ErrorHistoryWidget::hideEvent(QHideEvent *event)
{
    MyWidget::hideEvent(event);
    m_polled.deactivate();
}
