#include "LinkStateWatch.h"

#include "dictionary/Global.h"

#include <QTimer>

namespace {
// Closing a link by hand sets Global's state without a signal; it is looked
// at this often.
constexpr int kStateCheckMs = 200;
} // namespace

LinkStateWatch *LinkStateWatch::instance()
{
    // Created on first use on the GUI thread, like every view.
    static LinkStateWatch *s_instance = new LinkStateWatch;
    return s_instance;
}

LinkStateWatch::LinkStateWatch()
{
    Global *g = Global::getInstance();
    m_wasConnected = g->connectState == 1;
    connect(g, &Global::sigDisconnected, this, &LinkStateWatch::check);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &LinkStateWatch::check);
    m_timer->start(kStateCheckMs);
}

void LinkStateWatch::check()
{
    const bool connected = Global::getInstance()->connectState == 1;
    const bool wentDown = m_wasConnected && !connected;
    m_wasConnected = connected;
    if (wentDown)
        emit sigLinkDown();
}
