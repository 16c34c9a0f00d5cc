#include "ControllerFixture.h"

#include "app/SceneDriver.h"

namespace quillon::app::testing {
namespace {

using platform::sim::SimScene;

SimScene scene(const char* json)
{
    const JsonParseResult parsed = parseJson(QByteArray(json));
    EXPECT_TRUE(parsed);
    Result<SimScene> loaded = SimScene::fromJson(*parsed.value, QStringLiteral("/nowhere"));
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message.toStdString());
    return loaded ? std::move(*loaded) : SimScene();
}

class SceneRun : public ControllerFixture
{
protected:
    platform::sim::SceneOutcome play(SimScene played)
    {
        SceneDriver driver(std::move(played), m_standIns);
        driver.start(*m_controller);
        for (int step = 0; step < 600 && !driver.finished(*m_controller); ++step)
            run(0.1);
        return driver.outcome(*m_controller);
    }
};

TEST_F(SceneRun, AHeldTalkKeyDictatesIntoTheFocusedField)
{
    const auto outcome = play(scene(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "Dear team, ", "editable": true},
        "recogniser": {"text": "the meeting moves to Friday."},
        "keys": [{"at": 0.5, "key": "talk", "down": true},
                 {"at": 2.5, "key": "talk", "down": false}]})"));
    EXPECT_EQ(outcome.field, "Dear team, the meeting moves to Friday.");
    EXPECT_EQ(outcome.pasteboard, "the meeting moves to Friday.\n");
    EXPECT_EQ(outcome.state, "idle");
    ASSERT_TRUE(outcome.sessionFolder);
    for (const char* name : {"rec.mp4", "transcript.json", "session.md", ".meta.json",
                             ".raw-events.json", ".diag.json", ".recording-id"})
        EXPECT_TRUE(outcome.sessionFiles.contains(name)) << name;
}

TEST_F(SceneRun, AFieldThatCannotBeEditedGetsNothingAndTheCardOpens)
{
    const auto outcome = play(scene(R"({
        "front": {"bundleId": "org.example.Viewer", "name": "Viewer", "pid": 78},
        "field": {"text": "read only", "editable": false},
        "recogniser": {"text": "hello"},
        "keys": [{"at": 0.1, "key": "toggle"}, {"at": 1, "key": "toggle"}]})"));
    EXPECT_EQ(outcome.field, "read only");
    EXPECT_EQ(outcome.pasteboard, "hello\n");
    EXPECT_TRUE(m_standIns.pill->resultCardVisible());
}

TEST_F(SceneRun, ACancelledSceneLeavesTheParkedFolder)
{
    const auto outcome = play(scene(R"({
        "front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 77},
        "field": {"text": "", "editable": true},
        "recogniser": {"text": "never pasted"},
        "keys": [{"at": 0.1, "key": "talk", "down": true}, {"at": 1, "key": "cancel"}]})"));
    EXPECT_EQ(outcome.field, "");
    EXPECT_TRUE(outcome.sessionFiles.contains(".cancelled"));
}

TEST_F(SceneRun, MalformedScenesAreRefused)
{
    for (const char* json :
         {R"([])", R"({"keys": [{"at": 1, "key": "jump"}]})",
          R"({"keys": [{"at": -1, "key": "talk"}]})", R"({"microphone": "missing.wav"})"}) {
        SCOPED_TRACE(json);
        const JsonParseResult parsed = parseJson(QByteArray(json));
        ASSERT_TRUE(parsed);
        EXPECT_FALSE(SimScene::fromJson(*parsed.value, m_root.path()));
    }
}

} // namespace
} // namespace quillon::app::testing
