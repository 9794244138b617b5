#pragma once

// What the polling benchmarks measure besides wall time: the CPU and the
// thread switches of this process, and what one timer wake of a thread costs
// on this machine. A program that polls a drive every 10 ms spends most of
// its CPU on waking threads, and that cost differs by an order of magnitude
// between machines (a few microseconds on bare hardware, up to a hundred on
// some virtual machines), so the benchmarks print it beside their figures.

#include <sys/resource.h>
#include <thread>
#include <time.h>

namespace bench {

struct ProcessUsage
{
    double cpuSeconds = 0;
    long switches = 0; // voluntary and involuntary, all threads

    static ProcessUsage now()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        ProcessUsage p;
        p.cpuSeconds = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        p.switches = u.ru_nvcsw + u.ru_nivcsw;
        return p;
    }
};

// CPU of one wake of a thread that sleeps 2 ms at a time: the cheapest a
// periodic wake can be on this machine.
inline double timerWakeCpuMicroseconds(int wakes = 300)
{
    double perWake = 0;
    std::thread sleeper([&] {
        const auto threadCpu = [] {
            rusage u{};
            getrusage(RUSAGE_THREAD, &u);
            return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
        };
        const timespec pause{0, 2 * 1000 * 1000};
        const double c0 = threadCpu();
        for (int i = 0; i < wakes; ++i)
            nanosleep(&pause, nullptr);
        perWake = (threadCpu() - c0) / wakes;
    });
    sleeper.join();
    return perWake;
}

} // namespace bench
