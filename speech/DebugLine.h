#pragma once
// The recognisers' tagged debug lines ("[local] ...", "[debug] ...", "[time] ..."): on standard
// output while QUILLON_DEBUG is set, nothing otherwise.

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace quillon {

inline bool debugLinesEnabled()
{
    return qEnvironmentVariableIsSet("QUILLON_DEBUG");
}

inline void debugLine(const QString& line)
{
    if (!debugLinesEnabled())
        return;
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace quillon
