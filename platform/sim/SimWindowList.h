#pragma once
// A window list set by the script.

#include "platform/WindowList.h"

#include <mutex>

namespace quillon::platform::sim {

class SimWindowList : public WindowList
{
public:
    void setWindows(QVariantList windows);
    QVariantList windows() const override;

private:
    mutable std::mutex m_lock; // guards m_windows
    QVariantList m_windows;
};

} // namespace quillon::platform::sim
