/*
 * Builds the digital-inputs or digital-outputs page: one grid row per terminal with its function
 * text, buttons to choose or clear functions, simulation and polarity toggles, and state lamps.
 * Reads from MySubject land in m_values via dealReceiveData, which redraws either a function field
 * or a row of bits; widgets are found again by their numbered object names. Writes go to
 * Global::insertWriteOD as "HEX" values, each time only after checkConnected passes.
 * FunctionSelectDialog lets the user tick table functions for one terminal and writes their
 * combined value.
 */
#include "DigitalIoWidget.h"

#include "StateLamp.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"
#include "settings/MyLinguist.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Only a set bit gets this style; the empty off style restores the default look.
const char kOnStyle[] = "QPushButton{background:#20C040;color:white;}";
const char kOffStyle[] = "";

QString hexText(quint32 value)
{
    // Upper-case hex with no prefix or padding, e.g. 26 gives "1A", sent with the "HEX" unit.
    return QString::number(value, 16).toUpper();
}
} // namespace

// ---- FunctionSelectDialog ---------------------------------------------------

FunctionSelectDialog::FunctionSelectDialog(const QList<DigitalIo::Function> &functions, quint32 functionOd,
                                           const QStringList &ticked, QWidget *parent)
    : QDialog(parent), m_functions(functions), m_od(functionOd)
{
    setObjectName(QStringLiteral("SelectDialog"));
    setWindowTitle(tr("Functions of %1").arg(Global::getInstance()->getODName(functionOd)));
    m_table = new QTableWidget(functions.size(), 2, this);
    m_table->setHorizontalHeaderLabels({tr("ID"), tr("Item")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(25);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setColumnWidth(0, 90);
    for (int r = 0; r < functions.size(); ++r) {
        // The box shows the value as four hex digits, e.g. 0x10 as "0010", and starts ticked when
        // its name is among the names of the current value.
        auto *box = new QCheckBox(QString::number(functions.at(r).value, 16).toUpper().rightJustified(4, QLatin1Char('0')), m_table);
        box->setChecked(ticked.contains(functions.at(r).name));
        m_table->setCellWidget(r, 0, box);
        m_table->setItem(r, 1, new QTableWidgetItem(functions.at(r).name));
    }
    // A click on a name ticks its box.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Only the name column toggles; clicks on the box itself are handled by the check box.
        if (column == 1)
            setTicked(row, !static_cast<QCheckBox *>(m_table->cellWidget(row, 0))->isChecked());
    });
    m_message = new QLabel(this);
    m_message->setStyleSheet(QStringLiteral("color:#C00000;"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("pushButtonOK"));
    // OK runs the check below instead of closing at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &FunctionSelectDialog::on_pushButtonOK_clicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    resize(420, 560);
}

void FunctionSelectDialog::setTicked(int row, bool ticked)
{
    // qobject_cast gives null for an empty cell, so a missing box is skipped.
    if (auto *box = qobject_cast<QCheckBox *>(m_table->cellWidget(row, 0)))
        box->setChecked(ticked);
}

void FunctionSelectDialog::on_pushButtonOK_clicked()
{
    QList<quint32> values;
    for (int r = 0; r < m_functions.size(); ++r) {
        if (static_cast<QCheckBox *>(m_table->cellWidget(r, 0))->isChecked())
            values.append(m_functions.at(r).value);
    }
    quint32 sum = 0;
    // Functions that cannot be combined keep the dialog open with a message; nothing is written.
    if (!DigitalIo::combine(values, &sum)) {
        m_message->setText(tr("Can't configure like this!"));
        return;
    }
    // The sum is written even when it equals the current value; the page learns the result from
    // the next read.
    Global::getInstance()->insertWriteOD(m_od, hexText(sum), QStringLiteral("HEX"));
    accept();
}

// ---- DigitalIoWidget --------------------------------------------------------

DigitalIoWidget::DigitalIoWidget(DigitalIo::Kind kind, QWidget *parent)
    : MyWidget(parent), m_kind(kind), m_objects(DigitalIo::objectsOf(kind))
{
    const bool inputs = kind == DigitalIo::Kind::Inputs;
    setObjectName(inputs ? QStringLiteral("DigitalInWidget") : QStringLiteral("DigitalOutWidget"));
    // The tables follow the current interface language.
    m_tables = DigitalIo::loadFunctionTables(DigitalIo::settingsFileFor(MyLinguist::getInstance()->getCurrentLanguage()));

    // Columns: Num, Function (field, ">>", "×"), Simulate, Real, Polarity, Internal.
    auto *grid = new QGridLayout;
    // Grid columns of the headers; "Function" spans three columns, over the field, ">>" and "×".
    const int headerColumns[] = {0, 1, 4, 5, 6, 7};
    // Outputs stop at five headers, leaving out Internal.
    const int headerCount = inputs ? 6 : 5;
    for (int i = 0; i < headerCount; ++i) {
        auto *header = new QLabel(this);
        header->setStyleSheet(QStringLiteral("font-weight:bold;"));
        grid->addWidget(header, 0, headerColumns[i], 1, i == 1 ? 3 : 1);
        m_headers.append(header);
    }
    // Terminals count from 1 and widget names carry that number, so child() can find them; bit t-1
    // of each bit object belongs to terminal t.
    for (int t = 1; t <= terminalCount(); ++t) {
        auto *label = new QLabel((inputs ? QStringLiteral("DIN%1") : QStringLiteral("OUT%1")).arg(t), this);
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("lineEditSelect_%1").arg(t));
        field->setReadOnly(true);
        field->setMinimumWidth(200);
        auto *select = new QPushButton(QStringLiteral(">>"), this);
        select->setObjectName(QStringLiteral("pushButtonSelect_%1").arg(t));
        select->setFixedWidth(36);
        auto *remove = new QPushButton(QStringLiteral("×"), this);
        remove->setObjectName(QStringLiteral("pushButtonDelete_%1").arg(t));
        remove->setFixedWidth(36);
        auto *simulate = new QPushButton(this);
        simulate->setObjectName(QStringLiteral("pushButtonSimulate_%1").arg(t));
        auto *real = new QLabel(this);
        real->setObjectName(QStringLiteral("labelReal_%1").arg(t));
        // -1 is neither 0 nor 1, so the first update always repaints the lamp.
        real->setProperty("state", -1);
        real->setPixmap(StateLamp::pixmap(StateLamp::Colour::Grey));
        real->setAlignment(Qt::AlignCenter);
        auto *polarity = new QPushButton(this);
        polarity->setObjectName(QStringLiteral("pushButtonPolarity_%1").arg(t));
        grid->addWidget(label, t, 0);
        grid->addWidget(field, t, 1);
        grid->addWidget(select, t, 2);
        grid->addWidget(remove, t, 3);
        grid->addWidget(simulate, t, 4);
        grid->addWidget(real, t, 5);
        grid->addWidget(polarity, t, 6);
        if (inputs) {
            auto *internal = new QLabel(this);
            internal->setObjectName(QStringLiteral("labelInternal_%1").arg(t));
            internal->setProperty("state", -1);
            internal->setPixmap(StateLamp::pixmap(StateLamp::Colour::Grey));
            internal->setAlignment(Qt::AlignCenter);
            grid->addWidget(internal, t, 7);
        }
        connect(select, &QPushButton::clicked, this, [this, t] { chooseFunctions(t); });
        // Writes 0 to this terminal's own function object, which showFunctions shows as "No
        // function".
        connect(remove, &QPushButton::clicked, this, [this, t] {
            if (checkConnected())
                Global::getInstance()->insertWriteOD(m_objects.functions.at(t - 1), QStringLiteral("0"), QStringLiteral("HEX"));
        });
        // Each lambda captures its terminal number and flips that terminal's bit.
        connect(simulate, &QPushButton::clicked, this, [this, t] { toggleBit(m_objects.simulation, t); });
        connect(polarity, &QPushButton::clicked, this, [this, t] { toggleBit(m_objects.polarity, t); });
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto *bottom = new QHBoxLayout;
    m_message = new QLabel(this);
    m_message->setStyleSheet(QStringLiteral("color:#C00000;"));
    bottom->addWidget(m_message, 1);
    if (inputs) {
        m_clearAll = new QPushButton(this);
        m_clearAll->setObjectName(QStringLiteral("pushButtonDeleteInput"));
        connect(m_clearAll, &QPushButton::clicked, this, [this] {
            if (!checkConnected())
                return;
            // One write of 0 per function object, clearing every input terminal.
            for (quint32 od : qAsConst(m_objects.functions))
                Global::getInstance()->insertWriteOD(od, QStringLiteral("0"), QStringLiteral("HEX"));
        });
        bottom->addWidget(m_clearAll);
    }
    layout->addLayout(bottom);
    layout->addStretch(1);

    // The list is fixed per page; polling runs only while the page is visible.
    m_polled.setObjects(m_objects.polled());
    connect(MySubject::getInstance(), &MySubject::updateData, this, &DigitalIoWidget::dealReceiveData);
    retranslate();
    // Draws "Off" and "Normal" before any value arrives; m_values stays empty, so toggles still
    // wait for a real read.
    showBits(m_objects.simulation, 0);
    showBits(m_objects.polarity, 0);
}

DigitalIoWidget::~DigitalIoWidget()
{
    disconnect(MySubject::getInstance(), nullptr, this, nullptr);
}

void DigitalIoWidget::retranslate()
{
    const QStringList titles{tr("Num"), tr("Function"), tr("Simulate"), tr("Real"), tr("Polarity"), tr("Internal")};
    // Outputs have five headers, so the last title goes unused for them.
    for (int i = 0; i < m_headers.size(); ++i)
        m_headers.at(i)->setText(titles.value(i));
    if (m_clearAll)
        m_clearAll->setText(tr("Clear All Functions"));
    for (int t = 1; t <= terminalCount(); ++t) {
        child(QStringLiteral("pushButtonSelect_%1"), t)->setToolTip(tr("Choose functions"));
        child(QStringLiteral("pushButtonDelete_%1"), t)->setToolTip(tr("No function"));
    }
    // Button texts follow the bits.
    if (m_values.contains(m_objects.simulation))
        showBits(m_objects.simulation, m_values.value(m_objects.simulation));
    if (m_values.contains(m_objects.polarity))
        showBits(m_objects.polarity, m_values.value(m_objects.polarity));
}

QWidget *DigitalIoWidget::child(const QString &pattern, int terminal) const
{
    // Looks a widget up by object name, e.g. "labelReal_3"; gives null when none exists, as for
    // internal lamps on outputs.
    return findChild<QWidget *>(pattern.arg(terminal));
}

QLineEdit *DigitalIoWidget::functionField(int terminal) const
{
    return qobject_cast<QLineEdit *>(child(QStringLiteral("lineEditSelect_%1"), terminal));
}

QPushButton *DigitalIoWidget::simulateButton(int terminal) const
{
    return qobject_cast<QPushButton *>(child(QStringLiteral("pushButtonSimulate_%1"), terminal));
}

QPushButton *DigitalIoWidget::polarityButton(int terminal) const
{
    return qobject_cast<QPushButton *>(child(QStringLiteral("pushButtonPolarity_%1"), terminal));
}

int DigitalIoWidget::realState(int terminal) const
{
    const QWidget *w = child(QStringLiteral("labelReal_%1"), terminal);
    // -1 when the lamp is missing or has not been updated yet.
    return w ? w->property("state").toInt() : -1;
}

int DigitalIoWidget::internalState(int terminal) const
{
    const QWidget *w = child(QStringLiteral("labelInternal_%1"), terminal);
    return w ? w->property("state").toInt() : -1;
}

bool DigitalIoWidget::checkConnected()
{
    // Any state but 1 shows the connect message and stops the caller; passing clears an earlier
    // message.
    if (Global::getInstance()->connectState == 1) {
        m_message->clear();
        return true;
    }
    m_message->setText(tr("Please connect driver first!"));
    return false;
}

void DigitalIoWidget::chooseFunctions(int terminal)
{
    if (!checkConnected())
        return;
    // value() gives 0 for a terminal with no function object.
    const quint32 od = m_objects.functions.value(terminal - 1);
    // The current value's names pre-tick the dialog; an unread value counts as 0, which namesOf
    // matches to nothing.
    const QStringList ticked = DigitalIo::namesOf(m_tables.of(m_kind), m_values.value(od));
    FunctionSelectDialog dialog(m_tables.of(m_kind), od, ticked, this);
    // Modal; any write happens inside the dialog.
    dialog.exec();
}

void DigitalIoWidget::toggleBit(quint32 od, int terminal)
{
    if (!checkConnected())
        return;
    // The drive's own value is changed, never a guess of it.
    if (!m_values.contains(od)) {
        m_message->setText(tr("Not read from the drive yet; try again in a moment."));
        return;
    }
    // XOR flips only this terminal's bit: terminal 3 on 0x05 gives 0x01.
    const quint32 value = m_values.value(od) ^ (1u << (terminal - 1));
    Global::getInstance()->insertWriteOD(od, hexText(value), QStringLiteral("HEX"));
}

void DigitalIoWidget::dealReceiveData(uint od, QString strData, bool isReadSuccess)
{
    // Ignored: failed reads, reads while datChecked is false, and objects this page does not poll.
    if (!isReadSuccess || !Global::getInstance()->datChecked || !m_objects.polled().contains(od))
        return;
    bool ok = false;
    // Parsed as decimal; text that does not parse is dropped.
    const quint32 value = strData.toUInt(&ok);
    if (!ok)
        return;
    if (m_values.contains(od) && m_values.value(od) == value)
        return; // the same value again changes nothing
    m_values.insert(od, value);
    // Function objects fill text fields; the others are bit masks, one bit per terminal.
    if (m_objects.functions.contains(od))
        showFunctions(od, value);
    else
        showBits(od, value);
}

void DigitalIoWidget::showFunctions(quint32 od, quint32 value)
{
    // The terminal number is the object's place in the function list plus one.
    QLineEdit *field = functionField(m_objects.functions.indexOf(od) + 1);
    if (!field)
        return;
    const QStringList names = DigitalIo::namesOf(m_tables.of(m_kind), value);
    // 0 reads "No function", a value with no table name shows as four hex digits, and named
    // functions are joined with " + ".
    field->setText(value == 0 ? tr("No function") : names.isEmpty() ? tr("Unknown function %1").arg(value, 4, 16, QLatin1Char('0'))
                                                                   : names.join(QStringLiteral(" + ")));
    // Keeps the start of a long joined name in view.
    field->setCursorPosition(0);
    field->setToolTip(QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0')));
}

void DigitalIoWidget::showBits(quint32 od, quint32 value)
{
    for (int t = 1; t <= terminalCount(); ++t) {
        const bool on = value & (1u << (t - 1));
        if (od == m_objects.simulation || od == m_objects.polarity) {
            const bool simulation = od == m_objects.simulation;
            QPushButton *button = simulation ? simulateButton(t) : polarityButton(t);
            button->setText(simulation ? (on ? tr("Forced") : tr("Off")) : (on ? tr("Inverted") : tr("Normal")));
            button->setStyleSheet(QLatin1String(on ? kOnStyle : kOffStyle));
            // The button records 1 or 0 in its state property, like the lamps.
            button->setProperty("state", on ? 1 : 0);
        } else if (od == m_objects.real || od == m_objects.internal) {
            QWidget *w = child(od == m_objects.real ? QStringLiteral("labelReal_%1") : QStringLiteral("labelInternal_%1"), t);
            auto *lamp = qobject_cast<QLabel *>(w);
            // A lamp already in this state is skipped, so pixmaps change only when a bit changes.
            if (!lamp || lamp->property("state").toInt() == (on ? 1 : 0))
                continue;
            lamp->setProperty("state", on ? 1 : 0);
            lamp->setPixmap(StateLamp::pixmap(on ? StateLamp::Colour::Green : StateLamp::Colour::Grey));
        }
    }
}

void DigitalIoWidget::changeLanguage()
{
    // The tables are per language, so they are read again and the stored function values are named
    // anew.
    m_tables = DigitalIo::loadFunctionTables(DigitalIo::settingsFileFor(MyLinguist::getInstance()->getCurrentLanguage()));
    retranslate();
    for (quint32 od : qAsConst(m_objects.functions)) {
        if (m_values.contains(od))
            showFunctions(od, m_values.value(od));
    }
}

void DigitalIoWidget::showEvent(QShowEvent *event)
{
    MyWidget::showEvent(event);
    // The page's objects are polled only while it is visible; hideEvent stops it again.
    m_polled.activate();
}

void DigitalIoWidget::hideEvent(QHideEvent *event)
{
    MyWidget::hideEvent(event);
    m_polled.deactivate();
}
