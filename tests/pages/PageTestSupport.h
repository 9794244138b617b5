#pragma once

// Pages under test run in a working directory of their own holding a copy of
// the installation's sys/ folder and parameter database, so that table
// files, their copies in "Temporary" and the settings file start fresh.

#include "../serial/SerialTestSupport.h"
#include "settings/IniSettings.h"

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#define MARLO_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARLO_LEAK_CHECK 1
#endif
#endif
#ifdef MARLO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace pagetest {

// Qt's offscreen platform, made while the application starts, keeps its
// screen and cursor past the application's end. Its allocations are left out
// of the leak check here rather than told apart by their stacks: telling them
// apart needs the slow unwinder on every allocation of the whole run, which
// made the sanitizer build of the page tests about 50 times slower than the
// normal one.
inline void pauseLeakCheck(bool paused)
{
#ifdef MARLO_LEAK_CHECK
    if (paused)
        __lsan_disable();
    else
        __lsan_enable();
#else
    Q_UNUSED(paused)
#endif
}

} // namespace pagetest

// The page tests' main: QTEST_MAIN with the platform left out of the leak check.
#define MARLO_PAGE_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char *argv[])                                                                                 \
    {                                                                                                                \
        pagetest::pauseLeakCheck(true);                                                                              \
        QApplication app(argc, argv);                                                                                \
        pagetest::pauseLeakCheck(false);                                                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                     \
        TestObject tc;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                   \
        return QTest::qExec(&tc, argc, argv);                                                                        \
    }

namespace pagetest {

class Installation
{
public:
    Installation()
    {
        const QString stage = QStringLiteral(MARLO_STAGE_DIR);
        m_ok = m_dir.isValid() && copyTree(stage + QStringLiteral("/sys"), m_dir.filePath(QStringLiteral("sys")))
               && QFile::copy(stage + QStringLiteral("/marlo.dat3"), m_dir.filePath(QStringLiteral("marlo.dat3")))
               && QFile::copy(stage + QStringLiteral("/marlo_RV1X5.dat3"), m_dir.filePath(QStringLiteral("marlo_RV1X5.dat3")))
               && QDir::setCurrent(m_dir.path());
        // Page tests never ask the update server.
        writeIniValue(m_dir.filePath(QStringLiteral("sys/sys.ini")), QStringLiteral("/Update/autoCheck"), QStringLiteral("0"));
    }
    bool isValid() const { return m_ok; }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("marlo.dat3")); }

private:
    static bool copyTree(const QString &from, const QString &to)
    {
        if (!QDir().mkpath(to))
            return false;
        for (const QString &name : QDir(from).entryList(QDir::Files))
            if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
                return false;
        return true;
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
};

// A link to a fresh simulator with the main window's own polling lists, as
// a page meets it once the main window has connected and checked the drive.
inline bool connectSim(serialtest::LinkHarness &h, serialtest::SimProcess &sim)
{
    if (!sim.isReady() || !h.connectTo(sim.port(), {0x604100}, {0x100A00}))
        return false;
    h.g->datChecked = true; // the main window sets this once the drive's model is known
    return true;
}

// Whether the link carried a write of value to od.
inline bool wrote(const serialtest::LinkHarness &h, quint32 od, quint32 value)
{
    return std::any_of(h.frames.begin(), h.frames.end(), [od, value](const QByteArray &f) {
        return SerialFrame::command(f) != 0x40 && SerialFrame::od(f) == od && SerialFrame::data(f) == value;
    });
}

// How many writes to od the link carried.
inline int writesTo(const serialtest::LinkHarness &h, quint32 od)
{
    return static_cast<int>(std::count_if(h.frames.begin(), h.frames.end(), [od](const QByteArray &f) {
        return SerialFrame::command(f) != 0x40 && SerialFrame::od(f) == od;
    }));
}

} // namespace pagetest
