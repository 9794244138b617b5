/*
 * Wraps the Qt open and save dialogs so each starts from a place stored in sys.ini, stores the new
 * choice, and stops the shared connection check for as long as the dialog blocks.
 */
#include "PageFileDialogs.h"

#include "dictionary/Global.h"
#include "settings/IniSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// The folder a file dialog starts in: that of a stored path, or "/".
QString startFolder(const QString &stored, bool storedIsFile)
{
    const QString folder = storedIsFile ? QFileInfo(stored).absolutePath() : stored;
    return !stored.isEmpty() && QDir(folder).exists() ? folder : QStringLiteral("/");
}
} // namespace

QString choosePageFileToOpen(QWidget *page, const QString &title, const QString &filter, const QString &iniKey)
{
    Global *g = Global::getInstance();
    g->stopConnectCheck();
    const QString stored = readIniValue(sysIniPath(), iniKey);
    const QString path = QFileDialog::getOpenFileName(page, title, startFolder(stored, true), filter);
    // Only a real choice is stored, so a cancel keeps the previous start place.
    if (!path.isEmpty())
        writeIniValue(sysIniPath(), iniKey, path);
    g->startConnectCheck();
    return path;
}

QString choosePageFileToSave(QWidget *page, const QString &title, const QString &filter, const QString &iniKey,
                             const QString &suffix)
{
    Global *g = Global::getInstance();
    g->stopConnectCheck();
    const QString stored = readIniValue(sysIniPath(), iniKey);
    QString path = QFileDialog::getSaveFileName(page, title, startFolder(stored, false), filter);
    if (!path.isEmpty()) {
        // The suffix check is a plain string comparison: with suffix "cdi", "/a/b" becomes
        // "/a/b.cdi" and "x.txt" becomes "x.txt.cdi".
        if (!suffix.isEmpty() && QFileInfo(path).suffix() != suffix)
            path += QLatin1Char('.') + suffix;
        // The folder is stored, not the file, which is why startFolder is called with storedIsFile
        // false for save dialogs.
        writeIniValue(sysIniPath(), iniKey, QFileInfo(path).absolutePath());
    }
    g->startConnectCheck();
    return path;
}
