/*
 * Shows the two error state words bit by bit in two 16-row tables, each row holding a mask box, a
 * lamp and the bit's text parsed from the word's dictionary comment, and below them the log kept
 * by ErrorLogRecorder. Values arrive through MySubject::updateData into dealReceiveData, which
 * stores each word and mask with a flag that it has been read and then updates the header and the
 * lamps. Ticking a mask box writes the whole new mask through Global::insertWriteOD, and only once
 * connected and the mask has been read. Polling of the four objects runs only while the page is
 * visible.
 */
#include "ErrorDisplayWidget.h"

#include "ErrorLogRecorder.h"
#include "ErrorWords.h"
#include "StateLamp.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
enum Column { ColMask = 0, ColState = 1, ColText = 2 };
// The lamp code of a row is kept in its state item under this role, so refreshLamps can skip rows
// that did not change and lampOf can report it.
constexpr int kLampRole = Qt::UserRole + 1;
// Indexed by table number: kWords[0] feeds the left table, kWords[1] the right one.
const quint32 kWords[2] = {ErrorWords::kWord1, ErrorWords::kWord2};

// A word and its mask object map to the same table index; any other object gives -1, which
// dealReceiveData ignores.
int wordNumber(quint32 od)
{
    if (od == ErrorWords::kWord1 || od == ErrorWords::kMask1)
        return 0;
    if (od == ErrorWords::kWord2 || od == ErrorWords::kMask2)
        return 1;
    return -1;
}
} // namespace

ErrorDisplayWidget::ErrorDisplayWidget(QWidget *parent) : MyWidget(parent)
{
    setObjectName(QStringLiteral("ErrorDisplayWidget"));
    auto *layout = new QGridLayout(this);
    for (int w = 0; w < 2; ++w) {
        m_titles[w] = new QLabel(this);
        // Sixteen rows, one per bit, and three columns: mask, lamp and text.
        m_tables[w] = new QTableWidget(16, 3, this);
        m_tables[w]->setObjectName(QStringLiteral("tableViewError_State%1").arg(w + 1));
        m_tables[w]->setShowGrid(false);
        m_tables[w]->setFont(QFont(QStringLiteral("Microsoft Yahei"), 10));
        m_tables[w]->horizontalHeader()->setStretchLastSection(true);
        m_tables[w]->horizontalHeader()->setSectionResizeMode(ColMask, QHeaderView::Fixed);
        m_tables[w]->horizontalHeader()->setSectionResizeMode(ColState, QHeaderView::Fixed);
        m_tables[w]->setColumnWidth(ColMask, 55);
        m_tables[w]->setColumnWidth(ColState, 45);
        m_tables[w]->setAlternatingRowColors(true);
        m_tables[w]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_tables[w]->setSelectionMode(QAbstractItemView::NoSelection);
        m_tables[w]->verticalHeader()->setDefaultSectionSize(23);
        // Rows are bit numbers.
        QStringList bits;
        for (int bit = 0; bit < 16; ++bit)
            bits << QString::number(bit);
        m_tables[w]->setVerticalHeaderLabels(bits);
        layout->addWidget(m_titles[w], 0, w);
        layout->addWidget(m_tables[w], 1, w);
        // Called after the table exists, since buildTable fills its rows and header.
        buildTable(w);
    }
    m_logTitle = new QLabel(this);
    m_copy = new QPushButton(this);
    m_copy->setObjectName(QStringLiteral("pushButtonCopy"));
    auto *logHeader = new QHBoxLayout;
    logHeader->addWidget(m_logTitle, 1);
    logHeader->addWidget(m_copy);
    layout->addLayout(logHeader, 2, 0, 1, 2);
    // Columns appeared, cleared, bit and error text, as filled by refreshLog.
    m_logTable = new QTableWidget(0, 4, this);
    m_logTable->setObjectName(QStringLiteral("tableErrorLog"));
    m_logTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_logTable->horizontalHeader()->setStretchLastSection(true);
    m_logTable->verticalHeader()->hide();
    m_logTable->setColumnWidth(0, 150);
    m_logTable->setColumnWidth(1, 150);
    m_logTable->setColumnWidth(2, 70);
    layout->addWidget(m_logTable, 3, 0, 1, 2);
    m_message = new QLabel(this);
    m_message->setStyleSheet(QStringLiteral("color:#C00000;"));
    layout->addWidget(m_message, 4, 0, 1, 2);
    layout->setRowStretch(1, 3);
    layout->setRowStretch(3, 1);
    resize(960, 640);

    // The masks are polled as well as the words, so a mask write refused by the drive is undone on
    // the next read.
    m_polled.setObjects({ErrorWords::kWord1, ErrorWords::kWord2, ErrorWords::kMask1, ErrorWords::kMask2});
    connect(MySubject::getInstance(), &MySubject::updateData, this, &ErrorDisplayWidget::dealReceiveData);
    connect(ErrorLogRecorder::instance(), &ErrorLogRecorder::sigChanged, this, &ErrorDisplayWidget::refreshLog);
    connect(m_copy, &QPushButton::clicked, this, &ErrorDisplayWidget::copyReport);
    retranslate();
    // Fills the log with entries recorded before the page was opened.
    refreshLog();
}

ErrorDisplayWidget::~ErrorDisplayWidget()
{
    // MySubject outlives the page, so its connection is removed explicitly.
    disconnect(MySubject::getInstance(), nullptr, this, nullptr);
}

void ErrorDisplayWidget::retranslate()
{
    m_titles[0]->setText(tr("Error_State 1"));
    m_titles[1]->setText(tr("Error_State 2"));
    m_logTitle->setText(tr("Errors seen while connected"));
    m_copy->setText(tr("Copy"));
    m_logTable->setHorizontalHeaderLabels({tr("Appeared"), tr("Cleared"), tr("Bit"), tr("Error")});
    refreshHeader(0);
    refreshHeader(1);
}

void ErrorDisplayWidget::buildTable(int w)
{
    QTableWidget *table = m_tables[w];
    // Clears the old boxes and items, since the rows are rebuilt on every language change.
    table->clearContents();
    const quint32 word = kWords[w];
    // Only bits that have text in the comment get a box and a lamp; the other rows stay empty, so
    // lampOf gives -1 and refreshLamps skips them.
    for (const ErrorWords::BitText &b : ErrorWords::parseComment(Global::getInstance()->getODComment(word))) {
        auto *box = new QCheckBox(table);
        box->setObjectName(QStringLiteral("checkBoxMask%1_%2").arg(w + 1).arg(b.bit));
        box->setFont(QFont(QStringLiteral("Microsoft Yahei"), 10));
        // Ticked when the bit is set in the mask last stored, which is 0 until a mask has been
        // read.
        box->setChecked(m_mask[w] & (1u << b.bit));
        if (ErrorWords::isUnmaskable(word, b.bit)) {
            box->setEnabled(false);
            box->setStyleSheet(QStringLiteral("QCheckBox:disabled { color: #BDBDBD; }"));
            box->setToolTip(tr("The drive always reports this fault."));
        }
        const int bit = b.bit;
        // Word and bit are captured by value, so each box reports its own cell.
        connect(box, &QCheckBox::clicked, this, [this, w, bit](bool ticked) { maskClicked(w, bit, ticked); });
        table->setCellWidget(b.bit, ColMask, box);
        auto *lamp = new QTableWidgetItem;
        // Code 0 with no icon yet; the null-icon test in refreshLamps makes the first pass set the
        // grey icon.
        lamp->setData(kLampRole, 0);
        table->setItem(b.bit, ColState, lamp);
        table->setItem(b.bit, ColText, new QTableWidgetItem(b.text));
    }
    refreshHeader(w);
    refreshLamps(w);
}

QCheckBox *ErrorDisplayWidget::maskBox(int word, int bit) const
{
    return qobject_cast<QCheckBox *>(m_tables[word]->cellWidget(bit, ColMask));
}

int ErrorDisplayWidget::lampOf(int word, int bit) const
{
    const QTableWidgetItem *item = m_tables[word]->item(bit, ColState);
    return item ? item->data(kLampRole).toInt() : -1;
}

void ErrorDisplayWidget::refreshHeader(int w)
{
    // Example: a word of 0x1A is shown as "001A"; a word not read yet shows "----".
    const QString value = m_wordKnown[w] ? QString::number(m_word[w], 16).toUpper().rightJustified(4, QLatin1Char('0'))
                                         : QStringLiteral("----");
    m_tables[w]->setHorizontalHeaderLabels({tr("Mask"), tr("State"), value});
}

void ErrorDisplayWidget::refreshLamps(int w)
{
    for (int bit = 0; bit < 16; ++bit) {
        QTableWidgetItem *item = m_tables[w]->item(bit, ColState);
        QCheckBox *box = maskBox(w, bit);
        if (!item || !box)
            continue;
        // Boxes follow the drive's mask only once it has been read; before that they keep the
        // state buildTable gave them.
        if (box->isChecked() != bool(m_mask[w] & (1u << bit)) && m_maskKnown[w])
            box->setChecked(m_mask[w] & (1u << bit));
        // Only this bit of the mask goes in, taken from the box, so a disabled box still decides
        // its lamp.
        const ErrorWords::Lamp lamp = ErrorWords::lampOf(bit, m_word[w], box->isChecked() ? (1u << bit) : 0);
        // 0 grey for a word not read yet or a masked bit, 1 red for an active fault, 2 green for a
        // clear one.
        const int code = !m_wordKnown[w] || lamp == ErrorWords::Lamp::Masked ? 0 : lamp == ErrorWords::Lamp::Active ? 1 : 2;
        // Nothing to redraw when the code is unchanged and an icon is already set.
        if (item->data(kLampRole).toInt() == code && !item->icon().isNull())
            continue;
        item->setData(kLampRole, code);
        item->setIcon(StateLamp::icon(code == 1 ? StateLamp::Colour::Red
                                      : code == 2 ? StateLamp::Colour::Green
                                                  : StateLamp::Colour::Grey));
    }
}

void ErrorDisplayWidget::dealReceiveData(uint od, QString strData, bool isReadSuccess)
{
    const int w = wordNumber(od);
    if (w < 0 || !isReadSuccess)
        return;
    bool ok = false;
    // Values are parsed as decimal unsigned numbers; text that does not parse is ignored.
    const quint32 value = strData.toUInt(&ok);
    if (!ok)
        return;
    if (od == kWords[w]) {
        // An unchanged value returns early, so repeated polls do not redraw the table.
        if (m_wordKnown[w] && m_word[w] == value)
            return;
        m_word[w] = value;
        m_wordKnown[w] = true;
        refreshHeader(w);
    } else {
        if (m_maskKnown[w] && m_mask[w] == value)
            return;
        m_mask[w] = value;
        m_maskKnown[w] = true;
    }
    refreshLamps(w);
}

void ErrorDisplayWidget::maskClicked(int w, int bit, bool ticked)
{
    Global *g = Global::getInstance();
    QCheckBox *box = maskBox(w, bit);
    const quint32 maskOd = ErrorWords::maskOf(kWords[w]);
    // The mask is changed from the drive's value, never from a guess.
    if (g->connectState != 1 || !m_maskKnown[w]) {
        m_message->setText(g->connectState != 1 ? tr("Please connect driver first!") : tr("The mask has not been read yet."));
        if (box)
            box->setChecked(!ticked);
        return;
    }
    m_message->clear();
    // Example: mask 0x0005, unticking bit 2 gives 0x0001, written as "1"; ticking bit 4 gives
    // 0x0015, written as "15".
    const quint32 mask = ticked ? (m_mask[w] | (1u << bit)) : (m_mask[w] & ~(1u << bit));
    // Shown at once (a cleared box greys its lamp); the next mask read
    // corrects it if the drive refuses the write.
    m_mask[w] = mask;
    refreshLamps(w);
    g->insertWriteOD(maskOd, QString::number(mask, 16).toUpper(), QStringLiteral("HEX"));
}

void ErrorDisplayWidget::refreshLog()
{
    const ErrorLog &log = ErrorLogRecorder::instance()->log();
    const QList<ErrorLog::Entry> &entries = log.entries();
    // Every item is recreated on each change of the log.
    m_logTable->setRowCount(entries.size());
    // Newest first.
    for (int i = 0; i < entries.size(); ++i) {
        // Reversed index: with three entries, row 0 shows entries[2] and row 2 shows entries[0].
        const ErrorLog::Entry &e = entries.at(entries.size() - 1 - i);
        const QStringList cells{e.appeared.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                e.isActive() ? tr("active") : e.cleared.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                QStringLiteral("%1.%2").arg(e.word == ErrorWords::kWord1 ? 1 : 2).arg(e.bit),
                                ErrorLogRecorder::describe(e.word, e.bit)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // An error still active is drawn in red, with "active" in place of its clear time.
            if (e.isActive())
                item->setForeground(QColor(0xC0, 0, 0));
            m_logTable->setItem(i, c, item);
        }
    }
}

QString ErrorDisplayWidget::reportText() const
{
    QString text = tr("Errors seen while connected") + QLatin1Char('\n');
    // The same log as the table, as text, with the error described and "active" in the current
    // language.
    text += ErrorLogRecorder::instance()->log().toText(&ErrorLogRecorder::describe, tr("active"));
    return text;
}

void ErrorDisplayWidget::copyReport()
{
    QApplication::clipboard()->setText(reportText());
}

void ErrorDisplayWidget::changeLanguage()
{
    retranslate();
    // The rows are rebuilt so the tooltip and the bit texts read from the dictionary comment are
    // fetched again.
    buildTable(0);
    buildTable(1);
    refreshLog();
}

void ErrorDisplayWidget::showEvent(QShowEvent *event)
{
    MyWidget::showEvent(event);
    // The words the main window has seen so far, until the page's own reads
    // come in. Not the masks: Global cannot tell an unread mask from 0, and
    // a mask box clicked on a guessed mask would write the guess.
    Global *g = Global::getInstance();
    if (g->errorState1 != Global::kErrorStateUnread && !m_wordKnown[0])
        dealReceiveData(ErrorWords::kWord1, QString::number(g->errorState1), true);
    if (g->errorState2 != Global::kErrorStateUnread && !m_wordKnown[1])
        dealReceiveData(ErrorWords::kWord2, QString::number(g->errorState2), true);
    // Paired with deactivate in hideEvent, so a hidden page puts no reads on the link.
    m_polled.activate();
}

void ErrorDisplayWidget::hideEvent(QHideEvent *event)
{
    MyWidget::hideEvent(event);
    m_polled.deactivate();
}
