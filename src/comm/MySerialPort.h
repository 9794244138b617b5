#pragma once

#include <QSerialPort>
#include <QStringList>

// The program's serial port. It is created and used only on the serial
// protocol's thread (RS232Protocol); other threads reach it through the
// protocol's queued operations.
class MySerialPort : public QSerialPort
{
    Q_OBJECT
public:
    explicit MySerialPort(QObject *parent = nullptr);

    // Names of the serial ports present, in ascending order of the number
    // that follows their first three characters ("COM3" before "COM10",
    // "ttyS2" before "ttyUSB0" only when its number is smaller).
    static QStringList availablePorts();
    // The same ordering applied to any list of names.
    static QStringList sortedByNumber(QStringList names);
};
