// The value editors, the page base class helpers and MyObserver, on the
// offscreen platform; the observer against the drive simulator.
#include "../serial/SerialTestSupport.h"
#include "views/MyLineEdit.h"
#include "views/MyObserver.h"
#include "views/MyProgressBar.h"
#include "views/MyWidget.h"
#include "views/UnitComboBox.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

using namespace serialtest;

// Full allocation stacks under the leak checker, so that the leaks of Qt's
// offscreen platform can be told apart (see tests/lsan.supp).
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }

class TestValueEditors : public QObject
{
    Q_OBJECT

private slots:
    // Value texts are shown as given: the display unit decides the
    // precision, and a string with a point is no number to round.
    void lineEditShowsTextAsGiven_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("fraction") << "12.345";
        QTest::newRow("small fraction") << "0.123";
        QTest::newRow("integer") << "7";
        QTest::newRow("version string") << "MARLO-S3 V1.00";
    }
    void lineEditShowsTextAsGiven()
    {
        QFETCH(QString, input);
        MyLineEdit edit;
        edit.setText(input);
        QCOMPARE(edit.text(), input);
    }

    // The list of a focused unit box (white text on blue) draws its entries
    // dark on the pale ground, the selected one white on violet.
    void unitPopupReadable()
    {
        QWidget window;
        auto *box = new UnitComboBox(&window);
        box->addItems({QStringLiteral("rpm"), QStringLiteral("DEC"), QStringLiteral("HEX")});
        box->setStyleSheet(QStringLiteral("background:#0078D7; border:0px; color:white;"));
        box->setGeometry(0, 0, 120, 24);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        const QImage image = box->view()->grab().toImage();
        const QRect unselected = box->view()->visualRect(box->model()->index(box->currentIndex() == 0 ? 1 : 0, 0))
                                     .intersected(image.rect());
        QVERIFY(unselected.width() > 20 && unselected.height() > 5);
        // The darkest pixel of an unselected entry is its text.
        int darkest = 255;
        for (int y = unselected.top(); y <= unselected.bottom(); ++y)
            for (int x = unselected.left(); x <= unselected.right(); ++x)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        QVERIFY2(darkest < 100, qPrintable(QStringLiteral("darkest text pixel %1").arg(darkest)));
        box->hidePopup();
    }

    void unitComboPopupIsNotLeaving()
    {
        QWidget window;
        auto *box = new UnitComboBox(&window);
        box->addItems({QStringLiteral("rpm"), QStringLiteral("DEC")});
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QSignalSpy hidden(box, &UnitComboBox::sig_hidPopup);
        QSignalSpy lost(box, &UnitComboBox::lostFocus);
        box->showPopup();
        QVERIFY(box->isPopupOpen());
        box->hidePopup();
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(lost.count(), 0);
        QVERIFY(!box->isPopupOpen());
    }

    void subLists_data()
    {
        QTest::addColumn<QList<quint32>>("list");
        QTest::addColumn<QList<quint32>>("sub");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<quint32>>("afterRemove");
        QTest::newRow("first occurrence only") << QList<quint32>{5, 1, 2, 1, 2} << QList<quint32>{1, 2} << 1
                                               << QList<quint32>{5, 1, 2};
        QTest::newRow("not contiguous") << QList<quint32>{1, 5, 2} << QList<quint32>{1, 2} << -1 << QList<quint32>{1, 5, 2};
        QTest::newRow("longer than list") << QList<quint32>{1} << QList<quint32>{1, 2} << -1 << QList<quint32>{1};
    }
    void subLists()
    {
        QFETCH(QList<quint32>, list);
        QFETCH(QList<quint32>, sub);
        QFETCH(int, index);
        QFETCH(QList<quint32>, afterRemove);
        QCOMPARE(MyWidget::indexOfSubList(list, sub), index);
        QCOMPARE(MyWidget::removeSubList(list, sub), index >= 0);
        QCOMPARE(list, afterRemove);
    }

    void lineCountOfFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a\nb\n");
        f.close();
        QCOMPARE(MyWidget::lineCount(path), 3);
        QCOMPARE(MyWidget::lineCount(dir.filePath(QStringLiteral("missing"))), 0);
    }

    // 50 done of which 10 failed: 40 % green, 10 % red, 50 % gray.
    void progressBarColours()
    {
        MyProgressBar bar;
        bar.resize(200, 20);
        bar.setValueAndFailed(50, 10);
        const QImage image = bar.grab().toImage();
        const int y = 2; // above the centred text
        auto colourAt = [&](double fraction) { return image.pixelColor(int(fraction * image.width()), y); };
        QCOMPARE(colourAt(0.2), QColor(Qt::green));
        QCOMPARE(colourAt(0.45), QColor(Qt::red));
        QCOMPARE(colourAt(0.8), QColor(Qt::gray));
    }

    // A bound edit follows new values and re-renders on a unit change from
    // the object's last value, without a request to the drive.
    void observerFollowsValuesAndUnits()
    {
        FixtureDatabase db;
        QVERIFY(db.isValid());
        SimProcess sim(db.path());
        QVERIFY(sim.isReady());
        LinkHarness h;
        QVERIFY(h.loadDatabase(db.path()));
        QLineEdit edit;
        QComboBox units;
        MyObserver observer;
        observer.bindWidgets(kProfileVelocity, &edit, &units);
        QCOMPARE(units.currentText(), QStringLiteral("rpm"));
        QCOMPARE(units.count(), 3);

        QVERIFY(h.connectTo(sim.port(), {kProfileVelocity}));
        QTRY_COMPARE_WITH_TIMEOUT(edit.text(), QStringLiteral("1000.002"), 10000);

        // Polling stops; the unit change alone must update the edit.
        {
            MySpinLockGuard guard(h.g->m_spinLock);
            h.g->m_readODList.clear();
        }
        QTest::qWait(100);
        const int frames = h.frames.size();
        units.setCurrentText(QStringLiteral("DEC"));
        QCOMPARE(edit.text(), QStringLiteral("166667"));
        units.setCurrentText(QStringLiteral("HEX"));
        QCOMPARE(edit.text(), QStringLiteral("00028B0B"));
        QTest::qWait(100);
        QCOMPARE(h.frames.size(), frames);

        // During a scope upload bound edits keep their text.
        h.g->commState = 3;
        QMetaObject::invokeMethod(MySubject::getInstance(), "updateUI", Q_ARG(uint, kProfileVelocity),
                                  Q_ARG(uint, 5), Q_ARG(QByteArray, QByteArray()), Q_ARG(bool, true));
        QCOMPARE(edit.text(), QStringLiteral("00028B0B"));
        h.g->commState = 0;
        QMetaObject::invokeMethod(MySubject::getInstance(), "updateUI", Q_ARG(uint, kProfileVelocity),
                                  Q_ARG(uint, 255), Q_ARG(QByteArray, QByteArray()), Q_ARG(bool, true));
        QCOMPARE(edit.text(), QStringLiteral("000000FF"));
        QCOMPARE(valueStateOf(&edit), ValueState::Live);

        // A refused read keeps the text, marked with the drive's reason.
        QMetaObject::invokeMethod(MySubject::getInstance(), "updateUI", Q_ARG(uint, kProfileVelocity),
                                  Q_ARG(uint, 0x06020000), Q_ARG(QByteArray, QByteArray()), Q_ARG(bool, false));
        QCOMPARE(edit.text(), QStringLiteral("000000FF"));
        QCOMPARE(valueStateOf(&edit), ValueState::ReadRefused);
        QCOMPARE(edit.palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(edit.toolTip().contains(QStringLiteral("Invalid_Index")));

        // The link closes: the last value is shown as stale.
        h.close();
        QTRY_COMPARE_WITH_TIMEOUT(valueStateOf(&edit), ValueState::Stale, 5000);
        QVERIFY(edit.palette().color(QPalette::Text) != QColor(Qt::black));
        QCOMPARE(edit.text(), QStringLiteral("000000FF"));
    }
};

QTEST_MAIN(TestValueEditors)
#include "tst_value_editors.moc"
