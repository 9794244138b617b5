/*
 * Builds the communication settings dialog in code (three radio buttons with matching RS232, RS485
 * and CAN tabs), fills it from the system ini file, and opens or closes the drive link of the
 * chosen kind. Serial kinds share the RS232Protocol port; PEAK and SocketCAN go through
 * CanBusThread subclasses and the chuangxin adapter through CANThread, with CANopenProtocol on
 * top. A successful open sets Global's connectionType, driverID and connectState, writes the port,
 * baud and ID back to settings and emits commSignal. One instance lives for the program;
 * ComChange::plugSig, Global::sigDisconnected and dealConnect drive it from outside.
 */
#include "CommDialog.h"

#include "CANThread.h"
#include "CANopenProtocol.h"
#include "CanBusThread.h"
#include "ComChange.h"
#include "MySerialPort.h"
#include "RS232Protocol.h"
#include "settings/IniSettings.h"
#include "dictionary/Global.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Connection types.
constexpr int kRS232 = 0;
constexpr int kRS485 = 1;
constexpr int kPeak = 2;
constexpr int kChuangxin = 3;
constexpr int kSocketCan = 4;

// Items of comboBoxCANTypes, in this order, and their connection types.
const char *const kCanTypeNames[] = {"peakCAN", "chuangxinCAN", "socketCAN"};
// Index i of comboBoxCANTypes maps to kCanTypes[i]; canTypeShown, initFromSettings and dealConnect
// need both arrays in the same order, e.g. index 2 is "socketCAN" and gives kSocketCan (4).
constexpr int kCanTypes[] = {kPeak, kChuangxin, kSocketCan};

// A function-local static, so the hook exists before any dialog; while it is empty,
// updateSerialPort uses MySerialPort::availablePorts().
std::function<QStringList()> &serialPortLister()
{
    static std::function<QStringList()> lister;
    return lister;
}

// Every read and write goes to the file at sysIniPath(), with keys such as "/RS232/serial" or
// "/CAN/baudRate".
QString ini(const QString &key)
{
    return readIniValue(sysIniPath(), key);
}

void setIni(const QString &key, const QString &value)
{
    writeIniValue(sysIniPath(), key, value);
}

// The settings group of a CAN adapter type.
QString canGroup(int type)
{
    // Callers pass only CAN types (2 to 4); the default branch is the one kSocketCan takes.
    switch (type) {
    case kPeak:
        return QStringLiteral("peakCAN");
    case kChuangxin:
        return QStringLiteral("chuangxinCAN");
    default:
        return QStringLiteral("socketCAN");
    }
}

// Node ids a drive can have: 1 to 127 on CAN (CANopen), 1 to 255 on a
// serial line, where the id is the first byte of every frame and 0 is no
// drive's address.
int maxDriverId(int connectionType)
{
    // kPeak, kChuangxin and kSocketCan are 2 to 4, so every CAN type gets 127 and RS232 and RS485
    // get 255.
    return connectionType >= kPeak ? 127 : 255;
}

// The drive ID typed for a connection type; false when it is not a node id
// of that link (not a number, or out of range: never cut to 8 bits).
bool parseDriverId(const QString &text, int connectionType, quint8 *id)
{
    bool ok = false;
    // Trimmed and read as decimal only: " 12 " gives 12, while "0x0C", "-1", "0", or "200" on CAN
    // are refused. On refusal *id is left as it was.
    const uint value = text.trimmed().toUInt(&ok, 10);
    if (!ok || value < 1 || value > uint(maxDriverId(connectionType)))
        return false;
    *id = static_cast<quint8>(value);
    return true;
}

// Item texts are the rates themselves: serialOpenClicked turns currentText() into a number with
// toInt(), and fillSerialTab selects a saved rate only when it matches an item exactly.
QComboBox *baudCombo(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const char *rate : {"4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"})
        box->addItem(QLatin1String(rate));
    return box;
}

// A port list that also takes a path typed by the user (a pseudo-terminal,
// a symlink): the system does not list those.
QComboBox *portCombo(QWidget *parent, const char *name)
{
    // NoInsert keeps typed paths out of the item list while currentText() still returns the typed
    // text, which serialOpenClicked uses as the port.
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(160);
    return box;
}
} // namespace

CommDialog *CommDialog::getInstance()
{
    // The unlocked check skips the mutex once the instance exists; the second check under the lock
    // keeps two first callers from both constructing.
    static QMutex mutex;
    static CommDialog *instance = nullptr;
    if (instance)
        return instance;
    QMutexLocker locker(&mutex);
    if (!instance)
        instance = new CommDialog;
    return instance;
}

// Takes effect at the next updateSerialPort; an empty function brings back the MySerialPort
// listing.
void CommDialog::setSerialPortLister(std::function<QStringList()> lister)
{
    serialPortLister() = std::move(lister);
}

CommDialog::CommDialog()
{
    // The widgets must exist before retranslateUi sets their texts and before connectSlotsByName
    // matches the on_<objectName>_<signal> slots to the names given in buildForm.
    buildForm();
    retranslateUi();
    ui.labelRS485Protocol->setEnabled(false);
    ui.comboBoxRS485Protocol->setEnabled(false);
    // Index 1 is "RS232"; with the combo disabled, RS485 always shows this protocol.
    ui.comboBoxRS485Protocol->setCurrentIndex(1); // RS485 carries the serial drive protocol
    // Runs before connectSlotsByName, so the tab and CAN-type changes it makes do not yet reach
    // on_tabWidget_currentChanged or on_comboBoxCANTypes_currentTextChanged.
    initFromSettings();
    QMetaObject::connectSlotsByName(this);

    connect(ui.pushButtonRefreshRS232, &QPushButton::clicked, this, &CommDialog::updateSerialPort);
    connect(ui.pushButtonRefreshRS485, &QPushButton::clicked, this, &CommDialog::updateSerialPort);
    connect(ui.pushButtonRefreshCAN, &QPushButton::clicked, this, &CommDialog::updateCANPort);
    for (QLineEdit *edit : {ui.lineEditRS232DriverID, ui.lineEditRS485DriverID, ui.lineEditCANDriverID})
        connect(edit, &QLineEdit::textChanged, this, &CommDialog::dealDriverIDChanged);
    // The protocols connect their links themselves (serial port, CAN adapters).
    RS232Protocol::getInstance();
    CANopenProtocol::getInstance();
    // Plugging or pulling a serial adapter refills both serial tabs, and with them the saved port,
    // baud and ID.
    connect(ComChange::instance(), &ComChange::plugSig, this, &CommDialog::updateSerialPort);
    // A link dropped elsewhere is closed here, so its button and widgets return to the idle state.
    connect(Global::getInstance(), &Global::sigDisconnected, this, &CommDialog::dealDisconnect);
}

void CommDialog::buildForm()
{
    setObjectName(QStringLiteral("CommDialog"));
    QFont font(QStringLiteral("Microsoft YaHei"));
    setFont(font);

    auto *radioFrame = new QFrame(this);
    radioFrame->setFrameShape(QFrame::StyledPanel);
    auto *radioLayout = new QVBoxLayout(radioFrame);
    auto radio = [&](const char *name) {
        auto *r = new QRadioButton(radioFrame);
        r->setObjectName(QLatin1String(name));
        radioLayout->addWidget(r);
        return r;
    };
    ui.radioButtonRS232 = radio("radioButtonRS232");
    ui.radioButtonRS485 = radio("radioButtonRS485");
    ui.radioButtonCAN = radio("radioButtonCAN");
    radioLayout->addStretch();

    ui.tabWidget = new QTabWidget(this);
    ui.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // The helpers give each widget the object name that the on_ slots and connectSlotsByName rely
    // on.
    auto label = [](QWidget *parent, const char *name) {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto button = [](QWidget *parent, const char *name) {
        auto *b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto idEdit = [](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };

    // RS232
    ui.tab232 = new QWidget;
    ui.tab232->setObjectName(QStringLiteral("tab232"));
    ui.label_15 = label(ui.tab232, "label_15");
    ui.label_16 = label(ui.tab232, "label_16");
    ui.label_8 = label(ui.tab232, "label_8");
    ui.comboBoxRS232Ports = portCombo(ui.tab232, "comboBoxRS232Ports");
    ui.comboBoxRS232Baud = baudCombo(ui.tab232, "comboBoxRS232Baud");
    ui.lineEditRS232DriverID = idEdit(ui.tab232, "lineEditRS232DriverID");
    ui.pushButtonOpenRS232 = button(ui.tab232, "pushButtonOpenRS232");
    ui.pushButtonRefreshRS232 = button(ui.tab232, "pushButtonRefreshRS232");
    auto *g232 = new QGridLayout(ui.tab232);
    g232->addWidget(ui.label_15, 0, 0);
    g232->addWidget(ui.comboBoxRS232Ports, 0, 1);
    g232->addWidget(ui.label_16, 1, 0);
    g232->addWidget(ui.comboBoxRS232Baud, 1, 1);
    g232->addWidget(ui.label_8, 2, 0);
    g232->addWidget(ui.lineEditRS232DriverID, 2, 1);
    g232->addWidget(ui.pushButtonRefreshRS232, 3, 0);
    g232->addWidget(ui.pushButtonOpenRS232, 3, 1);

    // RS485
    ui.tab485 = new QWidget;
    ui.tab485->setObjectName(QStringLiteral("tab485"));
    ui.label_21 = label(ui.tab485, "label_21");
    ui.label_22 = label(ui.tab485, "label_22");
    ui.labelRS485Protocol = label(ui.tab485, "labelRS485Protocol");
    ui.label_9 = label(ui.tab485, "label_9");
    ui.comboBoxRS485Ports = portCombo(ui.tab485, "comboBoxRS485Ports");
    ui.comboBoxRS485Baud = baudCombo(ui.tab485, "comboBoxRS485Baud");
    ui.comboBoxRS485Protocol = new QComboBox(ui.tab485);
    ui.comboBoxRS485Protocol->setObjectName(QStringLiteral("comboBoxRS485Protocol"));
    ui.comboBoxRS485Protocol->addItems({QStringLiteral("MODBUS"), QStringLiteral("RS232")});
    ui.lineEditRS485DriverID = idEdit(ui.tab485, "lineEditRS485DriverID");
    ui.pushButtonOpenRS485 = button(ui.tab485, "pushButtonOpenRS485");
    ui.pushButtonRefreshRS485 = button(ui.tab485, "pushButtonRefreshRS485");
    auto *g485 = new QGridLayout(ui.tab485);
    g485->addWidget(ui.label_21, 0, 0);
    g485->addWidget(ui.comboBoxRS485Ports, 0, 1);
    g485->addWidget(ui.label_22, 1, 0);
    g485->addWidget(ui.comboBoxRS485Baud, 1, 1);
    g485->addWidget(ui.labelRS485Protocol, 2, 0);
    g485->addWidget(ui.comboBoxRS485Protocol, 2, 1);
    g485->addWidget(ui.label_9, 3, 0);
    g485->addWidget(ui.lineEditRS485DriverID, 3, 1);
    g485->addWidget(ui.pushButtonRefreshRS485, 4, 0);
    g485->addWidget(ui.pushButtonOpenRS485, 4, 1);

    // CAN
    ui.tabCAN = new QWidget;
    ui.tabCAN->setObjectName(QStringLiteral("tabCAN"));
    ui.label_25 = label(ui.tabCAN, "label_25");
    ui.label_26 = label(ui.tabCAN, "label_26");
    ui.label_28 = label(ui.tabCAN, "label_28");
    ui.label_27 = label(ui.tabCAN, "label_27");
    ui.label_18 = label(ui.tabCAN, "label_18");
    ui.comboBoxCANTypes = new QComboBox(ui.tabCAN);
    ui.comboBoxCANTypes->setObjectName(QStringLiteral("comboBoxCANTypes"));
    for (const char *name : kCanTypeNames)
        ui.comboBoxCANTypes->addItem(QLatin1String(name));
    ui.comboBoxCANPorts = new QComboBox(ui.tabCAN);
    ui.comboBoxCANPorts->setObjectName(QStringLiteral("comboBoxCANPorts"));
    ui.comboBoxCANPorts->setInsertPolicy(QComboBox::NoInsert);
    ui.comboBoxCANPorts->setMinimumWidth(160);
    ui.comboBoxCANBauds = new QComboBox(ui.tabCAN);
    ui.comboBoxCANBauds->setObjectName(QStringLiteral("comboBoxCANBauds"));
    for (const char *rate : {"50 KBit/s", "125 KBit/s", "250 KBit/s", "500 KBit/s", "1000 KBit/s"})
        ui.comboBoxCANBauds->addItem(QLatin1String(rate));
    ui.lineEditCANDriverID = idEdit(ui.tabCAN, "lineEditCANDriverID");
    ui.pushButtonRefreshCAN = button(ui.tabCAN, "pushButtonRefreshCAN");
    ui.pushButtonOpenCAN = button(ui.tabCAN, "pushButtonOpenCAN");
    auto *gCan = new QGridLayout(ui.tabCAN);
    gCan->addWidget(ui.label_25, 0, 0);
    gCan->addWidget(ui.comboBoxCANTypes, 0, 1, 1, 2);
    gCan->addWidget(ui.label_26, 1, 0);
    gCan->addWidget(ui.comboBoxCANPorts, 1, 1, 1, 2);
    gCan->addWidget(ui.label_28, 2, 0);
    gCan->addWidget(ui.comboBoxCANBauds, 2, 1, 1, 2);
    gCan->addWidget(ui.label_27, 3, 0);
    gCan->addWidget(ui.lineEditCANDriverID, 3, 1);
    // Shown beside the CAN ID field.
    gCan->addWidget(ui.label_18, 3, 2);
    gCan->addWidget(ui.pushButtonRefreshCAN, 4, 0);
    gCan->addWidget(ui.pushButtonOpenCAN, 4, 1, 1, 2);

    // Tab texts start empty; retranslateUi fills them with the same strings as the radio buttons,
    // which on_tabWidget_currentChanged compares.
    ui.tabWidget->addTab(ui.tab232, QString());
    ui.tabWidget->addTab(ui.tab485, QString());
    ui.tabWidget->addTab(ui.tabCAN, QString());

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(radioFrame);
    // The stretch factor gives the tabs the spare width; the radio frame keeps its size hint.
    layout->addWidget(ui.tabWidget, 1);
}

void CommDialog::retranslateUi()
{
    setWindowTitle(tr("Communication Settings"));
    ui.radioButtonRS232->setText(tr("RS232"));
    ui.radioButtonRS485->setText(tr("RS485"));
    ui.radioButtonCAN->setText(tr("CAN"));
    ui.tabWidget->setTabText(ui.tabWidget->indexOf(ui.tab232), tr("RS232"));
    ui.tabWidget->setTabText(ui.tabWidget->indexOf(ui.tab485), tr("RS485"));
    ui.tabWidget->setTabText(ui.tabWidget->indexOf(ui.tabCAN), tr("CAN"));
    ui.label_15->setText(tr("COM:"));
    ui.label_16->setText(tr("Baud:"));
    ui.label_8->setText(tr("COM ID:"));
    ui.label_21->setText(tr("COM:"));
    ui.label_22->setText(tr("Baud:"));
    ui.labelRS485Protocol->setText(tr("Protocol:"));
    ui.label_9->setText(tr("COM ID:"));
    ui.label_25->setText(tr("CANType:"));
    ui.label_26->setText(tr("Port:"));
    ui.label_28->setText(tr("Baud:"));
    ui.label_27->setText(tr("ID:"));
    ui.label_18->setText(tr("+ H600"));
    ui.pushButtonOpenRS232->setText(tr("Open"));
    ui.pushButtonRefreshRS232->setText(tr("Refresh"));
    ui.pushButtonOpenRS485->setText(tr("Open"));
    ui.pushButtonRefreshRS485->setText(tr("Refresh"));
    ui.pushButtonOpenCAN->setText(tr("Open"));
    ui.pushButtonRefreshCAN->setText(tr("Refresh"));
    // Defaults go only into empty fields, so retranslating keeps what the user or settings put
    // there: 127 for the serial IDs, 1 for CAN.
    if (ui.lineEditRS232DriverID->text().isEmpty())
        ui.lineEditRS232DriverID->setText(QStringLiteral("127"));
    if (ui.lineEditRS485DriverID->text().isEmpty())
        ui.lineEditRS485DriverID->setText(QStringLiteral("127"));
    if (ui.lineEditCANDriverID->text().isEmpty())
        ui.lineEditCANDriverID->setText(QStringLiteral("1"));
}

void CommDialog::closeEvent(QCloseEvent *event)
{
    // The dialog lives as long as the program: it closes the link when the
    // connection watch gives up, and the toolbar's connect button works
    // through it. A sub-window that hosts it is deleted when the user closes
    // it, and would take the dialog along: leave it first.
    if (auto *host = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        // Detaching first keeps the dialog out of the sub-window's deletion; the Qt::Dialog flag
        // makes it a top-level window again.
        host->setWidget(nullptr);
        setParent(nullptr, windowFlags() | Qt::Dialog);
    }
    QDialog::closeEvent(event);
}

void CommDialog::reject()
{
    // Inside an MDI sub-window, Escape or Cancel closes the host rather than only hiding the
    // dialog in it.
    if (auto *host = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        host->close();
        return;
    }
    QDialog::reject();
}

void CommDialog::showEvent(QShowEvent *event)
{
    // Each show re-reads settings and link states, re-applies texts, and rescans serial and CAN
    // ports, so the dialog reflects changes made while hidden.
    initFromSettings();
    changeLanguage();
    updateSerialPort();
    updateCANPort();
    QDialog::showEvent(event);
}

// ---- State of the links ----------------------------------------------------------

bool CommDialog::isLinkOpen(int type) const
{
    // Asks each transport directly rather than Global::connectState. For types 0 and 1 an open
    // port counts only when Global's connectionType matches, so with RS232 open, RS485 reports
    // closed.
    switch (type) {
    case kRS232:
    case kRS485:
        // One serial port serves both kinds.
        return RS232Protocol::getInstance()->isPortOpen() && Global::getInstance()->connectionType == type;
    case kPeak:
        return PeakCanThread::getInstance()->isOpen();
    case kChuangxin:
        return CANThread::getInstance()->getIsOpen();
    case kSocketCan:
        return SocketCanThread::getInstance()->isOpen();
    default:
        return false;
    }
}

// The three CAN types share one button; unknown types give null, which callers passing a stored
// type test.
QPushButton *CommDialog::openButtonOf(int type) const
{
    switch (type) {
    case kRS232:
        return ui.pushButtonOpenRS232;
    case kRS485:
        return ui.pushButtonOpenRS485;
    case kPeak:
    case kChuangxin:
    case kSocketCan:
        return ui.pushButtonOpenCAN;
    default:
        return nullptr;
    }
}

int CommDialog::canTypeShown() const
{
    // -1 when the combo has no current item; isLinkOpen(-1) is false and updateCANPort returns at
    // once for it.
    const int i = ui.comboBoxCANTypes->currentIndex();
    return i >= 0 && i < int(std::size(kCanTypes)) ? kCanTypes[i] : -1;
}

void CommDialog::initFromSettings()
{
    setCursor(Qt::ArrowCursor);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Global *g = Global::getInstance();
    // A missing or non-numeric key makes toUInt() return 0, i.e. RS232.
    const int type = static_cast<int>(ini(QStringLiteral("/sys/connection_type")).toUInt());
    // An open link keeps its type: showing the dialog never changes the link.
    if (g->connectState != 1)
        g->connectionType = type;
    switch (type) {
    case kRS232:
        ui.radioButtonRS232->setChecked(true);
        ui.tabWidget->setCurrentWidget(ui.tab232);
        break;
    case kRS485:
        ui.radioButtonRS485->setChecked(true);
        ui.tabWidget->setCurrentWidget(ui.tab485);
        break;
    case kPeak:
    case kChuangxin:
    case kSocketCan:
        ui.radioButtonCAN->setChecked(true);
        ui.tabWidget->setCurrentWidget(ui.tabCAN);
        // The combo moves to the saved type only when the adapter it shows is closed. std::find
        // gives the index in kCanTypes, e.g. type 3 gives index 1 ("chuangxinCAN").
        if (!isLinkOpen(canTypeShown()))
            ui.comboBoxCANTypes->setCurrentIndex(static_cast<int>(std::find(std::begin(kCanTypes), std::end(kCanTypes), type)
                                                                  - std::begin(kCanTypes)));
        break;
    default:
        break;
    }
    // Only the saved type's button is set here; changeLanguage handles the other buttons.
    if (QPushButton *b = openButtonOf(type))
        b->setText(isLinkOpen(type) ? tr("Close") : tr("Open"));
    // Also restores each serial tab's saved port, baud and ID.
    updateSerialPort();
}

void CommDialog::changeLanguage()
{
    // retranslateUi has just set every open button to "Open"; the steps below put "Close" back on
    // each button whose link is open, then set the current type's button from its own state.
    retranslateUi();
    const int type = Global::getInstance()->connectionType;
    // The CAN button belongs to the adapter type the combo shows.
    for (int t : {kRS232, kRS485}) {
        if (isLinkOpen(t))
            openButtonOf(t)->setText(tr("Close"));
    }
    if (isLinkOpen(canTypeShown()))
        ui.pushButtonOpenCAN->setText(tr("Close"));
    if (QPushButton *b = openButtonOf(type))
        b->setText(isLinkOpen(type) ? tr("Close") : tr("Open"));
}

// ---- Tabs and radio buttons --------------------------------------------------------

void CommDialog::on_radioButtonRS232_clicked(bool checked)
{
    if (checked)
        ui.tabWidget->setCurrentWidget(ui.tab232);
}

void CommDialog::on_radioButtonCAN_clicked(bool checked)
{
    if (checked)
        ui.tabWidget->setCurrentWidget(ui.tabCAN);
}

void CommDialog::on_radioButtonRS485_clicked(bool checked)
{
    if (checked)
        ui.tabWidget->setCurrentWidget(ui.tab485);
}

void CommDialog::on_tabWidget_currentChanged(int index)
{
    // All three radios are cleared (auto-exclusive must be off to uncheck one), then the one whose
    // text equals the tab's text is checked; retranslateUi gives each pair the same string.
    const QString text = ui.tabWidget->tabText(index);
    for (QRadioButton *r : {ui.radioButtonRS232, ui.radioButtonRS485, ui.radioButtonCAN}) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    for (QRadioButton *r : {ui.radioButtonRS232, ui.radioButtonRS485, ui.radioButtonCAN})
        if (r->text() == text)
            r->setChecked(true);
}

void CommDialog::on_comboBoxCANTypes_currentTextChanged(const QString &)
{
    // The port list of a SocketCAN interface also takes a typed name (vcan0, ...).
    ui.comboBoxCANPorts->setEditable(canTypeShown() == kSocketCan);
    // Switching type refills the port list, ID and baud from that type's settings group.
    updateCANPort();
}

// ---- Port lists ----------------------------------------------------------------------

void CommDialog::fillSerialTab(const QStringList &ports, QComboBox *portBox, QComboBox *baudBox, QLineEdit *idEdit,
                               const QString &group, bool baudFirst)
{
    // Clearing drops any typed text; the saved port is restored below when possible.
    portBox->clear();
    portBox->addItems(ports);
    const QString saved = ini(QStringLiteral("/%1/serial").arg(group));
    // A listed saved port is selected; an unlisted one is added only if it contains "/" and
    // exists, e.g. "/dev/pts/3". Otherwise the first listed port stays selected.
    if (ports.contains(saved)) {
        portBox->setCurrentText(saved);
    } else if (!saved.isEmpty() && saved.contains(QLatin1Char('/')) && QFileInfo::exists(saved)) {
        // A path the system does not list (a pseudo-terminal or a link to a port).
        portBox->addItem(saved);
        portBox->setCurrentText(saved);
    }
    const QString baud = ini(QStringLiteral("/%1/baudrate").arg(group));
    const QString id = ini(QStringLiteral("/%1/driverID").arg(group));
    // With baudFirst false (RS232) the ID is set before the baud, RS485 sets it after. Setting the
    // text emits textChanged, which dealDriverIDChanged may turn into Global's driverID.
    if (!baudFirst)
        idEdit->setText(id);
    // A saved rate that is not one of the items is ignored and the box keeps its selection.
    if (!baud.isEmpty() && baudBox->findText(baud) >= 0)
        baudBox->setCurrentText(baud);
    if (baudFirst)
        idEdit->setText(id);
}

void CommDialog::updateSerialPort()
{
    // The same sorted list fills both serial tabs; each tab then picks its own saved port.
    QStringList ports = serialPortLister() ? serialPortLister()() : MySerialPort::availablePorts();
    ports = MySerialPort::sortedByNumber(ports);
    fillSerialTab(ports, ui.comboBoxRS232Ports, ui.comboBoxRS232Baud, ui.lineEditRS232DriverID, QStringLiteral("RS232"), false);
    fillSerialTab(ports, ui.comboBoxRS485Ports, ui.comboBoxRS485Baud, ui.lineEditRS485DriverID, QStringLiteral("RS485"), true);
}

void CommDialog::updateCANPort()
{
    const int type = canTypeShown();
    if (type < 0)
        return;
    const QString group = canGroup(type);
    const QString savedPort = ini(QStringLiteral("/%1/port").arg(group));
    ui.comboBoxCANPorts->clear();
    // The chuangxin adapter has two fixed channels; canOpenClicked passes the selected index (0 or
    // 1) as the channel.
    if (type == kChuangxin) {
        ui.comboBoxCANPorts->addItems({QStringLiteral("CAN 1"), QStringLiteral("CAN 2")});
        if (ui.comboBoxCANPorts->findText(savedPort) >= 0)
            ui.comboBoxCANPorts->setCurrentText(savedPort);
    } else {
        CanBusThread *adapter = type == kPeak ? static_cast<CanBusThread *>(PeakCanThread::getInstance())
                                              : static_cast<CanBusThread *>(SocketCanThread::getInstance());
        // The device list is refreshed on the GUI thread before its names are read.
        adapter->scanCan();
        const QStringList names = adapter->getDeviceNames();
        ui.comboBoxCANPorts->addItems(names);
        if (names.contains(savedPort)) {
            ui.comboBoxCANPorts->setCurrentText(savedPort);
        } else if (!savedPort.isEmpty() && ((adapter->isOpen() && names.isEmpty()) || type == kSocketCan)) {
            // An open device is not reported by the scan; an interface name
            // typed earlier is offered again.
            ui.comboBoxCANPorts->addItem(savedPort);
            ui.comboBoxCANPorts->setCurrentText(savedPort);
        }
    }
    // Refilling the ID emits textChanged, which can update Global's driverID when CAN is the
    // current link.
    ui.lineEditCANDriverID->setText(ini(QStringLiteral("/%1/driverID").arg(group)));
    // All CAN types share one baud key, stored as the item text such as "500 KBit/s".
    const QString baud = ini(QStringLiteral("/CAN/baudRate"));
    if (!baud.isEmpty() && ui.comboBoxCANBauds->findText(baud) >= 0)
        ui.comboBoxCANBauds->setCurrentText(baud);
}

// ---- Open and close -------------------------------------------------------------------

void CommDialog::showTips(const QString &text)
{
    QMessageBox::warning(this, tr("Tips"), text);
}

void CommDialog::showDriverIdRefused(const QString &text, int type)
{
    // e.g. " 300 " on CAN gives: Drive ID "300" is not valid: enter a number from 1 to 127.
    showTips(tr("Drive ID \"%1\" is not valid: enter a number from 1 to %2.").arg(text.trimmed()).arg(maxDriverId(type)));
}

bool CommDialog::scopeFileBlocks()
{
    // Blocks both open handlers, with a warning, while a scope file is open and no link is
    // connected (state other than 1).
    if (isScopeFileOpen && Global::getInstance()->connectState != 1) {
        showTips(tr("Please switch the scope mode to normal!"));
        return true;
    }
    return false;
}

void CommDialog::setSerialWidgetsEnabled(int type, bool enabled)
{
    // Only port and baud are locked while a serial link is open; the ID field stays editable and
    // dealDriverIDChanged takes its changes.
    QComboBox *ports = type == kRS232 ? ui.comboBoxRS232Ports : ui.comboBoxRS485Ports;
    QComboBox *bauds = type == kRS232 ? ui.comboBoxRS232Baud : ui.comboBoxRS485Baud;
    ports->setEnabled(enabled);
    bauds->setEnabled(enabled);
}

void CommDialog::setCanWidgetsEnabled(bool enabled)
{
    // Type, port and baud are locked while a CAN link is open; the ID field stays editable.
    ui.comboBoxCANTypes->setEnabled(enabled);
    ui.comboBoxCANPorts->setEnabled(enabled);
    ui.comboBoxCANBauds->setEnabled(enabled);
}

// Closes the transport of type and resets its button and widgets; Global's connectState and the
// connection check are left to callers. Unknown types return without touching anything.
void CommDialog::closeLink(int type)
{
    switch (type) {
    case kRS232:
    case kRS485:
        openButtonOf(type)->setText(tr("Open"));
        setSerialWidgetsEnabled(type, true);
        RS232Protocol::getInstance()->closePort();
        break;
    case kPeak:
        PeakCanThread::getInstance()->close();
        break;
    case kChuangxin:
        CANThread::getInstance()->close();
        break;
    case kSocketCan:
        SocketCanThread::getInstance()->close();
        break;
    default:
        return;
    }
    // Types 2 to 4 share the CAN button and widgets.
    if (type >= kPeak) {
        ui.pushButtonOpenCAN->setText(tr("Open"));
        setCanWidgetsEnabled(true);
    }
}

void CommDialog::closeCurrentConnection()
{
    Global *g = Global::getInstance();
    // The connection check stops before the link closes; commSignal tells listeners the state
    // changed.
    g->stopConnectCheck();
    closeLink(g->connectionType);
    emit commSignal();
}

void CommDialog::on_pushButtonOpenRS232_clicked()
{
    serialOpenClicked(kRS232);
}

void CommDialog::on_pushButtonOpenRS485_clicked()
{
    serialOpenClicked(kRS485);
}

void CommDialog::serialOpenClicked(int type)
{
    if (scopeFileBlocks())
        return;
    Global *g = Global::getInstance();
    {
        // The full list is copied into m_formulaODList under Global's spin lock before any link
        // change.
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList = g->formulaODListFull();
    }
    // The chosen type is saved even when the ID is refused or the open fails.
    setIni(QStringLiteral("/sys/connection_type"), QString::number(type));
    QPushButton *button = openButtonOf(type);
    QComboBox *portBox = type == kRS232 ? ui.comboBoxRS232Ports : ui.comboBoxRS485Ports;
    QComboBox *baudBox = type == kRS232 ? ui.comboBoxRS232Baud : ui.comboBoxRS485Baud;
    QLineEdit *idEdit = type == kRS232 ? ui.lineEditRS232DriverID : ui.lineEditRS485DriverID;
    const QString group = type == kRS232 ? QStringLiteral("RS232") : QStringLiteral("RS485");

    // The button text is the open state: any text other than "Open" means the link is open, so
    // this click closes it and sets connectState to 2.
    if (button->text() != tr("Open")) {
        button->setText(tr("Open"));
        setSerialWidgetsEnabled(type, true);
        RS232Protocol::getInstance()->closePort();
        g->stopConnectCheck();
        g->connectState = 2;
        emit commSignal();
        return;
    }
    quint8 driverId = 0;
    if (!parseDriverId(idEdit->text(), type, &driverId)) {
        showDriverIdRefused(idEdit->text(), type);
        return;
    }
    // An open link is closed first; closeCurrentConnection closes the type still held in
    // Global::connectionType, which is set only afterwards.
    if (g->connectState == 1) {
        g->connectState = 2;
        closeCurrentConnection();
    }
    // connectionType and driverID are set before openPort, so they hold the new values even if the
    // open fails.
    g->connectionType = type;
    g->driverID = driverId;
    RS232Protocol *protocol = RS232Protocol::getInstance();
    QString error;
    // The port text is trimmed and a baud such as "115200" becomes 115200; on failure the
    // protocol's error text is shown and connectState becomes 0.
    if (!protocol->openPort(portBox->currentText().trimmed(), baudBox->currentText().toInt(), &error)) {
        showTips(tr("Serial open failed!") + QLatin1Char('\n') + error);
        g->connectState = 0;
        emit commSignal();
        return;
    }
    // Bytes left from an earlier session are dropped before the state becomes 1.
    protocol->clearReceiveBuffer();
    g->connectState = 1;
    button->setText(tr("Close"));
    setSerialWidgetsEnabled(type, false);
    g->datChecked = false;
    // With commState 4, RS232 emits sigBootLoaderLinkOpened while RS485 stops the check and sends
    // a request; any other commState reads the formula values through updateFormulaODValue.
    if (g->commState == 4) {
        if (type == kRS232) {
            emit sigBootLoaderLinkOpened();
        } else {
            g->stopConnectCheck();
            protocol->request(0x1F5601, 0x40, 0);
        }
    } else {
        g->updateFormulaODValue();
    }
    // Settings are written only after a successful open, so a failed attempt keeps the previous
    // port, baud and ID.
    setIni(QStringLiteral("/%1/serial").arg(group), portBox->currentText().trimmed());
    setIni(QStringLiteral("/%1/baudrate").arg(group), baudBox->currentText());
    setIni(QStringLiteral("/%1/driverID").arg(group), idEdit->text());
    emit commSignal();
}

void CommDialog::on_pushButtonOpenCAN_clicked()
{
    if (scopeFileBlocks())
        return;
    Global *g = Global::getInstance();
    {
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList = g->formulaODListFull();
    }
    // Dispatches on the type the combo shows, not Global::connectionType; commSignal follows
    // whatever the outcome, a refused ID included.
    switch (canTypeShown()) {
    case kPeak:
        peakCanOpenBtn_clicked();
        break;
    case kChuangxin:
        chuangxinCanOpenBtn_clicked();
        break;
    case kSocketCan:
        socketCanOpenBtn_clicked();
        break;
    default:
        break;
    }
    emit commSignal();
}

void CommDialog::peakCanOpenBtn_clicked()
{
    canOpenClicked(kPeak);
}

void CommDialog::chuangxinCanOpenBtn_clicked()
{
    canOpenClicked(kChuangxin);
}

void CommDialog::socketCanOpenBtn_clicked()
{
    canOpenClicked(kSocketCan);
}

void CommDialog::canOpenClicked(int type)
{
    Global *g = Global::getInstance();
    // Both the general type and /CAN/type are saved before the open, even if it then fails.
    setIni(QStringLiteral("/sys/connection_type"), QString::number(type));
    setIni(QStringLiteral("/CAN/type"), QString::number(type));
    // Closing: closeLink resets the CAN widgets, then the check stops and connectState becomes 2;
    // on_pushButtonOpenCAN_clicked emits commSignal.
    if (ui.pushButtonOpenCAN->text() != tr("Open")) {
        closeLink(type);
        g->stopConnectCheck();
        g->connectState = 2;
        return;
    }
    const QString idText = ui.lineEditCANDriverID->text();
    quint8 driverId = 0;
    if (!parseDriverId(idText, type, &driverId)) {
        showDriverIdRefused(idText, type);
        return;
    }
    if (g->connectState == 1) {
        g->connectState = 2;
        closeCurrentConnection();
    }
    g->connectionType = type;
    QString baudText = ui.comboBoxCANBauds->currentText();
    // "500 KBit/s" becomes 500: the chuangxin adapter takes kbit/s, the CanBusThread adapters take
    // bit/s (500 * 1000 = 500000).
    const int kbps = baudText.remove(QStringLiteral(" KBit/s")).toInt();
    const QString port = ui.comboBoxCANPorts->currentText().trimmed();
    bool opened = false;
    if (type == kChuangxin) {
        CANThread *adapter = CANThread::getInstance();
        adapter->setDeviceType(VCI_USBCAN2);
        adapter->setDeviceIndex(0);
        adapter->setBaudRate(static_cast<quint32>(kbps));
        // The channel is the port combo's index: "CAN 1" gives 0, "CAN 2" gives 1, and no
        // selection (-1) is clamped to 0.
        adapter->setChannel(static_cast<DWORD>(qMax(0, ui.comboBoxCANPorts->currentIndex())));
        // For chuangxin driverID is set before open; for the other adapters only after a
        // successful open.
        g->driverID = driverId;
        opened = adapter->open();
    } else {
        CanBusThread *adapter = type == kPeak ? static_cast<CanBusThread *>(PeakCanThread::getInstance())
                                              : static_cast<CanBusThread *>(SocketCanThread::getInstance());
        // An empty port name fails without calling open.
        opened = !port.isEmpty() && adapter->open(port, kbps * 1000);
        if (opened)
            g->driverID = driverId;
    }
    // Failure sets connectState 0 and leaves the button on "Open"; a link closed above stays
    // closed.
    if (!opened) {
        showTips(tr("Connection failed, please check device!"));
        g->connectState = 0;
        return;
    }
    CANopenProtocol *protocol = CANopenProtocol::getInstance();
    protocol->clearReceiveBuffer();
    g->connectState = 1;
    ui.pushButtonOpenCAN->setText(tr("Close"));
    setCanWidgetsEnabled(false);
    qDebug() << "connect device success";
    g->datChecked = false;
    // As on the serial side: commState 4 stops the check and sends a request, otherwise the
    // formula values are read.
    if (g->commState == 4) {
        g->stopConnectCheck();
        protocol->request(0x1F5601, 0x40, 0);
    } else {
        g->updateFormulaODValue();
    }
    // Port and driver ID go to the type's own group, the baud to the shared CAN key.
    const QString group = canGroup(type);
    setIni(QStringLiteral("/%1/port").arg(group), port);
    setIni(QStringLiteral("/CAN/baudRate"), ui.comboBoxCANBauds->currentText());
    setIni(QStringLiteral("/%1/driverID").arg(group), idText);
}

// ---- Requests from elsewhere ------------------------------------------------------------

void CommDialog::dealDisconnect()
{
    // State 0 is set before closing, so listeners of commSignal already see the link as
    // disconnected.
    Global *g = Global::getInstance();
    g->connectState = 0;
    g->stopConnectCheck();
    closeLink(g->connectionType);
    emit commSignal();
}

void CommDialog::dealConnect()
{
    // Works as a toggle: it presses the current type's open button, which opens a closed link or
    // closes an open one depending on the button text.
    switch (Global::getInstance()->connectionType) {
    case kRS232:
        // The list is refreshed first so the saved port is selected before the press.
        updateSerialPort();
        on_pushButtonOpenRS232_clicked();
        break;
    case kRS485:
        updateSerialPort();
        on_pushButtonOpenRS485_clicked();
        break;
    case kPeak:
    case kChuangxin:
    case kSocketCan: {
        // The toolbar acts on the adapter of the connection type, whatever
        // the combo was left showing.
        const int type = Global::getInstance()->connectionType;
        // The combo is moved only when the adapter it shows is not open; otherwise the press acts
        // on the shown adapter.
        const int index = static_cast<int>(std::find(std::begin(kCanTypes), std::end(kCanTypes), type) - std::begin(kCanTypes));
        if (ui.comboBoxCANTypes->currentIndex() != index && !isLinkOpen(canTypeShown()))
            ui.comboBoxCANTypes->setCurrentIndex(index);
        updateCANPort();
        on_pushButtonOpenCAN_clicked();
        break;
    }
    default:
        break;
    }
}

void CommDialog::dealScopeFileOpen(bool isOpen)
{
    // Read by scopeFileBlocks, which refuses new opens while this is true and no link is
    // connected.
    isScopeFileOpen = isOpen;
    // Showing a recording from a file disconnects the drive.
    if (isOpen && Global::getInstance()->connectState == 1)
        dealConnect();
}

void CommDialog::dealDriverIDChanged(const QString &driverID)
{
    // Only the ID of the current kind of link is the drive's ID: refilling
    // the other tabs' fields must not redirect an open link.
    QLineEdit *edit = qobject_cast<QLineEdit *>(sender());
    Global *g = Global::getInstance();
    const int type = g->connectionType;
    QLineEdit *current = type == kRS232 ? ui.lineEditRS232DriverID
                         : type == kRS485 ? ui.lineEditRS485DriverID
                                          : ui.lineEditCANDriverID;
    if (edit && edit != current)
        return;
    // An ID that is no node id of the link is refused when the link opens;
    // until then the drive's ID stays what it was.
    quint8 id = 0;
    // e.g. "300" on CAN leaves driverID as it was, while "5" sets it to 5 at once, even with the
    // link open.
    if (parseDriverId(driverID, type, &id))
        g->driverID = id;
}

void CommDialog::switchMode(bool)
{
    // The dialog looks the same in both modes.
}
