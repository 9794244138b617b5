#pragma once

#include "ErrorWords.h"

#include <QObject>

// Keeps the log of errors seen (ErrorLog) for the whole run, fed by every
// value of the two error words the tool reads, whether or not a page shows
// them. Made on first use, on the GUI thread.
class ErrorLogRecorder : public QObject
{
    Q_OBJECT
public:
    static ErrorLogRecorder *instance();
    const ErrorLog &log() const { return m_log; }
    void clear();
    // A description of a bit in the current language, from the word's comment.
    static QString describe(quint32 word, int bit);

signals:
    void sigChanged();

private:
    ErrorLogRecorder();
    void dealReceiveData(uint od, const QString &strData, bool isReadSuccess);

    ErrorLog m_log;
};
