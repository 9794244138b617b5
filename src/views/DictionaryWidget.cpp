/*
 * Builds a searchable two-pane browser over the parameter dictionary: a filtered table of objects
 * on the left and, for the selected object, an HTML summary, help text and a value editor with a
 * unit box on the right. Every path to a new selection ends in showRow, which records m_od,
 * narrows polling to that object and calls showDefinition. Read results from MySubject then
 * refresh the editor through dealRecvData and showValue. m_od is the shared state: 0 means nothing
 * is shown, and showRow ignores a row whose object is already m_od, so callers that need a redraw
 * reset it first. Writes go through Global::insertWriteOD and happen only in Browse mode.
 */
#include "DictionaryWidget.h"

#include "LinkStateWatch.h"
#include "MyLineEdit.h"
#include "ReadOnlyDelegate.h"
#include "UnitComboBox.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"
#include "dictionary/ValueConversion.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Column positions in m_model; the object number itself is kept only on the ColIndex item, under
// kOdRole.
enum Column { ColIndex = 0, ColSub = 1, ColName = 2 };
// Item data role carrying each row's object number, read back by rowOf, showRow and
// changeLanguage; it lies above Qt::UserRole, so it cannot clash with Qt's own roles.
constexpr int kOdRole = Qt::UserRole + 1;
const char kHeaderStyle[] = "QHeaderView::section{background:#F0F0F0;color: black;}";
const char kListStyle[] = "QTableView{selection-background-color:#0078D7; selection-color:white}";
} // namespace

DictionaryWidget::DictionaryWidget(Mode mode, QWidget *parent) : QWidget(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("DictionaryWidget"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("lineEditSearch"));
    m_search->setClearButtonEnabled(true);
    m_find = new QPushButton(this);
    m_find->setObjectName(QStringLiteral("pushButtonSearch"));
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_find);

    // Three columns, in the order of Column; buildList adds the rows.
    m_model = new QStandardItemModel(0, 3, this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("tableViewOD"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ReadOnlyDelegate(m_list));
    m_list->horizontalHeader()->setSectionsClickable(false);
    m_list->horizontalHeader()->setStyleSheet(QLatin1String(kHeaderStyle));
    m_list->setStyleSheet(QLatin1String(kListStyle));
    m_list->setAlternatingRowColors(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(25);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers the table serves only for selecting rows.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(searchRow);
    leftLayout->addWidget(m_list, 1);

    m_details = new QLabel(this);
    m_details->setTextFormat(Qt::RichText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_comment = new QTextEdit(this);
    m_comment->setObjectName(QStringLiteral("textEditComment"));
    m_comment->setReadOnly(true);
    m_valueLabel = new QLabel(this);
    m_value = new MyLineEdit(this);
    m_value->setObjectName(QStringLiteral("valueEdit"));
    m_unit = new UnitComboBox(this);
    m_unit->setObjectName(QStringLiteral("unitCombo"));
    m_unit->setMinimumWidth(90);
    m_write = new QPushButton(this);
    m_write->setObjectName(QStringLiteral("pushButtonWrite"));
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_valueLabel);
    valueRow->addWidget(m_value, 1);
    valueRow->addWidget(m_unit);
    valueRow->addWidget(m_write);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("labelMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color:#C00000;"));

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_details);
    rightLayout->addWidget(m_comment, 1);
    rightLayout->addLayout(valueRow);
    rightLayout->addWidget(m_message);
    // m_choose exists only in Pick mode, so retranslate, showDefinition and choose's button test
    // it for null first.
    if (m_mode == Mode::Pick) {
        m_choose = new QPushButton(this);
        m_choose->setObjectName(QStringLiteral("pushButtonChoose"));
        m_choose->setEnabled(false);
        rightLayout->addWidget(m_choose, 0, Qt::AlignRight);
        connect(m_choose, &QPushButton::clicked, this, &DictionaryWidget::choose);
        // Picking an object never writes it: the value is only shown.
        m_value->setReadOnly(true);
        m_write->hide();
    }

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    resize(900, 560);

    // Selecting a row shows it (and polls it while the browser is visible).
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showRow(current.row()); });
    // Each keystroke filters the rows again; Return and the Search button instead step to the next
    // match through findNext.
    connect(m_search, &QLineEdit::textChanged, this, &DictionaryWidget::applyFilter);
    connect(m_search, &QLineEdit::returnPressed, this, &DictionaryWidget::findNext);
    connect(m_find, &QPushButton::clicked, this, &DictionaryWidget::findNext);
    // A double-click acts only in Pick mode; in Browse mode it just selects the row.
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex &) {
        if (m_mode == Mode::Pick)
            choose();
    });
    connect(m_value, &QLineEdit::returnPressed, this, &DictionaryWidget::writeValue);
    connect(m_write, &QPushButton::clicked, this, &DictionaryWidget::writeValue);
    // Typing clears any earlier refusal or hint shown below the value.
    connect(m_value, &QLineEdit::textEdited, m_message, &QLabel::clear);
    // A unit change shows the last raw value again in the new unit, but not while the editor holds
    // edited, unsent text.
    connect(m_unit, &QComboBox::currentTextChanged, this, [this] {
        if (!m_value->isModified())
            showValue(m_lastRaw);
    });
    // Read results for every object arrive here; dealRecvData drops those for other objects.
    connect(MySubject::getInstance(), &MySubject::updateData, this, &DictionaryWidget::dealRecvData);
    // Another parameter database brings other objects.
    connect(Global::getInstance(), &Global::sigDictionaryLoaded, this, &DictionaryWidget::reload);
    // A closed link: the value shown is the last one seen, not a live one.
    connect(LinkStateWatch::instance(), &LinkStateWatch::sigLinkDown, this, [this] {
        if (!m_value->text().isEmpty())
            showValueState(m_value, ValueState::Stale, tr("Not a live value: the link to the drive is closed."));
    });
    // A refusal is shown only for the object on screen, and only in Browse mode, where writes
    // start.
    connect(Global::getInstance(), &Global::sigWriteRefused, this, [this](uint od, const QString &, const QString &reason) {
        if (od == m_od && m_mode == Mode::Browse)
            m_message->setText(reason);
    });

    // Texts are set before buildList; buildList then fills the rows and, since m_od is still 0,
    // selects the first match.
    retranslate();
    buildList();
}

DictionaryWidget::~DictionaryWidget()
{
    // Connections to these singletons are removed explicitly when the widget goes.
    disconnect(MySubject::getInstance(), nullptr, this, nullptr);
    disconnect(Global::getInstance(), nullptr, this, nullptr);
}

void DictionaryWidget::retranslate()
{
    m_search->setPlaceholderText(tr("Index, name or Modbus address"));
    m_find->setText(tr("Search"));
    m_valueLabel->setText(tr("Value"));
    m_write->setText(tr("Write"));
    if (m_choose)
        m_choose->setText(tr("Add"));
    m_model->setHorizontalHeaderLabels({tr("Index"), tr("Sub."), tr("Name")});
}

void DictionaryWidget::buildList()
{
    // Search entries are read first and model rows are created in the same order, so a row number
    // from the search is a model row number.
    m_searchIndex.setEntries(DictionarySearch::entriesOfDictionary());
    // Removing rows would move the current row and fire currentRowChanged for rows about to
    // vanish; the blocker keeps showRow out until the list is complete.
    const QSignalBlocker block(m_list->selectionModel());
    m_model->removeRows(0, m_model->rowCount());
    Global *g = Global::getInstance();
    for (const DictionaryEntry &e : m_searchIndex.entries()) {
        auto *index = new QStandardItem(e.index);
        // The object number travels on the index item, so later lookups need no second table.
        index->setData(e.od, kOdRole);
        m_model->appendRow({index, new QStandardItem(e.subIndex), new QStandardItem(g->getODName(e.od))});
    }
    m_list->setColumnWidth(ColIndex, 55);
    m_list->setColumnWidth(ColSub, 40);
    m_list->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // Applies the current search text to the fresh rows and selects a match when no matching
    // object is shown.
    applyFilter(m_search->text());
}

void DictionaryWidget::reload()
{
    // Remembered so the same object can be selected again after the rebuild.
    const quint32 shown = m_od;
    // Zeroing m_od means showRow will not skip the old object's row, so its definition is redrawn
    // from the new database.
    m_od = 0; // shown again from the new definitions
    buildList(); // shows the first match
    // The object shown before, if the new database has it.
    if (shown != 0)
        showObject(shown);
}

void DictionaryWidget::changeLanguage()
{
    retranslate();
    Global *g = Global::getInstance();
    // Only the name column is rewritten, in place, so rows, selection and hidden state stay as
    // they are.
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_model->item(r, ColName)->setText(g->getODName(m_model->item(r, ColIndex)->data(kOdRole).toUInt()));
    // Search entries are read again so name searches see the names in the new language.
    m_searchIndex.setEntries(DictionarySearch::entriesOfDictionary());
    // Redraws the shown object directly; going through showRow would be skipped because m_od is
    // unchanged.
    showDefinition();
}

void DictionaryWidget::applyFilter(const QString &text)
{
    const QList<int> rows = m_searchIndex.matchingRows(text);
    // One flag per model row, true only for rows the search returned.
    QVector<bool> shown(m_model->rowCount(), false);
    for (int r : rows)
        shown[r] = true;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        // setRowHidden is called only where the state is wrong: a hidden row that should be shown
        // has isRowHidden true and flag true, so the two compare equal.
        if (m_list->isRowHidden(r) == shown.at(r))
            m_list->setRowHidden(r, !shown.at(r));
    }
    // The shown object stays shown while it matches; otherwise the first match is.
    const int current = rowOf(m_od);
    // The selection moves only when the shown object is absent or filtered out and something
    // matches; with no match at all the old object stays on the right.
    if ((current < 0 || !shown.value(current)) && !rows.isEmpty())
        selectRow(rows.first());
}

void DictionaryWidget::findNext()
{
    // rowOf gives -1 when nothing is shown; a negative answer from nextMatch leaves the selection
    // alone.
    const int next = m_searchIndex.nextMatch(m_search->text(), rowOf(m_od));
    if (next >= 0)
        selectRow(next);
}

int DictionaryWidget::rowOf(quint32 od) const
{
    // 0 stands for no object, so it never matches a row.
    if (od == 0)
        return -1;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, ColIndex)->data(kOdRole).toUInt() == od)
            return r;
    }
    return -1;
}

bool DictionaryWidget::isRowShown(int row) const
{
    // Rows outside the model count as not shown rather than being passed to the view.
    return row >= 0 && row < m_model->rowCount() && !m_list->isRowHidden(row);
}

bool DictionaryWidget::showObject(quint32 od)
{
    const int row = rowOf(od);
    if (row < 0)
        return false;
    // A filtered-out row cannot be shown; clearing the search text fires textChanged, which runs
    // applyFilter again before the row is selected.
    if (m_list->isRowHidden(row))
        m_search->clear();
    selectRow(row);
    return true;
}

void DictionaryWidget::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, ColIndex);
    // Makes the row current and the only selected one; this emits currentRowChanged unless the
    // selection model's signals are blocked.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index);
    // No signal arrives when the row was already current or during buildList's blocker, hence the
    // direct call; showRow's own m_od check stops a second redraw.
    showRow(row); // also when the row was current already
}

void DictionaryWidget::showRow(int row)
{
    // Out-of-range rows, including -1 from an empty selection, are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const quint32 od = m_model->item(row, ColIndex)->data(kOdRole).toUInt();
    // Selecting the shown object again leaves its editor text, message and polling untouched.
    if (od == m_od)
        return;
    m_od = od;
    // Only the shown object is polled: the previous one leaves the list.
    m_polled.setObjects({od});
    m_message->clear();
    showDefinition();
}

QString DictionaryWidget::detailText() const
{
    // The label part is rich text, so the result still holds its HTML table markup.
    return m_details->text() + QLatin1Char('\n') + m_comment->toPlainText();
}

void DictionaryWidget::showDefinition()
{
    Global *g = Global::getInstance();
    // Add is possible only with an object on screen.
    if (m_choose)
        m_choose->setEnabled(m_od != 0);
    // With no object, or one the loaded database lacks, every pane is emptied and the editor and
    // Write are disabled.
    if (m_od == 0 || !g->contains(m_od)) {
        m_details->clear();
        m_comment->clear();
        m_value->clear();
        m_unit->clear();
        m_value->setEnabled(false);
        m_write->setEnabled(false);
        return;
    }
    const ODInfo info = g->getODInfo(m_od);
    qint64 min = 0, max = 0;
    // Types with a known range show raw minimum and maximum, e.g. min 0 and max 100 give "0 …
    // 100"; other types show "text".
    const QString range = valueRangeOfType(info.dataType, &min, &max) ? QStringLiteral("%1 … %2").arg(min).arg(max)
                                                                     : tr("text");
    // An empty Modbus field and the literal "N" both count as no Modbus address.
    const bool hasModbus = !info.modbus.isEmpty() && info.modbus != QLatin1String("N");
    // Both cells are HTML-escaped because m_details renders rich text; a '<' in a name would
    // otherwise break the table.
    const auto row = [](const QString &label, const QString &value) {
        return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    m_details->setText(QStringLiteral("<table cellspacing='3'>") + row(tr("Index"), info.index.toUpper())
                       + row(tr("Sub."), info.subIndex.toUpper()) + row(tr("Name"), g->getODName(m_od))
                       + row(tr("Data type"), info.dataType) + row(tr("Attribute"), info.attribute)
                       + row(tr("Range (raw)"), range) + row(tr("Default unit"), info.defaultUnit)
                       + row(tr("ModBus"), hasModbus ? info.modbus : tr("none")) + QStringLiteral("</table>"));

    // Falls back to the object's name when the database has no comment for it.
    QString help = g->getODComment(m_od);
    if (help.isEmpty())
        help = g->getODName(m_od);
    QString text = tr("Help: ") + help + QStringLiteral("\n\n");
    text += tr("Units and formulas (N is the raw value):") + QLatin1Char('\n');
    for (const QString &formula : info.formulaList)
        text += QStringLiteral("  ") + formula + QLatin1Char('\n');
    m_comment->setPlainText(text);

    {
        // Refilling the box would fire currentTextChanged and redraw the value mid-change; with it
        // blocked the value is drawn once, below.
        const QSignalBlocker block(m_unit);
        m_unit->clear();
        m_unit->addItems(g->getUnitList(m_od));
        m_unit->setCurrentText(g->getDefaultUnit(m_od));
    }
    // Writable only in Browse mode and when the access attribute contains 'W', e.g. "RW"; other
    // objects get a grey, read-only editor and a disabled Write.
    const bool writable = m_mode == Mode::Browse && info.attribute.contains(QLatin1Char('W'));
    m_value->setEnabled(true);
    m_value->setReadOnly(!writable);
    m_value->setStyleSheet(writable ? QString() : QStringLiteral("background:#A0A0A4;"));
    m_write->setEnabled(writable);
    // Starts from the value Global already holds, so the editor is not blank until the next read
    // arrives.
    m_lastRaw = g->getCurrentValue(m_od);
    // Clearing first makes showValue's compare-and-set write the text; resetting modified lets
    // unit changes and reads replace it.
    m_value->clear();
    m_value->setModified(false);
    showValue(m_lastRaw);
}

void DictionaryWidget::showValue(const QString &rawText)
{
    // An empty raw value, or no object, leaves the editor empty instead of converting.
    if (rawText.isEmpty() || m_od == 0) {
        m_value->clear();
        return;
    }
    const QString shown = Global::getInstance()->getDisplayValue(m_od, m_unit->currentText(), rawText);
    // Text is set only when it differs, so repeated identical reads leave the cursor where it is.
    if (m_value->text() != shown)
        m_value->setText(shown);
    // Text set by code never counts as the user's edit, so later reads and unit changes may
    // replace it.
    m_value->setModified(false);
}

void DictionaryWidget::dealRecvData(uint od, const QString &strData, bool isReadSuccess)
{
    if (od != m_od || !isReadSuccess)
        return;
    // Stored even when not displayed, so a later unit change shows the newest value.
    m_lastRaw = strData;
    // A value being typed is never overwritten.
    if (m_value->hasFocus() || m_value->isModified())
        return;
    // Marks the editor live again after a link-down marked it stale.
    showValueState(m_value, ValueState::Live);
    showValue(strData);
}

void DictionaryWidget::writeValue()
{
    // Pick mode, no object and read-only objects never write, even when Return is pressed.
    if (m_mode != Mode::Browse || m_od == 0 || m_value->isReadOnly())
        return;
    Global *g = Global::getInstance();
    // Writing is refused with a message unless Global::connectState equals 1.
    if (g->connectState != 1) {
        m_message->setText(tr("Please connect driver first!"));
        return;
    }
    // Only text the user typed is written; a value shown from a read is never sent back.
    if (!m_value->isModified()) {
        m_message->setText(tr("Type a new value first."));
        return;
    }
    // A text that does not convert is refused by Global with its reason
    // (shown through sigWriteRefused); nothing is written then.
    if (g->insertWriteOD(m_od, m_value->text(), m_unit->currentText())) {
        // Once queued the text counts as unmodified, so the next read result can replace it.
        m_value->setModified(false);
        m_message->clear();
    }
}

void DictionaryWidget::choose()
{
    // Emits only in Pick mode with an object shown, whether from the button or a double-click.
    if (m_mode == Mode::Pick && m_od != 0)
        emit objectChosen(m_od);
}

void DictionaryWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The shown object is polled only while the browser is visible; hideEvent stops it again.
    m_polled.activate();
}

void DictionaryWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_polled.deactivate();
}
