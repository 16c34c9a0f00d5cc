/*
 * Turns a scene file into a SimScene, replays keys on a timeline and gives the outcome as JSON.
 * load() reads and parses the file, then hands the value to fromJson() with the file's folder,
 * which relative microphone paths need. Errors come back as Result values, and the first one ends
 * the reading.
 */
#include "platform/sim/SimScene.h"
#include "core/Files.h"

#include <QDir>
#include <QFileInfo>

namespace quillon::platform::sim {

namespace {

Error malformed(const QString& message)
{
    return {ErrorKind::Malformed, message};
}

std::optional<SceneKey::Key> keyNamed(const QString& name)
{
    if (name == QLatin1String("talk"))
        return SceneKey::Key::talk;
    if (name == QLatin1String("toggle"))
        return SceneKey::Key::toggle;
    if (name == QLatin1String("cancel"))
        return SceneKey::Key::cancel;
    return std::nullopt;
}

// A scene describes a few windows and their texts.
constexpr qint64 kSceneLimitBytes = 16 << 20;

// Serves the scene file and the microphone's recording alike, so both come under the same limit of
// 16 MiB.
Result<QByteArray> readWhole(const QString& path)
{
    return readRegularFile(path, kSceneLimitBytes);
}

} // namespace

Result<SimScene> SimScene::fromJson(const JsonValue& json, const QString& folder)
{
    if (!json.isObject())
        return malformed(QStringLiteral("a scene is a JSON object"));
    const JsonObject& object = json.toObject();
    SimScene scene;
    // A front or field that is absent or not an object is left unset without an error.
    if (const JsonValue* front = object.find(QStringLiteral("front")); front && front->isObject())
        scene.front = Front{(*front)["bundleId"].toString(), (*front)["name"].toString(),
                            (*front)["pid"].toInteger()};
    if (const JsonValue* field = object.find(QStringLiteral("field")); field && field->isObject())
        scene.field = Field{(*field)["text"].toString(), (*field)["editable"].toBool(true)};
    if (const std::optional<QString> wav = object["microphone"].stringValue()) {
        const QString path = QDir::isAbsolutePath(*wav) ? *wav : QDir(folder).filePath(*wav);
        // Read once now, so that a missing or unreadable file refuses the scene.
        Result<QByteArray> bytes = readWhole(path);
        if (!bytes)
            return bytes.error();
        // Only the path is kept; the bytes read above are dropped, and whether they form a WAV is
        // not checked here.
        scene.microphone = path;
    }
    const JsonValue& recogniser = object["recogniser"];
    scene.recognisedText = recogniser["text"].stringValue();
    scene.recogniserError = recogniser["error"].stringValue();
    for (const JsonValue& entry : object["keys"].toArray()) {
        const std::optional<SceneKey::Key> key = keyNamed(entry["key"].toString());
        // One bad entry refuses the whole scene. Names must match exactly, so "Talk" is refused.
        if (!key || !entry["at"].isNumber() || entry["at"].toDouble() < 0)
            return malformed(QStringLiteral("a key needs a known \"key\" and an \"at\" >= 0"));
        scene.keys.push_back({entry["at"].toDouble(), *key, entry["down"].toBool(true)});
    }
    // Stable, so that keys with equal times keep their order in the file: a down followed by an
    // up, both at 1.0, stays a press and then a release.
    std::stable_sort(scene.keys.begin(), scene.keys.end(),
                     [](const SceneKey& a, const SceneKey& b) { return a.at < b.at; });
    if (object["endAfter"].isNumber())
        scene.endAfter = object["endAfter"].toDouble();
    return scene;
}

Result<SimScene> SimScene::load(const QString& path)
{
    Result<QByteArray> bytes = readWhole(path);
    if (!bytes)
        return bytes.error();
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed)
        return malformed(path + QStringLiteral(": ") + parsed.error().message);
    // For a scene at /scenes/a.json the folder is /scenes, so "speech.wav" becomes
    // /scenes/speech.wav.
    return fromJson(*parsed, QFileInfo(path).absolutePath());
}

JsonObject SceneOutcome::toJson() const
{
    JsonArray files;
    for (const QString& name : sessionFiles)
        files.push_back(name);
    return {{QStringLiteral("field"), field},
            {QStringLiteral("pasteboard"), pasteboard},
            {QStringLiteral("session"), sessionFolder ? JsonValue(*sessionFolder) : JsonValue()},
            {QStringLiteral("sessionFiles"), files},
            {QStringLiteral("state"), state}};
}

void SceneTimeline::play(Executor& executor, std::function<void(const SceneKey&)> press) const
{
    // The keys are all posted up front, with delays counted from this call. Each task copies press
    // and its key, so the timeline may be gone by the time they run.
    for (const SceneKey& key : m_keys)
        executor.postAfter(Seconds(key.at), [press, key] { press(key); });
}

} // namespace quillon::platform::sim
