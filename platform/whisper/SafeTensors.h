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

// The element types a file may hold: a model's floating-point types, or also the 8-bit integers
// ("I8", kept as TensorType::Q8 values) of the engine's own files.
enum class ElementTypes { floating, withInt8 };

// What tells one version of a file from another without reading its data.
struct FileStamp
{
    std::uint64_t bytes = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::string headerSha256; // lower-case hexadecimal

    bool operator==(const FileStamp&) const = default;
};

// A memory-mapped safetensors file whose header has been checked completely: every dtype is
// supported, every shape matches its byte range, every range lies inside the file, and no two
// ranges overlap. Nothing is read outside a checked range afterwards.
class SafeTensors
{
public:
    static Result<SafeTensors> open(const std::string& path,
                                    ElementTypes accepted = ElementTypes::floating);

    const TensorInfo* find(const std::string& name) const;
    // The string values of the header's "__metadata__", by key.
    const std::map<std::string, std::string>& metadata() const { return m_metadata; }
    FileStamp stamp() const;

    // The tensor as 32-bit floats, after checking that it exists with exactly this shape.
    // Aligned F32 data is used in place, inside the mapping; F16 and BF16 data, or misaligned
    // F32, are converted once into buffers this object keeps.
    Result<const float*> floats(const std::string& name, const std::vector<std::int64_t>& shape);
    // The [rows × cols] tensor in its stored type, in place inside the mapping; only misaligned
    // data is converted (to 32-bit floats) into a buffer this object keeps.
    Result<WeightMatrix> matrix(const std::string& name, int rows, int cols);
    // The [rows × cols] Q8 matrix of an I8 tensor of values and an aligned F32 tensor of
    // [rows × groups] scales, in place inside the mapping.
    Result<WeightMatrix> quantisedMatrix(const std::string& values, const std::string& scales,
                                         int rows, int cols) const;

    // Lets the pages of a matrix in the mapping leave resident memory (after the engine has
    // made its own copy in another form); a matrix outside the mapping is left alone.
    void releasePages(const WeightMatrix& matrix) const;

private:
    Result<const TensorInfo*> tensor(const std::string& name,
                                     const std::vector<std::int64_t>& shape) const;

    std::string m_name; // the file's name, for errors
    std::shared_ptr<const MappedFile> m_file;
    std::size_t m_headerBytes = 0;
    std::map<std::string, TensorInfo> m_tensors;
    std::map<std::string, std::string> m_metadata;
    std::list<std::vector<float>> m_converted;
};

std::string describeShape(const std::vector<std::int64_t>& shape);

} // namespace quillon::whisper
