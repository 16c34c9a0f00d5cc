#pragma once
// What the watch of a pasted field hands to the settling of its learning: one version of the
// field to judge, live or final.

#include "learning/CorrectionRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon {

struct WatchVersion
{
    int watch = 0;
    QString baseline;
    QString text;
    QStringList speech;
    enum class Stage { live, final };
    Stage stage = Stage::live;
    bool confirmed = false;
    // Only for final versions of watches that have a session folder.
    std::optional<CorrectionRecord::Info> record;

    bool isFinal() const { return stage == Stage::final; }
};

// The settling side of the learner, main thread only.
class WatchSettling
{
public:
    virtual ~WatchSettling() = default;
    virtual void settleWatch(const WatchVersion& version) = 0;
    // The quit: the watch still running (settled at once, when it had found its paste) and then
    // every open learning, for good.
    virtual void settleAllAtQuit(const std::optional<WatchVersion>& current) = 0;
};

} // namespace quillon
