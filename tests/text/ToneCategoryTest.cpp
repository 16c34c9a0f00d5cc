/*
 * Checks how an application id, a page address, a chat name or the focused element leads to a tone
 * category, and how installed applications are listed and named. The plain tests pass ids and
 * addresses straight in. FocusedTarget runs against a simulated workspace and accessibility tree,
 * where focusOn grants trust and builds the focused element before the category is asked for.
 * InstalledApps simulates the installed applications and switches the interface language.
 */
#include "text/ToneCategory.h"

#include "platform/MemoryDefaults.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "tests/support/ScriptedDesktop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quillon;
using platform::RunningApplication;

namespace {

// Returns an optional so that table rows can hold either an address or std::nullopt.
std::optional<QUrl> address(const char* text)
{
    return QUrl(QString::fromUtf8(text));
}

} // namespace

TEST(ToneCategory, RawValuesRoundTrip)
{
    for (const auto category : ToneCategory::kAllCases)
        EXPECT_EQ(ToneCategory::fromRawValue(ToneCategory(category).rawValue()),
                  ToneCategory(category));
    // Raw values are matched with their letter case; the capital P is enough to refuse this one.
    EXPECT_FALSE(ToneCategory::fromRawValue("Personal"));
}

// The decision for the Linux ids that stand beside the tables' own entries.
TEST(ToneCategory, LinuxApplicationsAreClassified)
{
    // Each row holds the id, the page address and the expected category. The two firefox-esr rows
    // differ only in the address: Gmail's page gives email, while no address gives other.
    const std::tuple<QString, std::optional<QUrl>, ToneCategory> cases[] = {
        {"org.gnome.Terminal", std::nullopt, ToneCategory::agent},
        {"org.kde.konsole", std::nullopt, ToneCategory::agent},
        {"code", std::nullopt, ToneCategory::agent},
        {"jetbrains-idea", std::nullopt, ToneCategory::agent},
        {"slack", std::nullopt, ToneCategory::work},
        {"org.telegram.desktop", std::nullopt, ToneCategory::personal},
        {"wechat", std::nullopt, ToneCategory::personal},
        {"org.mozilla.Thunderbird", std::nullopt, ToneCategory::email},
        {"org.gnome.Evolution", std::nullopt, ToneCategory::email},
        {"firefox-esr", address("https://mail.google.com/mail/u/0/"), ToneCategory::email},
        {"firefox-esr", std::nullopt, ToneCategory::other},
        {"crx_fmgjjmmmlfnkbppncabfkddbjimcfncm", address("https://app.slack.com/client/T1"),
         ToneCategory::work},
        {"vim", std::nullopt, ToneCategory::other},
        {"org.gnome.TextEditor", std::nullopt, ToneCategory::other},
    };
    for (const auto& [bundleId, url, expected] : cases)
        EXPECT_EQ(ToneCategory::forTarget(bundleId, url), expected) << bundleId.toStdString();
}

TEST(ToneCategory, WebPagesByHostSuffixAndOrder)
{
    const QString chrome = "com.google.Chrome";
    // A subdomain of a listed host matches; a look-alike does not.
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://eu.app.slack.com/client/T1")),
              ToneCategory::work);
    // This host ends in the letters "app.slack.com" but not after a dot, so a bare suffix
    // comparison would wrongly accept it. The eu. host above has the dot.
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://notapp.slack.com/client/T1")),
              ToneCategory::other);
    // QUrl lower-cases the host itself, so this row passes whatever the host rule does about
    // letter case.
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://MAIL.GOOGLE.COM/")),
              ToneCategory::email);
    // The document test comes before the chat hosts: Notion's web pages are documents.
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://www.notion.so/page")),
              ToneCategory::other);
    // Under a company's own host the path tells documents from chat.
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://acme.feishu.cn/wiki/x")),
              ToneCategory::other);
    // QUrl leaves the case of a path alone, so the path rule has to ignore it itself.
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://acme.feishu.cn/BITABLE/x")),
              ToneCategory::other);
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://www.messenger.com/t/1")),
              ToneCategory::personal);
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://chat.google.com/room/1")),
              ToneCategory::work);
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("https://chatgpt.com/")),
              ToneCategory::agent);
    // A file address has no host, so no host rule can match.
    EXPECT_EQ(ToneCategory::forTarget(chrome, address("file:///home/me/page.html")),
              ToneCategory::other);
    // An OpenAI browser is a browser: its page decides.
    EXPECT_EQ(ToneCategory::forTarget("com.openai.atlas", std::nullopt), ToneCategory::other);
    EXPECT_EQ(ToneCategory::forTarget("com.openai.atlas", address("https://web.whatsapp.com/")),
              ToneCategory::personal);
    EXPECT_EQ(ToneCategory::forTarget("com.larksuite.larkApp", std::nullopt), ToneCategory::work);
    // The Lark application is not a browser, so the address is not consulted; the document-like
    // path would otherwise matter.
    EXPECT_EQ(ToneCategory::forTarget("com.larksuite.larkApp", address("http://x/doc")),
              ToneCategory::work);
}

TEST(ToneCategory, ChatApplicationNames)
{
    EXPECT_EQ(ToneCategory::forChatApp("Signal"), ToneCategory::personal);
    EXPECT_EQ(ToneCategory::forChatApp("Element"), ToneCategory::work);
    EXPECT_EQ(ToneCategory::forChatApp("Spark"), ToneCategory::email);
    // A known product that is not a chat application gives no category at all, not other.
    EXPECT_FALSE(ToneCategory::forChatApp("Notion"));
    // Names are compared with their letter case: "Slack" is the form that chatAppBundleIDs takes
    // below.
    EXPECT_FALSE(ToneCategory::forChatApp("slack"));
}

// Puts a simulated desktop in place of the real one for each test. The simulators are declared
// before the scopes that refer to them, and m_ownPid before the applications whose pids are
// computed from it. The offsets keep those pids distinct from each other and from the test
// process, which the code treats specially.
class FocusedTarget : public testing::Test
{
protected:
    platform::sim::SimWorkspace m_workspace;
    platform::sim::SimAccessibility m_accessibility;
    platform::ScopedWorkspace m_scopedWorkspace{m_workspace};
    platform::ScopedAccessibility m_scopedAccessibility{m_accessibility};
    const qint64 m_ownPid = QCoreApplication::applicationPid();
    const RunningApplication m_chrome{.bundleId = "com.google.Chrome", .pid = m_ownPid + 10};
    const RunningApplication m_raycast{.bundleId = "com.raycast.macos", .pid = m_ownPid + 20};
    const RunningApplication m_slack{.bundleId = "com.tinyspeck.slackmacgap", .pid = m_ownPid + 30};

    // Tests start without accessibility trust. Slack is not launched: it is only passed in as the
    // front application, so its category comes from that argument and not from a lookup of running
    // applications.
    void SetUp() override
    {
        m_accessibility.setTrusted(false);
        m_workspace.launch(m_chrome);
        m_workspace.launch(m_raycast);
    }
    // A text field in a window of the application with this pid, inside a web page for Chrome.
    void focusOn(qint64 pid)
    {
        using platform::sim::SimNode;
        m_accessibility.setTrusted(true);
        // The node is reused if this pid already has one, so a second call adds another window to
        // the same application.
        SimNode application = m_accessibility.applicationNode(pid);
        if (!application)
            application = m_accessibility.addApplication(pid);
        SimNode container = m_accessibility.addWindow(application, QRectF(0, 0, 800, 600));
        // For Chrome the text field goes under a web area carrying the address, which is what
        // makes a page address available to read. Any other pid gets the field directly in the
        // window.
        if (pid == m_chrome.pid)
            container = m_accessibility.addChild(
                container, "AXWebArea", {{"AXURL", QUrl("https://mail.google.com/mail/u/0/")}});
        m_accessibility.setFocus(m_accessibility.addChild(container, "AXTextField"));
    }
    // Picks the focus reads out of the recorded calls, in call order, so that a test can check
    // both how many there were and which time-out each used.
    std::vector<double> focusReadTimeouts() const
    {
        std::vector<double> timeouts;
        for (const platform::sim::SimAXCall& call : m_accessibility.calls()) {
            if (call.name == "AXFocusedUIElement")
                timeouts.push_back(call.timeout);
        }
        return timeouts;
    }
};

TEST_F(FocusedTarget, NoTargetOrThisProgramGivesNoCategory)
{
    EXPECT_FALSE(ToneCategory::forFocusedTarget(std::nullopt));
    EXPECT_FALSE(
        ToneCategory::forFocusedTarget(RunningApplication{.bundleId = "x", .pid = m_ownPid}));
    // This program's own panel over another application.
    focusOn(m_ownPid);
    // Slack alone would give work. Focus inside this program overrides the front application and
    // gives no category.
    EXPECT_FALSE(ToneCategory::forFocusedTarget(m_slack));
}

TEST_F(FocusedTarget, WithoutTrustTheFrontApplicationDecidesAndNoAddressIsRead)
{
    EXPECT_EQ(ToneCategory::forFocusedTarget(m_chrome), ToneCategory::other);
    EXPECT_EQ(ToneCategory::forFocusedTarget(m_slack), ToneCategory::work);
    // An empty call list proves that the tree was not touched at all without trust. Chrome
    // therefore gives other, since its page is unknown.
    EXPECT_TRUE(m_accessibility.calls().empty());
}

TEST_F(FocusedTarget, ABrowserIsDecidedByItsFocusedPage)
{
    // Without its page Chrome would be other; email can come only from the Gmail address on the
    // web area.
    focusOn(m_chrome.pid);
    EXPECT_EQ(ToneCategory::forFocusedTarget(m_chrome), ToneCategory::email);
    // The target's read and the page address's read, both on the system-wide time-out.
    EXPECT_EQ(focusReadTimeouts(), (std::vector<double>{0.3, 0.3}));
}

TEST_F(FocusedTarget, AFloatingPanelOfAnotherApplicationCountsAsThatApplication)
{
    // Raycast was launched in SetUp, so the focused pid leads to a running application whose id
    // replaces the front one.
    focusOn(m_raycast.pid);
    EXPECT_EQ(ToneCategory::forFocusedTarget(m_chrome), ToneCategory::other);
    // This is the telling line: Slack in front would give work, so other must come from the panel.
    EXPECT_EQ(ToneCategory::forFocusedTarget(m_slack), ToneCategory::other);
}

TEST_F(FocusedTarget, UnusableReadsKeepTheFrontApplication)
{
    // Trust is granted first so that the reads are really tried; otherwise every case would end at
    // the front application for want of trust.
    m_accessibility.setTrusted(true);
    // Nothing focused.
    EXPECT_EQ(ToneCategory::forFocusedTarget(m_slack), ToneCategory::work);
    // An application that does not answer.
    focusOn(m_ownPid + 99);
    m_accessibility.setApplicationLatency(m_ownPid + 99, platform::sim::SimAccessibility::kHangs);
    // The system-wide element has to hang as well, since the focus is asked of it.
    m_accessibility.setLatency(m_accessibility.nodeOf(m_accessibility.systemWide()),
                               platform::sim::SimAccessibility::kHangs);
    EXPECT_EQ(ToneCategory::forFocusedTarget(m_slack), ToneCategory::work);
    // A focused element of no running application.
    m_accessibility.setLatency(m_accessibility.nodeOf(m_accessibility.systemWide()), 0);
    // The system-wide read answers again and yields an element, but its pid was never launched in
    // the workspace, so Slack still decides.
    EXPECT_EQ(ToneCategory::forFocusedTarget(m_slack), ToneCategory::work);
}

// A target with no id still gets a category, other. That differs from no target at all, which
// gives none.
TEST_F(FocusedTarget, ATargetWithoutIdIsOther)
{
    EXPECT_EQ(ToneCategory::forFocusedTarget(RunningApplication{.pid = m_ownPid + 40}),
              ToneCategory::other);
}

// The preferred language is set in SetUp and settings live in memory, so the names below do not
// depend on the machine running the tests.
class InstalledApps : public testing::Test
{
protected:
    platform::sim::SimWorkspace m_workspace;
    platform::ScopedWorkspace m_scoped{m_workspace};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    LocalisationHooks m_localisation;

    void SetUp() override { m_localisation.preferredLanguages = QStringList{"en-US"}; }
};

TEST_F(InstalledApps, EveryGroupIdIsClassifiedInItsOwnCategory)
{
    // Keeps the two sources in step: an id that is offered in a category's list but classified
    // elsewhere would show the user the wrong category. Add new ids to both.
    for (const auto value : ToneCategory::kAllCases) {
        const ToneCategory category(value);
        for (const QStringList& group : ToneCategory::appGroups(category)) {
            for (const QString& bundleId : group)
                EXPECT_EQ(ToneCategory::forTarget(bundleId, std::nullopt), category)
                    << bundleId.toStdString();
        }
    }
    EXPECT_TRUE(ToneCategory::appGroups(ToneCategory::other).empty());
    // Ids and their order must match, as whole lists are compared.
    EXPECT_EQ(ToneCategory::appGroups(ToneCategory::work).front(),
              ToneCategory::chatAppBundleIDs("Slack"));
    // An unknown name gives an empty list.
    EXPECT_TRUE(ToneCategory::chatAppBundleIDs("Skype").isEmpty());
}

TEST_F(InstalledApps, AtMostFourInGroupOrderWithoutTheTrash)
{
    tests::installMacLikeDesktop(m_workspace);
    std::vector<QString> agent;
    for (const auto& app : ToneCategory::forApp(ToneCategory::agent))
        agent.push_back(app.bundleId);
    // One id stands for each group that has an installed application, in group order, and the list
    // stops at four.
    EXPECT_EQ(agent, (std::vector<QString>{"com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92",
                                           "com.openai.chat", "com.jetbrains.intellij.ce"}));
    const auto email = ToneCategory::forApp(ToneCategory::email);
    ASSERT_EQ(email.size(), 1u);
    EXPECT_EQ(email.front(), (ToneCategory::ListedApp{"com.apple.mail", "Mail"}));
    EXPECT_TRUE(ToneCategory::forApp(ToneCategory::other).empty());
    // One per group: a second id of a group already listed is not listed again.
    m_workspace.install("com.microsoft.VSCodeInsiders", "/Applications/Code Insiders.app");
    // Code Insiders shares a group with VS Code. The earlier id of the group still represents it,
    // so the front entry stays the same.
    EXPECT_EQ(ToneCategory::forApp(ToneCategory::agent).front().bundleId, "com.microsoft.VSCode");
}

TEST_F(InstalledApps, ExampleNamesFollowTheInterfaceLanguage)
{
    // Only the last work name depends on the interface language here; after the switch to Chinese
    // the email names remain in Latin script.
    EXPECT_EQ(ToneCategory::workChatApps(ToneCategory::work).last(), "Lark");
    setUILanguage("zh-Hans");
    EXPECT_EQ(ToneCategory::workChatApps(ToneCategory::work).last(), "飞书");
    EXPECT_EQ(ToneCategory::workChatApps(ToneCategory::email), QStringList({"Gmail", "Outlook"}));
    EXPECT_TRUE(ToneCategory::workChatApps(ToneCategory::other).isEmpty());
}

TEST_F(InstalledApps, DisplayNamesPreferTheInterfaceLanguage)
{
    setUILanguage("zh-Hans");
    const QString location = "/Applications/WeChat.app";
    platform::ApplicationNames names{.fileDisplayName = " \u200EWeChat.app", .readable = true};
    // zh-Hans must pick zh_CN and not zh_TW, although neither name contains the script. The
    // differing names below show which table was used.
    names.localizations = {"en", "zh_CN", "zh_TW"};
    names.infoPlistStrings["zh_CN"] = {{"CFBundleName", "微信"}};
    names.infoPlistStrings["zh_TW"] = {{"CFBundleName", "微信（繁）"}};
    m_workspace.install("com.tencent.xinWeChat", location, names);
    EXPECT_EQ(ToneCategory::displayName(location), "微信");

    // The single table of localised names comes first; a display name wins over the name.
    names.localizedTable = QMap<QString, QVariantMap>{
        {"zh-Hans", {{"CFBundleDisplayName", " 微信 Mac "}, {"CFBundleName", "x"}}}};
    // Installing again under the same id and location gives the workspace the changed names.
    m_workspace.install("com.tencent.xinWeChat", location, names);
    EXPECT_EQ(ToneCategory::displayName(location), "微信 Mac");

    // No table in the interface language: the file name, ".app" and direction marks dropped.
    setUILanguage("ja");
    EXPECT_EQ(ToneCategory::displayName(location), "WeChat");
    // For an unreadable bundle only ".app" is removed: the leading space and the U+200E mark stay.
    // The readable case above drops both and gives plain "WeChat".
    names.readable = false;
    m_workspace.install("com.tencent.xinWeChat", location, names);
    EXPECT_EQ(ToneCategory::displayName(location), " \u200EWeChat");
}

TEST(ToneCategory, MatchingLocalizationKeepsTheLanguageAndScript)
{
    const QStringList bundle = {"en", "de", "zh_CN", "zh-Hant", "pt_PT", "pt_BR"};
    // Underscores and hyphens are treated alike, and a region implies a script: CN stands for Hans
    // and TW for Hant.
    EXPECT_EQ(ToneCategory::matchingLocalization(bundle, "zh-Hans"), "zh_CN");
    EXPECT_EQ(ToneCategory::matchingLocalization(bundle, "zh-Hant"), "zh-Hant");
    EXPECT_EQ(ToneCategory::matchingLocalization(bundle, "de"), "de");
    // pt_PT comes earlier in the list, so the region must be compared and not just the language.
    EXPECT_EQ(ToneCategory::matchingLocalization(bundle, "pt-BR"), "pt_BR");
    // There is no fallback to English or to the first entry; the caller gets nothing and can use
    // the file name.
    EXPECT_FALSE(ToneCategory::matchingLocalization(bundle, "ja"));
    // The same language in the other script is refused rather than shown.
    EXPECT_FALSE(ToneCategory::matchingLocalization({"zh_TW"}, "zh-Hans"));
    EXPECT_FALSE(ToneCategory::matchingLocalization({}, "en"));
}

TEST(ToneCategory, BundleNameRules)
{
    EXPECT_FALSE(ToneCategory::bundleName(std::nullopt));
    EXPECT_EQ(ToneCategory::bundleName(QVariantMap{{"CFBundleName", "Mail"}}), "Mail");
    // A display name that is not text gives nothing, not the plain name.
    EXPECT_FALSE(ToneCategory::bundleName(
        QVariantMap{{"CFBundleDisplayName", 3}, {"CFBundleName", "Mail"}}));
    // U+202A is an invisible direction mark. Once it and the spaces are dropped the name is empty,
    // which counts as no name.
    EXPECT_FALSE(ToneCategory::bundleName(QVariantMap{{"CFBundleName", " \u202A "}}));
}
