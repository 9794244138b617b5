#include "PolledObjects.h"

#include "dictionary/Global.h"

void PolledObjects::setObjects(const QList<quint32> &ods)
{
    if (ods == m_objects)
        return;
    const bool wasActive = m_active;
    deactivate();
    m_objects = ods;
    if (wasActive)
        activate();
}

void PolledObjects::activate()
{
    if (m_active || m_objects.isEmpty())
        return;
    Global *g = Global::getInstance();
    MySpinLockGuard guard(g->m_spinLock);
    QList<quint32> &list = m_list == List::Main ? g->m_readODList : g->m_readODList2;
    int &index = m_list == List::Main ? g->readIndex : g->readIndex2;
    // The protocol moves past the index before it reads.
    index = list.size() - 1;
    list.append(m_objects);
    m_active = true;
}

void PolledObjects::deactivate()
{
    if (!m_active)
        return;
    Global *g = Global::getInstance();
    MySpinLockGuard guard(g->m_spinLock);
    QList<quint32> &list = m_list == List::Main ? g->m_readODList : g->m_readODList2;
    for (quint32 od : qAsConst(m_objects)) {
        // The last occurrence: the one this page appended, unless the list
        // was rebuilt since, in which case any copy stands for it.
        const int at = list.lastIndexOf(od);
        if (at >= 0)
            list.removeAt(at);
    }
    m_active = false;
}
