#pragma once

#include <QObject>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Notices serial ports coming and going (a USB serial adapter plugged in or
// pulled out) and emits plugSig, on which the communication dialog refreshes
// its port lists. On Linux it listens to udev's "tty" events through a
// socket notifier on the udev monitor, in the GUI thread's event loop.
// One instance for the program, created on first use after the application
// object exists.
class ComChange : public QObject
{
    Q_OBJECT
public:
    static ComChange *instance();
    // True when device events are being received (udev available).
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void plugSig();

private:
    ComChange();
    ~ComChange() override;
    void dealUdevEvent();

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
