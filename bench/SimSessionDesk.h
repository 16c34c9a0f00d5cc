#pragma once
// The simulated desk the post-processing benchmarks run on: a sandboxed home with settings in
// memory, one session folder whose video lasts the given length, and simulated media and text
// recognition answering at once.

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimMediaDuration.h"
#include "platform/sim/SimRecordedMedia.h"
#include "platform/sim/SimTextRecognizer.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace quillon::bench {

class SimSessionDesk
{
public:
    SimSessionDesk(double recordingSeconds, std::vector<platform::RecognizedLine> screenLines)
    {
        QDir().mkpath(m_folder);
        writeAtomically(m_video, "placeholder");
        m_duration.setSeconds(m_video, recordingSeconds);
        m_recognizer.setLines(std::move(screenLines));
    }

    const QString& folder() const { return m_folder; }

private:
    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    const QString m_folder = QDir(m_home.path()).filePath(QStringLiteral("session"));
    const QString m_video = QDir(m_folder).filePath(SessionFiles::kVideo);
    platform::sim::SimMediaDuration m_duration;
    platform::ScopedMediaDuration m_useDuration{m_duration};
    platform::sim::SimRecordedMedia m_media;
    platform::ScopedRecordedMedia m_useMedia{m_media};
    platform::sim::SimTextRecognizer m_recognizer;
    platform::ScopedTextRecognizer m_useRecognizer{m_recognizer};
};

} // namespace quillon::bench
