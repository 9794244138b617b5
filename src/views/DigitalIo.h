#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The digital inputs and outputs of the drive: which objects hold their
// functions, polarity, simulation and states, and the function tables of
// DigitIOSettings_CN/EN.ini that name the function values.
namespace DigitalIo {

enum class Kind { Inputs, Outputs };

struct Objects
{
    quint32 polarity = 0;
    quint32 simulation = 0;
    QList<quint32> functions; // terminal 1, 2, ...
    quint32 real = 0;
    quint32 internal = 0;     // 0 for outputs, which have none
    // Everything a page polls: simulation, polarity, states, then functions.
    QList<quint32> polled() const;
};
Objects objectsOf(Kind kind);

struct Function
{
    QString name;
    quint32 value = 0;
};

// A function value: group number in bits 12..15, function bits in 0..11.
inline quint32 groupOf(quint32 value) { return (value >> 12) & 0xF; }

struct FunctionTables
{
    QList<Function> inputs;
    QList<Function> outputs;
    const QList<Function> &of(Kind kind) const { return kind == Kind::Inputs ? inputs : outputs; }
};

// The settings file for a language: "./sys/DigitIOSettings_CN.ini" for
// "Chinese", "./sys/DigitIOSettings_EN.ini" otherwise.
QString settingsFileFor(const QString &language);
// Reads the file: "[DigitIN]" (also before any header) and "[DigitOUT]"
// sections of "name/hex value" lines. A missing file gives empty tables;
// lines without '/' are skipped.
FunctionTables loadFunctionTables(const QString &path);

// The names a function value stands for, in table order.
QStringList namesOf(const QList<Function> &table, quint32 value);

// The value of several ticked functions together. False (and *sum
// untouched) when they cannot be combined: functions of different groups
// where one of the groups is above 4.
bool combine(const QList<quint32> &values, quint32 *sum);

} // namespace DigitalIo
