#pragma once
// A dictation controller over the stand-ins, in virtual time, with its data folder and settings
// in a sandbox.

#include "app/AppDelegate.h"
#include "app/DictationController.h"
#include "app/scene/StandIns.h"
#include "core/BuiltOnUse.h"
#include "core/VirtualTime.h"
#include "input/HealthMonitor.h"
#include "paste/PasteController.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/L.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app::testing {

class ControllerFixture : public ::testing::Test
{
protected:
    QTemporaryDir m_root;
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_scopedSettings{m_defaults};
    ScopedBuiltOnUse<input::HealthMonitor> m_healthMonitor;
    // No tables: L gives the key itself, so the trace names texts by their keys.
    LocalisationHooks m_localisation;
    VirtualTime m_time;
    // The paste controller the application's ports paste through, on the general pasteboard.
    ScopedBuiltOnUse<PasteController> m_pasteController;
    StandInSet m_standIns;
    std::shared_ptr<DictationController> m_controller =
        std::make_shared<DictationController>(m_standIns.ports());

    ControllerFixture() { m_localisation.folders = QStringList(); }

    CallTrace& trace() { return *m_standIns.trace; }
    DictationPhase phase() const { return m_controller->state().phase; }
    void run(double seconds = 0) { m_time.advance(seconds); }

    // Toggle and let the start finish.
    void startRecording()
    {
        m_controller->toggle();
        run();
        ASSERT_EQ(phase(), DictationPhase::recording) << trace().calls().join("\n").toStdString();
    }

    // The session folders in the data folder.
    QStringList sessionFolders() const
    {
        return QDir(platform::paths::dataFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QString onlySession() const
    {
        const QStringList folders = sessionFolders();
        return folders.size() == 1 ? QDir(platform::paths::dataFolder()).filePath(folders.first())
                                   : QString();
    }
};

} // namespace quillon::app::testing
