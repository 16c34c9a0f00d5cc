// The key-down timings of a dictation's ".diag.json": from the key-down to the recording's
// origin, and to the first microphone buffer when one arrived.
#include "ControllerFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillon::app::testing {
namespace {

const QString kToOrigin = QStringLiteral("keydown_to_t0_ms");
const QString kToAudio = QStringLiteral("keydown_to_audio_ms");

struct TimingCase
{
    const char* name;
    double keyDownAt; // host time of the press, later in each case
    std::optional<double> firstAudioSeconds; // after the recording's origin
    std::optional<qint64> toOrigin;
    std::optional<qint64> toAudio;
};

class KeyDownTimings : public ControllerFixture
{
protected:
    QJsonObject diagnosticsOf(const QString& folder) const
    {
        QFile file(QDir(folder).filePath(QStringLiteral(".diag.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

std::optional<qint64> integerAt(const QJsonObject& object, const QString& key)
{
    if (!object.contains(key))
        return std::nullopt;
    return qint64(object.value(key).toDouble());
}

TEST_F(KeyDownTimings, AreStoredOnlyWhenTheirTimesExist)
{
    // Binary-exact seconds, so that the truncated milliseconds are the ones named.
    constexpr double kStartSeconds = 0.25;
    const TimingCase cases[] = {
        {"a press at host time 0 was never stamped", 0, 0.125, std::nullopt, std::nullopt},
        {"both timings", 1000.0, 0.125, 250, 375},
        {"no microphone buffer arrived", 2000.0, std::nullopt, 250, std::nullopt},
    };
    for (const TimingCase& timing : cases) {
        SCOPED_TRACE(timing.name);
        // Each case in a data folder of its own.
        QTemporaryDir root;
        platform::paths::ScopedSandbox sandbox(root.path());
        run(timing.keyDownAt - currentClock().hostTime());
        ASSERT_EQ(currentClock().hostTime(), timing.keyDownAt);
        m_standIns.recording->startSeconds = kStartSeconds;
        m_standIns.recording->firstAudioSeconds = timing.firstAudioSeconds;
        m_controller->toggle();
        run(kStartSeconds);
        ASSERT_EQ(phase(), DictationPhase::recording);
        m_controller->toggle();
        run(20);
        ASSERT_EQ(phase(), DictationPhase::idle);
        const QString folder = onlySession();
        ASSERT_FALSE(folder.isEmpty());
        const QJsonObject diagnostics = diagnosticsOf(folder);
        ASSERT_FALSE(diagnostics.isEmpty());
        EXPECT_EQ(integerAt(diagnostics, kToOrigin), timing.toOrigin);
        EXPECT_EQ(integerAt(diagnostics, kToAudio), timing.toAudio);
        run(61);
    }
}

} // namespace
} // namespace quillon::app::testing
