// marlo-cli errors: the drive's active errors with their texts, the masks,
// and its error history, read once.
#include "CliCommand.h"
#include "CliLink.h"
#include "dictionary/Global.h"
#include "dictionary/MySubject.h"
#include "dictionary/ValueConversion.h"
#include "views/ErrorHistoryData.h"
#include "views/ErrorWords.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <QTranslator>

namespace {

// The whole read of every requested object must finish within 15 s; the timer below treats running
// out of time the same as a lost link.
constexpr int kReadTimeoutMs = 15000;

// One answer from the drive: the text as delivered by MySubject::updateData and the ok flag that
// came with it, so a failed read is kept as well as a good one.
struct Reading
{
    QString text;
    bool ok = false;
};

// Reads every object once; false when the link was lost or the drive did
// not answer them all in time.
bool readAll(const CliOptions &options, const QList<quint32> &ods, QHash<quint32, Reading> &values, int *status)
{
    Global *g = Global::getInstance();
    QEventLoop loop;
    // Only the first answer for each requested object is kept, and answers for other objects are
    // dropped; the loop quits once every object has an answer, failed or not.
    const auto got = QObject::connect(MySubject::getInstance(), &MySubject::updateData, &loop,
                                      [&](uint od, const QString &text, bool ok) {
                                          if (!ods.contains(od) || values.contains(od))
                                              return;
                                          values.insert(od, {text, ok});
                                          if (values.size() == ods.size())
                                              loop.quit();
                                      });
    // A disconnect ends the wait at once and reports ExitLinkLost instead of waiting out the 15 s.
    const auto lost = QObject::connect(g, &Global::sigDisconnected, &loop, [&] {
        *status = ExitLinkLost;
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    // Running out of time is reported like a lost link, because some objects never answered.
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        *status = ExitLinkLost;
        loop.quit();
    });
    timeout.start(kReadTimeoutMs);
    // The drive number is set before the request lists are filled, so the first request already
    // goes to the drive of --driver.
    g->driverID = static_cast<quint8>(options.driverId);
    {
        // The polling lists are replaced under the spin lock: the full formula list, only the
        // wanted objects to read, the other lists emptied and both indices reset so polling starts
        // at the first object.
        MySpinLockGuard guard(g->m_spinLock);
        g->m_formulaODList = g->formulaODListFull();
        g->m_readODList = ods;
        g->m_readODList2.clear();
        g->m_readOnceODList.clear();
        g->m_writeODHash.clear();
        g->readIndex = 0;
        g->readIndex2 = 0;
    }
    // Polling is switched on only after the lists are in place, so it never reads a stale list.
    g->connectState = 1;
    g->updateFormulaODValue();
    loop.exec();
    // These two lambdas capture locals by reference, so they are disconnected before the function
    // returns; the timer's connection goes away with the timer.
    QObject::disconnect(got);
    QObject::disconnect(lost);
    // The status can only have changed through the disconnect or timeout handler.
    if (*status != ExitOk)
        printLine(stderr, QCoreApplication::translate("ErrorsCommand", "no answer from drive %1 on %2").arg(options.driverId).arg(options.port));
    return *status == ExitOk;
}

// Finds the text of one bit in the error word's dictionary comment, in the chosen language;
// returns an empty string when the comment names no such bit.
QString bitText(quint32 word, int bit, bool chinese)
{
    const ODInfo info = Global::getInstance()->getODInfo(word);
    for (const ErrorWords::BitText &b : ErrorWords::parseComment(chinese ? info.commentCh : info.comment)) {
        if (b.bit == bit)
            return b.text;
    }
    return QString();
}

int runErrors(const CliOptions &options)
{
    const bool chinese = options.language == QLatin1String("zh");
    // Static because the installed translator must outlive this function for the later translate()
    // calls.
    static QTranslator translator;
    if (chinese && translator.load(QStringLiteral(":/i18n/views_zh_CN.qm")))
        QCoreApplication::installTranslator(&translator);
    int status = openCliLink(options);
    if (status != ExitOk)
        return status;
    // The two error words are listed apart so each can be paired with its mask through maskOf().
    const QList<quint32> words{ErrorWords::kWord1, ErrorWords::kWord2};
    QList<quint32> ods{ErrorWords::kWord1, ErrorWords::kWord2, ErrorWords::kMask1, ErrorWords::kMask2};
    ods += ErrorHistoryData::objects();
    QHash<quint32, Reading> values;
    const bool read = readAll(options, ods, values, &status);
    Global *g = Global::getInstance();
    // The polling is stopped and the link closed before anything is printed, whether the read
    // succeeded or not.
    g->stopConnectCheck();
    g->connectState = 2;
    closeCliLink();
    if (!read)
        return status;

    for (int w = 0; w < 2; ++w) {
        const Reading word = values.value(words.at(w));
        const Reading mask = values.value(ErrorWords::maskOf(words.at(w)));
        if (!word.ok) {
            printLine(stdout, QCoreApplication::translate("ErrorsCommand", "error word %1: not read (%2)").arg(w + 1).arg(word.text));
            // An unread word makes the exit status ExitRefused, but the other word and the history
            // are still printed.
            status = ExitRefused;
            continue;
        }
        const quint32 value = word.text.toUInt();
        // A mask that was not read is taken as 0xFFFF for the lamp test.
        const quint32 maskValue = mask.ok ? mask.text.toUInt() : 0xFFFF;
        // Four upper-case hex digits, zero padded: 65 gives "0041".
        const auto hex = [](quint32 v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); };
        printLine(stdout, QCoreApplication::translate("ErrorsCommand", "error word %1: %2  mask %3").arg(w + 1).arg(hex(value), mask.ok ? hex(maskValue) : QCoreApplication::translate("ErrorsCommand", "not read")));
        // Only bits that lampOf() reports as Active get a line, such as "  1.3  text".
        for (int bit = 0; bit < 16; ++bit) {
            if (ErrorWords::lampOf(bit, value, maskValue) == ErrorWords::Lamp::Active)
                printLine(stdout, QStringLiteral("  %1.%2  %3").arg(w + 1).arg(bit).arg(bitText(words.at(w), bit, chinese)));
        }
    }

    ErrorHistoryData history;
    bool anyHistory = false;
    for (quint32 od : ErrorHistoryData::objects()) {
        const Reading r = values.value(od);
        // The history table is printed only if at least one of its objects was read.
        anyHistory = anyHistory || r.ok;
        const QString unit = g->getDefaultUnit(od);
        // A read value is shown in its default unit, and the raw text is used when that conversion
        // gives nothing; an unread object shows "-".
        const QString text = r.ok ? g->getDisplayValue(od, unit, r.text) : QStringLiteral("-");
        history.setValue(od, text.isEmpty() ? r.text : text);
    }
    if (!anyHistory) {
        printLine(stdout, QCoreApplication::translate("ErrorsCommand", "error history: not read"));
        return status;
    }
    const QStringList headers{QCoreApplication::translate("ErrorsCommand", "Code"), QCoreApplication::translate("ErrorsCommand", "DC V"), QCoreApplication::translate("ErrorsCommand", "RPM"), QCoreApplication::translate("ErrorsCommand", "Ap"), QCoreApplication::translate("ErrorsCommand", "°C"), QCoreApplication::translate("ErrorsCommand", "Operation Mode"), QCoreApplication::translate("ErrorsCommand", "PWM State"), QCoreApplication::translate("ErrorsCommand", "Time Min")};
    printLine(stdout, QCoreApplication::translate("ErrorsCommand", "error history, newest first:"));
    printLine(stdout, QStringLiteral("  ") + headers.join(QLatin1Char('\t')));
    // Entries the drive has not filled yet (code 0) are left out.
    for (const QStringList &row : history.rows()) {
        // The first column is the error code as hex text.
        if (hexTextToUInt(row.value(0)) != 0)
            printLine(stdout, QStringLiteral("  ") + row.join(QLatin1Char('\t')));
    }
    return status;
}

} // namespace

CliCommand errorsCommand()
{
    CliCommand c;
    c.name = QStringLiteral("errors");
    c.usage = QStringLiteral("  errors                      active errors with their texts, masks and the error history\n");
    c.run = runErrors;
    return c;
}
