/*
 * Draws link-fault decisions from a Mersenne Twister seeded from the configured seed, so the same
 * seed repeats the same decisions.
 */
#include "FaultInjector.h"

FaultInjector::FaultInjector(const SimConfig &config) : m_config(config), m_rng(config.seed * 7919u + 1u)
{
    m_since.start();
}

bool FaultInjector::silent() const
{
    if (m_silenced)
        return true;
    // A negative silentAfterMs turns timed silence off.
    return m_config.silentAfterMs >= 0 && m_since.elapsed() >= m_config.silentAfterMs;
}

bool FaultInjector::chance(int percent)
{
    if (percent <= 0)
        return false;
    if (percent >= 100)
        return true;
    return static_cast<int>(m_rng() % 100u) < percent;
}

QByteArray FaultInjector::strayBytes()
{
    if (!chance(m_config.strayPercent))
        return {};
    QByteArray bytes;
    // One to three random bytes.
    const int n = 1 + static_cast<int>(m_rng() % 3u);
    for (int i = 0; i < n; ++i)
        bytes.append(static_cast<char>(m_rng() & 0xFF));
    return bytes;
}
