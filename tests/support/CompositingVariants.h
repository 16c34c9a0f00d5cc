#pragma once
// The two desktops a translucent window is tried on: without a compositing manager, as many X11
// desktops run, and with xcompmgr. A suite over both:
//     INSTANTIATE_TEST_SUITE_P(Compositing, Suite, testing::eachCompositing(),
//                              testing::compositingName);

#include <gtest/gtest.h>

#include <string>

namespace quillon::testing {

enum class Compositing { none, xcompmgr };

inline auto eachCompositing()
{
    return ::testing::Values(Compositing::none, Compositing::xcompmgr);
}

inline std::string compositingName(const ::testing::TestParamInfo<Compositing>& info)
{
    return info.param == Compositing::none ? "WithoutCompositor" : "WithXcompmgr";
}

} // namespace quillon::testing
