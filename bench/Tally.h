#pragma once
// Each figure of a benchmark against its bound, printed as a table; the program exits
// with ExitCode(), 1 once a bound was missed. A bound is milliseconds, or a ratio to the
// figure of a raw twin timed beside it.
#include <cstdio>

namespace BenchBounds {

class Tally {
public:
    Tally() { std::printf("\n%-58s %10s %26s  %s\n", "figure", "ms", "bound", "met"); }

    void Millis(const char *what, double ms, double bound)
    {
        const bool met = ms <= bound;
        std::printf("%-58s %10.2f %23.0f ms  %s\n", what, ms, bound, met ? "yes" : "NO");
        m_allMet = m_allMet && met;
    }
    void Ratio(const char *what, double ms, double twinMs, double bound)
    {
        const double ratio = twinMs > 0 ? ms / twinMs : 1e300;
        const bool met = ratio <= bound;
        std::printf("%-58s %10.2f %7.2fx of %8.2f <= %4.1fx  %s\n", what, ms, ratio, twinMs, bound, met ? "yes" : "NO");
        m_allMet = m_allMet && met;
    }
    void Missed(const char *what, double ms, const char *why)
    {
        std::printf("%-58s %10.2f %26s  NO (%s)\n", what, ms, "-", why);
        m_allMet = false;
    }
    int ExitCode() const
    {
        if (!m_allMet) std::printf("a bound was missed\n");
        return m_allMet ? 0 : 1;
    }

private:
    bool m_allMet = true;
};

} // namespace BenchBounds
