/*
 * Turns the scrambled application and host lists into lookup tables, and tests web hosts, pages
 * and application ids. Each accessor builds its table in a function-local static on the first
 * call, so later calls return a reference to the same constant object. The chat and AI tables are
 * joined by row name from identifiers, hosts and, for chat, Linux ids, and then given their file
 * limits. The document check pairs each listed host with a rule found by the name of its group, so
 * the row names are the keys that hold the tables together.
 */
#include "paste/Clipboard.h"

#include "core/Text.h"
#include "paste/ScrambledPasteLists.h"
#include "services/Unscramble.h"

#include <algorithm>
#include <map>

namespace quillon {

namespace {

using namespace quillon::scrambled;
using platform::ApplicationIdSet;

// The rows of a table by name, each row's entries unscrambled.
std::map<QString, QStringList> rowsByName(ScrambledTable table)
{
    std::map<QString, QStringList> rows;
    // Rows that share a name are appended to one entry instead of replacing each other: [a]
    // followed by [b] gives [a, b].
    for (const ScrambledRow& row : table)
        rows[QString::fromUtf8(row.name.data(), qsizetype(row.name.size()))] +=
            unscrambleStrings(row.entries);
    return rows;
}

// The Linux ids go in as the second constructor argument, apart from those of the other platform;
// swapping the two would file ids under the wrong platform.
ApplicationIdSet setWithCompanion(ScrambledList stored, ScrambledList linuxCompanion)
{
    return ApplicationIdSet(unscrambleStringSet(stored), unscrambleStringSet(linuxCompanion));
}

QString rowName(const ScrambledRow& row)
{
    return QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
}

// The table's rows in the order of the identifier table, with hosts and Linux ids joined by name.
template<typename Row>
std::vector<Row> tableRows(ScrambledTable bundleIDs, ScrambledTable hosts,
                           ScrambledTable linuxBundleIDs)
{
    const auto hostsByName = rowsByName(hosts);
    const auto linuxByName = rowsByName(linuxBundleIDs);
    std::vector<Row> rows;
    // Finds the row of this name or appends a new one, so a repeated name extends its row and the
    // first appearance sets the order. The reference points into the vector and may dangle after
    // the next append, so use it within the same statement.
    auto rowFor = [&rows](const QString& name) -> Row& {
        auto found = std::find_if(rows.begin(), rows.end(),
                                  [&name](const Row& row) { return row.name == name; });
        if (found != rows.end())
            return *found;
        rows.push_back(Row{.name = name});
        return rows.back();
    };
    for (const ScrambledRow& stored : bundleIDs)
        rowFor(rowName(stored))
            .bundleIDs.unite(ApplicationIdSet(unscrambleStringSet(stored.entries)));
    // A name with hosts but no identifiers gets its row here, behind the identifier rows. The
    // hosts themselves are filled in below.
    for (const ScrambledRow& stored : hosts)
        rowFor(rowName(stored));
    // Only rows made above are filled, so a name found in the Linux table alone adds none. With
    // identifiers for A and B, hosts for B and C, and Linux ids for A and D, the rows are A, B, C.
    for (Row& row : rows) {
        if (const auto found = hostsByName.find(row.name); found != hostsByName.end())
            row.hosts = found->second;
        if (const auto found = linuxByName.find(row.name); found != linuxByName.end())
            row.bundleIDs.unite(
                ApplicationIdSet({}, QSet<QString>(found->second.cbegin(), found->second.cend())));
    }
    return rows;
}

// equal takes the listed host alone; suffix also takes its subdomains, through hostMatches.
enum class HostTest { equal, suffix };
enum class PathTest { beginsWithAny, containsAny, any };

// Markers are compared with a lower-cased path, so they must be written in lower case. They are
// not read when the path test is any.
struct DocumentRule
{
    HostTest host;
    PathTest path;
    QStringList markers;
};

// The rule of each group of the document list, by its row name there.
const std::map<QString, DocumentRule>& documentRules()
{
    // The keys are looked up as whole strings and never parsed, so each must equal its row name in
    // the document list character for character. Changing the wording of a key does not change its
    // rule.
    static const std::map<QString, DocumentRule> rules = {
        {QStringLiteral("equal, path begins with /document/"),
         {HostTest::equal, PathTest::beginsWithAny, {QStringLiteral("/document/")}}},
        {QStringLiteral("suffix, path begins with /docx/ /wiki/ /docs/ /doc/"),
         {HostTest::suffix,
          PathTest::beginsWithAny,
          {QStringLiteral("/docx/"), QStringLiteral("/wiki/"), QStringLiteral("/docs/"),
           QStringLiteral("/doc/")}}},
        {QStringLiteral("equal, path begins with /doc/"),
         {HostTest::equal, PathTest::beginsWithAny, {QStringLiteral("/doc/")}}},
        {QStringLiteral("suffix, path contains /wiki/"),
         {HostTest::suffix, PathTest::containsAny, {QStringLiteral("/wiki/")}}},
        {QStringLiteral("equal, any path"), {HostTest::equal, PathTest::any, {}}},
        {QStringLiteral("suffix, any path"), {HostTest::suffix, PathTest::any, {}}},
    };
    return rules;
}

struct DocumentHost
{
    QString host;
    // Points into the constant static map of documentRules, whose entries never move.
    const DocumentRule* rule;
};

const std::vector<DocumentHost>& documentHosts()
{
    static const std::vector<DocumentHost> hosts = [] {
        std::vector<DocumentHost> entries;
        for (const ScrambledRow& row : Clipboard_webDocuments) {
            const auto rule = documentRules().find(rowName(row));
            // A group without a rule would match nothing sensible; the unit tests pin the names.
            if (rule == documentRules().end())
                continue;
            for (const QString& host : unscrambleStrings(row.entries))
                entries.push_back({host, &rule->second});
        }
        return entries;
    }();
    return hosts;
}

// The slashes at both ends of a marker count: with "/docx/", the path "/docx/abc" passes
// beginsWithAny, while "/docx" and "/docxabc" do not.
bool pathPasses(const DocumentRule& rule, const QString& path)
{
    switch (rule.path) {
    case PathTest::beginsWithAny:
        return std::any_of(rule.markers.cbegin(), rule.markers.cend(),
                           [&path](const QString& marker) { return path.startsWith(marker); });
    case PathTest::containsAny:
        return std::any_of(rule.markers.cbegin(), rule.markers.cend(),
                           [&path](const QString& marker) { return path.contains(marker); });
    case PathTest::any:
        break;
    }
    return true;
}

// Chromium's application windows on Linux: the window class "crx_<key>" and the desktop files
// "<browser>-<key>-<profile>" that the browsers write for installed web applications.
bool isLinuxWebApp(const QString& bundleId)
{
    // The key is exactly 32 letters from a to p, so "crx_" with 31 letters fails. The second form
    // also needs a profile of at least one letter, digit or underscore.
    static const text::Regex form(QStringLiteral(
        "^(crx_[a-p]{32}|(chrome|chromium|brave|msedge|vivaldi)-[a-p]{32}-[A-Za-z0-9_]+)$"));
    return form.contains(bundleId);
}

struct ChatLimits
{
    int maxFiles;
    double maxVideoMB;
};

// How many files and how large a video each chat application takes in one message.
const std::map<QString, ChatLimits>& chatLimits()
{
    // The keys must match the row names of the chat table; a name without such a row has no
    // effect.
    static const std::map<QString, ChatLimits> limits = {
        {QStringLiteral("Slack"), {10, 1000}},    {QStringLiteral("Notion"), {20, 5}},
        {QStringLiteral("WhatsApp"), {30, 16}},   {QStringLiteral("Discord"), {10, 10}},
        {QStringLiteral("Teams"), {10, 250}},     {QStringLiteral("Telegram"), {10, 2000}},
        {QStringLiteral("WeCom"), {9, 200}},      {QStringLiteral("DingTalk"), {9, 200}},
        {QStringLiteral("Signal"), {30, 100}},    {QStringLiteral("LINE"), {20, 200}},
        {QStringLiteral("KakaoTalk"), {30, 300}}, {QStringLiteral("Zoom"), {10, 500}},
        {QStringLiteral("Webex"), {10, 100}},     {QStringLiteral("Mattermost"), {10, 50}},
        {QStringLiteral("Element"), {10, 50}},    {QStringLiteral("Spark"), {20, 20}},
    };
    return limits;
}

// How many files each AI chat takes; the ones not named take the common limit.
constexpr int kAIMaxFiles = 10;
const std::map<QString, int>& aiFileLimits()
{
    static const std::map<QString, int> limits = {{QStringLiteral("Claude"), 20},
                                                  {QStringLiteral("DeepSeek"), 50},
                                                  {QStringLiteral("Kimi"), 50}};
    return limits;
}

} // namespace

const std::vector<Clipboard::ChatApp>& Clipboard::chatApps()
{
    static const auto rows = [] {
        auto rows = tableRows<ChatApp>(Clipboard_chatApps_bundleIDs, Clipboard_chatApps_hosts,
                                       Clipboard_chatApps_bundleIDs_linux);
        for (ChatApp& row : rows) {
            // A row without limits keeps the struct's defaults of 0 files and 0 MB, unlike the AI
            // rows, which fall back to a common number.
            if (const auto found = chatLimits().find(row.name); found != chatLimits().end()) {
                row.maxFiles = found->second.maxFiles;
                row.maxVideoMB = found->second.maxVideoMB;
            }
        }
        return rows;
    }();
    return rows;
}

const std::vector<Clipboard::AIApp>& Clipboard::aiApps()
{
    static const auto rows = [] {
        auto rows =
            tableRows<AIApp>(Clipboard_aiApps_bundleIDs, Clipboard_aiApps_hosts, ScrambledTable{});
        for (AIApp& row : rows) {
            // Claude gets 20, Kimi 50, and a name missing from the map 10.
            const auto found = aiFileLimits().find(row.name);
            row.maxFiles = found != aiFileLimits().end() ? found->second : kAIMaxFiles;
        }
        // The chat pane of a code editor, known by its focus key alone.
        rows.push_back(AIApp{.name = QStringLiteral("IDE"),
                             .hosts = {QStringLiteral("ide-chat.local")},
                             .maxFiles = kAIMaxFiles});
        return rows;
    }();
    return rows;
}

const ApplicationIdSet& Clipboard::richApps()
{
    static const ApplicationIdSet set(unscrambleStringSet(Clipboard_richApps));
    return set;
}

const QStringList& Clipboard::codeEditors()
{
    // Since an entry may be a prefix, a caller has to compare against the entries one by one; an
    // exact lookup would miss the prefixes.
    static const QStringList list =
        unscrambleStrings(Clipboard_codeEditors) + unscrambleStrings(Clipboard_codeEditors_linux);
    return list;
}

const QString& Clipboard::developerToolsCategory()
{
    // value(0) gives an empty string when the list has no entries, where plain indexing would be
    // out of range.
    static const QString category = unscrambleStrings(Clipboard_developerToolsCategory).value(0);
    return category;
}

const ApplicationIdSet& Clipboard::agentApps()
{
    static const ApplicationIdSet set(unscrambleStringSet(Clipboard_agentApps));
    return set;
}

const ApplicationIdSet& Clipboard::terminalApps()
{
    static const ApplicationIdSet set =
        setWithCompanion(Clipboard_terminalApps, Clipboard_terminalApps_linux);
    return set;
}

const ApplicationIdSet& Clipboard::primarySelectionTerminals()
{
    // The first set is empty because these ids exist on the Linux side only.
    static const ApplicationIdSet set({},
                                      unscrambleStringSet(Clipboard_primarySelectionTerminals_linux));
    return set;
}

const ApplicationIdSet& Clipboard::ideApps()
{
    static const ApplicationIdSet set =
        setWithCompanion(Clipboard_ideApps, Clipboard_ideApps_linux);
    return set;
}

const ApplicationIdSet& Clipboard::browsers()
{
    static const ApplicationIdSet set =
        setWithCompanion(Clipboard_browsers, Clipboard_browsers_linux);
    return set;
}

const ApplicationIdSet& Clipboard::larkApps()
{
    static const ApplicationIdSet set(unscrambleStringSet(Clipboard_larkApps));
    return set;
}

bool Clipboard::isWebDocument(const QString& host, const QString& path)
{
    // Only the path is folded here, so "/Wiki/Home" meets the marker "/wiki/". The host is
    // compared as given and must arrive in lower case.
    const QString lowerPath = path.toLower();
    for (const DocumentHost& entry : documentHosts()) {
        const bool hostPasses = entry.rule->host == HostTest::equal ? host == entry.host
                                                                    : hostMatches(host, entry.host);
        // The first entry whose host passes decides alone: if its path test fails, the answer is
        // false even when a later entry would accept the page. The order of the document list
        // therefore matters for a host that fits several entries.
        if (hostPasses)
            return pathPasses(*entry.rule, lowerPath);
    }
    return false;
}

bool hostMatches(const QString& host, const QString& listed)
{
    // The character before the suffix must be a dot. For the listed host "abc", "x.abc" has it at
    // index 5 - 3 - 1 = 1 and matches, while "xabc" has "x" at index 0 and does not. The size test
    // comes first to keep that index from going negative.
    return host == listed || (host.size() > listed.size() && host.endsWith(listed) &&
                              host.at(host.size() - listed.size() - 1) == u'.');
}

bool isWebAppBundle(const QString& bundleId)
{
    if (bundleId.startsWith(QStringLiteral("com.apple.Safari.WebApp.")))
        return true;
    const Clipboard::ApplicationIdSet& browsers = Clipboard::browsers();
    // The dots around "app" are part of the test: for a browser id b, "b.app.key" passes and
    // "b.apple" does not.
    const bool chromiumForm = std::any_of(browsers.begin(), browsers.end(), [&](const QString& b) {
        return bundleId.startsWith(b + QStringLiteral(".app."));
    });
    return chromiumForm || isLinuxWebApp(bundleId);
}

} // namespace quillon
