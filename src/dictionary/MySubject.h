#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

// The one publisher of drive values: takes each decoded reply of a drive
// protocol (on the protocol's thread), turns it into value text with the
// object dictionary on the GUI thread and emits updateData, to which every
// window showing drive values connects.
//
// A window need not repaint for every one of the ~90 replies a second the
// link carries: with a publish interval set, the replies that arrive within
// it reach the windows together, in the order they came, and the windows
// repaint once for them. The first reply after a quiet spell is published at
// once.
class MySubject : public QObject
{
    Q_OBJECT
public:
    // Created on first call (on the GUI thread); connects the protocols.
    static MySubject *getInstance();

    // 0 (the default): each reply is published on its own.
    void setPublishInterval(int ms);
    int publishInterval() const { return m_intervalMs; }

signals:
    // One value text, or for a refused request the abort-code text with
    // isReadSuccess false.
    void updateData(uint od, QString strData, bool isReadSuccess);

private slots:
    // Publishes one reply at once, outside any batch.
    void updateUI(uint od, uint data, QByteArray ba, bool ok);

private:
    MySubject();

    struct Reply
    {
        uint od;
        uint data;
        QByteArray bytes;
        bool ok; // travels with the reply, so a later reply cannot change how this one is shown
    };

    // Called on the protocol's thread.
    void enqueue(uint od, uint data, const QByteArray &bytes, bool ok);
    // GUI thread: publishes what has arrived; returns false when nothing had.
    bool publishQueued();
    void publishNow();
    void publishOnTimer();
    void publish(const Reply &reply);

    QMutex m_queueMutex;
    QVector<Reply> m_queue;
    bool m_publishPending = false; // a publishNow is posted or the timer runs
    int m_intervalMs = 0;
    QTimer m_timer;
};
