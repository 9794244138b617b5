#pragma once

#include <QString>

class QWidget;

// File dialogs of the tool pages. Each starts where the last file of its
// kind was chosen (kept in sys.ini under iniKey: the file's path for an
// open dialog, its folder for a save dialog, "/" when that is gone) and
// remembers the new choice. The connection watch pauses while the dialog is
// open. The page passes its own translated title and filter. An empty
// result means the user cancelled.
QString choosePageFileToOpen(QWidget *page, const QString &title, const QString &filter, const QString &iniKey);
// suffix: added to a chosen name that does not end in it (empty: none added).
QString choosePageFileToSave(QWidget *page, const QString &title, const QString &filter, const QString &iniKey,
                             const QString &suffix = QString());
