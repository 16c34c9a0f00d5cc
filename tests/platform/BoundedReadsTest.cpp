// Every platform reader of outside files opens only regular files: a FIFO in a file's place ends
// at once and a link to a device that never ends is refused, while a regular file still reads.
#include "core/Files.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/FfmpegMediaDuration.h"
#include "platform/linux/FfmpegRecordedMedia.h"
#include "platform/linux/WordListFile.h"
#include "platform/sim/WavData.h"
#include "tests/platform/WavBytes.h"
#include "tests/support/SpecialFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace quillon;
using namespace quillon::platform;
using quillon::testing::kSpecialFiles;

namespace {

struct Reader
{
    const char* kind;
    QString file;
    // What a regular file of this kind holds.
    QByteArray regular;
    // Whether the reader took the file at the path.
    std::function<bool(const QString& path)> reads;
};

} // namespace

TEST(PlatformReaders, OnlyRegularFilesAreRead)
{
    const std::vector<Reader> readers{
        {"a WAV's length", "clip.wav", quillon::testing::wavFile(0.5),
         [](const QString& path) { return FfmpegMediaDuration().seconds(path).has_value(); }},
        {"a recording's audio track", "rec.mp4", quillon::testing::wavFile(0.5),
         [](const QString& path) { return FfmpegRecordedMedia().hasAudioTrack(path); }},
        {"the simulated microphone's WAV", "mic.wav", quillon::testing::wavFile(0.5),
         [](const QString& path) { return sim::readWav(path).has_value(); }},
        {"a desktop entry", "editor.desktop", "[Desktop Entry]\nName=Editor\n",
         [](const QString& path) { return DesktopEntry::read(path).has_value(); }},
        {"a word list", "words", "apple\nbanana\n",
         [](const QString& path) { return WordListFile(path).contains("banana"); }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(reader.file);
        ASSERT_TRUE(writeAtomically(path, reader.regular));
        EXPECT_TRUE(reader.reads(path)) << "a regular file within the limit";
        for (const quillon::testing::SpecialFile special : kSpecialFiles) {
            SCOPED_TRACE(quillon::testing::specialFileName(special));
            quillon::testing::placeSpecialFile(path, special);
            EXPECT_FALSE(reader.reads(path));
        }
    }
}
