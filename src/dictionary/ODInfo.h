#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Definition of one object of the drive's object dictionary, as read from one
// row of the parameter database. Copied by value into and out of Global.
struct ODInfo
{
    QString index;        // four hex digits
    QString subIndex;     // two hex digits
    QString objectNameCh;
    QString objectName;
    QString dataType;     // "Unsigned8" ... "Integer32", "Visible String"
    quint8 writeCmd = 0;  // command byte of a write request, 0 when not writable by value
    QString defaultUnit;
    QString attribute;
    QString size;
    QString commentCh;
    QString comment;
    QStringList unitList; // every display unit, default first
    QString currentValue; // last value received from the drive, decimal text
    // currentValue as a number, for the unit formulas that refer to it;
    // hasNumber is false while it is empty or not a plain number.
    double currentNumber = 0;
    bool hasNumber = false;
    QStringList formulaList;
    QStringList formulaKeys;
    QHash<QString, QString> formulaHash; // formula key -> expression
    QString modbus;       // Modbus address text, "N" when none
};
