#include "SpecialistTable.h"

#include "MyLineEdit.h"
#include "MyWidget.h"
#include "OperComboBox.h"
#include "ReadOnlyDelegate.h"
#include "UnitComboBox.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"
#include "dictionary/ValueConversion.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTimer>

namespace {
constexpr quint32 kOperationModeOD = 0x606000;
constexpr int kRowHeight = 23;
const char kPlainEditorStyle[] = "background:none; border:0px";
const char kFocusedEditorStyle[] = "background:#0078D7; border:0px; color:white;";
const char kReadOnlyEditorStyle[] = "background:#A0A0A4; border:0px";
const char kOddRowEditorStyle[] = "background:#E9E7E3; border:0px";
const char kCurrentCellStyle[] = "border-style: outset; border-width: 2px; border-color:#0078D7;";
enum Column { ColIndex = 0, ColName = 1, ColValue = 2, ColUnit = 3 };
} // namespace

SpecialistTable::SpecialistTable(const QString &tableName, QWidget *parent)
    : QTableView(parent), m_tableName(tableName)
{
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({tr("Index"), tr("Name"), tr("Value"), tr("Unit")});
    setModel(m_model);
    m_readOnlyDelegate = new ReadOnlyDelegate(this);

    setFont(QFont(QStringLiteral("Microsoft Yahei"), 11));
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section{background:#F0F0F0;color: black;}"));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    // 65 pixels, or what six hex digits need in the table's font.
    setColumnWidth(ColIndex, qMax(65, fontMetrics().horizontalAdvance(QStringLiteral("DDDDDD")) + 12));
    setColumnWidth(ColName, 180);
    setColumnWidth(ColUnit, 85);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{width:10px;background:#F0F0F0;margin:0px;}"
        "QScrollBar::handle:vertical{background:#C0C0C0;min-height:20px;border-radius:4px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SpecialistTable::showContextMenu);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateTableColor(); });

    readTableFile();
    connectReceiver(true);
}

SpecialistTable::~SpecialistTable()
{
    // Nothing reaches the table while its widgets are taken down, and a table
    // deleted while shown is no longer polled.
    connectReceiver(false);
    disconnect(selectionModel(), nullptr, this, nullptr);
    // The cell editors live in the viewport, so look at every descendant.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    if (m_registered) {
        MySpinLockGuard guard(Global::getInstance()->m_spinLock);
        MyWidget::removeReadODs(m_registeredReadOnly);
        MyWidget::removeReadODs(m_registeredWritable, true);
    }
}

QString SpecialistTable::temporaryDir()
{
    // Beside "./sys/", in the working directory, like every other file of the tool.
    return QDir::current().absoluteFilePath(QStringLiteral("Temporary"));
}

QString SpecialistTable::tableFilePath(const QString &tableName)
{
    const QString copy = temporaryDir() + QLatin1Char('/') + tableName + QStringLiteral(".ini");
    if (QFile::exists(copy))
        return copy;
    return QStringLiteral("./sys/") + tableName + QStringLiteral(".ini");
}

void SpecialistTable::readTableFile()
{
    const QString path = tableFilePath(m_tableName);
    // The file's line count minus the group line and the final line: a file
    // whose last line ends with a line feed is read whole.
    const int keys = MyWidget::lineCount(path) - 2;
    QSettings file(path, QSettings::IniFormat);
    for (int i = 1; i <= keys; ++i) {
        const QString key = file.value(m_tableName + QLatin1Char('/') + QString::number(i)).toString();
        if (key.isEmpty())
            continue;
        const quint32 od = hexTextToUInt(key);
        addRow(m_model->rowCount(), od);
        m_keyList.append(key.toUpper());
        (Global::getInstance()->isReadOnly(od) ? m_readOnlyODs : m_writableODs).append(od);
    }
    if (keys <= 0)
        qWarning() << "table file" << path << "lists no objects";
}

void SpecialistTable::addRow(int row, quint32 od)
{
    Global *g = Global::getInstance();
    m_model->insertRow(row);
    auto *indexItem = new QStandardItem(g->getODKey(od).isEmpty() ? QString::number(od, 16).toUpper().rightJustified(6, QLatin1Char('0'))
                                                                  : g->getODKey(od));
    auto *nameItem = new QStandardItem(g->getODName(od));
    indexItem->setEditable(false);
    nameItem->setEditable(false);
    nameItem->setToolTip(g->getODComment(od));
    m_model->setItem(row, ColIndex, indexItem);
    m_model->setItem(row, ColName, nameItem);
    m_model->setItem(row, ColValue, new QStandardItem);
    m_model->setItem(row, ColUnit, new QStandardItem);

    MyLineEdit *value = makeValueEditor(row);
    auto *unit = new UnitComboBox(this);
    unit->addItems(g->getUnitList(od));
    unit->setCurrentText(g->getDefaultUnit(od));
    unit->setStyleSheet(QLatin1String(kPlainEditorStyle));
    unit->setFont(font());
    setIndexWidget(m_model->index(row, ColUnit), unit);
    connect(unit, &UnitComboBox::getFocus, this, [unit] { unit->setStyleSheet(QLatin1String(kFocusedEditorStyle)); });
    connect(unit, &UnitComboBox::lostFocus, this, [unit] { unit->setStyleSheet(QLatin1String(kPlainEditorStyle)); });
    connect(unit, &UnitComboBox::sig_hidPopup, this, &SpecialistTable::updateTableColor);
    connect(unit, &QComboBox::currentTextChanged, this, [this, unit](const QString &newUnit) {
        const int r = rowOfEditor(unit);
        if (r < 0)
            return;
        const quint32 rowOd = odOfRow(r);
        if (MyLineEdit *editor = valueEditor(r))
            editor->setText(Global::getInstance()->getDisplayValue(rowOd, newUnit, Global::getInstance()->getCurrentValue(rowOd)));
    });

    if (g->isReadOnly(od)) {
        value->setReadOnly(true);
        setItemDelegateForRow(row, m_readOnlyDelegate);
    }
    updateTableColor();
    resizeRowsToContents();
}

MyLineEdit *SpecialistTable::makeValueEditor(int row)
{
    auto *value = new MyLineEdit(this);
    value->setStyleSheet(QLatin1String(kPlainEditorStyle));
    value->setFont(font());
    setIndexWidget(m_model->index(row, ColValue), value);
    connect(value, &MyLineEdit::getFocus, this, [this, value] {
        value->setStyleSheet(QLatin1String(kFocusedEditorStyle));
        const int r = rowOfEditor(value);
        if (r >= 0 && odOfRow(r) == kOperationModeOD)
            on_operModeClicked();
    });
    connect(value, &MyLineEdit::lostFocus, this, [value] { value->setStyleSheet(QLatin1String(kPlainEditorStyle)); });
    connect(value, &QLineEdit::returnPressed, this, [this, value] {
        const int r = rowOfEditor(value);
        if (r >= 0)
            writeRow(r);
    });
    connect(value, &QWidget::customContextMenuRequested, this, [this, value](const QPoint &p) {
        value->setFocus();
        showContextMenu(value->mapTo(this, p));
    });
    return value;
}

MyLineEdit *SpecialistTable::valueEditor(int row) const
{
    return qobject_cast<MyLineEdit *>(indexWidget(m_model->index(row, ColValue)));
}

UnitComboBox *SpecialistTable::unitBox(int row) const
{
    return qobject_cast<UnitComboBox *>(indexWidget(m_model->index(row, ColUnit)));
}

quint32 SpecialistTable::odOfRow(int row) const
{
    const QStandardItem *item = m_model->item(row, ColIndex);
    return item ? hexTextToUInt(item->text()) : 0;
}

int SpecialistTable::rowOfEditor(const QWidget *editor) const
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (indexWidget(m_model->index(r, ColValue)) == editor || indexWidget(m_model->index(r, ColUnit)) == editor)
            return r;
    }
    return -1;
}

void SpecialistTable::writeRow(int row)
{
    MyLineEdit *value = valueEditor(row);
    UnitComboBox *unit = unitBox(row);
    if (!value || !unit || value->isReadOnly())
        return;
    Global::getInstance()->insertWriteOD(odOfRow(row), value->text(), unit->currentText());
}

void SpecialistTable::connectReceiver(bool on)
{
    if (on)
        connect(MySubject::getInstance(), &MySubject::updateData, this, &SpecialistTable::dealReceiveData,
                Qt::UniqueConnection);
    else
        disconnect(MySubject::getInstance(), &MySubject::updateData, this, &SpecialistTable::dealReceiveData);
}

void SpecialistTable::dealReceiveData(uint od, QString strData, bool isReadSuccess)
{
    Global *g = Global::getInstance();
    // Until the drive's model is known the dictionary may still change, and
    // during an upload from the drive's recorder values are not table values.
    if (!g->datChecked)
        return;
    if (g->commState == 3 && g->driverScopeState != DriverScopeState::ReadWrite)
        return;
    // A refused read carries the abort-code text instead of a value.
    const bool failed = !isReadSuccess;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (odOfRow(row) != od)
            continue;
        MyLineEdit *value = valueEditor(row);
        if (od == kOperationModeOD && !value)
            value = makeValueEditor(row);
        if (!value)
            continue;
        QPalette palette = value->palette();
        palette.setColor(QPalette::Text, failed ? Qt::red : Qt::black);
        value->setPalette(palette);
        if (failed)
            continue;
        if (value->hasFocus() && !value->isReadOnly())
            continue; // never overwrite what the user is typing
        showValue(row, strData);
    }
}

void SpecialistTable::showValue(int row, const QString &value)
{
    MyLineEdit *editor = valueEditor(row);
    UnitComboBox *unit = unitBox(row);
    if (editor && unit)
        editor->setText(Global::getInstance()->getDisplayValue(odOfRow(row), unit->currentText(), value));
}

void SpecialistTable::on_operModeClicked()
{
    int row = -1;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (odOfRow(r) == kOperationModeOD)
            row = r;
    }
    if (row < 0)
        return;
    const QModelIndex cell = m_model->index(row, ColValue);
    const QString current = valueEditor(row) ? valueEditor(row)->text() : QString();
    auto *combo = new OperComboBox(this);
    combo->setStyleSheet(QLatin1String(kPlainEditorStyle));
    int match = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (OperComboBox::modeNumber(combo->itemText(i)) == current.trimmed())
            match = i;
    }
    combo->setCurrentIndex(match);
    if (match < 0)
        combo->setEditText(current);
    // Replacing the cell widget deletes the old editor; do it after the focus
    // handler that got us here has returned.
    QTimer::singleShot(0, this, [this, cell, combo] {
        setIndexWidget(cell, combo);
        combo->setFocus();
    });

    const auto choose = [this, cell, combo](const QString &text, const char *path) {
        qDebug() << path;
        const QString number = OperComboBox::modeNumber(text);
        QTimer::singleShot(0, this, [this, cell, number, combo] {
            if (indexWidget(cell) != combo)
                return;
            MyLineEdit *editor = makeValueEditor(cell.row());
            editor->setText(number);
            setFocus();
        });
        Global::getInstance()->insertWriteOD(kOperationModeOD, number, QStringLiteral("DEC"));
    };
    connect(combo, QOverload<int>::of(&QComboBox::activated), this,
            [combo, choose](int index) { choose(combo->itemText(index), "----activated------"); });
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this,
            [combo, choose] { choose(combo->currentText(), "----returnPressed------"); });
}

void SpecialistTable::showContextMenu(QPoint pos)
{
    QMenu menu(tr("Context menu"), this);
    QAction *add = menu.addAction(tr("Add Row"));
    QAction *remove = menu.addAction(tr("Delete Row"));
    QAction *help = menu.addAction(tr("Help"));
    // Both open the object dictionary browser, which this build does not have.
    add->setEnabled(false);
    help->setEnabled(false);
    remove->setEnabled(currentIndex().isValid());
    if (auto *editor = qobject_cast<QLineEdit *>(sender())) {
        menu.addSeparator();
        QMenu *standard = editor->createStandardContextMenu();
        standard->setParent(&menu, standard->windowFlags());
        for (QAction *a : standard->actions())
            menu.addAction(a);
    }
    QAction *chosen = menu.exec(viewport()->mapToGlobal(pos));
    if (chosen == remove)
        deleteCurrentRow();
}

void SpecialistTable::deleteCurrentRow()
{
    const int row = currentIndex().row();
    if (row < 0)
        return;
    m_model->removeRow(row);
    updateTable();
    updateTableColor();
}

void SpecialistTable::addOD(uint od, int lineNum, QString strODWindowName)
{
    if (strODWindowName != windowTitle())
        return;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (odOfRow(r) == od) {
            setCurrentIndex(m_model->index(r, ColIndex));
            return;
        }
    }
    const int row = qBound(0, lineNum + 1, m_model->rowCount());
    addRow(row, od);
    setCurrentIndex(m_model->index(row, ColIndex));
    updateTable();
}

void SpecialistTable::updateTable()
{
    connectReceiver(false);
    m_keyList.clear();
    m_readOnlyODs.clear();
    m_writableODs.clear();
    Global *g = Global::getInstance();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QString key = m_model->item(r, ColIndex)->text().toUpper();
        m_keyList.append(key);
        const quint32 od = hexTextToUInt(key);
        (g->isReadOnly(od) ? m_readOnlyODs : m_writableODs).append(od);
    }
    connectReceiver(true);
    // Rows added or deleted while shown are polled (or no longer) at once.
    if (m_registered) {
        MyWidget::removeReadODs(m_registeredReadOnly);
        MyWidget::removeReadODs(m_registeredWritable, true);
        m_registeredReadOnly = m_readOnlyODs;
        m_registeredWritable = m_writableODs;
        MyWidget::addReadODs(m_registeredReadOnly);
        MyWidget::addReadODs(m_registeredWritable, true);
        m_registered = true;
    }
}

void SpecialistTable::updateTableColor()
{
    Global *g = Global::getInstance();
    const int current = currentIndex().row();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const bool readOnly = g->isReadOnly(odOfRow(r));
        QString editorStyle;
        QBrush itemBrush;
        if (readOnly) {
            editorStyle = QLatin1String(kReadOnlyEditorStyle);
            itemBrush = QBrush(Qt::gray);
        } else if (r % 2) {
            editorStyle = QLatin1String(kOddRowEditorStyle);
            itemBrush = QBrush(QColor(QStringLiteral("#E9E7E3")));
        } else {
            editorStyle = QStringLiteral("border:0px");
            itemBrush = QBrush(Qt::transparent);
        }
        m_model->item(r, ColIndex)->setBackground(itemBrush);
        m_model->item(r, ColName)->setBackground(itemBrush);
        // A style sheet is set only when it changes: each set restyles the
        // editor, and this runs for every row added and every editor hidden.
        if (MyLineEdit *value = valueEditor(r)) {
            const QString style = !readOnly && r == current ? editorStyle + QStringLiteral("; ") + QLatin1String(kCurrentCellStyle)
                                                            : editorStyle;
            if (!value->hasFocus() && value->styleSheet() != style)
                value->setStyleSheet(style);
        }
        if (UnitComboBox *unit = unitBox(r)) {
            if (!unit->hasFocus() && unit->styleSheet() != editorStyle)
                unit->setStyleSheet(editorStyle);
        }
    }
}

void SpecialistTable::changeLanguage()
{
    m_model->setHorizontalHeaderLabels({tr("Index"), tr("Name"), tr("Value"), tr("Unit")});
    Global *g = Global::getInstance();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const quint32 od = odOfRow(r);
        m_model->item(r, ColName)->setText(g->getODName(od));
        m_model->item(r, ColName)->setToolTip(g->getODComment(od));
    }
}

bool SpecialistTable::saveTableFile() const
{
    QStringList keys;
    for (int r = 0; r < m_model->rowCount(); ++r)
        keys << m_model->item(r, ColIndex)->text();
    return writeTableFile(m_tableName, keys);
}

bool SpecialistTable::writeTableFile(const QString &tableName, const QStringList &objectKeys)
{
    if (!QDir().mkpath(temporaryDir()))
        return false;
    QString text = QLatin1Char('[') + tableName + QStringLiteral("]\n");
    for (int i = 0; i < objectKeys.size(); ++i)
        text += QStringLiteral("%1=%2\n").arg(i + 1).arg(objectKeys.at(i));
    QSaveFile file(temporaryDir() + QLatin1Char('/') + tableName + QStringLiteral(".ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qWarning() << "cannot write the table file" << file.fileName() << ":" << file.errorString();
        return false;
    }
    return true;
}

void SpecialistTable::closeEvent(QCloseEvent *event)
{
    saveTableFile();
    QTableView::closeEvent(event);
}

bool SpecialistTable::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        const int row = currentIndex().row();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0
            && odOfRow(row) != kOperationModeOD) {
            MyLineEdit *value = valueEditor(row);
            if (value && !value->isReadOnly() && !value->hasFocus()) {
                value->setFocus();
                return true;
            }
        }
    }
    return QTableView::event(e);
}

void SpecialistTable::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_registered)
        return;
    Global *g = Global::getInstance();
    {
        MySpinLockGuard guard(g->m_spinLock);
        // The next poll reads the table's first object.
        if (!g->m_readODList.isEmpty())
            g->readIndex = g->m_readODList.size() - 1;
        m_registeredReadOnly = m_readOnlyODs;
        m_registeredWritable = m_writableODs;
        MyWidget::addReadODs(m_registeredReadOnly);
        MyWidget::addReadODs(m_registeredWritable, true);
    }
    m_registered = true;
    qDebug() << "SpecialistTable::showEvent: append success!" << m_tableName;
}

void SpecialistTable::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    if (!m_registered)
        return;
    Global *g = Global::getInstance();
    {
        MySpinLockGuard guard(g->m_spinLock);
        MyWidget::removeReadODs(m_registeredReadOnly);
        MyWidget::removeReadODs(m_registeredWritable, true);
        for (quint32 od : m_registeredReadOnly + m_registeredWritable)
            g->m_readOnceODList.removeOne(od);
    }
    m_registered = false;
    qDebug() << "SpecialistTable::hideEvent remove success!";
}
