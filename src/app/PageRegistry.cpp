/*
 * Keeps page registrations by action name, along with the order of first registration, which
 * actionNames returns.
 */
#include "PageRegistry.h"

void PageRegistry::add(PageRegistration registration)
{
    const QString name = registration.actionName;
    // A replaced name keeps its first place, so it is never listed twice.
    if (!m_entries.contains(name))
        m_order.append(name);
    m_entries.insert(name, std::move(registration));
}

const PageRegistration *PageRegistry::find(const QString &actionName) const
{
    const auto it = m_entries.constFind(actionName);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}
