/*
 * Computes every kernel by direct loops over float arrays, summing in double and narrowing when a
 * result is stored. The functions share no state and can be called in any order. matmulTransposed
 * calls gelu for its activation, and attention reads keys and values through element, which hides
 * whether they are stored as floats, halves or 8-bit groups. gelu and softmaxRows overwrite their
 * input; the others write to a separate output.
 */
#include "platform/whisper/ReferenceKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillon::whisper::reference {

// b keeps its vectors as rows, so c[i][j] is the dot product of row i of a and row j of b, and
// both need a.cols values per row. Strides count elements, not bytes.
void matmulTransposed(const kernels::TransposedProduct& product)
{
    const kernels::MatrixView& a = product.a;
    const kernels::MatrixView& b = product.b;
    for (int i = 0; i < a.rows; ++i) {
        for (int j = 0; j < b.rows; ++j) {
            double sum = product.bias ? product.bias[j] : 0.0;
            for (int p = 0; p < a.cols; ++p)
                sum += double(a.data[i * a.stride + p]) * double(b.data[j * b.stride + p]);
            float& target = product.c[i * product.cStride + j];
            // Under accumulate the old target joins the sum while it is still double. The
            // activation comes after, so it acts on the total of old value, bias and product.
            target = static_cast<float>(
                product.product == kernels::Product::accumulate ? target + sum : sum);
            if (product.activation == kernels::Activation::gelu)
                gelu(&target, 1);
        }
    }
}

void layerNorm(const float* x, int rows, int cols, const float* gamma, const float* beta, float eps,
               float* out)
{
    for (int r = 0; r < rows; ++r) {
        const float* row = x + std::size_t(r) * cols;
        double mean = 0;
        for (int i = 0; i < cols; ++i)
            mean += row[i];
        mean /= cols;
        double variance = 0;
        for (int i = 0; i < cols; ++i)
            variance += (row[i] - mean) * (row[i] - mean);
        variance /= cols;
        // The variance is the mean square (divided by cols, not cols − 1), and eps goes inside the
        // root: with a positive eps a constant row comes out as beta instead of dividing by zero.
        const double scale = 1.0 / std::sqrt(variance + eps);
        for (int i = 0; i < cols; ++i)
            out[std::size_t(r) * cols + i] =
                static_cast<float>((row[i] - mean) * scale * gamma[i] + beta[i]);
    }
}

// The exact form through erf, not the tanh approximation: x = 1 gives 0.5 × (1 + erf(0.7071)),
// about 0.841.
void gelu(float* x, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        x[i] = static_cast<float>(0.5 * x[i] * (1.0 + std::erf(x[i] / std::sqrt(2.0))));
}

void softmaxRows(float* x, int rows, int cols)
{
    for (int r = 0; r < rows; ++r) {
        float* row = x + std::size_t(r) * cols;
        // Subtracting the highest value makes the largest exponent 0. A row {1000, 1000} sums to 2
        // and yields 0.5 twice, where exp(1000) would overflow even a double.
        double highest = -std::numeric_limits<double>::infinity();
        for (int i = 0; i < cols; ++i)
            highest = std::max<double>(highest, row[i]);
        double sum = 0;
        for (int i = 0; i < cols; ++i)
            sum += std::exp(row[i] - highest);
        // The row is overwritten in place, so the highest value and the sum must both be final
        // before this loop starts.
        for (int i = 0; i < cols; ++i)
            row[i] = static_cast<float>(std::exp(row[i] - highest) / sum);
    }
}

void conv1d(const float* in, int tIn, int cIn, const float* weight, const float* bias, int cOut,
            int stride, float* out)
{
    // The kernel is three wide with one step of padding at each end: 5 input steps at stride 2
    // give 3 outputs, centred on steps 0, 2 and 4.
    const int tOut = (tIn - 1) / stride + 1;
    for (int t = 0; t < tOut; ++t) {
        for (int o = 0; o < cOut; ++o) {
            double sum = bias[o];
            for (int c = 0; c < cIn; ++c) {
                for (int j = 0; j < 3; ++j) {
                    // For t = 0 and j = 0 this is −1: steps outside the input count as zeros and
                    // are skipped.
                    const int source = t * stride + j - 1;
                    if (source < 0 || source >= tIn)
                        continue;
                    // The input is laid out [time × channels], the weights [cOut × cIn × 3].
                    sum += double(in[std::size_t(source) * cIn + c]) *
                           double(weight[(std::size_t(o) * cIn + c) * 3 + j]);
                }
            }
            out[std::size_t(t) * cOut + o] = static_cast<float>(sum);
        }
    }
}

namespace {

// Value d of one head's row at a position, widened to double. Q8 values need their group's scale
// as well, found through strides of its own: with groups of 32, d = 35 takes the row's second
// scale.
double element(const kernels::AttentionSource& source, int head, int position, int d)
{
    const std::size_t at = head * source.headStride + position * source.rowStride + d;
    if (source.type == TensorType::F16)
        return widenHalf(static_cast<const std::uint16_t*>(source.data)[at]);
    if (source.type == TensorType::Q8) {
        const std::size_t group =
            head * source.scaleHeadStride + position * source.scaleRowStride + d / kQ8Group;
        return double(static_cast<const std::int8_t*>(source.data)[at]) *
               widenHalf(source.scales[group]);
    }
    return static_cast<const float*>(source.data)[at];
}

} // namespace

void attention(const float* q, int ldq, const kernels::AttentionSource& keys,
               const kernels::AttentionSource& values, const kernels::AttentionShape& shape,
               float* out)
{
    const int headDim = shape.headDim;
    const double scale = 1.0 / std::sqrt(double(headDim));
    const int width = shape.heads * headDim;
    std::vector<double> scores(shape.keys);
    for (int h = 0; h < shape.heads; ++h) {
        for (int i = 0; i < shape.queries; ++i) {
            // Query i sees the keys up to its own position after causalOffset earlier ones. With 6
            // keys and an offset of 4, query 0 sees 5 and query 1 all 6; the minimum keeps later
            // queries within the keys.
            const int visible =
                shape.causalOffset ? std::min(shape.keys, *shape.causalOffset + i + 1) : shape.keys;
            double highest = -std::numeric_limits<double>::infinity();
            for (int j = 0; j < visible; ++j) {
                double dot = 0;
                for (int d = 0; d < headDim; ++d)
                    dot += double(q[i * ldq + h * headDim + d]) * element(keys, h, j, d);
                scores[j] = dot * scale;
                highest = std::max(highest, scores[j]);
            }
            double sum = 0;
            for (int j = 0; j < visible; ++j) {
                // The scores buffer is reused for each query; only its first `visible` entries are
                // written and read, so older ones beyond them do no harm.
                scores[j] = std::exp(scores[j] - highest);
                sum += scores[j];
            }
            for (int d = 0; d < headDim; ++d) {
                double value = 0;
                for (int j = 0; j < visible; ++j)
                    value += scores[j] * element(values, h, j, d);
                // Dividing here normalises the softmax weights once per output value. The heads'
                // results lie side by side in each query's row.
                out[std::size_t(i) * width + h * headDim + d] = static_cast<float>(value / sum);
            }
        }
    }
}

} // namespace quillon::whisper::reference
