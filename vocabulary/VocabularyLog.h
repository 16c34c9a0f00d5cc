#pragma once
// The store's log lines ("Quillon vocabulary ..."): on standard error while QUILLON_DEBUG is set.
// They name statuses and files, never a term or a key.

#include <QString>

#include <cstdio>

namespace quillon {

inline void logVocabulary(const QString& line)
{
    if (qEnvironmentVariableIsSet("QUILLON_DEBUG"))
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

} // namespace quillon
