#pragma once
// The debug log's lines while a record is in place, from any thread: what the real log writes
// after its "Quillon " prefix, whether the log is on or not.

#include "core/ScopedOverride.h"
#include "platform/DebugLog.h"

#include <QStringList>

#include <algorithm>
#include <mutex>

namespace quillon::testing {

class DebugLogRecord
{
public:
    QStringList lines() const
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    bool mentions(const QString& part) const
    {
        const QStringList written = lines();
        return std::any_of(written.begin(), written.end(),
                           [&part](const QString& line) { return line.contains(part); });
    }

private:
    mutable std::mutex m_lock; // guards m_lines
    QStringList m_lines;
    platform::DebugLogLines m_sink{[this](const QString& line) {
        std::lock_guard guard(m_lock);
        m_lines << line;
    }};
    ScopedOverride<platform::DebugLogLines> m_inPlace{m_sink};
};

} // namespace quillon::testing
