#pragma once

#include "core/Result.h"
#include "platform/whisper/MappedFile.h"
#include "platform/whisper/WeightMatrix.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillon::whisper {

// One tensor of a safetensors file: where its bytes lie in the mapping and what they mean.
struct TensorInfo
{
    TensorType type = TensorType::F32;
    std::vector<std::int64_t> shape;
    std::size_t offset = 0; // from the start of the file
    std::size_t bytes = 0;

    std::size_t elementCount() const { return bytes / elementBytes(type); }
};

// A memory-mapped safetensors file whose header has been checked completely: every dtype is
// supported, every shape matches its byte range, every range lies inside the file, and no two
// ranges overlap. Nothing is read outside a checked range afterwards.
class SafeTensors
{
public:
    static Result<SafeTensors> open(const std::string& path);

    const TensorInfo* find(const std::string& name) const;

    // The tensor as 32-bit floats, after checking that it exists with exactly this shape.
    // Aligned F32 data is used in place, inside the mapping; F16 and BF16 data, or misaligned
    // F32, are converted once into buffers this object keeps.
    Result<const float*> floats(const std::string& name, const std::vector<std::int64_t>& shape);
    // The [rows × cols] tensor in its stored type, in place inside the mapping; only misaligned
    // data is converted (to 32-bit floats) into a buffer this object keeps.
    Result<WeightMatrix> matrix(const std::string& name, int rows, int cols);

    // Lets the pages of a matrix in the mapping leave resident memory (after the engine has
    // made its own copy in another form); a matrix outside the mapping is left alone.
    void releasePages(const WeightMatrix& matrix) const;

private:
    std::shared_ptr<const MappedFile> m_file;
    std::map<std::string, TensorInfo> m_tensors;
    std::list<std::vector<float>> m_converted;
};

std::string describeShape(const std::vector<std::int64_t>& shape);

} // namespace quillon::whisper
