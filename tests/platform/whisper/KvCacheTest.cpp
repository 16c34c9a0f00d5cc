// The head-major key/value store, in each type it keeps: rows written at an offset read back
// through the source attention is given, each value within its type's rounding, and the positions
// not written, and every position after release(), read as zeros.
#include "KernelTesting.h"

#include "platform/whisper/KvCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quillon::whisper {
namespace {

using testing::randomValues;

// Element d of a head's position, read as attention's contract lays it out.
double storedElement(const kernels::AttentionSource& source, int head, int position, int d)
{
    const std::size_t at = head * source.headStride + position * source.rowStride + d;
    switch (source.type) {
    case TensorType::F16:
        return widenHalf(static_cast<const std::uint16_t*>(source.data)[at]);
    case TensorType::Q8:
        return double(static_cast<const std::int8_t*>(source.data)[at]) *
               widenHalf(source.scales[head * source.scaleHeadStride +
                                       position * source.scaleRowStride + d / kQ8Group]);
    default:
        return static_cast<const float*>(source.data)[at];
    }
}

// How far a stored value may be from what was written, given the largest magnitude of its
// group of kQ8Group along the head's row.
double allowedError(TensorType type, float value, float groupLargest)
{
    switch (type) {
    case TensorType::F16:
        return std::fabs(value) / 2048;
    case TensorType::Q8:
        // Half a step of the group's scale, and that scale's own rounding to a half.
        return groupLargest / 127 * (0.5 + 1.0 / 1024);
    default:
        return 0;
    }
}

struct StoreCase
{
    TensorType type;
    int heads, headDim;
};

TEST(HeadMajorStore, RowsReadBackThroughTheSourceInTheirType)
{
    constexpr int kPositions = 40, kFirst = 5, kCount = 11;
    const StoreCase cases[] = {
        {TensorType::F32, 3, 16},
        {TensorType::F16, 2, 24},
        {TensorType::Q8, 3, 64}, // the heads of every Whisper size: two whole groups
        {TensorType::Q8, 2, 40}, // a short last group
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << int(c.type) << " heads " << c.heads << "x" << c.headDim);
        const int width = c.heads * c.headDim, stride = width + 7;
        auto rows = randomValues(std::size_t(kCount) * stride, 31, 4.0f);
        rows[std::size_t(stride) + 3] = -60.0f; // one large value in a group
        HeadMajorStore store(c.type, c.heads, kPositions, c.headDim);
        store.write(rows.data(), stride, kFirst, kCount);
        const kernels::AttentionSource source = store.source();
        ASSERT_EQ(source.type, c.type);
        for (int p = 0; p < kPositions; ++p)
            for (int h = 0; h < c.heads; ++h)
                for (int d = 0; d < c.headDim; ++d) {
                    const double stored = storedElement(source, h, p, d);
                    if (p < kFirst || p >= kFirst + kCount) {
                        ASSERT_EQ(stored, 0.0) << p << " " << h << " " << d;
                        continue;
                    }
                    const float* row =
                        rows.data() + std::size_t(p - kFirst) * stride + h * c.headDim;
                    const int groupStart = d / kQ8Group * kQ8Group;
                    const int groupEnd = std::min(c.headDim, groupStart + kQ8Group);
                    float largest = 0;
                    for (int j = groupStart; j < groupEnd; ++j)
                        largest = std::max(largest, std::fabs(row[j]));
                    ASSERT_NEAR(stored, row[d], allowedError(c.type, row[d], largest))
                        << p << " " << h << " " << d;
                }

        store.release();
        const kernels::AttentionSource released = store.source();
        for (int h = 0; h < c.heads; ++h)
            for (int d = 0; d < c.headDim; ++d)
                ASSERT_EQ(storedElement(released, h, kFirst, d), 0.0) << h << " " << d;
    }
}

} // namespace
} // namespace quillon::whisper
