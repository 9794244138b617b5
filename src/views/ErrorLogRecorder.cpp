/*
 * Turns every successful read of the two error words into ErrorLog updates and raises sigChanged
 * when an entry opens or closes. A lost link only drops the compared values, so the next read
 * starts afresh.
 */
#include "ErrorLogRecorder.h"

#include "dictionary/Global.h"
#include "dictionary/MySubject.h"

ErrorLogRecorder *ErrorLogRecorder::instance()
{
    static ErrorLogRecorder *recorder = new ErrorLogRecorder;
    return recorder;
}

ErrorLogRecorder::ErrorLogRecorder()
{
    connect(MySubject::getInstance(), &MySubject::updateData, this, &ErrorLogRecorder::dealReceiveData);
    // A closed or lost link: what was active stays open until seen to clear.
    connect(Global::getInstance(), &Global::sigDisconnected, this, [this] { m_log.forgetLastValues(); });
}

void ErrorLogRecorder::clear()
{
    m_log.clear();
    emit sigChanged();
}

void ErrorLogRecorder::dealReceiveData(uint od, const QString &strData, bool isReadSuccess)
{
    if (!isReadSuccess || (od != ErrorWords::kWord1 && od != ErrorWords::kWord2))
        return;
    bool ok = false;
    // toUInt parses decimal text; a value that does not parse is dropped without touching the log.
    const quint32 value = strData.toUInt(&ok);
    if (!ok)
        return;
    const int before = m_log.entries().size();
    const int activeBefore = m_log.activeEntries().size();
    m_log.update(od, value, QDateTime::currentDateTime());
    // Opening a bit adds an entry and an active one, while closing only lowers the active count,
    // so comparing both counts catches any change.
    if (m_log.entries().size() != before || m_log.activeEntries().size() != activeBefore)
        emit sigChanged();
}

QString ErrorLogRecorder::describe(quint32 word, int bit)
{
    // Returns an empty string when no line of the comment names this bit.
    for (const ErrorWords::BitText &b : ErrorWords::parseComment(Global::getInstance()->getODComment(word))) {
        if (b.bit == bit)
            return b.text;
    }
    return QString();
}
