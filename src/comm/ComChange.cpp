/*
 * Keeps one ComChange that opens a udev netlink monitor, filters it to the "tty" subsystem and
 * hands its file descriptor to a QSocketNotifier on the creating thread's event loop. Each time
 * the descriptor is readable, dealUdevEvent drains every pending device event and emits plugSig at
 * most once for the batch. If udev, the monitor, the filter or receiving cannot be set up, no
 * notifier is made and plugSig is never emitted.
 */
#include "ComChange.h"

#include <QDebug>
#include <QMutex>
#include <QSocketNotifier>

#include <libudev.h>
#include <cstring>

ComChange *ComChange::instance()
{
    // The mutex makes the null check and the construction one step, so two first callers cannot
    // both create an instance.
    static QMutex mutex;
    static ComChange *s_instance = nullptr;
    QMutexLocker locker(&mutex);
    if (!s_instance)
        s_instance = new ComChange;
    return s_instance;
}

ComChange::ComChange()
{
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The checks short-circuit, so a failed udev_new leaves m_monitor null and the filter and
    // enable calls are skipped.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        qDebug() << "serial port changes are not watched: udev monitor unavailable";
        return;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ComChange::dealUdevEvent);
}

ComChange::~ComChange()
{
    // The notifier is deleted before the monitor is released, because it watches the monitor's
    // descriptor.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void ComChange::dealUdevEvent()
{
    // Every event waiting is taken, so that the notifier does not fire again for them.
    bool changed = false;
    // Loops until the monitor has nothing more to return (null).
    while (udev_device *dev = udev_monitor_receive_device(m_monitor)) {
        const char *action = udev_device_get_action(dev);
        // Only events for devices with a node count; those without one are skipped.
        const bool hasNode = udev_device_get_devnode(dev) != nullptr;
        if (action && hasNode) {
            if (std::strcmp(action, "remove") == 0) {
                qDebug() << "USB转串口已拔出";
                changed = true;
            } else if (std::strcmp(action, "add") == 0) {
                changed = true;
            }
        }
        udev_device_unref(dev);
    }
    // One signal per batch, even when several ports changed.
    if (changed)
        emit plugSig();
}
