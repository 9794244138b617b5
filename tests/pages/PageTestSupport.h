#pragma once

// Pages under test run in a working directory of their own holding a copy of
// the installation's sys/ folder and parameter database, so that table
// files, their copies in "Temporary" and the settings file start fresh.

#include "../serial/SerialTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

// Qt's offscreen platform keeps its screen past the application's end; the
// leak report can only tell it apart (tests/lsan.supp) with full stacks.
extern "C" const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }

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

} // namespace pagetest
