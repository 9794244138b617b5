/*
 * The main window of the application. It builds its actions, menus and tool bar from the static
 * tables below, and opens registered pages as sub-windows of an MDI area. It also turns values
 * published by MySubject and connection changes from CommDialog into the strip, the error icon and
 * the status bar. The constructor's order matters: pages are registered before the actions that
 * depend on them, actions exist before the menus and tool bar that look them up, and the value
 * cells exist before registerOD binds them. Opened pages are tracked in two hashes, which are
 * cleared when a sub-window is destroyed. Shared state such as error words, connection state and
 * dev mode lives in the Global singleton.
 */
#include "MainWindow.h"

#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"
#include "ProjectFile.h"
#include "SwitchModePasswordDialog.h"
#include "comm/CommDialog.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"
#include "views/MyLineEdit.h"
#include "views/MyObserver.h"
#include "views/SpecialistTable.h"
#include "update/UpdatePages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>


namespace {
// A command is handled by the main window itself; a page action opens the
// page registered under its name (PageRegistry).
enum class Kind { Command, Page };

// One row of the action table. buildActions, buildMenus and retranslate all walk the same rows, so
// one entry here gives an action, its menu place and its translated text.
struct ActionDef
{
    // The QAction object name. It is the key in m_actions, the key in the page registry and the
    // name used in kToolBarActions, so the three must match exactly.
    const char *name;
    // Untranslated source text. retranslate runs it through tr() in the "MainWindow" context. The
    // two language entries are literals and keep whatever text changeLanguage gives them.
    const char *text;
    const char *icon; // empty for none
    // For example "&Specialist/Control Loops" puts the action in the sub-menu "Control Loops" of
    // the top menu "&Specialist". The first segment must equal an entry of kMenuOrder, because
    // buildMenus finds the top menu by that exact string.
    const char *menu; // menu path, "/"-separated; empty for none
    Kind kind;
};

// Menu and tool bar content, in menu order. Page actions whose page is not
// registered keep their place but stay disabled.
const ActionDef kActions[] = {
    {"actionNew", QT_TRANSLATE_NOOP("MainWindow", "New"), "new", "&File", Kind::Command},
    {"actionOpen", QT_TRANSLATE_NOOP("MainWindow", "Open"), "open", "&File", Kind::Command},
    {"actionSave", QT_TRANSLATE_NOOP("MainWindow", "Save"), "save32x32", "&File", Kind::Command},
    {"actionCommSetting", QT_TRANSLATE_NOOP("MainWindow", "Settings"), "setting", "&Communication", Kind::Page},
    {"actionDigital_In", QT_TRANSLATE_NOOP("MainWindow", "Digital In"), "IO_in", "&Driver", Kind::Page},
    {"actionDigital_Out", QT_TRANSLATE_NOOP("MainWindow", "Digital Out"), "IO_out", "&Driver", Kind::Page},
    {"actionScope", QT_TRANSLATE_NOOP("MainWindow", "Scope"), "scope", "&Driver", Kind::Page},
    {"actionError_Display", QT_TRANSLATE_NOOP("MainWindow", "Error Display"), "gray", "&Driver", Kind::Page},
    {"actionError_History", QT_TRANSLATE_NOOP("MainWindow", "Error History"), "", "&Driver", Kind::Page},
    {"actionInit_Save_Reboot", QT_TRANSLATE_NOOP("MainWindow", "Init Save Reboot"), "", "&Driver", Kind::Page},
    {"actionLoad_Firmware", QT_TRANSLATE_NOOP("MainWindow", "Load Firmware"), "", "&Driver", Kind::Page},
    {"actionDriver_Properties", QT_TRANSLATE_NOOP("MainWindow", "Driver Properties"), "", "&Driver", Kind::Page},
    {"actionMotorSettings", QT_TRANSLATE_NOOP("MainWindow", "Motor Settings"), "", "&Motor", Kind::Page},
    {"actionBasicOperationSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Basic Operation"), "", "&Specialist", Kind::Page},
    {"actionPositionLoopSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Position Loop"), "", "&Specialist/Control Loops", Kind::Page},
    {"actionVelocityLoopSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Velocity Loop"), "", "&Specialist/Control Loops", Kind::Page},
    {"actionCurrentLoopSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Current Loop"), "", "&Specialist/Control Loops", Kind::Page},
    {"actionPulseModeSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Pulse Mode"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionAnalogVelocityModeSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Analog Velocity Mode"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionAnalogTorqueModeSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Analog Torque Mode"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionDINPositionModeSpecialist", QT_TRANSLATE_NOOP("MainWindow", "DIN Position mode"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionDINVelocityModeSpecialist", QT_TRANSLATE_NOOP("MainWindow", "DIN Velocity Mode"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionHomingModeSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Homing Mode"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionAutoTuningSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Auto Tuning"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionAutoReverseSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Auto Reverse"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionHomingDefinitionSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Homing Definition"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionPositionTableModeSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Position Table Mode"), "", "&Specialist/Control Modes", Kind::Page},
    {"actionDriverConfigurationSpecialist", QT_TRANSLATE_NOOP("MainWindow", "Driver Configuration"), "", "&Specialist", Kind::Page},
    {"actionTPDO", QT_TRANSLATE_NOOP("MainWindow", "TPDO"), "", "&Specialist/ECAN Configuration", Kind::Page},
    {"actionRPDO", QT_TRANSLATE_NOOP("MainWindow", "RPDO"), "", "&Specialist/ECAN Configuration", Kind::Page},
    {"actionECANSettings", QT_TRANSLATE_NOOP("MainWindow", "ECAN Settings"), "", "&Specialist/ECAN Configuration", Kind::Page},
    {"actionF002Specialist", QT_TRANSLATE_NOOP("MainWindow", "(F002)Control Loop Setting"), "", "&Specialist/Panel Menu", Kind::Page},
    {"actionF003Specialist", QT_TRANSLATE_NOOP("MainWindow", "(F003)DI DO && Operation Mode Setting"), "", "&Specialist/Panel Menu", Kind::Page},
    {"actionF004Specialist", QT_TRANSLATE_NOOP("MainWindow", "(F004)Motor Setting"), "", "&Specialist/Panel Menu", Kind::Page},
    {"actionF005Specialist", QT_TRANSLATE_NOOP("MainWindow", "(F005)Controller Setting"), "", "&Specialist/Panel Menu", Kind::Page},
    {"actionChinese", "中文", "", "&Tools/Language", Kind::Command},
    {"actionEnglish", "English", "", "&Tools/Language", Kind::Command},
    {"actionDCF_Converter", QT_TRANSLATE_NOOP("MainWindow", "DCF Converter"), "out", "&Tools", Kind::Page},
    {"actionR_W_Driver_Configuration", QT_TRANSLATE_NOOP("MainWindow", "R/W Driver Configuration"), "", "&Tools", Kind::Page},
    {"actionChange_Dat", QT_TRANSLATE_NOOP("MainWindow", "Change Dat"), "", "&Tools", Kind::Page},
    {"actionSwitchMode", QT_TRANSLATE_NOOP("MainWindow", "Dev Mode"), "", "&Tools", Kind::Command},
    {"actionAbout", QT_TRANSLATE_NOOP("MainWindow", "About"), "", "&Help", Kind::Page},
    {"actionObject_Dictionary", QT_TRANSLATE_NOOP("MainWindow", "Object Dictionary"), "dictionary", "&Help", Kind::Page},
    {"actionErrorCode", QT_TRANSLATE_NOOP("MainWindow", "ErrorCode"), "", "&Help", Kind::Command},
    {"actionModBusList", QT_TRANSLATE_NOOP("MainWindow", "ModBusList"), "", "&Help", Kind::Page},
    {"actionCheck_Update", QT_TRANSLATE_NOOP("MainWindow", "Check Update"), "", "&Help", Kind::Command},
    {"actionChange_Log", QT_TRANSLATE_NOOP("MainWindow", "Change Log"), "", "&Help", Kind::Command},
    {"actionAbout_DCF", QT_TRANSLATE_NOOP("MainWindow", "About "), "info", "", Kind::Page},
};

// Top-level menus, created in this order with empty titles. retranslate later gives them their
// translated text from these same strings.
const char *const kMenuOrder[] = {QT_TRANSLATE_NOOP("MainWindow", "&File"), QT_TRANSLATE_NOOP("MainWindow", "&Communication"),
                                  QT_TRANSLATE_NOOP("MainWindow", "&Driver"), QT_TRANSLATE_NOOP("MainWindow", "&Motor"),
                                  QT_TRANSLATE_NOOP("MainWindow", "&Specialist"), QT_TRANSLATE_NOOP("MainWindow", "&Tools"),
                                  QT_TRANSLATE_NOOP("MainWindow", "&Help")};
// Sub-menu titles, for the translation tools.
[[maybe_unused]] const char *const kSubMenus[] = {QT_TRANSLATE_NOOP("MainWindow", "Control Loops"), QT_TRANSLATE_NOOP("MainWindow", "Control Modes"),
                                 QT_TRANSLATE_NOOP("MainWindow", "ECAN Configuration"), QT_TRANSLATE_NOOP("MainWindow", "Panel Menu"),
                                 QT_TRANSLATE_NOOP("MainWindow", "Language")};

// Tool bar content, left to right. Entries beginning with '|' are placeholders for the tool
// buttons made in buildToolBar. The others are action object names looked up in m_actions.
const char *const kToolBarActions[] = {"actionNew", "actionOpen", "actionSave", "actionCommSetting", "|connect",
                                       "actionScope", "actionDigital_In", "actionDigital_Out", "actionError_Display",
                                       "actionDCF_Converter", "|settings", "actionObject_Dictionary"};

// Maps a picture name to its resource, e.g. "scope" to ":/Pictures/scope.svg".
QIcon pictureIcon(const char *name)
{
    return QIcon(QStringLiteral(":/Pictures/%1.svg").arg(QLatin1String(name)));
}

// A relative path, so it is resolved against the process's current working directory, both when
// checked and when opened.
const char kErrorCodeWorkbook[] = "./sys/Errors.xls";
} // namespace

// The pictures live in a static library; registering them here keeps the
// linker from dropping them.
static void initPictures()
{
    Q_INIT_RESOURCE(resources);
}

// The build steps depend on one another. Each one reads what the previous ones created, so
// reordering them leaves lookups in m_actions, m_pages or m_valueFields empty.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    initPictures();
    setObjectName(QStringLiteral("MainWindow"));
    // Must run before buildActions, which enables a page action only if its name is registered
    // here.
    registerPages(m_pages);
    buildActions();
    buildCentralArea();
    // Menus get empty titles here; the texts are filled in by changeLanguage at the end of the
    // constructor.
    buildMenus();
    MyLinguist::getInstance()->initLanguage();

    // The comparison is exact: a system locale such as "zh_TW" or "en_US" leaves the Chinese entry
    // disabled.
    if (QLocale::system().name() != QLatin1String("zh_CN")) {
        qDebug() << "System language is not Chinese.";
        m_actions.value(QStringLiteral("actionChinese"))->setEnabled(false);
    }
    // A default-constructed QSettings, as in askProjectPath, locates its storage from these two
    // names, so they must be set before the first such use.
    QCoreApplication::setOrganizationName(QStringLiteral("MyOrganization"));
    QCoreApplication::setApplicationName(QStringLiteral("MyApplication"));
    m_startPicture = QPixmap(QStringLiteral(":/Pictures/RV5.svg"));

    // The read lists are appended under the same spin lock that guards them elsewhere, so the
    // additions do not interleave with another user of the lists.
    Global *g = Global::getInstance();
    {
        MySpinLockGuard guard(g->m_spinLock);
        g->m_readODList.append(m_stateODs);
        g->m_readODList.append(m_monitorODs);
        // 0x100A00 is the object whose reply dealReceiveData treats as the software version and
        // uses to pick the database file.
        g->m_readODList2.append({0x60F91A, 0x100A00});
    }
    m_observer = new MyObserver(this);
    // Needs both m_observer and the value fields from buildCentralArea.
    registerOD();

    resize(1385, 868);
    // Both buttons stay hidden until dealReceiveData receives a work mode or warning word and
    // shows them.
    m_pushButtonWorkMode->hide();
    m_pushButtonWarningWord->hide();
    // The DCF converter stays in the menu and the tool bar: it is part of this build.
    m_actions.value(QStringLiteral("actionCommSetting"))->setObjectName(QStringLiteral("actionCommSetting"));

    buildToolBar();
    // Removes files left in the temporary folder by an earlier run, or creates the folder.
    prepareTemporaryFolder();
    m_statusLabel = new QLabel(this);
    m_statusLabel->setStyleSheet(QStringLiteral("QLabel{margin-right: 30px;}"));
    m_statusLabel->setTextFormat(Qt::RichText);
    // The status text is a link. Clicking it opens the communication settings page.
    connect(m_statusLabel, &QLabel::linkActivated, this, &MainWindow::on_actionCommSetting_triggered);
    statusBar()->addPermanentWidget(m_statusLabel);
    updateStatusBar();

    auto *passwordDialog = SwitchModePasswordDialog::getInstance();
    connect(passwordDialog, &SwitchModePasswordDialog::sigSwichMode, this, &MainWindow::switchMode);
    CommDialog *comm = CommDialog::getInstance();
    connect(passwordDialog, &SwitchModePasswordDialog::sigSwichMode, comm, &CommDialog::switchMode);
    // A single emission reaches both the window's switchMode and CommDialog's, so the two start in
    // the same mode. A missing or non-numeric ini value reads as 0, which is normal mode.
    emit passwordDialog->sigSwichMode(readIniValue(sysIniPath(), QStringLiteral("/sys/dev_mode")).toInt() != 0);

    MyLinguist *linguist = MyLinguist::getInstance();
    connect(linguist, &MyLinguist::sigLanguageChanged, comm, &CommDialog::changeLanguage);
    connect(linguist, &MyLinguist::sigLanguageChanged, this, &MainWindow::changeLanguage);
    connect(comm, &CommDialog::commSignal, this, &MainWindow::updateConnectionState);
    connect(this, &MainWindow::sigConnectClicked, comm, &CommDialog::dealConnect);
    // Values reach the windows in batches, at most 25 a second: nobody reads
    // faster, and a table repaints once per batch instead of once per reply.
    MySubject::getInstance()->setPublishInterval(40);
    // dealReceiveData receives each published value with its object number and read result.
    connect(MySubject::getInstance(), &MySubject::updateData, this, &MainWindow::dealReceiveData);
    connect(g, &Global::sigWriteRefused, this, &MainWindow::showWriteRefused);

    // Every registered page name gets a handler that opens the page. A registered name with no
    // matching action only produces a warning and stays unreachable from the menus.
    for (const QString &name : m_pages.actionNames()) {
        if (QAction *a = action(name))
            connect(a, &QAction::triggered, this, [this, name] { openPage(name); });
        else
            qWarning() << "A page is registered for an action the window does not have:" << name;
    }
    // Command actions are wired one by one; page actions were wired by the loop above.
    connect(action(QStringLiteral("actionNew")), &QAction::triggered, this, &MainWindow::on_actionNew_triggered);
    connect(action(QStringLiteral("actionOpen")), &QAction::triggered, this, &MainWindow::on_actionOpen_triggered);
    connect(action(QStringLiteral("actionSave")), &QAction::triggered, this, &MainWindow::on_actionSave_triggered);
    connect(action(QStringLiteral("actionChinese")), &QAction::triggered, this, &MainWindow::on_actionChinese_triggered);
    connect(action(QStringLiteral("actionEnglish")), &QAction::triggered, this, &MainWindow::on_actionEnglish_triggered);
    connect(action(QStringLiteral("actionSwitchMode")), &QAction::triggered, this, &MainWindow::on_actionSwitchMode_triggered);
    connect(action(QStringLiteral("actionCheck_Update")), &QAction::triggered, this, [this] { showUpdateCheck(this); });
    connect(action(QStringLiteral("actionChange_Log")), &QAction::triggered, this, [this] { showChangeLogs(this); });
    // The workbook's existence is checked again at trigger time, because it may have been removed
    // after start-up.
    connect(action(QStringLiteral("actionErrorCode")), &QAction::triggered, this, [] {
        if (QFile::exists(QLatin1String(kErrorCodeWorkbook)))
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(QLatin1String(kErrorCodeWorkbook)).absoluteFilePath()));
    });
    // The workbook is supplied separately; without it the entry can do nothing.
    action(QStringLiteral("actionErrorCode"))->setEnabled(QFile::exists(QLatin1String(kErrorCodeWorkbook)));

    // These two stay in the table and keep their menu places, but are hidden.
    m_actions.value(QStringLiteral("actionHomingDefinitionSpecialist"))->setVisible(false);
    m_actions.value(QStringLiteral("actionPositionTableModeSpecialist"))->setVisible(false);
    // Gives every action, menu, label and button its text; until now most of them are empty.
    changeLanguage();
    setWindowState(windowState() | Qt::WindowMaximized);
    // Asynchronous, and nothing at all when the automatic check is off.
    startSilentUpdateCheck(this);
}

// The destructor runs before QObject deletes the children. The destroyed lambdas from
// insertSubWindowToActionHash capture this and would otherwise edit the hashes of a window already
// being taken down.
MainWindow::~MainWindow()
{
    // The sub-windows outlive the registry while the window is taken down.
    for (QMdiSubWindow *sub : m_subWindowToActionName.keys())
        disconnect(sub, nullptr, this, nullptr);
    // Single-instance pages live until the process ends: they leave with
    // their sub-windows' frames, not with them.
    for (QMdiSubWindow *sub : m_subWindowToActionName.keys())
        releaseSingleInstancePage(sub);
}

// Returns null for an unknown name. The callers below pass names from kActions and use the result
// directly.
QAction *MainWindow::action(const QString &objectName) const
{
    return m_actions.value(objectName);
}

// Creates one action per table row, parented to the window, and leaves its text empty. The
// untranslated text is kept in m_actionTexts for retranslate.
void MainWindow::buildActions()
{
    for (const ActionDef &def : kActions) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(def.name));
        // An empty icon string starts with its terminating zero, so the action gets no icon.
        if (*def.icon)
            a->setIcon(pictureIcon(def.icon));
        // Commands are handled by the window and always enabled here. A page action is enabled
        // only when a page is registered under its name.
        const bool available = def.kind == Kind::Command || m_pages.contains(a->objectName());
        a->setEnabled(available);
        if (!available)
            a->setStatusTip(tr("Not available in this version"));
        m_actions.insert(a->objectName(), a);
        m_actionTexts.append({a, QByteArray(def.text)});
    }
}

// Sub-menus are created on first use and kept in a hash under their full path. All actions sharing
// a path land in one sub-menu. For example, the first "&Specialist/Control Loops" row creates the
// sub-menu under the key "&Specialist/Control Loops", and the next two rows find it there.
void MainWindow::buildMenus()
{
    QHash<QString, QMenu *> menus;
    for (const char *title : kMenuOrder) {
        QMenu *menu = menuBar()->addMenu(QString());
        menus.insert(QLatin1String(title), menu);
        m_menuTitles.append({menu, QByteArray(title)});
    }
    for (const ActionDef &def : kActions) {
        // SkipEmptyParts turns an empty menu string into an empty list, so such actions (here
        // "actionAbout_DCF") are left out of the menus.
        const QStringList path = QString::fromLatin1(def.menu).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (path.isEmpty())
            continue;
        QString key = path.first();
        QMenu *menu = menus.value(key);
        for (int i = 1; i < path.size(); ++i) {
            key += QLatin1Char('/') + path.at(i);
            if (!menus.contains(key)) {
                QMenu *sub = menu->addMenu(QString());
                menus.insert(key, sub);
                // Only the last segment is stored as the title source, e.g. "Control Loops";
                // kSubMenus lists these same strings for translation.
                m_menuTitles.append({sub, path.at(i).toLatin1()});
            }
            menu = menus.value(key);
        }
        menu->addAction(m_actions.value(QLatin1String(def.name)));
    }
}

// Must run after buildActions, since plain entries of kToolBarActions are looked up in m_actions.
void MainWindow::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("toolBar"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setMaximumHeight(35);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    setContextMenuPolicy(Qt::NoContextMenu);

    m_connectButton = new QToolButton(this);
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    m_connectButton->setIcon(pictureIcon("usb_blue"));
    // Signal-to-signal connection: a click re-emits sigConnectClicked, which the constructor
    // routes to CommDialog::dealConnect.
    connect(m_connectButton, &QToolButton::clicked, this, &MainWindow::sigConnectClicked);

    m_writeSettingsButton = new QToolButton(this);
    m_writeSettingsButton->setObjectName(QStringLiteral("writeSettingsButton"));
    m_writeSettingsButton->setIcon(pictureIcon("in"));
    m_readSettingsButton = new QToolButton(this);
    m_readSettingsButton->setObjectName(QStringLiteral("readSettingsButton"));
    m_readSettingsButton->setIcon(pictureIcon("out2"));
    // The settings transfer page, on its writing (0) or reading (1) tab.
    const auto openTransferTab = [this](int tab) {
        if (QMdiSubWindow *sub = openPage(QStringLiteral("actionR_W_Driver_Configuration")))
            QMetaObject::invokeMethod(sub->widget(), "setCurrentTabIndex", Q_ARG(int, tab));
    };
    connect(m_writeSettingsButton, &QToolButton::clicked, this, [openTransferTab] { openTransferTab(0); });
    connect(m_readSettingsButton, &QToolButton::clicked, this, [openTransferTab] { openTransferTab(1); });

    // Placeholders add the buttons made above; every other entry adds the shared QAction, so the
    // tool bar and menu entry enable, disable and change icon together.
    for (const char *item : kToolBarActions) {
        if (qstrcmp(item, "|connect") == 0) {
            m_toolBar->addWidget(m_connectButton);
        } else if (qstrcmp(item, "|settings") == 0) {
            m_toolBar->addWidget(m_writeSettingsButton);
            m_toolBar->addWidget(m_readSettingsButton);
        } else {
            m_toolBar->addAction(m_actions.value(QLatin1String(item)));
        }
    }
}

// A strip above the MDI area holds the work mode and warning buttons and four read-only value
// cells, each with a label and a unit box. The cells are kept in index order in m_valueLabels,
// m_valueFields and m_unitBoxes.
void MainWindow::buildCentralArea()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);

    auto *strip = new QHBoxLayout;
    m_pushButtonWorkMode = new QPushButton(central);
    m_pushButtonWorkMode->setObjectName(QStringLiteral("pushButtonWorkMode"));
    m_pushButtonWarningWord = new QPushButton(central);
    m_pushButtonWarningWord->setObjectName(QStringLiteral("pushButtonWarningWord"));
    strip->addWidget(m_pushButtonWorkMode);
    strip->addWidget(m_pushButtonWarningWord);
    // The order here must match the label texts in retranslate and the objects in m_liveValueODs,
    // which registerOD pairs with these cells by index. The names also form object names such as
    // "lineEditStatusWord".
    const char *const names[] = {"StatusWord", "PosActual", "SpeedReal", "_I_q"};
    for (const char *name : names) {
        auto *label = new QLabel(central);
        auto *field = new MyLineEdit(central); // a value cell like the tables'
        field->setObjectName(QStringLiteral("lineEdit") + QLatin1String(name));
        field->setReadOnly(true);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setMinimumWidth(90);
        auto *unit = new QComboBox(central);
        unit->setObjectName(QStringLiteral("comboBox") + QLatin1String(name));
        unit->setMinimumWidth(70);
        strip->addSpacing(12);
        strip->addWidget(label);
        strip->addWidget(field, 1);
        strip->addWidget(unit);
        m_valueLabels.append(label);
        m_valueFields.append(field);
        m_unitBoxes.append(unit);
    }
    strip->addStretch();
    layout->addLayout(strip);

    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With no background brush, the start picture that paintEvent draws on the window shows
    // through an empty area.
    m_mdiArea->setBackground(Qt::NoBrush);
    layout->addWidget(m_mdiArea, 1);
    setCentralWidget(central);
}

// Binds the i-th live value object to the i-th cell and unit box. m_liveValueODs must not hold
// more entries than the four cells made in buildCentralArea.
void MainWindow::registerOD()
{
    for (int i = 0; i < m_liveValueODs.size(); ++i)
        m_observer->bindWidgets(m_liveValueODs.at(i), m_valueFields.at(i), m_unitBoxes.at(i));
}

// Rewrites every user-visible text from the source strings kept at build time. This is why the
// menus and actions were created with empty texts.
void MainWindow::retranslate()
{
    setWindowTitle(QStringLiteral("MarloServo3"));
    for (const auto &entry : qAsConst(m_actionTexts)) {
        // The language entries keep their current text, which changeLanguage sets with a '*' on
        // the active language; tr() would drop that marker.
        const QString text = entry.first->objectName() == QLatin1String("actionChinese")
                                     || entry.first->objectName() == QLatin1String("actionEnglish")
                                 ? entry.first->text()
                                 : tr(entry.second.constData());
        entry.first->setText(text);
        // Tool tips drop the '&' mnemonic markers, e.g. "&File" becomes "File".
        entry.first->setToolTip(QString(text).remove(QLatin1Char('&')));
    }
    for (const auto &entry : qAsConst(m_menuTitles))
        entry.first->setTitle(tr(entry.second.constData()));
    const char *const labels[] = {QT_TR_NOOP("Status Word  "), QT_TR_NOOP("Pos Actual "), QT_TR_NOOP("Speed Real "),
                                  QT_TR_NOOP("I_q   ")};
    for (int i = 0; i < m_valueLabels.size(); ++i)
        m_valueLabels.at(i)->setText(tr(labels[i]));
    // A visible button that already shows a received value keeps it. It is reset to the default
    // text only when empty or hidden, so a shown value stays in the old language until the next
    // reply rewrites it.
    if (m_pushButtonWorkMode->text().isEmpty() || !m_pushButtonWorkMode->isVisible())
        m_pushButtonWorkMode->setText(tr("Work Mode"));
    if (m_pushButtonWarningWord->text().isEmpty() || !m_pushButtonWarningWord->isVisible())
        m_pushButtonWarningWord->setText(tr("No Warning"));
    // Re-applies the mode action's texts in the new language. This also writes the mode back to
    // the ini file.
    switchMode(Global::getInstance()->isDevMode);
}

// Runs on every language change and once from the constructor.
void MainWindow::changeLanguage()
{
    retranslate();
    updateStatusBar();
    // The null checks allow this to run before buildToolBar has created the buttons.
    if (m_writeSettingsButton) {
        m_writeSettingsButton->setToolTip(tr("Write Settings to Driver"));
        m_readSettingsButton->setToolTip(tr("Read Settings from Driver"));
    }
    const QString language = MyLinguist::getInstance()->getCurrentLanguage();
    QAction *chinese = action(QStringLiteral("actionChinese"));
    QAction *english = action(QStringLiteral("actionEnglish"));
    // The '*' marks the active language in the menu.
    if (language == QLatin1String("Chinese")) {
        chinese->setText(QStringLiteral("*中文"));
        english->setText(QStringLiteral("English"));
    } else {
        chinese->setText(QStringLiteral("中文"));
        english->setText(QStringLiteral("*English"));
    }
    retranslatePages();
    // Also refreshes the connect button's tool tip. When the connection state is 0, this opens the
    // communication settings page as well.
    if (m_connectButton)
        updateConnectionState();
}

// Titles are recomputed from each page's action, which retranslate has already given the new text.
// Pages with a retranslate hook also update their contents.
void MainWindow::retranslatePages()
{
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        const QString actionName = getActionNameBySubWindow(sub);
        const PageRegistration *page = m_pages.find(actionName);
        QAction *a = action(actionName);
        if (!page || !a)
            continue;
        sub->setWindowTitle(page->title(*a));
        if (page->retranslate && sub->widget())
            page->retranslate(*sub->widget());
    }
}

void MainWindow::on_actionChinese_triggered()
{
    MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("Chinese"));
}

void MainWindow::on_actionEnglish_triggered()
{
    MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
    m_writeSettingsButton->setToolTip(tr("Write Settings to Driver"));
    m_readSettingsButton->setToolTip(tr("Read Settings from Driver"));
}

// Matches sub-windows by title only, and restores a minimized or hidden match. Closed
// single-instance pages stay in the area hidden and are revived here.
bool MainWindow::activateExistingSubWindow(const QString &title)
{
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (sub->windowTitle() != title)
            continue;
        if (sub->isMinimized())
            sub->setWindowState(Qt::WindowNoState);
        if (sub->isHidden())
            sub->show();
        m_mdiArea->setActiveSubWindow(sub);
        qDebug() << "Window already exists:" << title;
        return true;
    }
    return false;
}

// Keeps both directions of the mapping. The destroyed handler removes the sub-window's entries
// again.
void MainWindow::insertSubWindowToActionHash(QMdiSubWindow *subWindow, QString actionName)
{
    m_subWindowToActionName.insert(subWindow, actionName);
    m_actionNameToSubWindow.insert(actionName, subWindow);
    connect(subWindow, &QObject::destroyed, this, [this, subWindow, actionName] {
        m_subWindowToActionName.remove(subWindow);
        // The name entry is removed only if it still points at this sub-window, so a newer
        // sub-window for the same action keeps its entry.
        if (m_actionNameToSubWindow.value(actionName) == subWindow)
            m_actionNameToSubWindow.remove(actionName);
        qDebug() << "subwindow is destroyed 2";
    });
}

// Null when no open sub-window is recorded for the name.
QMdiSubWindow *MainWindow::getSubWindowByActionName(const QString &actionName) const
{
    return m_actionNameToSubWindow.value(actionName);
}

// An empty string for an unknown sub-window, which then matches no page in m_pages.find.
QString MainWindow::getActionNameBySubWindow(QMdiSubWindow *subWindow) const
{
    return m_subWindowToActionName.value(subWindow);
}

// Returns the page's sub-window, either an existing one with the same title or a new one. Returns
// null when the name has no registered page or no action.
QMdiSubWindow *MainWindow::openPage(const QString &actionName)
{
    const PageRegistration *page = m_pages.find(actionName);
    QAction *a = action(actionName);
    if (!page || !a)
        return nullptr;
    const QString title = page->title(*a);
    // Found by title, as pages that share a title ("About") find each other.
    if (activateExistingSubWindow(title))
        return m_mdiArea->activeSubWindow();

    // page->create builds the widget for this window; addSubWindow wraps it in a new sub-window.
    QWidget *widget = page->create(*this);
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(widget);
    // A single-instance page's sub-window is hidden on close instead of deleted, so
    // activateExistingSubWindow can bring it back.
    if (!page->singleInstance)
        sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(QIcon(QStringLiteral(":/Pictures/marlomain.svg")));
    sub->setWindowTitle(title);
    sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The optional setUp hook runs after the title and flags are set but before the sub-window is
    // shown.
    if (page->setUp)
        page->setUp(*this, *sub, *widget);
    sub->show();
    insertSubWindowToActionHash(sub, actionName);
    // Pulls the new sub-window back inside the visible area if its default geometry would stick
    // out.
    placeInsideArea(sub);
    return sub;
}

// Shrinks and then shifts the frame to fit the viewport. For example, with a viewport of 0,0
// 800x600 and a frame at 100,100 of 900x500, the width is clipped to 800. The right edge 899
// exceeds 799, so the frame moves to x 0, and it ends at 0,100 with 800x500.
void MainWindow::placeInsideArea(QMdiSubWindow *sub)
{
    // Before the window is shown, for instance during start-up, the area has no meaningful size.
    if (!m_mdiArea->isVisible())
        return; // nothing to fit into yet
    // The area's size follows the window only once the layouts have run.
    layout()->activate();
    centralWidget()->layout()->activate();
    const QRect area = m_mdiArea->viewport()->rect();
    QRect frame = sub->geometry();
    frame.setWidth(qMin(frame.width(), area.width()));
    frame.setHeight(qMin(frame.height(), area.height()));
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    frame.moveTopLeft(QPoint(qMax(frame.left(), area.left()), qMax(frame.top(), area.top())));
    if (frame != sub->geometry())
        sub->setGeometry(frame);
}

void MainWindow::on_actionCommSetting_triggered()
{
    openPage(QStringLiteral("actionCommSetting"));
}

// Dispatches each published value by object number. Objects not listed are ignored here; the bound
// cells are updated through m_observer instead.
void MainWindow::dealReceiveData(uint od, QString strData, bool isReadSuccess)
{
    // Only Global's atomic flags are used here; the request lock is not
    // taken, so that values reach the window without waiting for the link.
    // A refused read (strData is then the drive's reason) never stands for
    // a value: nothing it would decide is decided on it.
    Global *g = Global::getInstance();
    switch (od) {
    case 0x100A00: {
        if (!isReadSuccess) {
            qDebug() << "Software Version not read:" << strData;
            break; // the choice waits for a version the drive gives
        }
        // Only the first successful version read picks the database file. Later replies, including
        // after a reconnect, leave the choice alone, and a manual choice also blocks the automatic
        // one.
        if (g->datChecked)
            break;
        g->datChecked = true;
        if (g->manualDatSelected)
            break;
        qDebug() << "Software Version:" << strData;
        // A version string containing "RV1X5" selects the first file; any other selects the
        // second.
        const QString wanted = strData.contains(QLatin1String("RV1X5")) ? QStringLiteral("./marlo_RV1X5.dat3")
                                                                         : QStringLiteral("./marlo.dat3");
        // Both paths are normalized first, so "./marlo.dat3" and "marlo.dat3" count as the same
        // file and no reload happens.
        if (QDir::cleanPath(wanted) != QDir::cleanPath(g->datFilePath()))
            changeDat(wanted);
        break;
    }
    // The two error words are read separately. A failed read marks that word unknown again instead
    // of keeping an old value.
    case 0x260100:
    case 0x260200:
        if (isReadSuccess)
            updateErrorState(od, strData);
        else
            forgetErrorState(od);
        break;
    case 0x260501:
        // A non-numeric reply gives toInt() 0, which is stored as the mask.
        if (isReadSuccess)
            g->errorMask1 = strData.toInt();
        break;
    case 0x260504:
        if (isReadSuccess)
            g->errorMask2 = strData.toInt();
        break;
    case 0x268000:
        // A zero warning word shows "No Warning"; any other value is shown as received, e.g.
        // "Warning 12".
        if (isReadSuccess)
            m_pushButtonWarningWord->setText(strData.toLongLong() == 0 ? tr("No Warning") : tr("Warning %1").arg(strData));
        else
            m_pushButtonWarningWord->setText(tr("Warning word not read"));
        // On a failed read the tool tip carries the drive's reason; on success it is cleared.
        m_pushButtonWarningWord->setToolTip(isReadSuccess ? QString() : strData);
        m_pushButtonWarningWord->show();
        break;
    case 0x606100:
        m_pushButtonWorkMode->setText(isReadSuccess ? tr("Work Mode %1").arg(strData) : tr("Work Mode not read"));
        m_pushButtonWorkMode->setToolTip(isReadSuccess ? QString() : strData);
        m_pushButtonWorkMode->show();
        break;
    default:
        break;
    }
}

// Any object other than 0x260100 counts as the second error word, matching updateErrorState.
void MainWindow::forgetErrorState(uint od)
{
    // The word is unknown again: the icon says so until both words are read.
    Global *g = Global::getInstance();
    if (od == 0x260100)
        g->errorState1 = Global::kErrorStateUnread;
    else
        g->errorState2 = Global::kErrorStateUnread;
    setErrorDisplayIcon("gray");
}

// Falls back to the object number when the dictionary has no name for it, e.g. 0x6041 is shown as
// "006041". The message stays 15 seconds.
void MainWindow::showWriteRefused(uint od, QString text, QString reason)
{
    const QString name = Global::getInstance()->getODKey(od).isEmpty()
                             ? QString::number(od, 16).toUpper().rightJustified(6, QLatin1Char('0'))
                             : Global::getInstance()->getODKey(od);
    statusBar()->showMessage(tr("%1 not written (\"%2\"): %3").arg(name, text, reason), 15000);
}

// The icon changes only once both words are known. For example, with the first word 0 and the
// second unread, nothing changes; when the second then arrives as 3, hasError becomes true and the
// icon turns red.
void MainWindow::updateErrorState(uint od, QString strData)
{
    Global *g = Global::getInstance();
    if (od == 0x260100)
        g->errorState1 = strData.toInt();
    else
        g->errorState2 = strData.toInt();
    if (g->errorState1 != Global::kErrorStateUnread && g->errorState2 != Global::kErrorStateUnread) {
        g->hasError = g->errorState1 != 0 || g->errorState2 != 0;
        // The Error Display action shows the state and opens the error page.
        setErrorDisplayIcon(g->hasError ? "red" : "green");
    }
}

// m_errorDisplayPicture remembers the last picture set, so only a real change reaches the action.
void MainWindow::setErrorDisplayIcon(const char *picture)
{
    // The error words arrive several times a second: a new icon each time
    // would repaint the tool bar and render the picture again and again.
    if (m_errorDisplayPicture == QLatin1String(picture))
        return;
    m_errorDisplayPicture = QLatin1String(picture);
    action(QStringLiteral("actionError_Display"))->setIcon(pictureIcon(picture));
}

// Anything other than state 1 marks the strip and error state stale. States 0 and 2 both show
// "Disconnected"; only state 0 also opens the communication settings page.
void MainWindow::updateConnectionState()
{
    Global *g = Global::getInstance();
    if (g->connectState != 1) {
        // Closed or lost: what the strip and the error icon show is no
        // longer live, until fresh values arrive.
        m_observer->markStale();
        g->errorState1 = Global::kErrorStateUnread;
        g->errorState2 = Global::kErrorStateUnread;
        setErrorDisplayIcon("gray");
    }
    switch (g->connectState) {
    case 0:
        m_connectButton->setStyleSheet(QStringLiteral("background:#E02040;"));
        m_connectButton->setToolTip(tr("Disconnected"));
        m_pushButtonWorkMode->hide();
        m_pushButtonWarningWord->hide();
        on_actionCommSetting_triggered();
        break;
    case 1:
        // Right after connecting, the icon is gray unless hasError is still set from earlier
        // readings; it turns green or red once both error words arrive.
        if (!g->hasError)
            setErrorDisplayIcon("gray");
        m_connectButton->setStyleSheet(QStringLiteral("background:#20E040;"));
        m_connectButton->setToolTip(tr("Connected"));
        break;
    case 2:
        m_connectButton->setStyleSheet(QString());
        m_connectButton->setToolTip(tr("Disconnected"));
        m_pushButtonWorkMode->hide();
        m_pushButtonWarningWord->hide();
        break;
    default:
        break;
    }
    updateStatusBar();
}

// Re-reads the connection type from the ini file on every call and stores it in Global as a side
// effect. A missing value counts as type 0, and an unknown number gives no prefix.
void MainWindow::updateStatusBar()
{
    Global *g = Global::getInstance();
    QString type = readIniValue(sysIniPath(), QStringLiteral("/sys/connection_type"));
    if (type.isEmpty())
        type = QStringLiteral("0");
    g->connectionType = type.toInt();
    QString prefix;
    switch (g->connectionType) {
    case 0:
        prefix = tr("Current Connection: RS232 ");
        break;
    case 1:
        prefix = tr("Current Connection: RS485 ");
        break;
    case 2:
        prefix = tr("Current Connection: PeakCAN ");
        break;
    case 3:
        prefix = tr("Current Connection: ChuangXinCAN ");
        break;
    case 4:
        prefix = tr("Current Connection: ZlgCAN ");
        break;
    default:
        break;
    }
    // Guarded because this can run before the constructor has created the label.
    if (m_statusLabel)
        m_statusLabel->setText(QStringLiteral("<a href='#'>%1</a>").arg(prefix + g->getConnectStateText()));
}

// Also runs from retranslate on each language change, so the stored mode is rewritten to the ini
// file each time.
void MainWindow::switchMode(bool isDevMode)
{
    Global::getInstance()->isDevMode = isDevMode;
    QAction *a = action(QStringLiteral("actionSwitchMode"));
    if (isDevMode) {
        a->setText(tr("Normal Mode"));
        a->setToolTip(tr("Switch to Normal Mode"));
    } else {
        a->setText(tr("Dev Mode"));
        a->setToolTip(tr("Switch to Develop Mode"));
    }
    writeIniValue(sysIniPath(), QStringLiteral("/sys/dev_mode"), isDevMode ? QStringLiteral("1") : QStringLiteral("0"));
}

// Leaving dev mode needs no password and switches directly. Entering it goes through the dialog,
// and the mode changes only when the dialog emits sigSwichMode.
void MainWindow::on_actionSwitchMode_triggered()
{
    auto *dialog = SwitchModePasswordDialog::getInstance();
    if (Global::getInstance()->isDevMode) {
        emit dialog->sigSwichMode(false);
        return;
    }
    dialog->exec();
}

// The path must be set before loading, since loadODDatabase reads the new database. Open pages are
// retitled afterwards, and formula values are refreshed only while connected.
void MainWindow::changeDat(QString strDatFilePath)
{
    qDebug() << "Change Dat File:" << strDatFilePath;
    Global *g = Global::getInstance();
    g->setDatFilePath(strDatFilePath);
    g->loadODDatabase();
    retranslatePages(); // names and comments come from the new database
    if (g->connectState == 1)
        g->updateFormulaODValue();
}

// keys() returns a copy, so the destroyed handlers removing entries from the hash do not disturb
// the loops.
void MainWindow::closeAllSubWindows()
{
    // Single-instance pages leave their sub-windows first, so that they
    // outlive them: a closed sub-window is no longer in the area's list, so
    // the sub-windows are taken from the registry of opened pages.
    for (QMdiSubWindow *sub : m_subWindowToActionName.keys())
        releaseSingleInstancePage(sub);
    // Closing only hides sub-windows without WA_DeleteOnClose, so they would stay in the area and
    // in the hashes.
    m_mdiArea->closeAllSubWindows();
    // Take the hidden sub-windows out as well, so that "New" and "Open" start
    // from an empty area.
    for (QMdiSubWindow *sub : m_subWindowToActionName.keys()) {
        m_mdiArea->removeSubWindow(sub);
        // The deletion is deferred; the destroyed handler then removes the sub-window from both
        // hashes.
        sub->deleteLater();
    }
}

// Detaches a single-instance page's widget from its sub-window, so deleting the frame does not
// delete the page.
void MainWindow::releaseSingleInstancePage(QMdiSubWindow *sub)
{
    const PageRegistration *page = m_pages.find(getActionNameBySubWindow(sub));
    if (!page || !page->singleInstance || !sub->widget())
        return;
    QWidget *widget = sub->widget();
    sub->setWidget(nullptr);
    // Without a parent the widget would be a top-level window. Hiding it keeps it from appearing
    // on its own.
    widget->setParent(nullptr);
    widget->hide();
}

void MainWindow::on_actionNew_triggered()
{
    closeAllSubWindows();
}

// Creates the folder if it is missing; otherwise deletes its files and leaves any sub-folders.
void MainWindow::prepareTemporaryFolder()
{
    QDir dir(SpecialistTable::temporaryDir());
    if (!dir.exists()) {
        dir.mkpath(QStringLiteral("."));
        return;
    }
    for (const QString &file : dir.entryList(QDir::Files))
        dir.remove(file);
}

bool MainWindow::saveProject(const QString &path)
{
    return ProjectFile::save(*this, path);
}

bool MainWindow::openProject(const QString &path, QStringList *refusedEntries)
{
    return ProjectFile::open(*this, path, refusedEntries);
}

// Starts at the last chosen project path, or the home directory the first time, and remembers any
// non-empty choice for next time.
QString MainWindow::askProjectPath(bool forSaving)
{
    QSettings userSettings;
    const QString start = userSettings.value(QStringLiteral("zpFilePath"), QDir::homePath()).toString();
    // The wait in the dialog is not silence of the drive.
    Global::getInstance()->stopConnectCheck();
    QString path = forSaving ? QFileDialog::getSaveFileName(this, tr("Save"), start, tr("ZP Files (*.zp)"))
                             : QFileDialog::getOpenFileName(this, tr("Open"), start, tr("ZP Files (*.zp)"));
    Global::getInstance()->startConnectCheck();
    // The dialog returns the name as typed: "proj1" is saved as "proj1.zp".
    if (forSaving && !path.isEmpty() && QFileInfo(path).suffix().compare(QLatin1String("zp"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".zp");
    if (!path.isEmpty())
        userSettings.setValue(QStringLiteral("zpFilePath"), path);
    return path;
}

void MainWindow::on_actionSave_triggered()
{
    // With no sub-window open there is nothing to save, and no dialog is shown.
    if (m_mdiArea->subWindowList().isEmpty())
        return;
    const QString path = askProjectPath(true);
    if (path.isEmpty())
        return;
    if (saveProject(path))
        QMessageBox::information(this, tr("Save"), tr("Save Successfully!"));
    else
        QMessageBox::warning(this, tr("Error"), tr("Failed to save zp file!"));
}

// Reports one of three outcomes: failure, full success, or success with the entries listed that
// the project file could not restore.
void MainWindow::on_actionOpen_triggered()
{
    const QString path = askProjectPath(false);
    if (path.isEmpty())
        return;
    QStringList refused;
    if (!openProject(path, &refused))
        QMessageBox::warning(this, tr("Error"), tr("Failed to open the ZP file."));
    else if (refused.isEmpty())
        QMessageBox::information(this, tr("Open"), tr("Open Successfully!"));
    else
        QMessageBox::warning(this, tr("Open"),
                             tr("Opened without these entries, whose names are not plain table names:\n%1")
                                 .arg(refused.join(QLatin1Char('\n'))));
}

// Draws the start picture behind the MDI area, scaled to fit while keeping its proportions and
// centred. For example, a 500x500 picture in a 1000x600 area gets scale min(2.0, 1.2) = 1.2 and is
// drawn 600x600.
void MainWindow::paintEvent(QPaintEvent *event)
{
    // The connection check is left running while the window paints. Replies
    // are noted on the protocol thread, so a long paint cannot be taken for
    // silence; stopping the check here instead restarted its count on every
    // paint (a blinking cursor is enough), and a lost link went unnoticed.
    QMainWindow::paintEvent(event);
    // A picture that failed to load is simply not drawn.
    if (m_startPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area(m_mdiArea->mapTo(this, QPoint(0, 0)), m_mdiArea->size());
    const double scale = qMin(double(area.width()) / m_startPicture.width(), double(area.height()) / m_startPicture.height());
    const QSize size(qRound(m_startPicture.width() * scale), qRound(m_startPicture.height() * scale));
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    painter.drawPixmap(target, m_startPicture);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Schedules a repaint of the window, including the start picture, after each move.
    update();
}

// The connection check and its timer go first, so no check runs while the window is taken down.
// The temporary folder is removed only after the tables have closed, and exit(0) then ends the
// event loop.
void MainWindow::closeEvent(QCloseEvent *event)
{
    Global *g = Global::getInstance();
    g->stopConnectCheck();
    delete g->connectTimer;
    g->connectTimer = nullptr;
    // Tables write their copies when they close; close them first so the
    // folder can go.
    m_mdiArea->closeAllSubWindows();
    QDir(SpecialistTable::temporaryDir()).removeRecursively();
    event->accept();
    QApplication::exit(0);
}
