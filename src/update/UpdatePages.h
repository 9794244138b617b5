#pragma once

#include "app/PageRegistry.h"

class QWidget;
class UpdaterDialog;

// The about page, opened by the action "actionAbout" in a sub-window "About".
PageRegistration aboutPage();

// The check made when the main window is built: nothing at all, not even a
// network request, when the automatic check is switched off in the settings
// file; otherwise a hidden dialog that shows itself only when it has an
// update to offer. Returns the dialog, or null when the check is off.
UpdaterDialog *startSilentUpdateCheck(QWidget *window, const QString &settingsFile = QString());

// The check the user asked for ("Check Update"): the dialog shows at once
// and reports every outcome.
UpdaterDialog *showUpdateCheck(QWidget *window, const QString &settingsFile = QString());

// The change logs beside the program ("Change Log").
void showChangeLogs(QWidget *window);
