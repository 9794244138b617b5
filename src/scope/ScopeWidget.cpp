/*
 * Builds the oscilloscope panel in code and connects it to a ScopeAcquisition that records either
 * through the drive's own recorder ("Driver") or by reading objects one after another
 * ("Computer"). The recording being shown lives in m_shown as raw samples. convertChannel turns
 * each channel into the unit picked in its row and stores the result in m_values, and plotChannel
 * draws those values against keys of i * m_keyPerSample. updateTimeAxis sets m_keyPerSample and
 * m_usPerKey, so it has to run before channels are plotted. Cursors, statistics, a reference
 * curve, file import/export and an import mode that locks the acquisition controls all read the
 * same m_shown/m_values pair.
 */
#include "ScopeWidget.h"

#include "ScopeData.h"
#include "ScopeFile.h"
#include "ScopePlotWidget.h"
#include "dictionary/Global.h"
#include "views/ObjectPicker.h"
#include "settings/IniSettings.h"
#include "views/LinkStateWatch.h"
#include "views/MyColorComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {
// retranslate() passes this byte array through tr() on every language change. Widgets without the
// property are left alone.
const char *const kCaption = "scopeCaption"; // property: the untranslated text of a caption
// A relative path, so it is resolved against the process's working directory. fillObjectCombos
// reads the offered channel and trigger objects from it.
const QString kScopeIni = QStringLiteral("./sys/Oscilloscope.ini");
// Fallback colour for each channel, used when the sys ini has no entry or holds a string QColor
// cannot parse.
const char *const kDefaultColors[kScopeChannels] = {"#ff0000", "#ffb45b", "#c79579", "#af92fb"};
// Column indices of the statistics table. ColCount is the column count used to size the table and
// fill it with items.
enum StatColumn { ColY1, ColY2, ColDY, ColMin, ColMax, ColMean, ColRms, ColPP, ColCount };
} // namespace

// The order matters: buildUi creates every widget (including m_plot) before fillObjectCombos,
// whose loadUnits calls convertChannel/plotChannel on the channel rows.
ScopeWidget::ScopeWidget(QWidget *parent) : MyWidget(parent)
{
    setObjectName(QStringLiteral("ScopeWidget"));
    buildUi();
    fillObjectCombos();
    for (int c = 0; c < kScopeChannels; ++c) {
        // Keys are ch1_color … ch4_color. An empty value falls back to the default, and so does a
        // non-empty but invalid one through the isValid check.
        const QString stored = readIniValue(sysIniPath(), QStringLiteral("/scope/ch%1_color").arg(c + 1));
        const QColor color(stored.isEmpty() ? QString::fromLatin1(kDefaultColors[c]) : stored);
        m_color[c]->setColorAndChannel(color.isValid() ? color : QColor(kDefaultColors[c]), c + 1);
        m_plot->setChannelColor(c, m_color[c]->color());
    }
    // Runs only while m_running (setRunning starts and stops it). Live samples only append points,
    // so redraws and readings are refreshed here every 500 ms instead of per sample.
    m_replotTimer = new QTimer(this);
    m_replotTimer->setInterval(500);
    connect(m_replotTimer, &QTimer::timeout, this, [this] {
        m_plot->queueReplot();
        updateInfo();
    });
    // Live "Computer" samples, a finished drive recording, and the end of any acquisition, each
    // handled by its deal* slot.
    connect(&m_acquisition, &ScopeAcquisition::sigSampleAdded, this, &ScopeWidget::dealSampleAdded);
    connect(&m_acquisition, &ScopeAcquisition::sigRecordingFinished, this, &ScopeWidget::dealRecordingFinished);
    connect(&m_acquisition, &ScopeAcquisition::sigStopped, this, &ScopeWidget::dealStopped);
    // A link closed by hand says nothing to Global's listeners; the watch does.
    connect(LinkStateWatch::instance(), &LinkStateWatch::sigLinkDown, &m_acquisition, &ScopeAcquisition::linkDown);
    // A reread shows the set-up the drive recorded with.
    connect(&m_acquisition, &ScopeAcquisition::sigSetupRead, this, [this] {
        applySetupToFields(m_acquisition.setup());
        // A setup-only read (started from showEvent) just fills the fields. Otherwise this is a
        // reread in progress, so the Reread button becomes the Stop control.
        if (!m_acquisition.isReadingSetupOnly())
            setRunning(true, true); // the fields just set stay locked
    });
    // Only these three states set a status text; any other state leaves the last text (e.g. an
    // error from dealStopped) in place.
    connect(&m_acquisition, &ScopeAcquisition::sigStateChanged, this, [this](ScopeAcquisition::State s) {
        if (s == ScopeAcquisition::State::Waiting)
            m_status->setText(tr("Waiting for the drive's recording…"));
        else if (s == ScopeAcquisition::State::Uploading)
            m_status->setText(tr("Uploading the recording…"));
        else if (s == ScopeAcquisition::State::Sampling)
            m_status->setText(tr("Sampling…"));
    });
    // Moving a cursor or the view changes the readings and the Y/div fields, so both refresh the
    // info.
    connect(m_plot, &ScopePlotWidget::sigCursorsChanged, this, &ScopeWidget::updateInfo);
    connect(m_plot, &ScopePlotWidget::sigViewChanged, this, &ScopeWidget::updateInfo);
    // buildUi only stores untranslated captions; this first call puts the visible texts on the
    // widgets.
    retranslate();
    // Applies the enabling and visibility for the initial "Driver" item, since setting index 0 at
    // construction emits nothing.
    on_comboBoxSampleMode_currentIndexChanged(0);
    // Sets m_keyPerSample before the channels are plotted below.
    updateTimeAxis();
    for (int c = 0; c < kScopeChannels; ++c)
        plotChannel(c);
    updateInfo();
}

ScopeWidget::~ScopeWidget()
{
    // Ends any transfer still running before the widget goes away.
    m_acquisition.stop();
}

// ---- Building ----------------------------------------------------------------

void ScopeWidget::buildUi()
{
    // Label whose text retranslate() fills in. A null parent is fine because adding it to a layout
    // reparents it. m_captions keeps every caption label.
    auto caption = [this](const char *text, QWidget *parent = nullptr) {
        auto *l = new QLabel(parent);
        l->setProperty(kCaption, QByteArray(text));
        m_captions << l;
        return l;
    };
    // The object name lets connectSlotsByName at the end bind slots such as
    // on_pushButtonStart_clicked to "pushButtonStart".
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setProperty(kCaption, QByteArray(text));
        return b;
    };
    // Object names matter: connectSlotsByName uses them to bind slots, and cursorText() finds
    // labels by name.
    auto named = [](QWidget *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };

    // Acquisition row.
    m_mode = new QComboBox(this);
    named(m_mode, QStringLiteral("comboBoxSampleMode"));
    // Item order is relied on everywhere: index 0 means Driver and index 1 means Computer
    // (setupFromFields, setRunning, showEvent).
    m_mode->addItems({QStringLiteral("Driver"), QStringLiteral("Computer")});
    m_start = button("pushButtonStart", QT_TR_NOOP("Start"));
    m_reread = button("pushButtonReread", QT_TR_NOOP("Reread"));
    m_single = new QCheckBox(this);
    named(m_single, QStringLiteral("checkBoxSingle"));
    m_single->setProperty(kCaption, QByteArray(QT_TR_NOOP("Single")));
    // "Single" starts checked, so a Driver start records once unless the user unchecks it.
    m_single->setChecked(true);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(caption(QT_TR_NOOP("Sample mode")));
    runRow->addWidget(m_mode);
    runRow->addWidget(m_start);
    runRow->addWidget(m_single);
    runRow->addWidget(m_reread);
    runRow->addStretch();

    // Drive's recorder set-up.
    m_driverSettings = new QGroupBox(this);
    named(m_driverSettings, QStringLiteral("widgetDriverSetting"));
    m_driverSettings->setProperty(kCaption, QByteArray(QT_TR_NOOP("Drive recorder")));
    auto *grid = new QGridLayout(m_driverSettings);
    // Entered as a count of ticks; updateTimeAxis shows the resulting time in m_sampleTimeLabel
    // beside it.
    m_sampleTime = new QLineEdit(QStringLiteral("1"), m_driverSettings);
    named(m_sampleTime, QStringLiteral("lineEditSampleTime"));
    m_sampleTimeLabel = new QLabel(m_driverSettings);
    named(m_sampleTimeLabel, QStringLiteral("labelSampleTime"));
    m_samples = new QLineEdit(QStringLiteral("1000"), m_driverSettings);
    named(m_samples, QStringLiteral("lineEditSamples"));
    m_comparison = new QComboBox(m_driverSettings);
    named(m_comparison, QStringLiteral("comboBoxComparison"));
    m_comparison->addItems({QStringLiteral("Signed"), QStringLiteral("Unsigned")});
    m_triggerEnabled = new QCheckBox(m_driverSettings);
    named(m_triggerEnabled, QStringLiteral("checkBoxTriggerSource"));
    m_triggerEnabled->setProperty(kCaption, QByteArray(QT_TR_NOOP("Trigger")));
    m_triggerSource = new QComboBox(m_driverSettings);
    named(m_triggerSource, QStringLiteral("comboBoxTriggerSource"));
    // The picker slot after the four channel buttons belongs to the trigger source; the loop
    // further down handles it as index kScopeChannels.
    m_dictionary[4] = new QPushButton(QStringLiteral("…"), m_driverSettings);
    named(m_dictionary[4], QStringLiteral("pushButtonAddOD5"));
    m_level = new QLineEdit(QStringLiteral("0"), m_driverSettings);
    named(m_level, QStringLiteral("lineEditTrigLevel"));
    m_levelUnit = new QComboBox(m_driverSettings);
    named(m_levelUnit, QStringLiteral("comboBoxTrigLevelUnit"));
    m_offset = new QLineEdit(QStringLiteral("0"), m_driverSettings);
    named(m_offset, QStringLiteral("lineEditTrigOffset"));
    m_edge = new QPushButton(m_driverSettings);
    named(m_edge, QStringLiteral("pushButtonTriggerEdge"));
    m_maskEnabled = new QCheckBox(m_driverSettings);
    named(m_maskEnabled, QStringLiteral("checkBoxMask"));
    m_maskEnabled->setProperty(kCaption, QByteArray(QT_TR_NOOP("Using Mask")));
    m_mask = new QLineEdit(m_driverSettings);
    named(m_mask, QStringLiteral("lineEditMask"));
    grid->addWidget(caption(QT_TR_NOOP("Sample time (x62.5us)"), m_driverSettings), 0, 0);
    grid->addWidget(m_sampleTime, 0, 1);
    grid->addWidget(m_sampleTimeLabel, 0, 2);
    grid->addWidget(caption(QT_TR_NOOP("Samples"), m_driverSettings), 0, 3);
    grid->addWidget(m_samples, 0, 4);
    grid->addWidget(m_triggerEnabled, 1, 0);
    grid->addWidget(m_triggerSource, 1, 1, 1, 2);
    grid->addWidget(m_dictionary[4], 1, 3);
    grid->addWidget(m_edge, 1, 4);
    grid->addWidget(caption(QT_TR_NOOP("Level"), m_driverSettings), 2, 0);
    grid->addWidget(m_level, 2, 1);
    grid->addWidget(m_levelUnit, 2, 2);
    grid->addWidget(caption(QT_TR_NOOP("Offset"), m_driverSettings), 2, 3);
    grid->addWidget(m_offset, 2, 4);
    grid->addWidget(m_comparison, 3, 0);
    grid->addWidget(m_maskEnabled, 3, 1);
    grid->addWidget(m_mask, 3, 2, 1, 3);
    // The sample time drives both the label next to it and the time axis scale.
    connect(m_sampleTime, &QLineEdit::textChanged, this, [this] { updateTimeAxis(); });
    // Each trigger object has its own units, so the level's unit list is rebuilt when the source
    // changes.
    connect(m_triggerSource, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { loadUnits(m_levelUnit, comboOd(m_triggerSource)); });
    connect(m_edge, &QPushButton::clicked, this, [this] {
        // both -> rising -> falling -> both
        if (m_triggerMode & ScopeTriggerBits::kBothEdges)
            m_triggerMode = (m_triggerMode & ~ScopeTriggerBits::kBothEdges) | ScopeTriggerBits::kRising;
        else if (m_triggerMode & ScopeTriggerBits::kRising)
            m_triggerMode &= ~ScopeTriggerBits::kRising;
        else
            m_triggerMode |= ScopeTriggerBits::kBothEdges;
        updateEdgeButton();
    });
    // The offset field is not part of this group and stays editable with the trigger off.
    connect(m_triggerEnabled, &QCheckBox::toggled, this, [this](bool on) {
        m_triggerSource->setEnabled(on);
        m_level->setEnabled(on);
        m_levelUnit->setEnabled(on);
        m_edge->setEnabled(on);
    });
    connect(m_maskEnabled, &QCheckBox::toggled, m_mask, &QWidget::setEnabled);
    // Checking then unchecking makes the toggled handler run once, which leaves source, level,
    // unit and edge disabled. A bare setChecked(false) on an unchecked box would emit nothing.
    m_triggerEnabled->setChecked(true);
    m_triggerEnabled->setChecked(false);
    // The mask box starts unchecked and its toggled signal has not fired, so the field is disabled
    // directly.
    m_mask->setEnabled(false);

    // Channel rows.
    m_channelRows = new QWidget(this);
    auto *rows = new QGridLayout(m_channelRows);
    rows->setContentsMargins(0, 0, 0, 0);
    // One heading per grid column, matching the nine row widgets. Empty entries (check box, "…"
    // and Fit columns) get no caption.
    const char *heads[] = {"", QT_TR_NOOP("Object"), "", QT_TR_NOOP("Unit"), QT_TR_NOOP("Colour"), QT_TR_NOOP("Visible"),
                           QT_TR_NOOP("Y/div"), QT_TR_NOOP("Y centre"), ""};
    for (int i = 0; i < 9; ++i)
        if (*heads[i])
            rows->addWidget(caption(heads[i], m_channelRows), 0, i);
    for (int c = 0; c < kScopeChannels; ++c) {
        // Grid row 0 holds the headings, so channel c sits in row c + 1.
        const int n = c + 1;
        m_channelBox[c] = new QCheckBox(QStringLiteral("CH%1").arg(n), m_channelRows);
        named(m_channelBox[c], QStringLiteral("checkBoxCH%1").arg(n));
        m_channelOd[c] = new QComboBox(m_channelRows);
        named(m_channelOd[c], QStringLiteral("comboBoxScope_OD%1").arg(n));
        m_channelOd[c]->setMinimumContentsLength(12);
        m_channelOd[c]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_dictionary[c] = new QPushButton(QStringLiteral("…"), m_channelRows);
        named(m_dictionary[c], QStringLiteral("pushButtonAddOD%1").arg(n));
        m_unit[c] = new QComboBox(m_channelRows);
        named(m_unit[c], QStringLiteral("comboBoxUnit%1").arg(n));
        m_color[c] = new MyColorComboBox(m_channelRows);
        named(m_color[c], QStringLiteral("comboBoxColor%1").arg(n));
        m_visible[c] = new QCheckBox(m_channelRows);
        named(m_visible[c], QStringLiteral("checkBoxLineVisible%1").arg(n));
        m_visible[c]->setChecked(true);
        m_scale[c] = new QLineEdit(m_channelRows);
        named(m_scale[c], QStringLiteral("lineEditYGridSpacing%1").arg(n));
        m_offsetY[c] = new QLineEdit(m_channelRows);
        named(m_offsetY[c], QStringLiteral("lineEditYOffset%1").arg(n));
        // Created with an empty name through button() for the caption property, then moved into
        // the rows widget and given its own name.
        m_fit[c] = button("", QT_TR_NOOP("Fit"));
        m_fit[c]->setParent(m_channelRows);
        named(m_fit[c], QStringLiteral("restoreButton%1").arg(n));
        m_dictionary[c]->setFixedWidth(28);
        m_fit[c]->setFixedWidth(44);
        m_color[c]->setFixedWidth(64);
        m_scale[c]->setMinimumWidth(70);
        m_offsetY[c]->setMinimumWidth(70);
        QWidget *row[] = {m_channelBox[c], m_channelOd[c], m_dictionary[c], m_unit[c], m_color[c],
                          m_visible[c], m_scale[c], m_offsetY[c], m_fit[c]};
        for (int i = 0; i < 9; ++i)
            rows->addWidget(row[i], n, i);
        // A new object gets its own unit list; loadUnits then reconverts and replots that channel
        // itself.
        connect(m_channelOd[c], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, c] { loadUnits(m_unit[c], comboOd(m_channelOd[c])); });
        // Reconverts the kept raw samples into the new unit, and redraws the reference, whose unit
        // follows the row when it shows the same object.
        connect(m_unit[c], QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, c] {
            convertChannel(c);
            plotChannel(c);
            showReference();
            updateInfo();
        });
        connect(m_color[c], &MyColorComboBox::sig_ColorChanged, this,
                [this, c](const QColor &color, int) { m_plot->setChannelColor(c, color); });
        connect(m_visible[c], &QCheckBox::toggled, this, [this, c](bool on) {
            m_plot->setChannelVisible(c, on);
            plotChannel(c);
            updateInfo();
        });
        // Axis visibility depends on the box while nothing has been recorded yet (see
        // plotChannel).
        connect(m_channelBox[c], &QCheckBox::toggled, this, [this, c] {
            plotChannel(c);
            m_plot->queueReplot();
        });
        // Both fields must parse before the plot's scale changes. Either way updateInfo then
        // rewrites any unfocused field from the plot's actual range.
        const auto applyScale = [this, c] {
            bool okScale = false, okCentre = false;
            const double perDiv = m_scale[c]->text().toDouble(&okScale);
            const double centre = m_offsetY[c]->text().toDouble(&okCentre);
            if (okScale && okCentre)
                m_plot->setChannelScale(c, perDiv, centre);
            updateInfo();
        };
        connect(m_scale[c], &QLineEdit::editingFinished, this, applyScale);
        connect(m_offsetY[c], &QLineEdit::editingFinished, this, applyScale);
        connect(m_fit[c], &QPushButton::clicked, this, [this, c] {
            m_plot->fitChannel(c);
            updateInfo();
        });
    }
    // "…" beside a channel (and beside the trigger source) picks its object
    // in the dictionary browser; strings cannot be recorded.
    for (int i = 0; i <= kScopeChannels; ++i) {
        connect(m_dictionary[i], &QPushButton::clicked, this, [this, i] {
            // The picker opens on the object currently selected in that row.
            const quint32 current = comboOd(i < kScopeChannels ? m_channelOd[i] : m_triggerSource);
            // A cancelled picker yields no value and changes nothing.
            if (const std::optional<quint32> od = ObjectPicker::choose(this, current, ObjectPicker::NoStrings))
                addOD(*od, i + 1, QStringLiteral("ScopeWidget"));
        });
    }

    // Cursors, readings, statistics.
    const char *cursorNames[] = {"pushButton_x1", "pushButton_x2", "pushButton_y1", "pushButton_y2"};
    const char *cursorTexts[] = {"X1", "X2", "Y1", "Y2"};
    auto *cursorRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_cursorButton[i] = new QPushButton(QLatin1String(cursorTexts[i]), this);
        m_cursorButton[i]->setObjectName(QLatin1String(cursorNames[i]));
        m_cursorButton[i]->setCheckable(true);
        cursorRow->addWidget(m_cursorButton[i]);
        connect(m_cursorButton[i], &QPushButton::toggled, this, [this, i](bool on) {
            // A green background marks an active cursor; unchecking clears the style.
            m_cursorButton[i]->setStyleSheet(on ? QStringLiteral("background-color: rgb(0, 255, 0);") : QString());
            m_plot->setCursorVisible(static_cast<ScopePlotWidget::Cursor>(i), on);
        });
    }
    m_x1 = new QLabel(this);
    m_x2 = new QLabel(this);
    m_dx = new QLabel(this);
    m_fx = new QLabel(this);
    named(m_x1, QStringLiteral("labelValueX1"));
    named(m_x2, QStringLiteral("labelValueX2"));
    named(m_dx, QStringLiteral("labelValue_dX"));
    named(m_fx, QStringLiteral("labelValue_1_dX"));
    cursorRow->addWidget(new QLabel(QStringLiteral("X1:"), this));
    cursorRow->addWidget(m_x1);
    cursorRow->addWidget(new QLabel(QStringLiteral("X2:"), this));
    cursorRow->addWidget(m_x2);
    cursorRow->addWidget(new QLabel(QStringLiteral("dX:"), this));
    cursorRow->addWidget(m_dx);
    cursorRow->addWidget(new QLabel(QStringLiteral("1/dX:"), this));
    cursorRow->addWidget(m_fx);
    cursorRow->addStretch();
    // One row per channel and one column per StatColumn. Every cell gets an item now, so
    // updateInfo and statisticsText can call item() without checking for null.
    m_stats = new QTableWidget(kScopeChannels, ColCount, this);
    named(m_stats, QStringLiteral("tableStatistics"));
    m_stats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stats->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_stats->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_stats->setMaximumHeight(150);
    for (int r = 0; r < kScopeChannels; ++r)
        for (int col = 0; col < ColCount; ++col)
            m_stats->setItem(r, col, new QTableWidgetItem);

    // Files and reference.
    m_save = button("pushButtonSave", QT_TR_NOOP("Save"));
    m_open = button("pushButtonOpenFile", QT_TR_NOOP("Open"));
    m_copy = button("pushButtonCopy", QT_TR_NOOP("Copy"));
    m_csv = button("pushButtonCsv", QT_TR_NOOP("CSV…"));
    m_png = button("pushButtonPng", QT_TR_NOOP("PNG…"));
    m_refKeep = button("pushButtonReferenceKeep", QT_TR_NOOP("Keep shown"));
    m_refOpen = button("pushButtonReferenceOpen", QT_TR_NOOP("From file…"));
    m_refClear = button("pushButtonReferenceClear", QT_TR_NOOP("Clear"));
    auto *fileRow = new QHBoxLayout;
    for (QPushButton *b : {m_save, m_open, m_copy, m_csv, m_png})
        fileRow->addWidget(b);
    fileRow->addStretch();
    auto *referenceRow = new QHBoxLayout;
    referenceRow->addWidget(caption(QT_TR_NOOP("Reference curve:")));
    for (QPushButton *b : {m_refKeep, m_refOpen, m_refClear})
        referenceRow->addWidget(b);
    referenceRow->addStretch();
    // A cancelled dialog returns an empty path and nothing is written. Failures report the message
    // exportCsv left in m_lastError.
    connect(m_csv, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Export CSV"), startDirectory(), QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty() && !exportCsv(path))
            QMessageBox::warning(this, tr("Warning"), m_lastError);
    });
    connect(m_png, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Export PNG"), startDirectory(), QStringLiteral("PNG (*.png)"));
        if (!path.isEmpty() && !exportPng(path))
            QMessageBox::warning(this, tr("Warning"), m_lastError);
    });
    connect(m_refKeep, &QPushButton::clicked, this, &ScopeWidget::keepAsReference);
    connect(m_refClear, &QPushButton::clicked, this, &ScopeWidget::clearReference);
    connect(m_refOpen, &QPushButton::clicked, this, [this] {
        // The connection check is paused while the modal dialog is open, and restarted afterwards
        // only when connectState is 1.
        Global::getInstance()->stopConnectCheck();
        const QString path = QFileDialog::getOpenFileName(this, tr("Open File"), startDirectory(),
                                                          QStringLiteral("Scope Files (*.scope *.scope3)"));
        if (Global::getInstance()->connectState == 1)
            Global::getInstance()->startConnectCheck();
        if (!path.isEmpty() && !referenceFromFile(path))
            QMessageBox::warning(this, tr("Warning"), m_lastError);
    });

    // Shown only in import mode. Any link in the notice leaves import mode; the href itself is not
    // looked at.
    m_importNotice = new QLabel(this);
    named(m_importNotice, QStringLiteral("labelSwitch"));
    m_importNotice->setTextFormat(Qt::RichText);
    m_importNotice->hide();
    connect(m_importNotice, &QLabel::linkActivated, this, [this] { leaveImportMode(); });
    m_status = new QLabel(this);
    named(m_status, QStringLiteral("labelStatus"));

    // Created after the channel rows. Slots that touch m_plot only run on later user action, and
    // plotChannel/updateTimeAxis check it for null.
    m_plot = new ScopePlotWidget(this);
    m_plot->setObjectName(QStringLiteral("customplotWidget"));
    m_plot->setMinimumSize(500, 300);

    auto *left = new QVBoxLayout;
    left->addLayout(runRow);
    left->addWidget(m_driverSettings);
    left->addWidget(m_channelRows);
    left->addLayout(fileRow);
    left->addLayout(referenceRow);
    left->addWidget(m_importNotice);
    left->addWidget(m_status);
    left->addStretch();
    auto *leftWidget = new QWidget(this);
    leftWidget->setLayout(left);
    leftWidget->setMaximumWidth(680);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_plot, 1);
    right->addLayout(cursorRow);
    right->addWidget(m_stats);
    auto *rightWidget = new QWidget(this);
    rightWidget->setLayout(right);
    auto *split = new QSplitter(this);
    split->addWidget(leftWidget);
    split->addWidget(rightWidget);
    // The plot side gets all extra width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({600, 780});
    auto *main = new QVBoxLayout(this);
    main->addWidget(split);

    // Binds the on_<objectName>_<signal> slots, e.g. on_comboBoxSampleMode_currentIndexChanged and
    // on_pushButtonSave_clicked. It must run after every named child exists.
    QMetaObject::connectSlotsByName(this);
}

void ScopeWidget::retranslate()
{
    // Check boxes are QAbstractButtons too, so their captions are set by the same branch as push
    // buttons.
    for (QWidget *w : findChildren<QWidget *>()) {
        const QByteArray source = w->property(kCaption).toByteArray();
        if (source.isEmpty())
            continue;
        const QString text = tr(source.constData());
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(text);
    }
    if (m_running)
        m_start->setText(tr("Stop"));
    // Combo items and table headers are not caption widgets, so they are set one by one.
    m_mode->setItemText(0, tr("Driver"));
    m_mode->setItemText(1, tr("Computer"));
    m_comparison->setItemText(0, tr("Signed"));
    m_comparison->setItemText(1, tr("Unsigned"));
    m_importNotice->setText(tr("Scope Mode: Import. Switch to Normal Mode press <a href='here' style='color:red;'>here</a>."));
    m_stats->setHorizontalHeaderLabels({QStringLiteral("Y1"), QStringLiteral("Y2"), QStringLiteral("dY"), tr("Min"),
                                        tr("Max"), tr("Mean"), tr("RMS"), tr("P-P")});
    QStringList rowNames;
    for (int c = 0; c < kScopeChannels; ++c)
        rowNames << QStringLiteral("CH%1").arg(c + 1);
    m_stats->setVerticalHeaderLabels(rowNames);
    // The edge button and time axis carry translated texts of their own.
    updateEdgeButton();
    updateTimeAxis();
}

void ScopeWidget::changeLanguage()
{
    // Object names can depend on the language, so the combos are refilled (their selections are
    // kept by od) and channels replotted for their labels.
    retranslate();
    fillObjectCombos();
    for (int c = 0; c < kScopeChannels; ++c)
        plotChannel(c);
    emit sigLanguageChanged();
}

void ScopeWidget::updateEdgeButton()
{
    // kBothEdges wins over kRising; with neither bit set the trigger is on the falling edge.
    if (m_triggerMode & ScopeTriggerBits::kBothEdges)
        m_edge->setText(tr("Both edges"));
    else if (m_triggerMode & ScopeTriggerBits::kRising)
        m_edge->setText(tr("Rising edge"));
    else
        m_edge->setText(tr("Falling edge"));
}

// ---- Objects and units -------------------------------------------------------

quint32 ScopeWidget::comboOd(const QComboBox *combo) const
{
    // The od is the item data. With no current item the QVariant is invalid and the result is 0.
    return combo->currentData().toUInt();
}

void ScopeWidget::selectOd(QComboBox *combo, quint32 od)
{
    // An od missing from the list (e.g. one the drive or a file recorded) is appended so it can
    // still be shown. Od 0 stays at index -1, leaving the combo blank.
    int i = combo->findData(od);
    if (i < 0 && od != 0) {
        combo->addItem(scopeObjectName(od), od);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

void ScopeWidget::fillObjectCombos()
{
    // Objects offered as channels and trigger sources: keys 1, 2, 3 … of
    // the "channel" and "trigger" groups, each an od in hex.
    const auto fill = [](QComboBox *combo, const QString &group) {
        // The selection is remembered by od so a refill keeps it, and signals are blocked so
        // clearing and refilling triggers no unit reloads.
        const quint32 current = combo->currentData().toUInt();
        const QSignalBlocker block(combo);
        combo->clear();
        const int n = iniKeyCount(kScopeIni, group);
        for (int i = 1; i <= n; ++i) {
            // Each value is parsed as hex. An unparsable value gives 0 and is skipped, and so is
            // an od the dictionary does not contain.
            const quint32 od = readIniValue(kScopeIni, QStringLiteral("%1/%2").arg(group).arg(i)).toUInt(nullptr, 16);
            if (od != 0 && Global::getInstance()->contains(od))
                combo->addItem(scopeObjectName(od), od);
        }
        const int at = combo->findData(current);
        // If the earlier object is no longer offered, the first one is selected.
        combo->setCurrentIndex(at >= 0 ? at : 0);
    };
    // True only on the first call, while the channel combos are still empty.
    const bool first = m_channelOd[0]->count() == 0;
    fill(m_triggerSource, QStringLiteral("trigger"));
    loadUnits(m_levelUnit, comboOd(m_triggerSource));
    for (int c = 0; c < kScopeChannels; ++c) {
        fill(m_channelOd[c], QStringLiteral("channel"));
        // The guard covers lists with fewer objects than channels: the later channels keep item 0.
        if (first && c < m_channelOd[c]->count()) {
            const QSignalBlocker block(m_channelOd[c]);
            m_channelOd[c]->setCurrentIndex(c); // four different objects to begin with
        }
        // Later refills keep each row's unit list unless it is empty.
        if (first || m_unit[c]->count() == 0)
            loadUnits(m_unit[c], comboOd(m_channelOd[c]));
    }
}

void ScopeWidget::loadUnits(QComboBox *units, quint32 od)
{
    Global *g = Global::getInstance();
    // "String" is dropped because text cannot be plotted. An object with no other unit still gets
    // "DEC" so the combo is never empty.
    QStringList list = g->getUnitList(od);
    list.removeAll(QStringLiteral("String"));
    if (list.isEmpty())
        list << QStringLiteral("DEC");
    // Signals are blocked so the unit row's change handler does not fire. For a channel's unit
    // combo the reconvert and replot are done directly below; for the level unit no channel
    // matches.
    const QSignalBlocker block(units);
    units->clear();
    units->addItems(list);
    const int i = units->findText(g->getDefaultUnit(od));
    units->setCurrentIndex(i >= 0 ? i : 0);
    for (int c = 0; c < kScopeChannels; ++c) {
        if (units == m_unit[c]) {
            convertChannel(c);
            plotChannel(c);
        }
    }
}

void ScopeWidget::addOD(uint od, int lineNum, const QString &strODWindowName)
{
    if (strODWindowName != QLatin1String("ScopeWidget") || lineNum < 1 || lineNum > kScopeChannels + 1
        || !Global::getInstance()->contains(od) || m_running || m_importMode)
        return;
    if (lineNum == kScopeChannels + 1) {
        selectOd(m_triggerSource, od);
        m_triggerEnabled->setChecked(true);
        return;
    }
    const int c = lineNum - 1;
    selectOd(m_channelOd[c], od); // the units follow through the combo's change
    m_channelBox[c]->setChecked(true);
}

// ---- Set-up ---------------------------------------------------------------------

ScopeSetup ScopeWidget::setupFromFields() const
{
    ScopeSetup s;
    // An unchecked channel is sent as od 0.
    s.mode = m_mode->currentIndex() == 1 ? ScopeMode::Computer : ScopeMode::Driver;
    for (int c = 0; c < kScopeChannels; ++c)
        s.channelOd[c] = m_channelBox[c]->isChecked() ? comboOd(m_channelOd[c]) : 0;
    s.sampleTime = m_sampleTime->text().trimmed();
    s.samples = m_samples->text().trimmed();
    // Only the edge bits come from m_triggerMode. The comparison and mask bits are rebuilt from
    // their widgets, so stale bits left by applySetupToFields cannot leak into the set-up.
    quint32 mode = m_triggerMode & (ScopeTriggerBits::kRising | ScopeTriggerBits::kBothEdges);
    if (m_comparison->currentIndex() == 1)
        mode |= ScopeTriggerBits::kUnsigned;
    if (m_maskEnabled->isChecked())
        mode |= ScopeTriggerBits::kMask;
    s.triggerMode = mode;
    s.triggerEnabled = m_triggerEnabled->isChecked();
    s.triggerOd = comboOd(m_triggerSource);
    s.levelUnit = m_levelUnit->currentText();
    s.levelText = m_level->text().trimmed();
    s.offsetText = m_offset->text().trimmed();
    s.maskText = m_mask->text().trimmed();
    return s;
}

void ScopeWidget::applySetupToFields(const ScopeSetup &s)
{
    {
        // Blocked so on_comboBoxSampleMode_currentIndexChanged does not run. Visibility is set
        // directly below, and the group's enabled state is left to setRunning/setImportMode.
        const QSignalBlocker block(m_mode);
        m_mode->setCurrentIndex(s.mode == ScopeMode::Computer ? 1 : 0);
    }
    const bool driver = s.mode == ScopeMode::Driver;
    m_driverSettings->setVisible(true);
    m_reread->setVisible(driver);
    m_single->setVisible(driver);
    m_sampleTime->setText(s.sampleTime);
    m_samples->setText(s.samples);
    m_triggerMode = s.triggerMode;
    m_comparison->setCurrentIndex((s.triggerMode & ScopeTriggerBits::kUnsigned) ? 1 : 0);
    m_maskEnabled->setChecked(s.triggerMode & ScopeTriggerBits::kMask);
    m_mask->setText(s.maskText);
    m_triggerEnabled->setChecked(s.triggerEnabled);
    // The source and level are only taken over when the trigger is on; the offset always is.
    if (s.triggerEnabled) {
        selectOd(m_triggerSource, s.triggerOd);
        const int u = m_levelUnit->findText(s.levelUnit);
        if (u >= 0)
            m_levelUnit->setCurrentIndex(u);
        m_level->setText(s.levelText);
    }
    m_offset->setText(s.offsetText);
    updateEdgeButton();
    for (int c = 0; c < kScopeChannels; ++c) {
        // Both the box and the od combo are blocked so no handler replots mid-update. The units
        // are loaded explicitly for the set-up's od. A disabled channel keeps whatever object its
        // row showed.
        const QSignalBlocker block(m_channelBox[c]);
        m_channelBox[c]->setChecked(s.channelOd[c] != 0);
        if (s.channelOd[c] != 0) {
            const QSignalBlocker blockOd(m_channelOd[c]);
            selectOd(m_channelOd[c], s.channelOd[c]);
            loadUnits(m_unit[c], s.channelOd[c]);
        }
    }
    updateTimeAxis();
}

void ScopeWidget::on_comboBoxSampleMode_currentIndexChanged(int index)
{
    // "Computer" has no recorder set-up, so the group is disabled, and Reread and Single are
    // hidden.
    const bool driver = index == 0;
    m_driverSettings->setEnabled(driver);
    m_reread->setVisible(driver);
    m_single->setVisible(driver);
    updateTimeAxis();
}

// ---- Start, stop, reread ----------------------------------------------------------

void ScopeWidget::setRunning(bool running, bool reread)
{
    // With reread true the Reread button is the running control ("Stop") and Start is disabled;
    // with reread false it is the other way round. Stopped, both read Start/Reread and are
    // enabled.
    m_running = running;
    m_start->setText(running && !reread ? tr("Stop") : tr("Start"));
    m_reread->setText(running && reread ? tr("Stop") : tr("Reread"));
    m_driverSettings->setEnabled(!running && m_mode->currentIndex() == 0);
    for (int c = 0; c < kScopeChannels; ++c) {
        m_channelBox[c]->setEnabled(!running);
        m_channelOd[c]->setEnabled(!running);
        m_dictionary[c]->setEnabled(!running);
    }
    m_mode->setEnabled(!running);
    m_single->setEnabled(!running);
    m_start->setEnabled(!running || !reread);
    m_reread->setEnabled(!running || reread);
    m_open->setEnabled(!running);
    if (running)
        m_replotTimer->start();
    else
        m_replotTimer->stop();
}

void ScopeWidget::showEvent(QShowEvent *event)
{
    MyWidget::showEvent(event);
    // The fields show what the drive's recorder holds, as far as it is known.
    if (Global::getInstance()->connectState == 1 && !m_acquisition.isRunning() && !m_importMode
        && m_mode->currentIndex() == 0)
        m_acquisition.readSetup(nullptr);
}

void ScopeWidget::on_pushButtonStart_clicked()
{
    // A pending setup-only read is cancelled first so its sigSetupRead cannot overwrite the fields
    // with the drive's set-up.
    if (m_acquisition.isReadingSetupOnly())
        m_acquisition.stop(); // the user's set-up wins
    if (m_running) {
        // The UI is reset later by dealStopped, through sigStopped.
        m_acquisition.stop();
        return;
    }
    const ScopeSetup setup = setupFromFields();
    m_acquisition.setSetup(setup);
    QString error;
    // "Computer" samples until stopped; "Driver" records once or re-arms.
    const bool single = setup.mode == ScopeMode::Driver && m_single->isChecked();
    // On failure nothing shown is cleared and the fields stay editable.
    if (!m_acquisition.start(single, &error)) {
        QMessageBox::warning(this, tr("Warning"), error);
        return;
    }
    for (QPushButton *b : m_cursorButton)
        b->setChecked(false);
    // Takes the acquisition's new, empty recording, so dealSampleAdded has channels to append raw
    // samples to.
    m_shown = m_acquisition.recording();
    for (QVector<double> &v : m_values)
        v.clear();
    m_plot->clearData();
    updateTimeAxis();
    m_status->clear();
    setRunning(true, false);
    updateInfo();
}

void ScopeWidget::on_pushButtonReread_clicked()
{
    if (m_acquisition.isReadingSetupOnly())
        m_acquisition.stop();
    // Stopping is reported through sigStopped as with Start.
    if (m_running) {
        m_acquisition.stop();
        return;
    }
    // The fields' set-up goes along, but the drive's set-up comes back through sigSetupRead, which
    // calls setRunning(true, true) again.
    m_acquisition.setSetup(setupFromFields());
    QString error;
    if (!m_acquisition.reread(&error)) {
        QMessageBox::warning(this, tr("Warning"), error);
        return;
    }
    for (QPushButton *b : m_cursorButton)
        b->setChecked(false);
    // m_shown is kept until sigRecordingFinished replaces it through showRecording.
    m_plot->clearData();
    setRunning(true, true);
}

void ScopeWidget::dealSampleAdded(int channel, double raw)
{
    // "Computer": one more point; the value in the channel's unit.
    const quint32 od = m_shown.channels[channel].od;
    // The raw value is kept as well, so a later unit change or save works on the original samples.
    m_shown.channels[channel].raw.append(raw);
    const QString unit = m_unit[channel]->currentText();
    double value = raw;
    // HEX shows raw values as unsigned 32-bit: -1 becomes 4294967295. Other units go through the
    // dictionary with the value as an integer string, so any fraction is dropped.
    if (unit == QLatin1String("HEX"))
        value = raw < 0 ? raw + 4294967296.0 : raw;
    else if (unit != QLatin1String("DEC"))
        value = Global::getInstance()->getDisplayValue(od, unit, QString::number(static_cast<qint64>(raw))).toDouble();
    m_values[channel].append(value);
    // Point i lands at key i * m_keyPerSample, the same keys plotChannel would give.
    m_plot->appendPoint(channel, (m_values[channel].size() - 1) * m_keyPerSample, value);
}

void ScopeWidget::dealRecordingFinished()
{
    // Only a drive recording arrives here; "Computer" samples have already been added one by one.
    showRecording(m_acquisition.recording());
}

void ScopeWidget::dealStopped(const QString &error)
{
    setRunning(false, false);
    // In Computer mode the samples are already in m_shown, so only the formula values are copied,
    // making a later save carry them.
    if (m_shown.setup.mode == ScopeMode::Computer || m_acquisition.setup().mode == ScopeMode::Computer) {
        // The samples shown are the recording; the formula values with them.
        m_shown.formulaValues = m_acquisition.recording().formulaValues;
    }
    m_plot->queueReplot();
    // An empty error clears both the text and the red style of an earlier failure.
    m_status->setText(error.isEmpty() ? QString() : error);
    m_status->setStyleSheet(error.isEmpty() ? QString() : QStringLiteral("color: red;"));
    updateInfo();
}

// ---- Showing a recording --------------------------------------------------------

void ScopeWidget::showRecording(const ScopeRecording &recording)
{
    // The recording is stored before updateTimeAxis so the keys use its own mode and sample time.
    m_shown = recording;
    updateTimeAxis();
    for (int c = 0; c < kScopeChannels; ++c) {
        // The row names the recorded object, in one of its units.
        const quint32 od = recording.channels[c].od;
        // Only enabled channels whose object differs from the row are switched. Signals are
        // blocked so the row's handlers do not convert and plot out of order.
        if (recording.channels[c].enabled && comboOd(m_channelOd[c]) != od) {
            const QSignalBlocker block(m_channelOd[c]);
            selectOd(m_channelOd[c], od);
            const QSignalBlocker blockUnit(m_unit[c]);
            loadUnits(m_unit[c], od);
        }
        convertChannel(c);
        plotChannel(c);
    }
    // The view is fitted to the new data. The reference is redrawn because units and m_usPerKey
    // may have changed.
    m_plot->showAll();
    showReference();
    updateInfo();
}

void ScopeWidget::convertChannel(int c)
{
    const ScopeChannel &ch = m_shown.channels[c];
    QString error;
    // A disabled or empty channel has no values, which hides its statistics and readings in
    // updateInfo.
    if (!ch.enabled || ch.raw.isEmpty()) {
        m_values[c].clear();
        return;
    }
    if (!scopeConvertChannel(ch.od, m_unit[c]->currentText(), ch.raw, &m_values[c], &error)) {
        // On a failed conversion the raw samples are shown and the status names the channel, e.g.
        // "CH2 is shown in DEC: …".
        m_values[c] = ch.raw; // shown raw rather than not at all
        m_status->setText(tr("CH%1 is shown in DEC: %2").arg(c + 1).arg(error));
    }
}

void ScopeWidget::plotChannel(int c)
{
    if (!m_plot)
        return;
    const QVector<double> &values = m_values[c];
    QVector<double> keys(values.size());
    // For example, with 100 µs per sample and a ms axis (m_keyPerSample 0.1), sample 10 sits at
    // 1.0.
    for (int i = 0; i < keys.size(); ++i)
        keys[i] = i * m_keyPerSample;
    m_plot->setChannelData(c, keys, values);
    const ScopeChannel &ch = m_shown.channels[c];
    // An axis for each channel that shows something, or will.
    m_plot->channelAxis(c)->setVisible(m_visible[c]->isChecked()
                                       && (ch.enabled || (m_shown.isEmpty() && m_channelBox[c]->isChecked())));
    m_plot->setChannelLabel(c, ch.enabled ? QStringLiteral("CH%1 %2 (%3)").arg(c + 1).arg(scopeObjectName(ch.od), m_unit[c]->currentText())
                                          : QString());
}

void ScopeWidget::updateTimeAxis()
{
    if (!m_plot)
        return;
    // While running, the acquisition's set-up decides. Otherwise the shown recording's mode does,
    // or the mode combo when nothing is shown.
    const bool driver = m_running ? m_acquisition.setup().mode == ScopeMode::Driver
                                  : (m_shown.isEmpty() ? m_mode->currentIndex() == 0 : m_shown.setup.mode == ScopeMode::Driver);
    // The fields' sample time is used while running or with nothing shown. "Computer" has no
    // sample time and gets 0.
    const double tickUs = driver ? (m_shown.isEmpty() || m_running ? setupFromFields().sampleTimeUs() : m_shown.sampleTimeUs()) : 0.0;
    // The label always reflects the sample-time field, even when the axis counts samples.
    m_sampleTimeLabel->setText(scopeFormatTime(m_sampleTime->text().toUInt() * kScopeTickUs));
    // Without a sample time the keys are sample numbers: one key per sample and no time unit for
    // the readings.
    if (tickUs <= 0) {
        m_usPerKey = 0;
        m_keyPerSample = 1;
        m_plot->setTimeAxis(tr("Samples"), driver ? 0 : 500);
        return;
    }
    // The unit that keeps the recording's length in two to three digits.
    const double samples = std::max<double>(m_shown.rowCount(), m_samples->text().toDouble());
    const double durationUs = samples * tickUs;
    double usPerKey = 1;
    QString unit = QStringLiteral("us");
    // For example, 1000 samples at 100 µs last 100000 µs, which is at least 2e3 and below 2e6, so
    // the axis runs in ms, with usPerKey 1e3 and m_keyPerSample 0.1, up to 100.
    if (durationUs >= 2e6) {
        usPerKey = 1e6;
        unit = QStringLiteral("s");
    } else if (durationUs >= 2e3) {
        usPerKey = 1e3;
        unit = QStringLiteral("ms");
    }
    m_usPerKey = usPerKey;
    m_keyPerSample = tickUs / usPerKey;
    m_plot->setTimeAxis(tr("Time (%1)").arg(unit), 0);
}

void ScopeWidget::showReference()
{
    // The reference is drawn from scratch each time, with no leftover curves.
    m_plot->clearReference();
    if (m_reference.isEmpty())
        return;
    for (int c = 0; c < kScopeChannels; ++c) {
        const ScopeChannel &ch = m_reference.channels[c];
        if (!ch.enabled || ch.raw.isEmpty())
            continue;
        // In the unit the live channel shows, when it is the same object.
        const QString unit = ch.od == m_shown.channels[c].od ? m_unit[c]->currentText() : QStringLiteral("DEC");
        QVector<double> values;
        if (!scopeConvertChannel(ch.od, unit, ch.raw, &values))
            values = ch.raw;
        // Keys come from the reference's own sample time scaled to the current axis unit, so
        // recordings with different sample times line up in time. On a sample-count axis, or with
        // no reference sample time, it is one key per sample.
        const double tickUs = m_reference.sampleTimeUs();
        const double keyPerSample = m_usPerKey > 0 && tickUs > 0 ? tickUs / m_usPerKey : 1;
        QVector<double> keys(values.size());
        for (int i = 0; i < keys.size(); ++i)
            keys[i] = i * keyPerSample;
        m_plot->setReferenceData(c, keys, values);
    }
}

void ScopeWidget::keepAsReference()
{
    // Taking an empty recording simply shows no reference.
    m_reference = m_shown;
    showReference();
}

bool ScopeWidget::referenceFromFile(const QString &path)
{
    ScopeRecording r;
    // The legacy flag is not asked for. On failure the current reference stays and m_lastError
    // holds the reason.
    if (!ScopeFile::read(path, &r, nullptr, &m_lastError))
        return false;
    m_reference = r;
    showReference();
    return true;
}

void ScopeWidget::clearReference()
{
    m_reference = ScopeRecording();
    // Only the reference curve is removed; the shown recording stays.
    m_plot->clearReference();
}

// ---- Cursors and statistics --------------------------------------------------------

int ScopeWidget::sampleIndexOf(double key) const
{
    // Rounds to the nearest sample: with m_keyPerSample 0.1, key 0.26 gives index 3. A key outside
    // the data gives an index outside it too.
    return static_cast<int>(std::lround(key / m_keyPerSample));
}

QString ScopeWidget::keyText(double key) const
{
    // In the time axis's unit, so the readings and the axis agree.
    if (m_usPerKey > 0)
        return QString::number(key, 'g', 6) + (m_usPerKey >= 1e6 ? QStringLiteral(" s") : m_usPerKey >= 1e3 ? QStringLiteral(" ms") : QStringLiteral(" us"));
    return QString::number(key, 'g', 6);
}

void ScopeWidget::updateInfo()
{
    using C = ScopePlotWidget;
    const bool x1 = m_plot->isCursorVisible(C::X1), x2 = m_plot->isCursorVisible(C::X2);
    const double k1 = m_plot->cursorPosition(C::X1), k2 = m_plot->cursorPosition(C::X2);
    m_x1->setText(x1 ? keyText(k1) : QString());
    m_x2->setText(x2 ? keyText(k2) : QString());
    m_dx->setText(x1 && x2 ? keyText(k2 - k1) : QString());
    // The key difference times m_usPerKey gives microseconds, and 1e6 over that gives Hz: X1 at 1
    // ms and X2 at 3 ms give 2000 µs, so 500 Hz. There is none without a time axis or with equal
    // cursors.
    m_fx->setText(x1 && x2 && m_usPerKey > 0 && k2 != k1 ? scopeFormatFrequency(1e6 / std::abs((k2 - k1) * m_usPerKey)) : QString());
    const bool y1 = m_plot->isCursorVisible(C::Y1), y2 = m_plot->isCursorVisible(C::Y2);
    for (int c = 0; c < kScopeChannels; ++c) {
        // Readings appear only for recorded, visible channels that have converted values.
        const bool shown = m_shown.channels[c].enabled && m_plot->isChannelVisible(c) && !m_values[c].isEmpty();
        const auto set = [this, c](int col, const QString &text) { m_stats->item(c, col)->setText(text); };
        const auto num = [](double v) { return QString::number(v, 'g', 6); };
        const double v1 = m_plot->cursorValue(C::Y1, c), v2 = m_plot->cursorValue(C::Y2, c);
        set(ColY1, shown && y1 ? num(v1) : QString());
        set(ColY2, shown && y2 ? num(v2) : QString());
        set(ColDY, shown && y1 && y2 ? num(v2 - v1) : QString());
        // Between the X cursors when both are shown, else over the whole channel.
        ScopeStatistics s;
        // Cursor keys are turned into sample indices, so the range follows the cursors as placed,
        // in either order.
        if (shown)
            s = x1 && x2 ? scopeStatistics(m_values[c], sampleIndexOf(k1), sampleIndexOf(k2))
                         : scopeStatistics(m_values[c], 0, m_values[c].size() - 1);
        const bool has = s.count > 0;
        set(ColMin, has ? num(s.min) : QString());
        set(ColMax, has ? num(s.max) : QString());
        set(ColMean, has ? num(s.mean) : QString());
        set(ColRms, has ? num(s.rms) : QString());
        set(ColPP, has ? num(s.peakToPeak()) : QString());
        const QCPRange r = m_plot->channelRange(c);
        // Y/div is the visible range over five divisions. A field the user is editing is not
        // overwritten.
        if (!m_scale[c]->hasFocus())
            m_scale[c]->setText(QString::number(r.size() / 5, 'g', 4));
        if (!m_offsetY[c]->hasFocus())
            m_offsetY[c]->setText(QString::number(r.center(), 'g', 6));
    }
}

QString ScopeWidget::cursorText(const QString &name) const
{
    // Looks the label up by object name, e.g. "labelValue_dX". An unknown name gives an empty
    // string.
    const auto *label = findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

QString ScopeWidget::statisticsText(int channel, int column) const
{
    // Row is the channel and column is a StatColumn. Every cell has an item from buildUi.
    return m_stats->item(channel, column)->text();
}

// ---- Files ----------------------------------------------------------------------

QString ScopeWidget::startDirectory() const
{
    const QString dir = readIniValue(sysIniPath(), QStringLiteral("/scope/filedir"));
    // A remembered folder that no longer exists falls back to the desktop.
    return !dir.isEmpty() && QDir(dir).exists() ? dir : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void ScopeWidget::rememberDirectory(const QString &file)
{
    // Stores the folder of the last file saved, opened or exported, for the next dialog.
    writeIniValue(sysIniPath(), QStringLiteral("/scope/filedir"), QFileInfo(file).absolutePath());
}

bool ScopeWidget::saveFile(const QString &path)
{
    if (m_shown.isEmpty()) {
        m_lastError = tr("There is no data to save.");
        return false;
    }
    // The check is case-sensitive: "x.SCOPE3" is refused.
    if (!path.endsWith(QLatin1String(".scope3"))) {
        m_lastError = tr("The file type is not supported.");
        return false;
    }
    // ScopeFile::write fills m_lastError itself on failure.
    if (!ScopeFile::write(path, m_shown, &m_lastError))
        return false;
    rememberDirectory(path);
    return true;
}

bool ScopeWidget::openFile(const QString &path)
{
    ScopeRecording r;
    bool legacy = false;
    if (!ScopeFile::read(path, &r, &legacy, &m_lastError))
        return false; // what is shown stays
    rememberDirectory(path);
    // Formula values are applied only for files that are not legacy.
    if (!legacy)
        ScopeFile::applyFormulaValues(r);
    // Import mode is entered before the fields change, so the controls are already locked while
    // the file's set-up is shown.
    setImportMode(true);
    applySetupToFields(r.setup);
    // Each unit row is forced to DEC, adding the item if needed. applySetupToFields has already
    // selected each recorded object, so showRecording normally keeps these units.
    if (legacy) {
        // An older file's samples are shown as they are.
        for (QComboBox *u : m_unit) {
            const QSignalBlocker block(u);
            if (u->findText(QStringLiteral("DEC")) < 0)
                u->addItem(QStringLiteral("DEC"));
            u->setCurrentText(QStringLiteral("DEC"));
        }
    }
    showRecording(r);
    return true;
}

bool ScopeWidget::exportCsv(const QString &path)
{
    if (m_shown.isEmpty()) {
        m_lastError = tr("There is no data to save.");
        return false;
    }
    QStringList units, names;
    for (int c = 0; c < kScopeChannels; ++c) {
        units << m_unit[c]->currentText();
        names << scopeObjectName(m_shown.channels[c].od);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    // The values are written in the units shown, together with each channel's unit and object
    // name.
    file.write(scopeCsv(m_shown, m_values, units, names).toUtf8());
    if (!file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    rememberDirectory(path);
    return true;
}

bool ScopeWidget::exportPng(const QString &path)
{
    // The image has the plot's current on-screen size.
    if (!m_plot->savePng(path, m_plot->width(), m_plot->height())) {
        m_lastError = tr("Cannot write %1.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    rememberDirectory(path);
    return true;
}

void ScopeWidget::copyToClipboard()
{
    if (m_shown.isEmpty())
        return;
    QString text = scopeSampleRows(m_shown, QLatin1Char('\t'));
    // Drops the final character so the pasted text ends without a trailing row break.
    text.chop(1); // rows are joined by line feeds
    QApplication::clipboard()->setText(text);
}

void ScopeWidget::setImportMode(bool import)
{
    m_importMode = import;
    m_importNotice->setVisible(import);
    // The dictionary "…" buttons stay enabled, but addOD ignores their picks while m_importMode is
    // set.
    m_driverSettings->setEnabled(!import && m_mode->currentIndex() == 0);
    for (int c = 0; c < kScopeChannels; ++c) {
        m_channelBox[c]->setEnabled(!import);
        m_channelOd[c]->setEnabled(!import);
    }
    m_mode->setEnabled(!import);
    m_single->setEnabled(!import);
    m_start->setEnabled(!import);
    m_reread->setEnabled(!import);
    // Outside listeners learn whether a file is being shown.
    emit sigScopeFileOpen(import);
}

void ScopeWidget::leaveImportMode()
{
    if (!m_importMode)
        return;
    // Drops the file's recording and values. A reference taken from it stays.
    m_shown = ScopeRecording();
    for (QVector<double> &v : m_values)
        v.clear();
    m_plot->clearData();
    setImportMode(false);
    // Restores the enabling that the current mode calls for.
    on_comboBoxSampleMode_currentIndexChanged(m_mode->currentIndex());
    // The drive's own formula values replace the file's.
    if (Global::getInstance()->connectState == 1)
        Global::getInstance()->updateFormulaODValue();
    updateInfo();
}

void ScopeWidget::on_pushButtonSave_clicked()
{
    // Checked before the dialog, so the user is not asked for a path when there is nothing to
    // save.
    if (m_shown.isEmpty()) {
        QMessageBox::warning(this, tr("Information"), tr("There is no data to save."));
        return;
    }
    Global *g = Global::getInstance();
    g->stopConnectCheck();
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Data"), startDirectory(), QStringLiteral("scope3 (*.scope3)"));
    if (g->connectState == 1)
        g->startConnectCheck();
    if (path.isEmpty())
        return;
    if (!saveFile(path))
        QMessageBox::warning(this, tr("Information"), m_lastError);
}

void ScopeWidget::on_pushButtonOpenFile_clicked()
{
    Global *g = Global::getInstance();
    g->stopConnectCheck();
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open File"), startDirectory(),
        QStringLiteral("Scope Files (*.scope *.scope3);;RQ+ Scope Files (*.scope);;RQ3 Scope Files (*.scope3)"));
    if (g->connectState == 1)
        g->startConnectCheck();
    if (path.isEmpty())
        return;
    if (!openFile(path))
        QMessageBox::warning(this, tr("Warning"), m_lastError);
}

void ScopeWidget::on_pushButtonCopy_clicked()
{
    // Copies the shown recording. It does nothing when nothing is shown.
    copyToClipboard();
}
