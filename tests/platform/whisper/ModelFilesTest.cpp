// Model files come from outside: every damaged or hostile file must fail to load with a clear
// message, never crash or read outside the file (this suite also runs under AddressSanitizer).
#include "TestModels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Encoder.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WhisperModel.h"
#include "platform/whisper/WhisperRecognizer.h"

#include "core/Json.h"
#include "core/ScopedInstance.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace quillon::whisper {
namespace {

using testing::readAll;
using testing::writeAll;

// Rewrites the safetensors header of a model folder through `change`, keeping the data.
void editHeader(const std::string& folder, const std::function<void(JsonObject&)>& change)
{
    // Only the JSON header is rewritten, so a case can make it disagree with data bytes that are
    // still intact.
    testing::editSafeTensorsHeader(folder + "/model.safetensors", change);
}

// Changes one tensor's header entry and leaves the others as they were. The change is made on a
// local object, so it reaches the file only because the entry is inserted again under the same
// name.
void editTensor(const std::string& folder, const QString& name,
                const std::function<void(JsonObject&)>& change)
{
    editHeader(folder, [&](JsonObject& header) {
        JsonObject entry = header[name].toObject();
        change(entry);
        header.insert(name, entry);
    });
}

// Sets one key of config.json to a value of any JSON type, so a case can also put a text where a
// number belongs. The file must still parse when this runs, since the parse result is used without
// a check.
void editConfig(const std::string& folder, const char* key, JsonValue value)
{
    const std::string path = folder + "/config.json";
    JsonObject config = parseJson(readAll(path))->toObject();
    config.insert(QString::fromLatin1(key), std::move(value));
    writeAll(path, writeJson(config));
}

// A FIFO blocks a plain open until someone writes into it: the loader must not wait for one.
void replaceWithFifo(const std::string& path)
{
    // mkfifo fails when the name already exists, so the regular file has to go first. ASSERT_EQ
    // returns from the function it stands in, which is why these helpers return void.
    QFile::remove(QString::fromStdString(path));
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// A link to a device that never ends: a plain read would fill memory.
void replaceWithZeroLink(const std::string& path)
{
    // symlink does not replace an existing name either.
    QFile::remove(QString::fromStdString(path));
    ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
}

// A sparse file one byte past a limit: nothing of it is read.
void replaceWithLargeFile(const std::string& path, qint64 size)
{
    // Opening for writing would truncate a file that the copied folder may share with the original
    // model. Removing the name first makes the open create a new file that belongs to this folder
    // alone.
    QFile::remove(QString::fromStdString(path));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Growing the file without writing sets its length only, so even the case just past 64 MiB
    // takes next to no disk space.
    ASSERT_TRUE(file.resize(size));
}

// In the tiny-80 model this tensor holds 64 x 80 x 3 floats of 4 bytes, which is 61440 bytes. The
// offset cases below keep that length so that only the position is wrong.
const QString kConv1 = QStringLiteral("model.encoder.conv1.weight");
const QString kPositions = QStringLiteral("model.encoder.embed_positions.weight");

// One way to spoil a model folder, and the words the loader must answer with.
struct DamageCase
{
    // Shown through SCOPED_TRACE, so that a failure names its case.
    const char* label;
    std::function<void(const std::string& folder)> damage;
    const char* expected; // part of the error message
};

// Each case damages its own copy of a working model and then loads it. Matching the message as
// well as the failure shows that the intended check refused the file, and not some other one that
// happened to come first.
TEST(ModelFiles, DamagedFilesFailWithAClearError)
{
    const DamageCase cases[] = {
        {"safetensors shorter than its length field",
         [](const std::string& f) { writeAll(f + "/model.safetensors", "abc"); }, "truncated"},
        {"header longer than the file",
         [](const std::string& f) {
             // The 8 length bytes survive but only 56 bytes of header follow them, fewer than the
             // length announces.
             writeAll(f + "/model.safetensors", readAll(f + "/model.safetensors").left(64));
         },
         "truncated"},
        {"data cut short",
         [](const std::string& f) {
             // The header stays whole and readable here. Only the tensor data at the end of the
             // file is gone, so the fault shows when a tensor's range is compared with the file
             // size.
             const QByteArray bytes = readAll(f + "/model.safetensors");
             writeAll(f + "/model.safetensors", bytes.left(bytes.size() - 1000));
         },
         "outside the file"},
        {"header that is not JSON",
         [](const std::string& f) {
             QByteArray bytes = readAll(f + "/model.safetensors");
             // Byte 8 is the first byte after the length field, where the JSON text opens. The
             // length itself stays right, so the parser is what has to object.
             bytes[8] = '#';
             writeAll(f + "/model.safetensors", bytes);
         },
         "damaged header"},
        {"offsets beyond the data",
         [](const std::string& f) {
             editTensor(f, kConv1, [](JsonObject& e) {
                 // The shift is done in 64 bits because 1 << 40 does not fit an int. The two
                 // offsets are still 61440 apart, so the length agrees with the shape and only the
                 // place is impossible.
                 e.insert("data_offsets", JsonArray{JsonValue(std::int64_t(1) << 40),
                                                    JsonValue((std::int64_t(1) << 40) + 61440)});
             });
         },
         "outside the file"},
        {"negative offsets",
         [](const std::string& f) {
             editTensor(f, kConv1, [](JsonObject& e) {
                 // From -4 to 61436 is again 61440 bytes, so a check of the length alone would let
                 // this pass.
                 e.insert("data_offsets", JsonArray{JsonValue(-4), JsonValue(61436)});
             });
         },
         "outside the file"},
        {"overlapping tensors",
         [](const std::string& f) {
             editTensor(f, kPositions, [](JsonObject& e) {
                 // 1500 x 64 floats of 4 bytes are 384000 bytes, the right length for this tensor.
                 // Moved to offset 0, the range lies inside the file but covers bytes that belong
                 // to other tensors.
                 e.insert("data_offsets", JsonArray{JsonValue(0), JsonValue(1500 * 64 * 4)});
             });
         },
         "overlap"},
        {"unsupported dtype",
         [](const std::string& f) {
             editTensor(f, kConv1, [](JsonObject& e) { e.insert("dtype", "I64"); });
         },
         "unsupported dtype"},
        {"shape that does not match the bytes",
         [](const std::string& f) {
             editTensor(f, kConv1, [](JsonObject& e) {
                 // 64 x 80 x 4 floats would need 81920 bytes, while the offsets still span 61440.
                 e.insert("shape", JsonArray{JsonValue(64), JsonValue(80), JsonValue(4)});
             });
         },
         "does not match"},
        {"huge shape",
         [](const std::string& f) {
             editTensor(f, kConv1, [](JsonObject& e) {
                 // The product of the three sizes is 2^120, which wraps to 0 in plain 64-bit
                 // arithmetic. The loader has to notice the overflow while multiplying instead of
                 // judging the result.
                 e.insert("shape", JsonArray{JsonValue(std::int64_t(1) << 40),
                                             JsonValue(std::int64_t(1) << 40),
                                             JsonValue(std::int64_t(1) << 40)});
             });
         },
         "too large"},
        {"missing tensor",
         [](const std::string& f) {
             // Only the header entry goes; its bytes stay in the file. The message must give the
             // full tensor name.
             editHeader(f, [](JsonObject& h) { h.remove("model.decoder.layers.1.fc2.bias"); });
         },
         "lacks the tensor model.decoder.layers.1.fc2.bias"},
        {"config that does not match the tensors",
         [](const std::string& f) { editConfig(f, "encoder_ffn_dim", 100); }, "the config needs"},
        {"config with an impossible size",
         [](const std::string& f) { editConfig(f, "d_model", 1 << 30); }, "d_model"},
        {"config with other mel bins",
         [](const std::string& f) { editConfig(f, "num_mel_bins", 81); }, "num_mel_bins"},
        {"config with a text size",
         [](const std::string& f) { editConfig(f, "decoder_layers", "two"); }, "decoder_layers"},
        {"config that is not JSON",
         [](const std::string& f) { writeAll(f + "/config.json", "{\"d_model\": 64,"); },
         "config.json is not valid JSON"},
        {"tokenizer that is not JSON",
         [](const std::string& f) { writeAll(f + "/tokenizer.json", "[1, 2"); },
         "tokenizer.json is not valid JSON"},
        {"tokenizer without its control tokens",
         [](const std::string& f) {
             // The text remains valid JSON, so the parse succeeds and the failure has to come from
             // the search for the control token.
             writeAll(f + "/tokenizer.json",
                      readAll(f + "/tokenizer.json").replace("<|endoftext|>", "<|eot|>"));
         },
         "<|endoftext|>"},
        {"generation config that is not JSON",
         [](const std::string& f) { writeAll(f + "/generation_config.json", "nope"); },
         "generation_config.json"},
        {"config.json a FIFO", [](const std::string& f) { replaceWithFifo(f + "/config.json"); },
         "not a regular file"},
        {"tokenizer.json a FIFO",
         [](const std::string& f) { replaceWithFifo(f + "/tokenizer.json"); },
         "not a regular file"},
        {"model.safetensors a FIFO",
         [](const std::string& f) { replaceWithFifo(f + "/model.safetensors"); },
         "not a regular file"},
        {"generation_config.json a FIFO",
         [](const std::string& f) { replaceWithFifo(f + "/generation_config.json"); },
         "not a regular file"},
        {"config.json a link to /dev/zero",
         [](const std::string& f) { replaceWithZeroLink(f + "/config.json"); },
         "not a regular file"},
        {"tokenizer.json a link to /dev/zero",
         [](const std::string& f) { replaceWithZeroLink(f + "/tokenizer.json"); },
         "not a regular file"},
        {"model.safetensors a link to /dev/zero",
         [](const std::string& f) { replaceWithZeroLink(f + "/model.safetensors"); },
         "not a regular file"},
        {"config.json past its limit",
         [](const std::string& f) { replaceWithLargeFile(f + "/config.json", (1 << 20) + 1); },
         "config.json is larger than the limit of 1048576 bytes"},
        {"tokenizer.json past its limit",
         [](const std::string& f) { replaceWithLargeFile(f + "/tokenizer.json", (64 << 20) + 1); },
         "tokenizer.json is larger than the limit of 67108864 bytes"},
        {"missing weights file",
         [](const std::string& f) {
             QFile::remove(QString::fromStdString(f + "/model.safetensors"));
         },
         "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new copy for each case keeps one case's damage out of the next.
        const std::string folder = testing::copyOfModelFolder("tiny-80");
        c.damage(folder);
        const auto loaded = WhisperModel::load(folder);
        // A load that succeeds has no error to read, so the test stops here before looking at the
        // message.
        ASSERT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.error().message.contains(QString::fromUtf8(c.expected)))
            << loaded.error().message.toStdString();
    }
}

// NaN weights have valid shapes and offsets, so the model loads like any other. The fault can only
// show in the numbers computed from it, and transcribe must report it instead of returning text.
TEST(ModelFiles, WeightsOfNaNFailTheDecodeInsteadOfTranscribing)
{
    // The engine's compute threads, as the application's services put them in place.
    const ScopedInstance<ComputePool> computePool(2);
    const std::string folder = testing::copyOfModelFolder("tiny-80");
    const std::string path = folder + "/model.safetensors";
    QByteArray bytes = readAll(path);
    std::uint64_t length = 0;
    // The length field is little-endian, so the loop starts at the highest byte, index 7. Bytes
    // 0x10, 0x02 and six zeros give 0x0210 = 528, which puts the data at 536. The cast to unsigned
    // char keeps bytes above 0x7F from being sign-extended.
    for (int i = 7; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Starting behind the header leaves names, shapes and offsets as they were. The bound stops
    // before a last piece shorter than 4 bytes, and memcpy does not need the address to be aligned
    // for a float.
    for (qsizetype at = 8 + qsizetype(length); at + 4 <= bytes.size(); at += 4)
        std::memcpy(bytes.data() + at, &nan, 4);
    writeAll(path, bytes);

    // Creating the engine has to succeed, or the test would only show another load error.
    auto engine = WhisperRecognizer::create(folder);
    ASSERT_TRUE(engine.ok()) << engine.error().message.toStdString();
    DecodingOptions options;
    options.language = "en";
    options.sampleLength = 8;
    const auto result = (*engine)->transcribe(syntheticAudio(2, 3), options);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().message.contains(QStringLiteral("not finite")))
        << result.error().message.toStdString();
}

TEST(ModelFiles, HalfPrecisionWeightsLoadAndAgreeWithSinglePrecision)
{
    // The encoder halves the time axis, so the 3000 mel frames below become 1500 positions.
    constexpr int kWholeWindow = 1500;
    ComputePool pool(2);
    std::vector<float> mel(std::size_t(3000) * 80);
    // A slow sine gives the same input on each run, with values between -1 and 1.
    for (std::size_t i = 0; i < mel.size(); ++i)
        mel[i] = float(std::sin(double(i) * 0.001));
    std::vector<float> reference;
    // The default folder stores its weights in single precision, so its output is the yardstick
    // for both shorter formats.
    encoder::encode(*testing::syntheticModel("tiny-80"), mel, kWholeWindow, reference, pool);
    for (TensorType storage : {TensorType::F16, TensorType::BF16}) {
        auto model = WhisperModel::load(testing::syntheticModelFolder("tiny-80", storage));
        ASSERT_TRUE(model.ok()) << model.error().message.toStdString();
        std::vector<float> encoded;
        encoder::encode(**model, mel, kWholeWindow, encoded, pool);
        // bf16 keeps 8 bits of mantissa, f16 11.
        EXPECT_LT(testing::normalisedError(encoded.data(), reference.data(), encoded.size()),
                  storage == TensorType::F16 ? 2e-3 : 2e-2);
    }
}

} // namespace
} // namespace quillon::whisper
