#pragma once
// Fails the run when a test leaves a replacement of a process-wide thing in place, so that no
// test's replacement leaks into the next one. Every test executable's main installs it.

#include "core/ScopedOverride.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace quillon::testing {

class OverrideLeakCheck : public ::testing::EmptyTestEventListener
{
public:
    bool leaked() const { return m_leaked; }

    void OnTestStart(const ::testing::TestInfo&) override { m_atStart = overridesInPlace(); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (overridesInPlace() == m_atStart)
            return;
        std::fprintf(stderr, "%s.%s left a ScopedOverride in place\n", test.test_suite_name(),
                     test.name());
        m_leaked = true;
    }

private:
    int m_atStart = 0;
    bool m_leaked = false;
};

} // namespace quillon::testing
