#pragma once
// A scripted scene of the simulated desktop, for running whole dictations from the command line
// (QUILLON_PLATFORM=sim with QUILLON_SIM_SCENE=FILE.json) and from tests: the front application
// and its focused field, the microphone's recording, key presses on a timeline and what the
// recogniser will hear. Test equipment, not a user feature.
//
//     {"front": {"bundleId": "org.example.Editor", "name": "Editor", "pid": 4242},
//      "field": {"text": "Dear team, ", "editable": true},
//      "microphone": "speech.wav",
//      "recogniser": {"text": "the meeting moves to Friday"},
//      "keys": [{"at": 0.5, "key": "talk", "down": true}, {"at": 2.5, "key": "talk", "down":
//      false}], "endAfter": 30}
//
// Keys are "talk" (the talk key going down or up, under the talk-key rules: a hold records until
// its release, a quick tap records hands-free until the next press), "toggle" (the toggle
// shortcut) and "cancel" (the pill's cancel button); the last two act on their down. A relative
// microphone path is read beside the scene file.

#include "core/Executor.h"
#include "core/Json.h"
#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::platform::sim {

struct SceneKey
{
    enum class Key { talk, toggle, cancel };
    double at = 0;
    Key key = Key::talk;
    bool down = true;
};

struct SimScene
{
    struct Front
    {
        QString bundleId;
        QString name;
        qint64 pid = 0;
    };
    struct Field
    {
        QString text;
        bool editable = true;
    };

    std::optional<Front> front;
    std::optional<Field> field;
    QString microphone; // the WAV file's path; empty without one
    std::optional<QString> recognisedText;
    std::optional<QString> recogniserError;
    std::vector<SceneKey> keys; // in time order
    double endAfter = 30;       // seconds after the start at the latest

    static Result<SimScene> fromJson(const JsonValue& json, const QString& folder);
    static Result<SimScene> load(const QString& path);
};

// What the scene left behind, printed as one JSON object at the end of a run.
struct SceneOutcome
{
    QString field;
    QString pasteboard;
    std::optional<QString> sessionFolder;
    QStringList sessionFiles;
    QString state;

    JsonObject toJson() const;
};

// Plays the key timeline on an executor: `press` runs at each key's time.
class SceneTimeline
{
public:
    explicit SceneTimeline(std::vector<SceneKey> keys)
        : m_keys(std::move(keys))
    {
    }
    void play(Executor& executor, std::function<void(const SceneKey&)> press) const;
    double lastKeyAt() const { return m_keys.empty() ? 0 : m_keys.back().at; }

private:
    std::vector<SceneKey> m_keys;
};

} // namespace quillon::platform::sim
