#pragma once
// Command-line values of the engine benchmarks, checked whole: a figure measured with a setting
// the bench misread is worse than none, so anything it does not understand is refused.

#include "core/GeneralPool.h"

#include <QCoreApplication>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace quillon::bench {

inline std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

inline bool refuseArgument(const char* program, const std::string& name, const char* value,
                           const std::string& allowed)
{
    std::fprintf(stderr, "%s: %s %s: %s\n", program, name.c_str(), value, allowed.c_str());
    return false;
}

// The whole text as a finite number inside [low, high].
inline bool parseNumber(const char* program, const std::string& name, const char* value,
                        double low, double high, double& out)
{
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(value, &end);
    if (end == value || *end != '\0' || errno == ERANGE || !std::isfinite(number) || number < low ||
        number > high)
        return refuseArgument(program, name, value,
                              "must be a number from " + shortNumber(low) + " to " +
                                  shortNumber(high));
    out = number;
    return true;
}

inline bool parseWholeNumber(const char* program, const std::string& name, const char* value,
                             double low, double high, int& out)
{
    double number = 0;
    if (!parseNumber(program, name, value, low, high, number))
        return false;
    if (number != std::trunc(number))
        return refuseArgument(program, name, value, "must be a whole number");
    out = int(number);
    return true;
}

// The machine's load averages over 1, 5 and 15 minutes as /proc/loadavg gives them: a figure of
// a shared machine means little without it.
inline std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A benchmark's entry: for arguments it does not understand its usage on the error output and
// status 2, for "--help" its usage and status 0 without running, else the run's status.
template<typename Parse, typename Usage, typename Run>
int benchMain(int argc, char** argv, Parse parse, Usage usage, Run run)
{
    QCoreApplication application(argc, argv);
    ScopedGeneralPool pool;
    const auto arguments = parse(argc, argv);
    if (!arguments) {
        usage(stderr);
        return 2;
    }
    if (arguments->help) {
        usage(stdout);
        return 0;
    }
    return run(*arguments);
}

} // namespace quillon::bench
