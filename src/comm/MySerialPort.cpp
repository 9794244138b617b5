/*
 * Collects the serial ports present and sorts port names by the number after their first three
 * characters, with text order breaking ties.
 */
#include "MySerialPort.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace {
// The first run of digits after the first three characters; -1 when none.
qint64 numberAfterPrefix(const QString &name)
{
    int i = 3;
    while (i < name.size() && !name.at(i).isDigit())
        ++i;
    qint64 n = -1;
    // Stops adding digits once the value reaches 2^40, so a long run cannot overflow; "COM10"
    // gives 10.
    for (; i < name.size() && name.at(i).isDigit() && n < (qint64(1) << 40); ++i)
        n = (n < 0 ? 0 : n * 10) + name.at(i).digitValue();
    return n;
}
} // namespace

MySerialPort::MySerialPort(QObject *parent) : QSerialPort(parent) {}

QStringList MySerialPort::availablePorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names << info.portName();
    return sortedByNumber(names);
}

QStringList MySerialPort::sortedByNumber(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const qint64 na = numberAfterPrefix(a), nb = numberAfterPrefix(b);
        if (na != nb)
            return na < nb;
        // Names without digits get -1 and sort first; names with equal numbers fall back to text
        // order.
        return a < b;
    });
    return names;
}
