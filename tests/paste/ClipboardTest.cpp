/*
 * Pins the constant application tables and the small matching rules that paste decisions rest on.
 * The tests have no fixture and share no state, so they can run in any order. Tables are read
 * through static getters of Clipboard and compared with literal names, while the host, path and
 * bundle rules run over rows of input and expected answer. A changed table therefore needs the
 * matching change here, in the same order where a whole list is compared.
 */
#include "paste/Clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillon;

namespace {

// Finds a row by its exact, case-sensitive name and hands back a reference into the table, not a
// copy, so the table has to outlive the caller's use of the row.
const Clipboard::ChatApp& chatRow(const QString& name)
{
    const auto& rows = Clipboard::chatApps();
    const auto found = std::find_if(
        rows.begin(), rows.end(), [&](const Clipboard::ChatApp& row) { return row.name == name; });
    EXPECT_NE(found, rows.end()) << name.toStdString();
    return *found;
}

} // namespace

TEST(Clipboard, ChatTableRowsInOrderWithTheirHostsAndLinuxIds)
{
    QStringList names;
    for (const Clipboard::ChatApp& row : Clipboard::chatApps())
        names.append(row.name);
    // List equality compares position by position, so moving a row fails just as adding or
    // dropping one does.
    EXPECT_EQ(names, QStringList({"Slack", "Notion", "WhatsApp", "Discord", "Teams", "Telegram",
                                  "WeCom", "DingTalk", "Signal", "LINE", "KakaoTalk", "Zoom",
                                  "Webex", "Mattermost", "Element", "Spark"}));
    const Clipboard::ChatApp& slack = chatRow("Slack");
    // One row carries the identifiers of both platforms. They are checked by membership, so a
    // further identifier passes, while the host list below is compared whole and a further host
    // fails.
    EXPECT_TRUE(slack.bundleIDs.contains("com.tinyspeck.slackmacgap"));
    EXPECT_TRUE(slack.bundleIDs.contains("com.slack.Slack"));
    EXPECT_EQ(slack.hosts, QStringList({"app.slack.com"}));
    EXPECT_TRUE(chatRow("LINE").hosts.isEmpty());
    EXPECT_TRUE(chatRow("Spark").bundleIDs.contains("com.readdle.SparkDesktop"));
}

TEST(Clipboard, ApplicationSetsHoldBothPlatforms)
{
    EXPECT_TRUE(Clipboard::browsers().contains("com.google.Chrome"));
    EXPECT_TRUE(Clipboard::browsers().contains("firefox-esr"));
    EXPECT_TRUE(Clipboard::terminalApps().contains("com.apple.Terminal"));
    EXPECT_TRUE(Clipboard::terminalApps().contains("org.gnome.Terminal"));
    EXPECT_TRUE(Clipboard::ideApps().contains("code"));
    EXPECT_TRUE(Clipboard::primarySelectionTerminals().contains("XTerm"))
        << "compared as Linux names are, whatever the case of WM_CLASS";
    EXPECT_FALSE(Clipboard::primarySelectionTerminals().contains("xfce4-terminal"));
    // Keeps the smaller set inside the larger: a terminal added to the primary-selection set has
    // to be added to terminalApps() too.
    for (const QString& terminal : Clipboard::primarySelectionTerminals())
        EXPECT_TRUE(Clipboard::terminalApps().contains(terminal)) << terminal.toStdString();
    EXPECT_EQ(Clipboard::larkApps().size(), 4);
    EXPECT_EQ(Clipboard::agentApps().size(), 4);
    // Held in one variable so that begin() and end() come from the same container even if the
    // getter returns by value.
    const auto ai = Clipboard::aiApps();
    EXPECT_TRUE(std::any_of(ai.begin(), ai.end(), [](const Clipboard::AIApp& row) {
        return row.hosts.contains("claude.ai");
    }));
}

TEST(Clipboard, WebDocumentsByGroupWithTheFirstHostMatchDeciding)
{
    struct Case
    {
        QString host;
        QString path;
        bool expected;
    };
    // Hosts differ in how they match: acme.feishu.cn and feishu.cn both count, yet team.coda.io
    // does not although coda.io does. Paths differ too: /x/wiki/spaces counts although wiki is not
    // its first part, while /spaces/x on the same host does not.
    const Case cases[] = {
        {"docs.google.com", "/document/d/1", true},
        {"docs.google.com", "/spreadsheets/d/1", false},
        {"www.docs.google.com", "/document/d/1", false}, // equal only
        {"acme.feishu.cn", "/docx/abc", true},
        {"acme.feishu.cn", "/WIKI/abc", true}, // the path is compared lower-cased
        {"acme.feishu.cn", "/sheets/shtcn1", false},
        {"feishu.cn", "/doc/x", true},
        {"docs.qq.com", "/doc/x", true},
        {"docs.qq.com", "/sheet/x", false},
        {"acme.atlassian.net", "/spaces/x", false},
        {"acme.atlassian.net", "/x/wiki/spaces", true},
        {"coda.io", "/anything", true},
        {"team.coda.io", "/anything", false},
        {"team.notion.site", "/page", true},
        {"mail.google.com", "/mail/u/0/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clipboard::isWebDocument(c.host, c.path), c.expected)
            << c.host.toStdString() << c.path.toStdString();
}

// The second argument is the domain and the first the host under it, so the order matters.
// notslack.com ends in the same letters but has no dot before them.
TEST(Clipboard, HostMatchingIsWholeLabels)
{
    EXPECT_TRUE(hostMatches("slack.com", "slack.com"));
    EXPECT_TRUE(hostMatches("app.slack.com", "slack.com"));
    EXPECT_FALSE(hostMatches("notslack.com", "slack.com"));
    EXPECT_FALSE(hostMatches("slack.com", "app.slack.com"));
}

TEST(Clipboard, WebApplicationForms)
{
    // The dotted form needs both a known browser's prefix and a whole .app. part:
    // com.example.app.x fails on the first, com.google.Chromeapp.x on the second. Its tail may be
    // short, as in abc, but crx_short shows that the crx_ form is stricter; the accepted rows
    // there carry a 32-letter identifier.
    const std::pair<QString, bool> cases[] = {
        {"com.apple.Safari.WebApp.6A1B2C3D-0000", true},
        {"com.google.Chrome.app.fmgjjmmmlfnkbppncabfkddbjimcfncm", true},
        {"com.brave.Browser.app.abc", true},
        {"com.google.Chrome", false},
        {"com.google.Chromeapp.x", false},
        {"com.example.app.x", false},
        {"crx_fmgjjmmmlfnkbppncabfkddbjimcfncm", true},
        {"chrome-fmgjjmmmlfnkbppncabfkddbjimcfncm-Default", true},
        {"msedge-fmgjjmmmlfnkbppncabfkddbjimcfncm-Profile_1", true},
        {"chrome-remote-desktop", false},
        {"crx_short", false},
    };
    for (const auto& [bundleId, expected] : cases)
        EXPECT_EQ(isWebAppBundle(bundleId), expected) << bundleId.toStdString();
}
