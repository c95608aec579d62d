#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

using Seconds = std::chrono::duration<double>;

// Times one call of f.
template <typename F>
double TimeIt(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

// The value below which the fraction q (0 to 1) of the samples lie, by
// linear interpolation between the two nearest; 0 for no samples.
inline double Quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const double place = q * static_cast<double>(samples.size() - 1);
    const auto below = static_cast<std::size_t>(place);
    const std::size_t above = std::min(below + 1, samples.size() - 1);
    const double fraction = place - static_cast<double>(below);
    return samples[below] + (samples[above] - samples[below]) * fraction;
}

inline double Median(const std::vector<double>& samples)
{
    return Quantile(samples, 0.5);
}
