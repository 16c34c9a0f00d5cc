#pragma once
// A dictation controller over the stand-ins, in virtual time, with its data folder and settings
// in a sandbox.

#include "app/AppDelegate.h"
#include "app/DictationController.h"
#include "app/StandIns.h"
#include "core/VirtualTime.h"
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
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox{root.path()};
    std::shared_ptr<platform::MemoryDefaults> defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scopedSettings{defaults};
    // No tables: L gives the key itself, so the trace names texts by their keys.
    LocalisationHooks localisation;
    VirtualTime time;
    StandInSet standIns;
    std::shared_ptr<DictationController> controller =
        std::make_shared<DictationController>(standIns.ports());

    ControllerFixture() { localisation.folders = QStringList(); }

    CallTrace& trace() { return *standIns.trace; }
    DictationPhase phase() const { return controller->state().phase; }
    void run(double seconds = 0) { time.advance(seconds); }

    // Toggle and let the start finish.
    void startRecording()
    {
        controller->toggle();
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
