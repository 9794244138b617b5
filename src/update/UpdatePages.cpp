/*
 * Provides the entry points the main window uses for the about page, the two update checks and the
 * change-log dialog. Both checks build the dialog through makeDialog, which wires its quit request
 * to quitting the application. They differ in whether the settings file can stop the check, in
 * which notifications they enable, and in how the dialog is freed: the manual one deletes itself
 * on close, while the silent one relies on UpdaterDialog deleting itself when it has nothing to
 * show.
 */
#include "UpdatePages.h"

#include "AboutWidget.h"
#include "ChangeLogDialog.h"
#include "UpdaterDialog.h"
#include "update/UpdateSettings.h"
#include "settings/IniSettings.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

// The main window's action for the change logs is named here, beside the
// dialog it opens, so that its translation travels with this area.
[[maybe_unused]] const char *const kChangeLogAction = QT_TRANSLATE_NOOP("MainWindow", "Change Log");

UpdaterDialog *makeDialog(QWidget *window, const QString &settingsFile)
{
    auto *dialog = new UpdaterDialog(window, settingsFile);
    // The connection is queued, so quitting happens from the event loop after the emitting code
    // returns, not inside the dialog's own call stack.
    QObject::connect(dialog, &UpdaterDialog::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return dialog;
}

} // namespace

PageRegistration aboutPage()
{
    PageRegistration page;
    page.actionName = QStringLiteral("actionAbout");
    // The title is translated when the lambda is called, not when the page is registered.
    page.title = [](const QAction &) { return QCoreApplication::translate("AboutWidget", "About"); };
    page.create = [](MainWindow &) -> QWidget * { return new AboutWidget; };
    // The static cast relies on the widget coming from create above, which always makes an
    // AboutWidget.
    page.retranslate = [](QWidget &widget) { static_cast<AboutWidget &>(widget).changeLanguage(); };
    return page;
}

UpdaterDialog *startSilentUpdateCheck(QWidget *window, const QString &settingsFile)
{
    // An empty path is resolved before autoCheck is read, so the dialog is given the same file the
    // switch was read from.
    const QString file = settingsFile.isEmpty() ? sysIniPath() : settingsFile;
    if (!UpdateSettings(file).automaticCheck())
        return nullptr;
    UpdaterDialog *dialog = makeDialog(window, file);
    // With notify-on-update on and notify-on-finish off, the dialog stays hidden when the check
    // fails or finds nothing, and deletes itself in that case.
    dialog->setNotifyOnUpdate(true);
    dialog->setNotifyOnFinish(false);
    dialog->checkForUpdates();
    return dialog;
}

UpdaterDialog *showUpdateCheck(QWidget *window, const QString &settingsFile)
{
    UpdaterDialog *dialog = makeDialog(window, settingsFile.isEmpty() ? sysIniPath() : settingsFile);
    // Only the manual check is deleted when the user closes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNotifyOnFinish(true);
    dialog->checkForUpdates();
    return dialog;
}

void showChangeLogs(QWidget *window)
{
    auto *dialog = new ChangeLogDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
