#pragma once
// A contribution test's own settings store with an account signed in.

#include "contribution/Consent.h"
#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillon::testing {

class ContributionTest : public ::testing::Test
{
protected:
    ContributionTest() { store->setString(QString::fromLatin1(Contribute::kAccountKey), "acct-1"); }

    void setAccountFeature(bool on) { store->setBool(QStringLiteral("featureAccount"), on); }

    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settingsInPlace{store};
};

} // namespace quillon::testing
