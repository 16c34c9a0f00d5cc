/*
 * Checks that a PageBuffer takes physical memory only for pages that are touched, gives it back on
 * release and hands over its contents when moved. The tests ask the kernel through mincore which
 * pages are resident, since size() stays the same whether or not memory is behind it.
 */
#include "platform/whisper/PageBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace quillon::whisper;

namespace {

constexpr std::size_t kFloats = 1 << 20; // 4 MiB, many pages

// Pages of the buffer the kernel holds in memory now.
std::size_t residentPages(const PageBuffer<float>& buffer)
{
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t bytes = buffer.size() * sizeof(float);
    // Rounded up so that a partly used last page counts; with 4 KiB pages the 4 MiB buffer has
    // 1024 entries.
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    // A failed query returns a count that no check for zero or for a small number accepts.
    if (::mincore(const_cast<float*>(buffer.data()), bytes, resident.data()) != 0)
        return SIZE_MAX;
    return std::size_t(std::count_if(resident.begin(), resident.end(),
                                     [](unsigned char flags) { return flags & 1; }));
}

bool allZero(const PageBuffer<float>& buffer)
{
    return std::all_of(buffer.data(), buffer.data() + buffer.size(),
                       [](float value) { return value == 0.0f; });
}

} // namespace

TEST(PageBuffer, TakesMemoryOnlyForThePagesWritten)
{
    PageBuffer<float> buffer(kFloats);
    EXPECT_EQ(residentPages(buffer), 0u);
    std::fill_n(buffer.data(), 4096, 1.0f); // 16 KiB: a few pages
    const std::size_t written = residentPages(buffer);
    EXPECT_GT(written, 0u);
    // With 4 KiB pages the write fills 4; the limit leaves room for a few more.
    EXPECT_LT(written, 16u);
}

TEST(PageBuffer, ReleaseHandsThePagesBackAndReadsAsZeros)
{
    PageBuffer<float> buffer(kFloats);
    std::fill_n(buffer.data(), buffer.size(), 2.5f);
    ASSERT_GT(residentPages(buffer), 0u);
    buffer.release();
    EXPECT_EQ(residentPages(buffer), 0u);
    EXPECT_EQ(buffer.size(), kFloats);
    // This comes after the page count because reading may bring pages back.
    EXPECT_TRUE(allZero(buffer));
}

TEST(PageBuffer, AMoveTakesTheContentsAndLeavesAnEmptyBuffer)
{
    PageBuffer<float> source(kFloats);
    source.data()[kFloats - 1] = 7.0f;
    PageBuffer<float> target = std::move(source);
    EXPECT_EQ(target.size(), kFloats);
    EXPECT_EQ(target.data()[kFloats - 1], 7.0f);
    EXPECT_EQ(source.size(), 0u); // NOLINT(bugprone-use-after-move): a moved-from buffer is empty
    EXPECT_EQ(source.data(), nullptr);
}
