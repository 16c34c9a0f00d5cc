// Every platform reader of outside files opens only regular files: a FIFO in a file's place ends
// at once and a link to a device that never ends is refused, while a regular file still reads.
#include "core/Files.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/FfmpegMediaDuration.h"
#include "platform/linux/FfmpegRecordedMedia.h"
#include "platform/linux/LeftCrashReports.h"
#include "platform/linux/WordListFile.h"
#include "platform/sim/WavData.h"
#include "tests/platform/WavBytes.h"
#include "tests/support/SpecialFiles.h"


#include <gtest/gtest.h>


using namespace quillon;
using namespace quillon::platform;


TEST(PlatformReaders, OnlyRegularFilesAreRead)
{
    const std::vector<quillon::testing::SpecialFileReader> readers{
        {"a WAV's length", "clip.wav", quillon::testing::wavFile(0.5),
         [](const QString& path) { return FfmpegMediaDuration().seconds(path).has_value(); }},
        {"a recording's audio track", "rec.mp4", quillon::testing::wavFile(0.5),
         [](const QString& path) { return FfmpegRecordedMedia().hasAudioTrack(path); }},
        {"the simulated microphone's WAV", "mic.wav", quillon::testing::wavFile(0.5),
         [](const QString& path) { return sim::readWav(path).ok(); }},
        {"a desktop entry", "editor.desktop", "[Desktop Entry]\nName=Editor\n",
         [](const QString& path) { return DesktopEntry::read(path).ok(); }},
        {"a word list", "words", "apple\nbanana\n",
         [](const QString& path) { return WordListFile(path).contains("banana"); }},
        {"a crash report left by an earlier run", ".crash-report-1-2", "signal 11\nframes\n",
         [](const QString& path) { return payloadOfReport(path).has_value(); }},
    };
    quillon::testing::expectOnlyRegularFilesRead(readers);
}
