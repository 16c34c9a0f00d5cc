// The one lookup of an application id in a list: exact for the entries of the other platform,
// case-blind for the Linux ones, by every name the workspace gives the application.
#include "platform/ApplicationIds.h"

#include "platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

// A desktop on which one window class goes by other names, as an X11 desktop's do.
class NamedWorkspace : public sim::SimWorkspace
{
public:
    QStringList alsoKnownAs(const QString& bundleId) const override
    {
        return bundleId == u"XTerm" ? QStringList{"xterm", "debian-xterm"} : QStringList();
    }
};

TEST(ApplicationIds, AnIdIsLookedUpByEachOfItsNames)
{
    NamedWorkspace workspace;
    ScopedWorkspace scoped{workspace};
    const ApplicationIdSet terminals({"com.apple.Terminal"}, {"xterm", "org.gnome.Terminal"});
    struct Case
    {
        const char* id;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"com.apple.Terminal", true},
        {"com.apple.terminal", false}, // the other platform's entries stay exact
        {"org.gnome.Terminal", true},
        {"ORG.GNOME.TERMINAL", true}, // Linux names are compared without case
        {"XTerm", true},              // by its instance name "xterm"
        {"Xterm-ish", false},
        {"", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.id);
        EXPECT_EQ(terminals.contains(each.id), each.listed);
    }
    EXPECT_FALSE(ApplicationIdSet({"debian-xterm"}).contains("XTerm"))
        << "other names reach only the Linux entries";
    EXPECT_EQ(applicationNamesOf("XTerm"), (QStringList{"XTerm", "xterm", "debian-xterm"}));
}

} // namespace
} // namespace quillon::platform
