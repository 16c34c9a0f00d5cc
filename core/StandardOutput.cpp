/*
 * Sends a line and its newline as UTF-8 in one fwrite, so lines from concurrent threads stay
 * whole.
 */
#include "core/StandardOutput.h"

#include <cstdio>

namespace quillon {

void printLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    // Not flushed here, so the line may wait in stdio's buffer.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printErrorLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace quillon
