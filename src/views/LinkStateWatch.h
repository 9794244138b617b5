#pragma once

#include <QObject>

class QTimer;

// Tells the views when the link to the drive stops being connected: lost
// (the connection watch gave up) or closed by the user. Values shown from
// then on are the last ones seen, not live ones.
class LinkStateWatch : public QObject
{
    Q_OBJECT
public:
    static LinkStateWatch *instance();

signals:
    void sigLinkDown();

private:
    LinkStateWatch();
    void check();

    QTimer *m_timer = nullptr;
    bool m_wasConnected = false;
};
