#pragma once
// Secure keyboard input as a test scripts it.

#include "platform/SecureInput.h"

#include <mutex>

namespace quillon::platform::sim {

class SimSecureInput : public SecureInput
{
public:
    SecureInputHolder holder() const override;
    void setHolder(SecureInputHolder holder);

private:
    mutable std::mutex m_lock; // guards m_holder
    SecureInputHolder m_holder;
};

} // namespace quillon::platform::sim
