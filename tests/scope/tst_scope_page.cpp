// The oscilloscope page under the offscreen platform: cursor readings and
// statistics between the cursors on a known signal, units, Copy, files
// (round trip, refused file keeps what is shown), exports, the reference.
#include "../pages/PageTestSupport.h"
#include "ScopeData.h"
#include "ScopeFile.h"
#include "ScopePlotWidget.h"
#include "ScopeTestSupport.h"
#include "ScopeWidget.h"
#include "settings/IniSettings.h"
#include "settings/MyLinguist.h"
#include "views/DictionaryWidget.h"
#include "views/ObjectPicker.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <cmath>

using namespace scopetest;

class TestScopePage : public QObject
{
    Q_OBJECT

private:
    ScopeDatabase m_db;
    QTemporaryDir m_work;
    QString m_previousDir;

    // A ramp 0, 1, 2 … on CH1 (Integer16) and a speed on CH3, one sample a millisecond.
    static ScopeRecording ramp(int n = 100)
    {
        ScopeRecording r;
        r.setup = setupOf(ScopeMode::Driver, {kI16, 0, kSpeed, 0}, n, 16);
        r.formulaValues = {{kScale, QStringLiteral("1000")}};
        r.channels[0] = ScopeChannel{kI16, QStringLiteral("Integer16"), true, {}};
        r.channels[2] = ScopeChannel{kSpeed, QStringLiteral("Integer32"), true, {}};
        for (int i = 0; i < n; ++i) {
            r.channels[0].raw << i;
            r.channels[2].raw << 1000.0 * (i % 2);
        }
        return r;
    }
    static void setCursors(ScopeWidget &page, double k1, double k2)
    {
        page.findChild<QPushButton *>(QStringLiteral("pushButton_x1"))->setChecked(true);
        page.findChild<QPushButton *>(QStringLiteral("pushButton_x2"))->setChecked(true);
        page.plot()->setCursorPosition(ScopePlotWidget::X1, k1);
        page.plot()->setCursorPosition(ScopePlotWidget::X2, k2);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.isValid());
        m_previousDir = QDir::currentPath();
        QVERIFY(QDir(m_work.path()).mkpath(QStringLiteral("sys")));
        QFile ini(m_work.filePath(QStringLiteral("sys/Oscilloscope.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[trigger]\n1=200004\n[channel]\n1=200004\n2=200102\n3=200006\n");
        ini.close();
        QVERIFY(QDir::setCurrent(m_work.path()));
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        Global::getInstance()->setDatFilePath(m_db.path());
        QVERIFY(Global::getInstance()->loadODDatabase());
    }
    void cleanupTestCase() { QDir::setCurrent(m_previousDir); }
    void init()
    {
        QVERIFY(Global::getInstance()->loadODDatabase()); // no values of the test before
        Global::getInstance()->setCurrentValue(kScale, QStringLiteral("1000"));
    }

    // dX and 1/dX from the sample time; min, max, mean, RMS and peak-to-peak
    // of the samples between the X cursors, following a cursor as it moves.
    void cursorsAndStatistics()
    {
        ScopeWidget page;
        page.resize(1280, 760);
        page.show();
        page.showRecording(ramp());
        QCOMPARE(page.shownValues(0).size(), 100);
        setCursors(page, 10, 30); // keys are milliseconds here
        QCOMPARE(page.cursorText(QStringLiteral("labelValueX1")), QStringLiteral("10 ms"));
        QCOMPARE(page.cursorText(QStringLiteral("labelValue_dX")), QStringLiteral("20 ms"));
        QCOMPARE(page.cursorText(QStringLiteral("labelValue_1_dX")), QStringLiteral("50.0Hz"));
        // Samples 10 … 30 of the ramp.
        double squares = 0;
        for (int i = 10; i <= 30; ++i)
            squares += i * i;
        QCOMPARE(page.statisticsText(0, 3), QStringLiteral("10"));
        QCOMPARE(page.statisticsText(0, 4), QStringLiteral("30"));
        QCOMPARE(page.statisticsText(0, 5), QStringLiteral("20"));
        QCOMPARE(page.statisticsText(0, 6), QString::number(std::sqrt(squares / 21), 'g', 6));
        QCOMPARE(page.statisticsText(0, 7), QStringLiteral("20"));
        // CH3 alternates 0 and 60 rpm (1000 raw at scale 1000).
        QCOMPARE(page.statisticsText(2, 4), QStringLiteral("60"));
        QCOMPARE(page.statisticsText(2, 7), QStringLiteral("60"));
        page.plot()->setCursorPosition(ScopePlotWidget::X2, 12.4);
        QCOMPARE(page.statisticsText(0, 4), QStringLiteral("12"));
        QCOMPARE(page.statisticsText(0, 5), QStringLiteral("11"));
        QVERIFY(page.statisticsText(1, 4).isEmpty()); // a channel that is off
        // Y cursors read each channel's own axis.
        page.findChild<QPushButton *>(QStringLiteral("pushButton_y1"))->setChecked(true);
        page.plot()->setChannelScale(0, 10, 25); // 0 … 50
        page.plot()->setCursorPosition(ScopePlotWidget::Y1, 0.5);
        QCOMPARE(page.statisticsText(0, 0), QStringLiteral("25"));
    }

    // Copy puts the samples on the clipboard as a tab-separated table.
    void copyToClipboard()
    {
        ScopeWidget page;
        page.showRecording(ramp(3));
        QApplication::clipboard()->clear();
        page.findChild<QPushButton *>(QStringLiteral("pushButtonCopy"))->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0\t0\t0\t0\n1\t0\t1000\t0\n2\t0\t0\t0"));
    }

    // Saved and opened again: the same samples in the same units, the page
    // in import mode until switched back.
    void saveAndOpen()
    {
        const QString path = m_work.filePath(QStringLiteral("step.scope3"));
        {
            ScopeWidget page;
            page.showRecording(ramp(20));
            QVERIFY2(page.saveFile(path), qPrintable(page.lastError()));
            QVERIFY(!page.saveFile(m_work.filePath(QStringLiteral("step.txt"))));
            QCOMPARE(page.lastError(), QStringLiteral("The file type is not supported."));
        }
        Global::getInstance()->setCurrentValue(kScale, QStringLiteral("1")); // the file brings its own
        ScopeWidget page;
        QSignalSpy fileOpen(&page, &ScopeWidget::sigScopeFileOpen);
        QVERIFY2(page.openFile(path), qPrintable(page.lastError()));
        QVERIFY(page.isImportMode());
        QCOMPARE(fileOpen.size(), 1);
        QCOMPARE(fileOpen.first().first().toBool(), true);
        QCOMPARE(page.shownRecording().channels[0].raw, ramp(20).channels[0].raw);
        QCOMPARE(page.shownValues(2).at(1), 60.0); // rpm through the recorded scale
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("pushButtonStart"))->isEnabled());
        QCOMPARE(readIniValue(sysIniPath(), QStringLiteral("/scope/filedir")), QFileInfo(path).absolutePath());
        page.leaveImportMode();
        QVERIFY(!page.isImportMode());
        QCOMPARE(fileOpen.last().first().toBool(), false);
        QVERIFY(page.shownRecording().isEmpty());
    }

    // A file that does not parse is refused naming the line; the page keeps
    // what it showed.
    void refusedFileKeepsRecording()
    {
        const QString path = m_work.filePath(QStringLiteral("broken.scope3"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Computer\n0\nInteger16,2097156\nNULL,0\nNULL,0\nNULL,0\n1,0,0,0\n2,0,0\n");
        f.close();
        ScopeWidget page;
        page.showRecording(ramp(10));
        QVERIFY(!page.openFile(path));
        QVERIFY2(page.lastError().startsWith(QStringLiteral("Line 8:")), qPrintable(page.lastError()));
        QVERIFY(!page.isImportMode());
        QCOMPARE(page.shownValues(0).size(), 10);
        QCOMPARE(page.plot()->channelGraph(0)->dataCount(), 10);
    }

    void exports()
    {
        ScopeWidget page;
        page.resize(1000, 600);
        page.show();
        page.showRecording(ramp(5));
        const QString csv = m_work.filePath(QStringLiteral("step.csv"));
        QVERIFY(page.exportCsv(csv));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readLine().trimmed(), QByteArray("time (ms),\"CH1 Test_I16 (DEC)\",\"CH3 Test_Speed (rpm)\""));
        QCOMPARE(f.readLine().trimmed(), QByteArray("0,0,0"));
        QCOMPARE(f.readLine().trimmed(), QByteArray("1,1,60"));
        const QString png = m_work.filePath(QStringLiteral("step.png"));
        QVERIFY(page.exportPng(png));
        const QImage image(png);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), page.plot()->size());
    }

    // The reference curve stays while new recordings replace the live one;
    // a double click shows the whole recording after a zoom.
    void referenceAndZoom()
    {
        ScopeWidget page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.showRecording(ramp(50));
        page.keepAsReference();
        page.showRecording(ramp(80));
        QVERIFY(page.plot()->hasReference());
        QCOMPARE(page.plot()->channelGraph(0)->dataCount(), 80);
        page.plot()->xAxis->setRange(10, 20);
        QTest::mouseDClick(page.plot(), Qt::LeftButton, {}, page.plot()->axisRect()->rect().center());
        QCOMPARE(page.plot()->xAxis->range().lower, 0.0);
        QCOMPARE(page.plot()->xAxis->range().upper, 79.0);
        page.clearReference();
        QVERIFY(!page.plot()->hasReference());
    }

    // Start on the page records through the link: a driver recording shows
    // whole when uploaded; in "Computer" mode every reply is plotted as the
    // next point until Stop.
    void recordsThroughThePage()
    {
        serialtest::SimProcess sim(m_db.path());
        QVERIFY(sim.isReady());
        serialtest::LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kU8}));
        QVERIFY(writeValues({{kScale, QStringLiteral("1000")}, {kI16, QStringLiteral("-77")}, {kI32, QStringLiteral("123456")}}));
        ScopeWidget page;
        page.show();
        auto *box1 = page.findChild<QCheckBox *>(QStringLiteral("checkBoxCH1"));
        auto *box3 = page.findChild<QCheckBox *>(QStringLiteral("checkBoxCH3"));
        auto *od1 = page.findChild<QComboBox *>(QStringLiteral("comboBoxScope_OD1"));
        auto *od3 = page.findChild<QComboBox *>(QStringLiteral("comboBoxScope_OD3"));
        auto *start = page.findChild<QPushButton *>(QStringLiteral("pushButtonStart"));
        od1->setCurrentIndex(od1->findData(kI16));
        od3->setCurrentIndex(od3->findData(kI32));
        box1->setChecked(true);
        box3->setChecked(true);
        page.findChild<QLineEdit *>(QStringLiteral("lineEditSamples"))->setText(QStringLiteral("40"));
        page.findChild<QLineEdit *>(QStringLiteral("lineEditSampleTime"))->setText(QStringLiteral("2"));
        start->click();
        QCOMPARE(start->text(), QStringLiteral("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.acquisition()->isRunning(), 30000);
        QCOMPARE(start->text(), QStringLiteral("Start"));
        QCOMPARE(page.shownValues(0), QVector<double>(40, -77));
        QCOMPARE(page.shownValues(2), QVector<double>(40, 123456));
        QCOMPARE(page.plot()->channelGraph(0)->dataCount(), 40);

        page.findChild<QComboBox *>(QStringLiteral("comboBoxSampleMode"))->setCurrentIndex(1);
        start->click();
        QTRY_VERIFY_WITH_TIMEOUT(page.plot()->channelGraph(2)->dataCount() >= 10, 10000);
        start->click(); // Stop
        QVERIFY(!page.acquisition()->isRunning());
        const int points = page.plot()->channelGraph(0)->dataCount();
        QCOMPARE(page.shownRecording().channels[0].raw.size(), points);
        QCOMPARE(page.shownValues(0), QVector<double>(points, -77));
        QCOMPARE(page.plot()->channelGraph(0)->data()->at(points - 1)->key, double(points - 1)); // sample numbers

        // Closing the link by hand ends a recording under way, and the page says so.
        start->click();
        QTRY_VERIFY_WITH_TIMEOUT(page.plot()->channelGraph(0)->dataCount() >= 3, 10000);
        h.close();
        QTRY_VERIFY_WITH_TIMEOUT(!page.acquisition()->isRunning(), 5000);
        QCOMPARE(start->text(), QStringLiteral("Start"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("labelStatus"))->text(), QStringLiteral("The link to the drive was closed or lost."));
    }

    // An object chosen in the dictionary browser lands in its row with its units.
    void objectFromDictionary()
    {
        ScopeWidget page;
        auto *od1 = page.findChild<QComboBox *>(QStringLiteral("comboBoxScope_OD1"));
        auto *unit1 = page.findChild<QComboBox *>(QStringLiteral("comboBoxUnit1"));
        page.addOD(kSpeed, 1, QStringLiteral("SpecialistTable"));
        QVERIFY(od1->currentData().toUInt() != kSpeed);
        page.addOD(kSpeed, 1, QStringLiteral("ScopeWidget"));
        QCOMPARE(od1->currentData().toUInt(), kSpeed);
        QCOMPARE(unit1->currentText(), QStringLiteral("rpm"));
        QVERIFY(page.findChild<QCheckBox *>(QStringLiteral("checkBoxCH1"))->isChecked());
        page.addOD(kU8, 5, QStringLiteral("ScopeWidget")); // not in the trigger list yet
        QCOMPARE(page.setupFromFields().triggerOd, kU8);
        QVERIFY(page.setupFromFields().triggerEnabled);

        // The "…" button of channel 2 opens the browser; the object chosen
        // there becomes the channel's, a cancelled choice changes nothing.
        auto *od2 = page.findChild<QComboBox *>(QStringLiteral("comboBoxScope_OD2"));
        auto *pick2 = page.findChild<QPushButton *>(QStringLiteral("pushButtonAddOD2"));
        QVERIFY(pick2->isEnabled());
        bool picked = false;
        QTimer::singleShot(0, this, [&picked] {
            auto *picker = qobject_cast<ObjectPicker *>(QApplication::activeModalWidget());
            if (!picker || !picker->browser()->showObject(kSpeed))
                return;
            picker->browser()->choose();
            picked = true;
        });
        pick2->click();
        QVERIFY(picked);
        QCOMPARE(od2->currentData().toUInt(), kSpeed);
        QTimer::singleShot(0, this, [] {
            if (auto *picker = qobject_cast<ObjectPicker *>(QApplication::activeModalWidget()))
                picker->reject();
        });
        pick2->click();
        QCOMPARE(od2->currentData().toUInt(), kSpeed);
    }

    // The page speaks Chinese when the language switches, and back.
    void language()
    {
        ScopeWidget page;
        auto *start = page.findChild<QPushButton *>(QStringLiteral("pushButtonStart"));
        auto *mode = page.findChild<QComboBox *>(QStringLiteral("comboBoxSampleMode"));
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("Chinese"));
        page.changeLanguage();
        QCOMPARE(start->text(), QStringLiteral("开始"));
        QCOMPARE(mode->itemText(1), QStringLiteral("电脑"));
        MyLinguist::getInstance()->setCurrentLanguage(QStringLiteral("English"));
        page.changeLanguage();
        QCOMPARE(start->text(), QStringLiteral("Start"));
    }

    // Opened while connected, the page shows the set-up the drive's recorder holds.
    void showsTheDrivesSetup()
    {
        serialtest::SimProcess sim(m_db.path());
        QVERIFY(sim.isReady());
        serialtest::LinkHarness h;
        QVERIFY(h.connectTo(sim.port(), {kU8}));
        {
            ScopeAcquisition acq;
            acq.setSetup(setupOf(ScopeMode::Driver, {kI8, kU32, 0, kI16}, 21, 3));
            QString error;
            QVERIFY2(acq.start(true, &error), qPrintable(error));
            QVERIFY(waitIdle(acq, 30000));
        }
        ScopeWidget page;
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.setupFromFields().samples, QStringLiteral("21"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page.acquisition()->isRunning(), 5000);
        const ScopeSetup s = page.setupFromFields();
        QCOMPARE(s.sampleTime, QStringLiteral("3"));
        QCOMPARE(s.channelOd[0], kI8);
        QCOMPARE(s.channelOd[1], kU32);
        QCOMPARE(s.channelOd[2], 0u);
        QCOMPARE(s.channelOd[3], kI16);
        QVERIFY(page.findChild<QPushButton *>(QStringLiteral("pushButtonStart"))->isEnabled());
        QVERIFY(page.shownRecording().isEmpty()); // nothing was uploaded
    }

    // A cursor is dragged with the mouse.
    void dragCursor()
    {
        ScopeWidget page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.showRecording(ramp(100));
        setCursors(page, 20, 60);
        ScopePlotWidget *plot = page.plot();
        const int y = plot->axisRect()->rect().center().y();
        const QPoint from(qRound(plot->xAxis->coordToPixel(20)), y);
        const QPoint to(qRound(plot->xAxis->coordToPixel(40)), y);
        QTest::mousePress(plot, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
        QVERIFY(qAbs(plot->cursorPosition(ScopePlotWidget::X1) - 40) < 0.5);
        QCOMPARE(plot->xAxis->range().lower, 0.0); // the view did not pan
        QCOMPARE(page.cursorText(QStringLiteral("labelValue_dX")),
                 QString::number(60 - plot->cursorPosition(ScopePlotWidget::X1), 'g', 6) + QStringLiteral(" ms"));

        // Shown again after its place scrolled out of view, a cursor comes
        // back at its usual fraction of the view.
        auto *x1 = page.findChild<QPushButton *>(QStringLiteral("pushButton_x1"));
        x1->setChecked(false);
        plot->xAxis->setRange(50, 90);
        x1->setChecked(true);
        QCOMPARE(plot->cursorPosition(ScopePlotWidget::X1), 60.0);
    }
};

MARLO_PAGE_TEST_MAIN(TestScopePage)
#include "tst_scope_page.moc"
