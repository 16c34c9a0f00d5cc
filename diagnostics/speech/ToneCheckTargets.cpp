// The tone check's cases of the category decision and of the applications the style page lists.

#include "diagnostics/speech/ToneCheckGroups.h"

#include "text/ToneCategory.h"

#include <algorithm>

namespace quillon::diagnostics::tonecheck {

namespace {

// One target to classify: an application, the address open in it where there is one, and the
// category that must come out.
struct TargetCase
{
    QString label;
    QString bundleId;
    QString address; // empty: none
    ToneCategory expected;
};

// Empty text gives none, which is how the table says that no address could be read. Strict parsing
// also turns a malformed address into none, so a typing error in a row would test the application
// without an address.
std::optional<QUrl> parsedAddress(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The rows check that application and address decide together. The same browser id gives email
// with a mail address, agent with an assistant's page, and other with an unrelated page or no
// address at all. The web applications a browser installs have ids of their own and are judged by
// their address in the same way.
std::vector<TargetCase> targetCases()
{
    using C = ToneCategory;
    std::vector<TargetCase> cases = {
        {"微信 → 个人消息", "com.tencent.xinWeChat", "", C::personal},
        {"WhatsApp → 个人消息", "net.whatsapp.WhatsApp", "", C::personal},
        {"Slack → 工作消息", "com.tinyspeck.slackmacgap", "", C::work},
        {"飞书聊天框 → 工作消息", "com.larksuite.larkApp", "file:///x/messenger-chat/index.html",
         C::work},
        {"飞书云文档 → 其他", "com.larksuite.larkApp", "https://acme.feishu.cn/docx/abc", C::other},
        {"邮件 → 邮件", "com.apple.mail", "", C::email},
        {"Outlook → 邮件", "com.microsoft.Outlook", "", C::email},
        {"Spark → 邮件", "com.readdle.SparkDesktop", "", C::email},
        {"网页版 Gmail → 邮件", "com.google.Chrome", "https://mail.google.com/mail/u/0/#inbox",
         C::email},
        {"网页版 Slack → 工作消息", "com.apple.Safari", "https://app.slack.com/client/T1", C::work},
        {"网页版 WhatsApp → 个人消息", "com.apple.Safari", "https://web.whatsapp.com/",
         C::personal},
        {"网页版 Claude → AI 和编程", "com.google.Chrome", "https://claude.ai/new", C::agent},
        {"Google 文档 → 其他", "com.google.Chrome", "https://docs.google.com/document/d/1",
         C::other},
        {"别的网页 → 其他", "com.google.Chrome", "https://www.bbc.com/", C::other},
        {"读不到网址的浏览器 → 其他", "com.google.Chrome", "", C::other},
        {"终端 → AI 和编程", "com.apple.Terminal", "", C::agent},
        {"Cursor → AI 和编程", "com.todesktop.230313mzl4w4u92", "", C::agent},
        {"ChatGPT 桌面版 → AI 和编程", "com.openai.chat", "", C::agent},
        {"Claude 桌面版 → AI 和编程", ToneTarget::claudeDesktop(), "", C::agent},
        {"JetBrains → AI 和编程", "com.jetbrains.intellij", "", C::agent},
        {"Notion → 其他", "notion.id", "", C::other},
        {"备忘录 → 其他", "com.apple.Notes", "", C::other},
        {"Chrome 装的网页 App（Gmail）→ 邮件",
         "com.google.Chrome.app.fmgjjmmmlfnkbppncabfkddbjimcfncm",
         "https://mail.google.com/mail/u/0/", C::email},
        {"Safari 的网页 App（Slack）→ 工作消息",
         "com.apple.Safari.WebApp.6A1B2C3D-0000-1111-2222-333344445555",
         "https://app.slack.com/client/T1", C::work},
        {"读不到网址的网页 App → 其他", "com.google.Chrome.app.abc", "", C::other},
        {"Raycast 的浮窗 → 其他（不算后面那个 App）", "com.raycast.macos", "", C::other},
    };
    // Four document paths on one host, all expected as other. The chat row in the list below uses
    // the same host and expects work, so the path has to decide and the host alone is not enough.
    for (const QString path :
         {"/sheets/shtcn1", "/base/bascn1", "/slides/sldcn1", "/minutes/obcn1"})
        cases.push_back({"飞书网页版 " + path + " → 其他", "com.google.Chrome",
                         "https://acme.feishu.cn" + path, C::other});
    // A second list, so that these rows come after the four generated ones; the order here is the
    // order in which the results are printed.
    const std::vector<TargetCase> rest = {
        {"Lark 网页版表格 → 其他", "com.google.Chrome", "https://acme.larkoffice.com/sheets/shtcn1",
         C::other},
        {"飞书网页版聊天 → 工作消息", "com.google.Chrome", "https://acme.feishu.cn/next/messenger",
         C::work},
        {"Slack 的 canvas → 其他", "com.apple.Safari", "https://app.slack.com/docs/T1/F1",
         C::other},
        {"网页版 Slack 的频道 → 工作消息", "com.apple.Safari", "https://app.slack.com/client/T1/C1",
         C::work},
        {"聚焦搜索 → 其他", "com.apple.Spotlight", "", C::other},
    };
    cases.insert(cases.end(), rest.begin(), rest.end());
    return cases;
}

// The categories with applications to list, in the check's order.
constexpr ToneCategory::Value kListedCategories[] = {ToneCategory::personal, ToneCategory::work,
                                                     ToneCategory::email, ToneCategory::agent};

// Gives the ids that appear in the category's groups but are classified elsewhere, joined by
// spaces. An empty string therefore means success, and a failure names the strays itself.
QString misclassified(ToneCategory category)
{
    QStringList strays;
    for (const QStringList& group : ToneCategory::appGroups(category)) {
        for (const QString& bundleId : group) {
            // Classified without an address, so the application id alone has to lead back to the
            // category that lists it.
            if (ToneCategory::forTarget(bundleId, std::nullopt) != category)
                strays.append(bundleId);
        }
    }
    return strays.join(u' ');
}

// At most four, each from a group of the category, in group order, and example names besides.
bool listsInGroupOrder(ToneCategory category, const std::vector<ToneCategory::ListedApp>& listed)
{
    // The work chat names are part of the condition for each category, not just for work. With
    // those present an empty list passes, as the loop below finds nothing to reject, so a machine
    // with none of the applications does not fail here.
    if (listed.size() > 4 || ToneCategory::workChatApps(category).isEmpty())
        return false;
    const std::vector<QStringList> groups = ToneCategory::appGroups(category);
    // Starts below the first index, so that an application from group 0 is accepted.
    int previous = -1;
    for (const ToneCategory::ListedApp& app : listed) {
        // The first group holding the id counts, should an id stand in more than one.
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const QStringList& ids) {
            return ids.contains(app.bundleId);
        });
        const int position = int(group - groups.begin());
        // An id in no group gets the position groups.size(), which is higher than any real one and
        // would pass the order test, so it has to be caught separately. The comparison is strict:
        // positions 0, 2, 3 pass, while 0, 2, 2 fails because two applications come from one
        // group, and 2, 0 fails because the order is reversed.
        if (group == groups.end() || position <= previous)
            return false;
        previous = position;
    }
    return true;
}

} // namespace

// Outcomes are compared as text, so yes and no have to be spelled the same way in every group; the
// text cases use this function too.
QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::vector<ToneCheckOutcome> categoryDecisions()
{
    std::vector<ToneCheckOutcome> outcomes;
    for (const TargetCase& c : targetCases()) {
        // Both sides go through rawValue(), so a failure prints the two category names.
        const ToneCategory result = ToneCategory::forTarget(c.bundleId, parsedAddress(c.address));
        outcomes.push_back({c.label, result.rawValue(), c.expected.rawValue()});
    }
    return outcomes;
}

std::vector<ToneCheckOutcome> applicationLists()
{
    std::vector<ToneCheckOutcome> outcomes;
    // Two outcomes per category: the fixed groups against the classifier, then the list that
    // forApp gives on this machine.
    for (const ToneCategory::Value value : kListedCategories) {
        const ToneCategory category(value);
        const QString r = category.rawValue();
        // The expected value is a null QString. Qt treats null and empty strings as equal, so an
        // empty list of strays passes.
        outcomes.push_back(
            {r + QStringLiteral("：列的 App 都分在这一类"), misclassified(category), QString()});
        // What comes back may differ between machines, so the names go into the label for the
        // reader and only their number and order are judged.
        const std::vector<ToneCategory::ListedApp> listed = ToneCategory::forApp(category);
        QStringList names;
        for (const ToneCategory::ListedApp& app : listed)
            names.append(app.displayName);
        outcomes.push_back(
            {r + QStringLiteral("：装了的按顺序、最多 4 个 → ") + names.join(QStringLiteral(", ")),
             yesNo(listsInGroupOrder(category, listed)), QStringLiteral("true")});
    }
    return outcomes;
}

std::vector<ToneCheckOutcome> systemApplications()
{
    // Each kind the desktop has of its own must be listed in its category: all three on the
    // simulated desktop as on macOS, whatever the desktop files say on Linux.
    const platform::SystemApplications system = platform::workspace().systemApplications();
    // An empty list for the category is the failure looked for; which applications are in it does
    // not matter here.
    const auto lists = [](ToneCategory::Value category) {
        return !ToneCategory::forApp(category).empty();
    };
    // Each line reads as "if the desktop has one, its category lists something". With mail alone,
    // the messaging and terminal lines hold by themselves and only the email list has to have an
    // entry. The three are joined into one outcome, so a failure does not tell which kind was
    // missing.
    const bool listed = (!system.messaging || lists(ToneCategory::personal)) &&
                        (!system.mail || lists(ToneCategory::email)) &&
                        (!system.terminal || lists(ToneCategory::agent));
    return {{QStringLiteral("信息、邮件、终端是系统自带的：这三类总有 App 可列"), yesNo(listed),
             QStringLiteral("true")}};
}

} // namespace quillon::diagnostics::tonecheck
