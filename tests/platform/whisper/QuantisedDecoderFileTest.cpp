// The decoder's 8-bit matrices kept in a file beside the weights: written by the load that had
// to quantise them, mapped by the next one with the same logits to the bit, and never used once
// it no longer fits the weights it was made from. A folder that cannot take the file still loads.
#include "TestModels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Decoder.h"
#include "platform/whisper/DecodingState.h"
#include "platform/whisper/QuantisedDecoderFile.h"
#include "platform/whisper/SyntheticModel.h"

#include "core/Files.h"
#include "core/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace quillon::whisper {
namespace {

using testing::readAll;
using testing::writeAll;

// The load writes its 8-bit file under this name, beside model.safetensors.
std::string quantisedPath(const std::string& folder)
{
    return folder + "/" + kQuantisedDecoderFileName;
}

// A copy of the test model without the 8-bit file (a test before may have left one beside the
// original, and the copy shares the original's files).
std::string freshCopy()
{
    const std::string folder = testing::copyOfModelFolder("tiny-80");
    // Removes the name from the copy only; the original folder keeps its file. Without this, the
    // first load could map an older file and would not quantise at all.
    QFile::remove(QString::fromStdString(quantisedPath(folder)));
    return folder;
}

// Loads models and reduces them to something comparable: logits where the whole path through the
// decoder matters, raw matrix bytes where many cases have to be compared quickly.
class QuantisedDecoderFileTest : public ::testing::Test
{
protected:
    std::shared_ptr<const WhisperModel> load(const std::string& folder,
                                             DecoderWeights form = DecoderWeights::q8)
    {
        // The pool goes in with the options because a load that finds no fitting file has to
        // quantise. A failure is recorded here and comes back as null, so callers must assert the
        // pointer before using it.
        auto model = WhisperModel::load(folder, {form, &m_pool});
        EXPECT_TRUE(model.ok()) << model.error().message.toStdString();
        return model.ok() ? *model : nullptr;
    }

    // The logits after the forced prefix, on one window of test audio.
    std::vector<float> logits(const WhisperModel& model)
    {
        // A new state for each call starts with an empty cache, so the result depends on the model
        // alone and two calls can be compared exactly.
        DecodingState state(model);
        state.prepareWindow(model, m_audio.data(), m_audio.size(), m_pool);
        const SpecialTokens& special = model.specialTokens();
        const std::vector<int> prefix = {special.startOfTranscript, special.languageToken("en"),
                                         special.transcribe, special.noTimestamps};
        std::vector<float> out;
        decoder::forward(model, prefix.data(), int(prefix.size()), state.cache, out, m_pool);
        return out;
    }

    // The 8-bit bytes of a fresh folder's load, which quantises them: what a load of a damaged
    // folder must come back to.
    QByteArray bytesOfAFreshQuantisation()
    {
        const auto quantised = load(freshCopy());
        EXPECT_TRUE(quantised);
        // Empty when the load failed. Callers check for that, since two empty arrays would compare
        // as equal.
        return quantised ? quantisedBytes(*quantised) : QByteArray();
    }

    // Every byte of the decoder's 8-bit matrices, values and scales: cheaper to compare than
    // logits, and as exact.
    static QByteArray quantisedBytes(const WhisperModel& model)
    {
        // The entries hold pointers to matrices, so this local copy has to live until the loop is
        // done.
        WhisperWeights weights = model.weights();
        QByteArray bytes;
        for (const DecoderMatrix& entry : decoderMatrices(weights)) {
            const WeightMatrix& m = *entry.matrix;
            EXPECT_EQ(m.type, TensorType::Q8) << entry.name;
            // The sizes below hold only for the 8-bit layout. A matrix of another type is reported
            // and skipped, because reading it this way would use scales it may not have.
            if (m.type != TensorType::Q8)
                continue;
            // One byte for each value: a matrix of 128 x 64 gives 8192 bytes. The cast comes
            // before the multiplication so that large matrices do not overflow an int.
            bytes.append(static_cast<const char*>(m.data), qsizetype(m.rows) * m.cols);
            // Each row has one 16-bit scale for each of its groups.
            bytes.append(reinterpret_cast<const char*>(m.scales),
                         qsizetype(m.rows) * m.groups() * qsizetype(sizeof(std::uint16_t)));
        }
        return bytes;
    }

    ComputePool m_pool{2};
    const std::vector<float> m_audio = syntheticAudio(2, 3);
};

// The origin reported by each load tells which path it took, and the logits show that both paths
// end in the same weights.
TEST_F(QuantisedDecoderFileTest, TheLoadThatQuantisesWritesTheFileAndTheNextMapsIt)
{
    const std::string folder = freshCopy();
    const auto quantised = load(folder);
    ASSERT_TRUE(quantised);
    EXPECT_EQ(quantised->quantisedOrigin(), QuantisedOrigin::quantisedAtLoad);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(quantisedPath(folder))));

    const auto mapped = load(folder);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->quantisedOrigin(), QuantisedOrigin::mappedFile);
    EXPECT_EQ(mapped->weights().outputProjection.type, TensorType::Q8);
    const std::vector<float> expected = logits(*quantised);
    // Exact equality of floats is intended: both models must hold the same 8-bit values and
    // scales, so no rounding difference is allowed for.
    EXPECT_EQ(logits(*mapped), expected);
    // The 8-bit matrices are in use: the stored weights give other logits.
    const auto stored = load(folder, DecoderWeights::asStored);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->quantisedOrigin(), QuantisedOrigin::none);
    EXPECT_NE(logits(*stored), expected);
}

// Size and header cannot tell the two weight files apart here, so the loader has to recognise the
// change by something else.
TEST_F(QuantisedDecoderFileTest, AFileOfWeightsRewrittenSinceIsNeverUsed)
{
    // Written in place with another seed: the same size and header, only the numbers differ.
    QTemporaryDir scratch(privateTempRoot() + QStringLiteral("/q8-rewritten-XXXXXX"));
    const std::string folder = scratch.path().toStdString();
    // The design is kept so that the second model differs from the first in its seed only.
    auto design = syntheticModelSpec("tiny-80");
    ASSERT_TRUE(design);
    ASSERT_TRUE(writeSyntheticModel(*design, folder));
    // This load leaves the 8-bit file that is out of date after the rewrite.
    const auto before = load(folder);
    ASSERT_TRUE(before);
    const QByteArray oldWeights = readAll(folder + "/model.safetensors");
    design->seed += 1;
    ASSERT_TRUE(writeSyntheticModel(*design, folder));
    // Confirms the premise: if the sizes differed, a simple size check would be enough and the
    // test would prove less.
    ASSERT_EQ(readAll(folder + "/model.safetensors").size(), oldWeights.size());

    const auto after = load(folder);
    ASSERT_TRUE(after);
    // The old 8-bit file is still in the folder at this point, so quantising again means that it
    // was looked at and refused.
    EXPECT_EQ(after->quantisedOrigin(), QuantisedOrigin::quantisedAtLoad);
    const std::vector<float> expected = logits(*after);
    EXPECT_NE(expected, logits(*before));
    const auto again = load(folder);
    ASSERT_TRUE(again);
    // The second load replaced the old file, so the third can map again, now with the new numbers.
    EXPECT_EQ(again->quantisedOrigin(), QuantisedOrigin::mappedFile);
    EXPECT_EQ(logits(*again), expected);
}

// The 8-bit file has the same container format as the model file, so the same header editor serves
// both.
void editQuantisedHeader(const std::string& folder, const std::function<void(JsonObject&)>& change)
{
    testing::editSafeTensorsHeader(quantisedPath(folder), change);
}

void editQuantisedTensor(const std::string& folder, const QString& name,
                         const std::function<void(JsonObject&)>& change)
{
    editQuantisedHeader(folder, [&](JsonObject& header) {
        JsonObject entry = header[name].toObject();
        change(entry);
        header.insert(name, entry);
    });
}

// Values go in as strings, numbers included, because safetensors metadata maps strings to strings.
void editQuantisedMetadata(const std::string& folder, const char* key, const char* value)
{
    editQuantisedHeader(folder, [&](JsonObject& header) {
        JsonObject metadata = header["__metadata__"].toObject();
        metadata.insert(QString::fromLatin1(key), QString::fromLatin1(value));
        header.insert("__metadata__", metadata);
    });
}

// Each matrix is stored as two tensors, one ending in .values and one in .scales.
const QString kFc1Values = QStringLiteral("decoder.layers.0.fc1.weight.values");

// There is no expected message here: a bad 8-bit file must not make the load fail.
struct DamageCase
{
    const char* label;
    std::function<void(const std::string& folder)> damage;
};

// Each case goes through three loads. The first writes the file, the second meets the damage and
// must quantise again to the right bytes, and the third must map what the second wrote.
TEST_F(QuantisedDecoderFileTest, ADamagedOrStaleFileIsIgnoredAndWrittenAgain)
{
    const DamageCase cases[] = {
        {"weights file replaced by a copy of itself",
         [](const std::string& f) {
             // The bytes stay the same, so only what the file system records about the file can
             // show the replacement. The loader is expected to quantise again even then.
             writeAll(f + "/model.safetensors", readAll(f + "/model.safetensors"));
         }},
        {"cut in half",
         [](const std::string& f) {
             const QByteArray bytes = readAll(quantisedPath(f));
             writeAll(quantisedPath(f), bytes.left(bytes.size() / 2));
         }},
        {"last byte missing",
         [](const std::string& f) {
             const QByteArray bytes = readAll(quantisedPath(f));
             // The header is complete and readable; only the tensor that ends the file loses a
             // byte.
             writeAll(quantisedPath(f), bytes.left(bytes.size() - 1));
         }},
        {"shorter than its length field",
         [](const std::string& f) { writeAll(quantisedPath(f), "abcd"); }},
        {"header that is not JSON",
         [](const std::string& f) {
             QByteArray bytes = readAll(quantisedPath(f));
             bytes[8] = '#';
             writeAll(quantisedPath(f), bytes);
         }},
        {"a matrix missing",
         [](const std::string& f) {
             // The values of this matrix remain, but they cannot be used without their scales.
             editQuantisedHeader(f, [](JsonObject& h) { h.remove("proj_out.weight.scales"); });
         }},
        {"a matrix of another shape",
         [](const std::string& f) {
             editQuantisedTensor(f, kFc1Values, [](JsonObject& e) {
                 const JsonArray shape = e["shape"].toArray();
                 // Swapping rows and columns keeps the byte count, so only a comparison with the
                 // shape the model needs can catch it.
                 e.insert("shape", JsonArray{shape[1], shape[0]});
             });
         }},
        {"offsets beyond the file",
         [](const std::string& f) {
             editQuantisedTensor(f, kFc1Values, [](JsonObject& e) {
                 // The length stays at 128 x 64 = 8192 bytes, one for each value, so only the
                 // position is wrong.
                 e.insert("data_offsets", JsonArray{JsonValue(std::int64_t(1) << 40),
                                                    JsonValue((std::int64_t(1) << 40) + 128 * 64)});
             });
         }},
        {"values that are not integers",
         [](const std::string& f) {
             // F16 takes 2 bytes for each value, so the shape would need 16384 bytes where the
             // offsets span 8192.
             editQuantisedTensor(f, kFc1Values, [](JsonObject& e) { e.insert("dtype", "F16"); });
         }},
        {"made in another form",
         [](const std::string& f) { editQuantisedMetadata(f, "format", "0"); }},
        {"made from weights of another size",
         [](const std::string& f) { editQuantisedMetadata(f, "source_bytes", "1"); }},
        {"without its metadata",
         [](const std::string& f) {
             editQuantisedHeader(f, [](JsonObject& h) { h.remove("__metadata__"); });
         }},
    };
    // Computed once for all cases, which works because quantising the same weights gives the same
    // bytes each time.
    const QByteArray expected = bytesOfAFreshQuantisation();
    ASSERT_FALSE(expected.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = freshCopy();
        // Writes the 8-bit file that the damage is then done to.
        ASSERT_TRUE(load(folder));
        c.damage(folder);
        const auto afterDamage = load(folder);
        ASSERT_TRUE(afterDamage);
        EXPECT_EQ(afterDamage->quantisedOrigin(), QuantisedOrigin::quantisedAtLoad);
        // The origin alone would not show whether anything from the damaged file got into the
        // matrices.
        EXPECT_EQ(quantisedBytes(*afterDamage), expected);
        const auto rewritten = load(folder);
        ASSERT_TRUE(rewritten);
        EXPECT_EQ(rewritten->quantisedOrigin(), QuantisedOrigin::mappedFile);
        EXPECT_EQ(quantisedBytes(*rewritten), expected);
    }
}

// One obstacle to writing the 8-bit file. The guard keeps it in place during the loads and may be
// null when there is nothing to undo.
struct UnwritableCase
{
    const char* label;
    // Makes the folder unable to take the file, for as long as the returned guard lives.
    std::function<std::shared_ptr<void>(const std::string& folder)> prevent;
    // Set where the obstacle rests on permission bits, which do not hold root back.
    bool rootWritesAnyway = false;
};

TEST_F(QuantisedDecoderFileTest, AFolderThatCannotTakeTheFileStillLoads)
{
    const UnwritableCase cases[] = {
        {"a folder in its place",
         [](const std::string& f) -> std::shared_ptr<void> {
             // The inner folder makes the one in the file's place non-empty, so a plain remove
             // cannot clear it away.
             QDir().mkpath(QString::fromStdString(quantisedPath(f) + "/inside"));
             return nullptr;
         }},
        {"a full disk",
         [](const std::string&) -> std::shared_ptr<void> {
             auto hooks = std::make_shared<FileHooks>();
             // Refuses writes of any length, so the failure comes while the file is being written
             // and not when it is put in place.
             hooks->allowWrite = [](qsizetype) { return false; };
             return hooks;
         }},
        {"a read-only folder",
         [](const std::string& f) -> std::shared_ptr<void> {
             const QString folder = QString::fromStdString(f);
             QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             // A shared_ptr made from nullptr with a deleter still runs that deleter when the last
             // owner goes, so the write permission comes back at the end of the case. The folder
             // name is captured by value because the deleter runs after this function has
             // returned.
             return std::shared_ptr<void>(nullptr, [folder](void*) {
                 QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
             });
         },
         true},
    };
    const QByteArray expected = bytesOfAFreshQuantisation();
    ASSERT_FALSE(expected.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.rootWritesAnyway && ::geteuid() == 0) {
            std::printf("[ skipped  ] %s: root writes into read-only folders\n", c.label);
            continue;
        }
        const std::string folder = freshCopy();
        // The guard needs a name: a temporary would be destroyed at the end of this line and lift
        // the obstacle before the first load.
        const auto guard = c.prevent(folder);
        // Listed after the obstacle is in place, since that may itself add an entry. Hidden
        // entries are included so that a temporary file with a leading dot would be noticed too.
        const QStringList entriesBefore =
            QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden);
        // The second attempt shows that nothing half-written by the first is taken for a usable
        // file.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto model = load(folder);
            ASSERT_TRUE(model);
            EXPECT_EQ(model->quantisedOrigin(), QuantisedOrigin::quantisedAtLoad);
            EXPECT_EQ(quantisedBytes(*model), expected);
        }
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden),
                  entriesBefore)
            << "no temporary file left behind";
        // Loading treats the file as optional, but a call made only to write it has to report the
        // failure. The guard is still alive here, so the obstacle is too.
        EXPECT_FALSE(WhisperModel::writeQuantisedDecoder(folder, &m_pool));
    }
}

// Both calls return true, so the result alone does not tell whether the second one wrote anything.
// The file's inode does.
TEST_F(QuantisedDecoderFileTest, WritingTheFileAheadLeavesAFittingOneAlone)
{
    const std::string folder = freshCopy();
    const QString path = QString::fromStdString(quantisedPath(folder));
    ASSERT_TRUE(WhisperModel::writeQuantisedDecoder(folder, &m_pool));
    // The word struct is needed because stat is also the name of a function; the empty braces set
    // the fields to zero.
    struct stat written
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
    ASSERT_TRUE(WhisperModel::writeQuantisedDecoder(folder, &m_pool));
    struct stat again
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &again), 0);
    // A new file moved over the old name would bring its own inode number.
    EXPECT_EQ(again.st_ino, written.st_ino) << "the fitting file was written again";

    const auto model = load(folder);
    ASSERT_TRUE(model);
    // The file written ahead is accepted by an ordinary load, which then has nothing to quantise.
    EXPECT_EQ(model->quantisedOrigin(), QuantisedOrigin::mappedFile);
}

} // namespace
} // namespace quillon::whisper
