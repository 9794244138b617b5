#pragma once

#include "SimConfig.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <random>

// Link faults on demand: decides per reply whether it is dropped, gets a
// wrong checksum or stray bytes, and whether the drive has gone silent
// (after a time, or toggled from outside).
class FaultInjector
{
public:
    explicit FaultInjector(const SimConfig &config);

    bool silent() const;
    void toggleSilence() { m_silenced = !m_silenced; }
    bool dropReply() { return chance(m_config.dropPercent); }
    bool corruptChecksum() { return chance(m_config.corruptPercent); }
    // Random bytes to put in front of a reply, empty most of the time.
    QByteArray strayBytes();
    bool splitReplies() const { return m_config.splitReplies; }
    bool mergeReply() { return chance(m_config.mergePercent); }
    int delayMs() const { return m_config.delayMs; }

private:
    bool chance(int percent);

    SimConfig m_config;
    QElapsedTimer m_since;
    bool m_silenced = false;
    std::mt19937 m_rng;
};
