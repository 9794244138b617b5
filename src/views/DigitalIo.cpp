/*
 * Lists the drive objects that hold the digital inputs' and outputs' functions, polarity,
 * simulation and states, and reads the function tables of a language's INI file. namesOf turns a
 * function value into table names and combine turns ticked functions into one value; both read
 * bits 12..15 as a group and bits 0..11 as function bits.
 */
#include "DigitalIo.h"

#include <QFile>
#include <QTextStream>

namespace DigitalIo {

QList<quint32> Objects::polled() const
{
    // Simulation, polarity and state come first, then the internal state if any, then one function
    // object per terminal.
    QList<quint32> ods{simulation, polarity, real};
    // Outputs leave internal at 0, so it is not polled.
    if (internal)
        ods.append(internal);
    return ods + functions;
}

Objects objectsOf(Kind kind)
{
    Objects o;
    if (kind == Kind::Inputs) {
        o.polarity = 0x201001;
        o.simulation = 0x201002;
        // Seven function objects for inputs, 0x201003 through 0x201009; outputs get five, 0x20100F
        // through 0x201013.
        for (quint32 od = 0x201003; od <= 0x201009; ++od)
            o.functions.append(od);
        o.real = 0x20100A;
        o.internal = 0x20100B;
    } else {
        o.polarity = 0x20100D;
        o.simulation = 0x20100E;
        for (quint32 od = 0x20100F; od <= 0x201013; ++od)
            o.functions.append(od);
        o.real = 0x201014;
    }
    return o;
}

QString settingsFileFor(const QString &language)
{
    return language == QLatin1String("Chinese") ? QStringLiteral("./sys/DigitIOSettings_CN.ini")
                                                 : QStringLiteral("./sys/DigitIOSettings_EN.ini");
}

FunctionTables loadFunctionTables(const QString &path)
{
    FunctionTables tables;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return tables;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // Lines before any header go to the input table.
    QList<Function> *section = &tables.inputs;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line == QLatin1String("[DigitIN]")) {
            section = &tables.inputs;
            continue;
        }
        if (line == QLatin1String("[DigitOUT]")) {
            section = &tables.outputs;
            continue;
        }
        const int slash = line.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        // Spaces are dropped and an optional 0x prefix removed, so "A/0x 10" gives value 0x10;
        // text that is not hex gives 0.
        QString value = line.mid(slash + 1).remove(QLatin1Char(' '));
        if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            value.remove(0, 2);
        section->append({line.left(slash), value.toUInt(nullptr, 16)});
    }
    return tables;
}

QStringList namesOf(const QList<Function> &table, quint32 value)
{
    QStringList names;
    for (const Function &f : table) {
        // Values above 0x7FFF are those with group 8 or more.
        if (value > 0x7FFF) {
            // A grouped function: same group, a shared function bit.
            if (groupOf(f.value) == groupOf(value) && (f.value & value & 0xFFF))
                names.append(f.name);
        } else if (f.value < 0x5000 && (f.value & value)) {
            names.append(f.name);
        }
    }
    return names;
}

bool combine(const QList<quint32> &values, quint32 *sum)
{
    if (values.isEmpty()) {
        *sum = 0;
        return true;
    }
    quint32 total = values.first();
    for (int i = 1; i < values.size(); ++i) {
        quint32 v = values.at(i);
        const quint32 a = groupOf(total), b = groupOf(v);
        // Example: 0x5001 with 0x5002 gives 0x5003, the group counted once; 0x0001 with 0x5002
        // mixes groups 0 and 5 and is refused.
        if ((a > 4 || b > 4) && a != b)
            return false;
        if (b > 4)
            v &= 0xFFF; // the group is counted once
        total += v;
    }
    *sum = total;
    return true;
}

} // namespace DigitalIo
