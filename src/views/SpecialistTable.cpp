/*
 * Shows dictionary objects as a four-column table read from a table file, with a MyLineEdit and a
 * UnitComboBox placed in each row's cells by setIndexWidget. Replies from MySubject reach rows
 * through the cached rowsOfOd and are shown in each row's unit. Return writes only typed values
 * through Global::insertWriteOD, and sigWriteRefused and sigLinkDown mark cells. While shown,
 * read-only objects sit in Global's main polling list and writable ones in the second. showEvent,
 * hideEvent, updateTable and the destructor add and remove these snapshots.
 */
#include "SpecialistTable.h"

#include "LinkStateWatch.h"
#include "MyLineEdit.h"
#include "MyWidget.h"
#include "DictionaryWidget.h"
#include "ObjectPicker.h"
#include "OperComboBox.h"
#include "ReadOnlyDelegate.h"
#include "UnitComboBox.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"
#include "dictionary/ValueConversion.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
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
#include <QVBoxLayout>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr quint32 kOperationModeOD = 0x606000;
// Used as both the default and the minimum row height, so rows never get shorter than the editors.
constexpr int kRowHeight = 23;
constexpr int kRefusalTipDelayMs = 300;
constexpr int kRefusalTipShowMs = 8000;
const char kPlainEditorStyle[] = "background:none; border:0px";
const char kFocusedEditorStyle[] = "background:#0078D7; border:0px; color:white;";
// A focused cell whose text was refused: the text stays for correcting.
const char kRefusedEditorStyle[] = "background:#FFD8D8; border:0px; color:#C00000;";
const char kReadOnlyEditorStyle[] = "background:#A0A0A4; border:0px";
const char kOddRowEditorStyle[] = "background:#E9E7E3; border:0px";
const char kCurrentCellStyle[] = "border-style: outset; border-width: 2px; border-color:#0078D7;";
// Columns of the model; the Value and Unit cells hold editor widgets set with setIndexWidget.
enum Column { ColIndex = 0, ColName = 1, ColValue = 2, ColUnit = 3 };
// The object of a row, kept on its index item: every polled reply looks it up.
constexpr int kOdRole = Qt::UserRole + 1;
} // namespace

SpecialistTable::SpecialistTable(const QString &tableName, QWidget *parent)
    : QTableView(parent), m_tableName(tableName)
{
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({tr("Index"), tr("Name"), tr("Value"), tr("Unit")});
    setModel(m_model);
    // Any model change, data changes included, drops the cached rows of each od; rowsOfOd rebuilds
    // the cache on its next call.
    const auto forgetRows = [this] { m_rowsOfOdValid = false; };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, forgetRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, forgetRows);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, forgetRows);
    connect(m_model, &QAbstractItemModel::modelReset, this, forgetRows);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, forgetRows);
    connect(m_model, &QAbstractItemModel::dataChanged, this, forgetRows);
    // One delegate without an editor, shared by every read-only row.
    m_readOnlyDelegate = new ReadOnlyDelegate(this);

    setFont(QFont(QStringLiteral("Microsoft Yahei"), 11));
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section{background:#F0F0F0;color: black;}"));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Index, Name and Unit keep fixed widths; Value takes the remaining space.
    horizontalHeader()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    // 65 pixels, or what six hex digits need in the table's font.
    setColumnWidth(ColIndex, qMax(65, fontMetrics().horizontalAdvance(QStringLiteral("DDDDDD")) + 12));
    setColumnWidth(ColName, 180);
    setColumnWidth(ColUnit, 85);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving to a cell, or clicking a selected one, opens editing.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{width:10px;background:#F0F0F0;margin:0px;}"
        "QScrollBar::handle:vertical{background:#C0C0C0;min-height:20px;border-radius:4px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SpecialistTable::showContextMenu);
    // The frame of the current editable row follows the current row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateTableColor(); });

    readTableFile();
    connectReceiver(true);
    connect(Global::getInstance(), &Global::sigWriteRefused, this, &SpecialistTable::dealWriteRefused);
    // A closed link greys every cell that shows a value.
    connect(LinkStateWatch::instance(), &LinkStateWatch::sigLinkDown, this, &SpecialistTable::markValuesStale);
}

SpecialistTable::~SpecialistTable()
{
    // Nothing reaches the table while its widgets are taken down, and a table
    // deleted while shown is no longer polled.
    connectReceiver(false);
    // Otherwise currentRowChanged could still call updateTableColor while the rows are taken down.
    disconnect(selectionModel(), nullptr, this, nullptr);
    // The cell editors live in the viewport, so look at every descendant.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // Exactly the snapshots added in showEvent or updateTable are removed: the main list holds the
    // read-only objects and the second list the writable ones.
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
    // Example for "RPDO1": <working dir>/Temporary/RPDO1.ini if it exists, else ./sys/RPDO1.ini. A
    // saved copy wins over the shipped file.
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
    // Example: a group line and two key lines, each ended by a line feed, make three line feeds.
    // lineCount then gives 4 and keys 2. Keys absent from the group read as empty and are skipped.
    for (int i = 1; i <= keys; ++i) {
        const QString key = file.value(m_tableName + QLatin1Char('/') + QString::number(i)).toString();
        if (key.isEmpty())
            continue;
        // The key text is converted with hexTextToUInt. Units are percent-decoded back to UTF-8,
        // the inverse of writeTableFile.
        const quint32 od = hexTextToUInt(key);
        const QByteArray unit = file.value(unitGroup(m_tableName) + QLatin1Char('/') + QString::number(i)).toString().toLatin1();
        addRow(m_model->rowCount(), od, QString::fromUtf8(QByteArray::fromPercentEncoding(unit)));
        m_keyList.append(key.toUpper());
        (Global::getInstance()->isReadOnly(od) ? m_readOnlyODs : m_writableODs).append(od);
    }
    if (keys <= 0)
        qWarning() << "table file" << path << "lists no objects";
}

void SpecialistTable::addRow(int row, quint32 od, const QString &chosenUnit)
{
    Global *g = Global::getInstance();
    m_model->insertRow(row);
    // The index shows the dictionary key. When that is empty it shows the od as six upper-case hex
    // digits: 0x1A00 gives "001A00".
    auto *indexItem = new QStandardItem(g->getODKey(od).isEmpty() ? QString::number(od, 16).toUpper().rightJustified(6, QLatin1Char('0'))
                                                                  : g->getODKey(od));
    auto *nameItem = new QStandardItem(g->getODName(od));
    // Stored on the index item, so odOfRow still works after rows move.
    indexItem->setData(od, kOdRole);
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
    // A remembered unit is used only while the object still offers it; otherwise the default unit
    // is chosen.
    unit->setCurrentText(!chosenUnit.isEmpty() && unit->findText(chosenUnit) >= 0 ? chosenUnit : g->getDefaultUnit(od));
    unit->setStyleSheet(QLatin1String(kPlainEditorStyle));
    unit->setFont(font());
    setIndexWidget(m_model->index(row, ColUnit), unit);
    connect(unit, &UnitComboBox::getFocus, this, [unit] { unit->setStyleSheet(QLatin1String(kFocusedEditorStyle)); });
    connect(unit, &UnitComboBox::lostFocus, this, [unit] { unit->setStyleSheet(QLatin1String(kPlainEditorStyle)); });
    connect(unit, &UnitComboBox::sig_hidPopup, this, &SpecialistTable::updateTableColor);
    connect(unit, &QComboBox::currentTextChanged, this, [this, unit](const QString &newUnit) {
        // The row is looked up when the unit changes rather than captured, since inserts and
        // deletes above shift it. A box no longer in the table gives -1.
        const int r = rowOfEditor(unit);
        if (r < 0)
            return;
        const quint32 rowOd = odOfRow(r);
        // The value is recomputed in the new unit from Global's current value of the object,
        // without a read from the drive.
        if (MyLineEdit *editor = valueEditor(r))
            editor->setText(Global::getInstance()->getDisplayValue(rowOd, newUnit, Global::getInstance()->getCurrentValue(rowOd)));
    });

    // Read-only rows get a read-only editor and the delegate without an editor, so neither the
    // widget nor the cell can be edited.
    if (g->isReadOnly(od)) {
        value->setReadOnly(true);
        setItemDelegateForRow(row, m_readOnlyDelegate);
    }
    updateTableColor();
    resizeRowsToContents();
}

// Makes the line edit of a row's value cell. It is called by addRow, by dealReceiveData, and when
// on_operModeClicked gives the cell back after a choice.
MyLineEdit *SpecialistTable::makeValueEditor(int row)
{
    auto *value = new MyLineEdit(this);
    value->setCellStyleSheet(QLatin1String(kPlainEditorStyle));
    value->setFont(font());
    // The operation-mode cell opens its editor when it gets the focus: only a
    // click gives it the focus, never the window becoming active.
    if (odOfRow(row) == kOperationModeOD)
        value->setFocusPolicy(Qt::ClickFocus);
    setIndexWidget(m_model->index(row, ColValue), value);
    connect(value, &MyLineEdit::getFocus, this, [this, value] {
        // A focused cell whose write was refused keeps the refused colours.
        value->setCellStyleSheet(QLatin1String(value->valueState() == ValueState::WriteRefused ? kRefusedEditorStyle
                                                                                                 : kFocusedEditorStyle));
        const int r = rowOfEditor(value);
        if (r >= 0 && odOfRow(r) == kOperationModeOD) {
            // Only a mouse focus makes on_operModeClicked open the list.
            m_openModeListOnShow = value->lastFocusReason() == Qt::MouseFocusReason;
            on_operModeClicked();
        }
    });
    connect(value, &MyLineEdit::lostFocus, this, [value] { value->setCellStyleSheet(QLatin1String(kPlainEditorStyle)); });
    // textEdited comes only from user edits, never from setText, so a polled value does not clear
    // the mark.
    connect(value, &QLineEdit::textEdited, this, [value] {
        // Typing again takes the refusal back.
        if (valueStateOf(value) == ValueState::WriteRefused) {
            showValueState(value, ValueState::Live);
            value->setCellStyleSheet(QLatin1String(kFocusedEditorStyle));
        }
    });
    // Return writes the row the editor is in at that moment.
    connect(value, &QLineEdit::returnPressed, this, [this, value] {
        const int r = rowOfEditor(value);
        if (r >= 0)
            writeRow(r);
    });
    connect(value, &QWidget::customContextMenuRequested, this, [this, value](const QPoint &p) {
        value->setFocus();
        // The point is mapped from editor to table coordinates for showContextMenu.
        showContextMenu(value->mapTo(this, p));
    });
    return value;
}

MyLineEdit *SpecialistTable::valueEditor(int row) const
{
    // Null when the cell holds no MyLineEdit, as while the operation-mode combo box is in the
    // cell.
    return qobject_cast<MyLineEdit *>(indexWidget(m_model->index(row, ColValue)));
}

UnitComboBox *SpecialistTable::unitBox(int row) const
{
    return qobject_cast<UnitComboBox *>(indexWidget(m_model->index(row, ColUnit)));
}

quint32 SpecialistTable::odOfRow(int row) const
{
    const QStandardItem *item = m_model->item(row, ColIndex);
    // 0 for a row with no index item.
    return item ? item->data(kOdRole).toUInt() : 0;
}

const QVector<int> &SpecialistTable::rowsOfOd(quint32 od) const
{
    // m_rowsOfOd is rebuilt from every row at once; an od listed in two rows maps to both.
    if (!m_rowsOfOdValid) {
        m_rowsOfOd.clear();
        for (int r = 0; r < m_model->rowCount(); ++r)
            m_rowsOfOd[odOfRow(r)].append(r);
        m_rowsOfOdValid = true;
    }
    // A static empty vector, so the returned reference stays valid for an unknown od.
    static const QVector<int> none;
    const auto it = m_rowsOfOd.constFind(od);
    return it == m_rowsOfOd.constEnd() ? none : *it;
}

int SpecialistTable::rowOfEditor(const QWidget *editor) const
{
    // A linear scan of both editor columns; -1 when the editor is in no row.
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
    // Only what the user typed is written: Return on a value as it was shown
    // (rounded, or in another unit than the drive's) must not change the drive.
    if (!value->isModified())
        return;
    // The modified flag is cleared only when insertWriteOD accepts the write, so a refused write
    // can be sent again with Return.
    if (Global::getInstance()->insertWriteOD(odOfRow(row), value->text(), unit->currentText()))
        value->setModified(false);
}

void SpecialistTable::dealWriteRefused(uint od, const QString &, const QString &reason)
{
    // Every row of od is marked; the refused text parameter is not used.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (odOfRow(row) != od)
            continue;
        MyLineEdit *value = valueEditor(row);
        if (!value)
            continue;
        // The text stays, marked, while the user is in the cell, so that it
        // can be corrected; after leaving it the next poll shows the drive's
        // value again. The tip stays a while so that the reason can be read.
        showValueState(value, ValueState::WriteRefused, reason);
        // An unfocused cell takes the refused colours on its next focus, through the getFocus
        // handler.
        if (value->hasFocus())
            value->setCellStyleSheet(QLatin1String(kRefusedEditorStyle));
        // A tip hides on the release of the key that wrote, so it is shown a
        // moment later, and for longer than usual.
        QTimer::singleShot(kRefusalTipDelayMs, value, [value, reason] {
            // The timer has the editor as its context, so it is dropped when the editor is
            // deleted. The tip shows only while the refusal still stands.
            if (value->isVisible() && valueStateOf(value) == ValueState::WriteRefused)
                QToolTip::showText(value->mapToGlobal(QPoint(0, value->height())), reason, value, QRect(), kRefusalTipShowMs);
        });
    }
}

void SpecialistTable::markValuesStale()
{
    const QString why = tr("Not a live value: the link to the drive is closed.");
    for (int row = 0; row < m_model->rowCount(); ++row) {
        MyLineEdit *value = valueEditor(row);
        // Cells that were never filled stay unmarked.
        if (value && !value->text().isEmpty())
            showValueState(value, ValueState::Stale, why);
    }
}

void SpecialistTable::connectReceiver(bool on)
{
    // UniqueConnection keeps repeated calls with true from delivering a reply twice.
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
    // While commState is 3, replies are shown only when driverScopeState is ReadWrite.
    if (g->commState == 3 && g->driverScopeState != DriverScopeState::ReadWrite)
        return;
    const QVector<int> rows = rowsOfOd(od); // a copy: making an editor below changes the model's data
    for (int row : rows) {
        MyLineEdit *value = valueEditor(row);
        // Here the value cell holds the operation-mode combo box, not a line edit.
        if (od == kOperationModeOD && !value) {
            // The operation-mode editor is open: the user is choosing, and
            // polling never takes the editor away. One that was left without
            // a choice gives the cell back.
            auto *combo = qobject_cast<OperComboBox *>(indexWidget(m_model->index(row, ColValue)));
            if (combo && (combo->hasFocus() || combo->view()->isVisible()))
                continue;
            // A new line edit replaces the combo box, which setIndexWidget deletes.
            value = makeValueEditor(row);
        }
        if (!value)
            continue;
        if (!isReadSuccess) {
            // A refused read carries the abort-code text instead of a value:
            // the cell keeps its text, marked as not the drive's value.
            showValueState(value, ValueState::ReadRefused, tr("The drive refused to read this object: %1").arg(strData));
            continue;
        }
        // Read-only editors are updated even when focused, since nothing can be typed in them.
        if (value->hasFocus() && !value->isReadOnly())
            continue; // never overwrite what the user is typing
        // Each successful reply marks the cell live before its text is shown.
        showValueState(value, ValueState::Live);
        showValue(row, strData);
    }
}

void SpecialistTable::showValue(int row, const QString &value)
{
    MyLineEdit *editor = valueEditor(row);
    UnitComboBox *unit = unitBox(row);
    if (!editor || !unit)
        return;
    // Most polled values repeat: an unchanged text is not laid out and drawn again.
    const QString shown = Global::getInstance()->getDisplayValue(odOfRow(row), unit->currentText(), value);
    if (editor->text() != shown)
        editor->setText(shown);
}

void SpecialistTable::on_operModeClicked()
{
    int row = -1;
    // If the operation-mode object appears in more than one row, the last such row is used.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (odOfRow(r) == kOperationModeOD)
            row = r;
    }
    if (row < 0 || !valueEditor(row))
        return;
    const QModelIndex cell = m_model->index(row, ColValue);
    const QString current = valueEditor(row)->text();
    auto *combo = new OperComboBox(this);
    combo->setStyleSheet(QLatin1String(kPlainEditorStyle));
    int match = -1;
    // Matches on the number before the colon: the text " 8 " selects "8:CSP".
    for (int i = 0; i < combo->count(); ++i) {
        if (OperComboBox::modeNumber(combo->itemText(i)) == current.trimmed())
            match = i;
    }
    combo->setCurrentIndex(match);
    // A value not in the list is shown as typed, with no item selected.
    if (match < 0)
        combo->setEditText(current);
    const bool openList = m_openModeListOnShow;
    m_openModeListOnShow = false;
    // Replacing the cell widget deletes the old editor; do it after the focus
    // handler that got us here has returned. A click opens the list at once;
    // from the keyboard the text is selected, so typing replaces it.
    QTimer::singleShot(0, this, [this, cell, combo, openList] {
        setIndexWidget(cell, combo);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        if (openList)
            combo->showPopup();
    });

    // Writes the chosen number as a decimal value and gives the cell back its line edit.
    const auto choose = [this, cell, combo](const QString &text) {
        const QString number = OperComboBox::modeNumber(text);
        qDebug() << "operation mode chosen:" << number;
        // A refusal is told by a signal; keep its reason for the cell that
        // replaces the editor.
        QString refusal;
        // Only a refusal emitted while insertWriteOD runs is caught, because the connection is
        // removed right after it returns.
        const auto refusalSeen = connect(Global::getInstance(), &Global::sigWriteRefused, this,
                                         [&refusal](uint, const QString &, const QString &why) { refusal = why; });
        const bool sent = Global::getInstance()->insertWriteOD(kOperationModeOD, number, QStringLiteral("DEC"));
        disconnect(refusalSeen);
        QTimer::singleShot(0, this, [this, cell, number, combo, sent, refusal] {
            // Nothing is done if the cell no longer holds this combo box, as when a reply or an
            // earlier choice already gave it back.
            if (indexWidget(cell) != combo)
                return;
            MyLineEdit *editor = makeValueEditor(cell.row());
            editor->setText(number);
            if (!sent)
                showValueState(editor, ValueState::WriteRefused, refusal);
            // Focus goes back to the table, not to the new editor.
            setFocus();
        });
    };
    connect(combo, QOverload<int>::of(&QComboBox::activated), this,
            [combo, choose](int index) { choose(combo->itemText(index)); });
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [combo, choose] { choose(combo->currentText()); });
}

void SpecialistTable::showContextMenu(QPoint pos)
{
    QMenu menu(tr("Context menu"), this);
    QAction *add = menu.addAction(tr("Add Row"));
    QAction *remove = menu.addAction(tr("Delete Row"));
    QAction *help = menu.addAction(tr("Help"));
    help->setEnabled(currentIndex().isValid());
    remove->setEnabled(currentIndex().isValid());
    // When the sender is a line edit, its standard edit actions follow a separator.
    if (auto *editor = qobject_cast<QLineEdit *>(sender())) {
        menu.addSeparator();
        QMenu *standard = editor->createStandardContextMenu();
        // Reparented to the menu so that it is deleted with it; the window flags keep it a popup.
        standard->setParent(&menu, standard->windowFlags());
        for (QAction *a : standard->actions())
            menu.addAction(a);
    }
    // exec blocks until an action is chosen or the menu closes; a null result matches no branch.
    QAction *chosen = menu.exec(viewport()->mapToGlobal(pos));
    if (chosen == remove)
        deleteCurrentRow();
    else if (chosen == add)
        chooseAndAddRow();
    else if (chosen == help)
        showHelp();
}

QWidget *SpecialistTable::showHelp()
{
    const int row = currentIndex().row();
    if (row < 0)
        return nullptr;
    // The object's definition, units and live value in a browser of its own,
    // beside the table; closing it ends its polling.
    auto *dialog = new QDialog(this);
    // The dialog deletes itself when closed. The caller gets the dialog, or null when no row is
    // current.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Help"));
    auto *browser = new DictionaryWidget(DictionaryWidget::Mode::Browse, dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    browser->showObject(odOfRow(row));
    dialog->resize(900, 560);
    // Shown without blocking, so several help windows can be open beside the table.
    dialog->show();
    return dialog;
}

void SpecialistTable::chooseAndAddRow()
{
    const int row = currentIndex().row();
    // The current row's object is preselected. The new row goes below the current row, or first
    // when no row is current.
    if (const std::optional<quint32> od = ObjectPicker::choose(this, row >= 0 ? odOfRow(row) : 0))
        insertObject(*od, row);
}

void SpecialistTable::deleteCurrentRow()
{
    const int row = currentIndex().row();
    if (row < 0)
        return;
    m_model->removeRow(row);
    // updateTable refreshes the key and od lists and the polling registration.
    updateTable();
    updateTableColor();
}

void SpecialistTable::addOD(uint od, int lineNum, QString strODWindowName)
{
    // Only the table whose window title matches takes the object; PdoWidget sets each table's
    // title to its name.
    if (strODWindowName != windowTitle())
        return;
    insertObject(od, lineNum);
}

void SpecialistTable::insertObject(quint32 od, int afterRow)
{
    // An object already in the table is selected instead of being added again.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (odOfRow(r) == od) {
            setCurrentIndex(m_model->index(r, ColIndex));
            return;
        }
    }
    // Example: afterRow -1 gives row 0, and afterRow 9 in a 4-row table gives row 4, the end.
    const int row = qBound(0, afterRow + 1, m_model->rowCount());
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
        // The lists are rebuilt from the index texts in row order, converted by hexTextToUInt.
        const QString key = m_model->item(r, ColIndex)->text().toUpper();
        m_keyList.append(key);
        const quint32 od = hexTextToUInt(key);
        (g->isReadOnly(od) ? m_readOnlyODs : m_writableODs).append(od);
    }
    connectReceiver(true);
    // Rows added or deleted while shown are polled (or no longer) at once.
    if (m_registered) {
        // The old snapshots are removed before the new ones are added, so a visible table polls
        // exactly its current rows.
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
        // Read-only rows are gray, odd rows tinted and even rows plain. The current editable row's
        // value cell also gets a blue frame.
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
        // Index and Name colours are set on the items; the editors get theirs through style
        // sheets.
        m_model->item(r, ColIndex)->setBackground(itemBrush);
        m_model->item(r, ColName)->setBackground(itemBrush);
        // A style sheet is set only when it changes: each set restyles the
        // editor, and this runs for every row added and every editor hidden.
        if (MyLineEdit *value = valueEditor(r)) {
            // A focused editor keeps its focus colours.
            if (!value->hasFocus())
                value->setCellStyleSheet(!readOnly && r == current ? editorStyle + QStringLiteral("; ") + QLatin1String(kCurrentCellStyle)
                                                               : editorStyle);
        }
        if (UnitComboBox *unit = unitBox(r)) {
            if (!unit->hasFocus() && unit->styleSheet() != editorStyle)
                unit->setStyleSheet(editorStyle);
        }
    }
}

void SpecialistTable::changeLanguage()
{
    // Only the header labels and the object names and comments are retranslated; index texts and
    // values stay as they are.
    m_model->setHorizontalHeaderLabels({tr("Index"), tr("Name"), tr("Value"), tr("Unit")});
    Global *g = Global::getInstance();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const quint32 od = odOfRow(r);
        m_model->item(r, ColName)->setText(g->getODName(od));
        m_model->item(r, ColName)->setToolTip(g->getODComment(od));
    }
}

QString SpecialistTable::unitGroup(const QString &tableName)
{
    // "RPDO1" gives "RPDO1Units".
    return tableName + QStringLiteral("Units");
}

bool SpecialistTable::saveTableFile() const
{
    QStringList keys, units;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        keys << m_model->item(r, ColIndex)->text();
        // A row without a unit box stores an empty unit.
        units << (unitBox(r) ? unitBox(r)->currentText() : QString());
    }
    return writeTableFile(m_tableName, keys, units);
}

bool SpecialistTable::writeTableFile(const QString &tableName, const QStringList &objectKeys,
                                     const QStringList &chosenUnits)
{
    if (!QDir().mkpath(temporaryDir()))
        return false;
    // Example: keys 606000 and 607A00 with units empty and X give group [T] with 1=606000 and
    // 2=607A00, then [TUnits] with 2=X. The units group is left out when every unit is empty.
    QString text = QLatin1Char('[') + tableName + QStringLiteral("]\n");
    for (int i = 0; i < objectKeys.size(); ++i)
        text += QStringLiteral("%1=%2\n").arg(i + 1).arg(objectKeys.at(i));
    // The rows' units follow in a group of their own, which the key count of
    // the first group (lines of the file minus two) passes over as empty
    // keys. Unit names are percent-encoded: the file is read without a codec.
    if (std::any_of(chosenUnits.begin(), chosenUnits.end(), [](const QString &u) { return !u.isEmpty(); })) {
        text += QLatin1Char('[') + unitGroup(tableName) + QStringLiteral("]\n");
        for (int i = 0; i < chosenUnits.size() && i < objectKeys.size(); ++i) {
            if (!chosenUnits.at(i).isEmpty())
                text += QStringLiteral("%1=%2\n").arg(i + 1).arg(QString::fromLatin1(chosenUnits.at(i).toUtf8().toPercentEncoding()));
        }
    }
    QSaveFile file(temporaryDir() + QLatin1Char('/') + tableName + QStringLiteral(".ini"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qWarning() << "cannot write the table file" << file.fileName() << ":" << file.errorString();
        return false;
    }
    return true;
}

void SpecialistTable::saveToProject(QSettings &file) const
{
    // One key per row, numbered from 0, each holding "<index text>,<unit>", in a group named
    // "<name>Table".
    file.beginGroup(m_tableName + QStringLiteral("Table"));
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QString unit = unitBox(r) ? unitBox(r)->currentText() : QString();
        file.setValue(QString::number(r), QStringLiteral("%1,%2").arg(m_model->item(r, ColIndex)->text(), unit));
    }
    file.endGroup();
}

bool SpecialistTable::restoreFromProject(QSettings &file, const QString &group)
{
    // "RPDO1Table" gives table "RPDO1".
    const QString table = QString(group).remove(QStringLiteral("Table"));
    file.beginGroup(group);
    QStringList rows = file.childKeys();
    // Sorted as numbers, so key 10 follows 9 rather than 1.
    std::sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QStringList objectKeys, units;
    for (const QString &row : qAsConst(rows)) {
        // "<key>,<unit>"; an unquoted comma makes QSettings read a list.
        const QVariant value = file.value(row);
        const QStringList parts = value.type() == QVariant::StringList ? value.toStringList()
                                                                        : value.toString().split(QLatin1Char(','));
        objectKeys << parts.value(0).trimmed();
        units << parts.value(1).trimmed();
    }
    file.endGroup();
    // Only the table file in Temporary is written; a table built afterwards reads it through
    // tableFilePath.
    return writeTableFile(table, objectKeys, units);
}

void SpecialistTable::closeEvent(QCloseEvent *event)
{
    // Rows and units are saved each time the table is closed.
    saveTableFile();
    QTableView::closeEvent(event);
}

bool SpecialistTable::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        const int row = currentIndex().row();
        // Return or Enter on any row except the operation-mode row moves the focus into its value
        // editor, and the key is consumed. A read-only or already focused editor lets the key
        // through.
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
    // Registered once until the next hide; a show while registered does nothing.
    if (m_registered)
        return;
    Global *g = Global::getInstance();
    {
        MySpinLockGuard guard(g->m_spinLock);
        // The next poll reads the table's first object.
        if (!g->m_readODList.isEmpty())
            g->readIndex = g->m_readODList.size() - 1;
        // These are snapshots, so hideEvent removes exactly what was added; updateTable keeps them
        // in step when rows change.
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
        // One occurrence of each object is also dropped from the read-once list.
        for (quint32 od : m_registeredReadOnly + m_registeredWritable)
            g->m_readOnceODList.removeOne(od);
    }
    m_registered = false;
    qDebug() << "SpecialistTable::hideEvent remove success!";
}
