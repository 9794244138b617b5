#pragma once

#include <QList>

// The objects one page has put into one of Global's polling lists. Pages
// poll only while they are visible: activate() on show, deactivate() on hide
// and on destruction. Exactly the entries this page added are taken out
// again, so that a page never removes what another page polls, and a page
// gone while a reply for it is pending leaves nothing behind.
class PolledObjects
{
public:
    enum class List { Main, Second };
    explicit PolledObjects(List list = List::Main) : m_list(list) {}
    ~PolledObjects() { deactivate(); }
    PolledObjects(const PolledObjects &) = delete;
    PolledObjects &operator=(const PolledObjects &) = delete;

    // The objects to poll; swapped in place while active.
    void setObjects(const QList<quint32> &ods);
    QList<quint32> objects() const { return m_objects; }
    // Adds the objects to the list; the next poll reads the first of them.
    void activate();
    void deactivate();
    bool isActive() const { return m_active; }

private:
    List m_list;
    QList<quint32> m_objects;
    bool m_active = false;
};
