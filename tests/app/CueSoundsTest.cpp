// The cues on the desktop's sounds: the setting "finishSound" silences every one of them.
#include "app/CueSounds.h"

#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimSounds.h"

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

TEST(CueSounds, TheFinishSoundSettingSilencesEveryCue)
{
    struct Case
    {
        const char* name;
        std::optional<QVariant> stored;
        bool plays;
    };
    const Case cases[] = {
        {"no setting", std::nullopt, true},
        {"switched on", QVariant(true), true},
        {"switched off", QVariant(false), false},
        {"a text", QVariant(QStringLiteral("off")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<platform::MemoryDefaults>();
        platform::ScopedSettings scopedSettings{store};
        if (c.stored)
            store->setObject(QStringLiteral("finishSound"), *c.stored);
        platform::sim::SimSounds sounds;
        platform::ScopedSounds scopedSounds{sounds};
        for (const CueSound cue : {CueSound::start, CueSound::stop, CueSound::countdown})
            playCueSound(cue);
        const QString cues = platform::paths::resources() + QStringLiteral("/cues/");
        using Played = platform::sim::SimSounds::Played;
        const std::vector<Played> expected =
            c.plays ? std::vector<Played>{{cues + "record-start.wav", 0.6},
                                          {cues + "record-stop.wav", 0.6},
                                          {cues + "countdown.wav", 0.3}}
                    : std::vector<Played>{};
        EXPECT_EQ(sounds.played(), expected);
    }
}

} // namespace
} // namespace quillon::app
