#pragma once

#include <QMutex>
#include <QObject>

// The lock that serialises the drive request state between the GUI thread and
// the protocol threads. Re-entrant for the thread that holds it (a reply
// handler may send the next request, which writes its frame, all under one
// lock); other threads wait without burning a core.
class MySpinLock : public QObject
{
    Q_OBJECT
public:
    MySpinLock() = default;
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock(int timeoutMs = 0) { return m_mutex.tryLock(timeoutMs); }

private:
    QRecursiveMutex m_mutex;
};

// Holds a MySpinLock for the lifetime of the guard.
class MySpinLockGuard : public QObject
{
    Q_OBJECT
public:
    explicit MySpinLockGuard(MySpinLock &lock) : m_lock(lock) { m_lock.lock(); }
    ~MySpinLockGuard() override { m_lock.unlock(); }
    MySpinLockGuard(const MySpinLockGuard &) = delete;
    MySpinLockGuard &operator=(const MySpinLockGuard &) = delete;

private:
    MySpinLock &m_lock;
};
