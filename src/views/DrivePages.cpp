/*
 * Builds the registrations of the drive pages, one per menu action, each bundling the action name,
 * a title looked up at use, a factory for the page widget, a sub-window resize and a retranslate
 * hook that calls the page's changeLanguage. The error log recorder is created on the first call,
 * so errors are recorded before any page is opened. The digital I/O and PDO pages share one widget
 * type each and differ only by the argument their factory passes.
 */
#include "DrivePages.h"

#include "DictionaryWidget.h"
#include "ErrorDisplayWidget.h"
#include "ErrorHistoryWidget.h"
#include "ErrorLogRecorder.h"
#include "DigitalIoWidget.h"
#include "InitSaveRebootWidget.h"
#include "ModBusTable.h"
#include "PdoWidget.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

namespace {

QString pageTitle(const char *text)
{
    // The context "DrivePages" matches the QT_TRANSLATE_NOOP marks in drivePages(), so the stored
    // untranslated text is found in the catalogue of the current language.
    return QCoreApplication::translate("DrivePages", text);
}

// A page made anew each time it is opened and destroyed with its
// sub-window: what it shows comes from the drive.
template <typename Page>
PageRegistration page(const char *actionName, const char *title, QSize size,
                      std::function<QWidget *()> create = [] { return new Page; })
{
    PageRegistration p;
    p.actionName = QLatin1String(actionName);
    // A function rather than a string, so each call gives the title in the language in force at
    // that moment; the captured pointer is a string literal and lives for the whole program.
    p.title = [title](const QAction &) { return pageTitle(title); };
    // The default creator calls Page's default constructor; pages that need a kind or direction
    // pass their own creator.
    p.create = [create](MainWindow &) -> QWidget * { return create(); };
    // Every page opens at the fixed size given in its registration.
    p.setUp = [size](MainWindow &, QMdiSubWindow &sub, QWidget &) { sub.resize(size); };
    // The cast relies on create() returning a Page; each custom creator below builds the same type
    // as its template argument.
    p.retranslate = [](QWidget &w) { static_cast<Page &>(w).changeLanguage(); };
    return p;
}

} // namespace

QList<PageRegistration> drivePages()
{
    // The log of errors runs from the start, whether or not its page is open.
    ErrorLogRecorder::instance();
    // Calling instance() creates the recorder if it does not exist yet.
    return {
        page<DictionaryWidget>("actionObject_Dictionary", QT_TRANSLATE_NOOP("DrivePages", "Object Dictionary"), {900, 560}),
        page<ErrorDisplayWidget>("actionError_Display", QT_TRANSLATE_NOOP("DrivePages", "Error Display"), {980, 680}),
        page<ErrorHistoryWidget>("actionError_History", QT_TRANSLATE_NOOP("DrivePages", "Error History"), {760, 330}),
        page<DigitalIoWidget>("actionDigital_In", QT_TRANSLATE_NOOP("DrivePages", "Digital In"), {700, 340},
                              [] { return new DigitalIoWidget(DigitalIo::Kind::Inputs); }),
        page<DigitalIoWidget>("actionDigital_Out", QT_TRANSLATE_NOOP("DrivePages", "Digital Out"), {640, 260},
                              [] { return new DigitalIoWidget(DigitalIo::Kind::Outputs); }),
        page<InitSaveRebootWidget>("actionInit_Save_Reboot", QT_TRANSLATE_NOOP("DrivePages", "Init Save Reboot"), {320, 260}),
        page<ModBusTable>("actionModBusList", QT_TRANSLATE_NOOP("DrivePages", "ModBus List"), {560, 632}),
        page<PdoWidget>("actionRPDO", QT_TRANSLATE_NOOP("DrivePages", "RPDOSetting Specialist"), {600, 600},
                        [] { return new PdoWidget(PdoMapping::Direction::Receive); }),
        page<PdoWidget>("actionTPDO", QT_TRANSLATE_NOOP("DrivePages", "TPDOSetting Specialist"), {600, 600},
                        [] { return new PdoWidget(PdoMapping::Direction::Transmit); }),
    };
}
