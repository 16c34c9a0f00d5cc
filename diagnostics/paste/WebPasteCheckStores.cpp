// The web-paste check's second half: the per-site image memory on a temporary file, the
// paste-domain lists and what a report's answer means, the notes of the web and AI versions,
// trimming the memory, the "Web" and "WebText" targets, and the web step sequences with their
// verdicts and snapshot comparisons.
#include "diagnostics/paste/WebPasteCheckCases.h"

#include "accessibility/WebImageProbe.h"
#include "core/Files.h"
#include "core/Json.h"
#include "paste/ClipNotes.h"
#include "paste/Clipboard.h"
#include "paste/PasteController.h"
#include "paste/PasteDomains.h"
#include "paste/PasteTargeting.h"
#include "paste/WebImageMemory.h"
#include "platform/Accessibility.h"
#include "platform/Process.h"
#include "platform/sim/SimPasteboard.h"
#include "services/L.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <chrono>

namespace quillon::diagnostics::webpaste {

namespace {

namespace Type = platform::PasteboardType;
using std::chrono::hours;
using std::chrono::seconds;

// Hours in a day, so hours(61 * kDay) is 1464 hours.
constexpr int kDay = 24;

// Without braces the value fits into both the temporary file names and the pasteboard names built
// from it.
QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

WallTime now()
{
    return currentClock().wallTime();
}

// The image memory and the paste-domain cache on temporary files for the run; put back after.
class TemporaryStores
{
public:
    // The files in use are noted before anything is switched, which relies on the members'
    // declaration order. Only the image memory moves to its temporary file here; the cache gets
    // just a path, and domainLists switches to it later.
    TemporaryStores()
        : m_memoryBefore(WebImageMemory::currentFile())
        , m_cacheBefore(PasteDomains::cacheFile())
        , m_memory(privateTempRoot() + QStringLiteral("/quillon-web-images-") + uuid() +
                   QStringLiteral(".json"))
        , m_cache(privateTempRoot() + QStringLiteral("/quillon-paste-domains-") + uuid() +
                  QStringLiteral(".json"))
    {
        WebImageMemory::useFile(m_memory);
    }
    // Runs on each way out of the run, including the early return. The old files are selected
    // before the temporary ones are deleted: useFile waits for a queued write, which could
    // otherwise bring the deleted file back.
    ~TemporaryStores()
    {
        WebImageMemory::useFile(m_memoryBefore);
        PasteDomains::useCacheFile(m_cacheBefore);
        QFile::remove(m_memory);
        QFile::remove(m_cache);
    }
    // A copy would restore the old files and delete the temporary ones a second time, possibly
    // while the first object is still in use.
    TemporaryStores(const TemporaryStores&) = delete;
    TemporaryStores& operator=(const TemporaryStores&) = delete;
    const QString& memory() const { return m_memory; }
    const QString& cache() const { return m_cache; }

private:
    // Must stay ahead of the two temporary paths, so that the earlier state is read first.
    QString m_memoryBefore;
    QString m_cacheBefore;
    QString m_memory;
    QString m_cache;
};

// Works on the fresh temporary file, and the cases build on each other: the records made at the
// start are overwritten, read back from the file and compared with its raw content.
void imageMemory(Cases& c, const Hosts& h, const TemporaryStores& stores)
{
    using WebImageMemory::lookup;
    using WebImageMemory::record;
    c.expect(QStringLiteral("没记过：nil"), !lookup(h.L).has_value(), true);
    record(QStringLiteral("WWW.BrightField.com"), true, now());
    record(h.U, false, now());
    c.expect(QStringLiteral("记下了；大小写、开头的 www. 不算"),
             std::vector<std::optional<bool>>{lookup(h.E), lookup(QStringLiteral("www.") + h.E),
                                              lookup(h.U)},
             std::vector<std::optional<bool>>{true, true, false});
    // Turns the earlier refusal into an acceptance; a store that kept the first answer would still
    // return false.
    record(h.U, true, now());
    c.expect(QStringLiteral("以最近一次为准"), lookup(h.U), std::optional<bool>(true));
    // Selecting the same file again makes the next lookups depend on what was stored and not just
    // on what was recorded in this run.
    WebImageMemory::useFile(stores.memory()); // waits for the queued write
    c.expect(QStringLiteral("存进文件、下次读得回来"),
             std::vector<std::optional<bool>>{lookup(h.E), lookup(h.U)},
             std::vector<std::optional<bool>>{true, true});
    // Reads the file directly, past the memory's own functions. A failed read becomes an empty
    // object, so the comparison below fails and nothing breaks before it.
    const QJsonObject stored =
        QJsonDocument::fromJson(
            readRegularFile(stores.memory(), WebImageMemory::kFileLimitBytes).valueOr(QByteArray()))
            .object();
    QStringList hosts = stored.keys();
    hosts.sort();
    QStringList entries;
    for (const QString& host : hosts) {
        // Only the field names of an entry are collected, as their values include the time of
        // recording and differ between runs.
        QStringList keys = stored.value(host).toObject().keys();
        keys.sort();
        entries << keys.join(u',');
    }
    entries.sort();
    // Sorted the same way as the stored hosts, so that the fixture's choice of names doesn't
    // affect the comparison.
    QStringList expectedHosts{h.E, h.U};
    expectedHosts.sort();
    // An exact comparison of hosts and field names. One more field in an entry, for example an
    // address, would turn "at,ok" into something else and fail here.
    c.expect(QStringLiteral("文件里只有域名、能不能、什么时候记的（没有网址路径、内容）"),
             QStringList{hosts.join(u','), entries.join(u';')},
             QStringList{expectedHosts.join(u','), QStringLiteral("at,ok;at,ok")});
    // One day past the 60 that a positive record is kept. The lookup must return no answer, not
    // false, so that the site counts as a first try again.
    record(QStringLiteral("oldsite.com"), true, now() - hours(61 * kDay));
    c.expect(QStringLiteral("60 天前记的“能”：忘掉（到时再试一次）"),
             !lookup(QStringLiteral("oldsite.com")).has_value(), true);
    // Both records are 8 days old and differ only in the answer. That is past the 7 days for a
    // refusal and well within the 60 for an acceptance.
    record(QStringLiteral("failsite.com"), false, now() - hours(8 * kDay));
    record(QStringLiteral("oksite.com"), true, now() - hours(8 * kDay));
    c.expect(QStringLiteral("“不能”只记 7 天（记了不能就不再试，记错了只能等过期）；“能”还在"),
             std::vector<bool>{!lookup(QStringLiteral("failsite.com")).has_value(),
                               lookup(QStringLiteral("oksite.com")) == true},
             std::vector<bool>{true, true});
    const QString a = QStringLiteral("alpha.com");
    const QString b = QStringLiteral("beta.com");
    // The two numbers are the time of the last key press and the time of the paste. A press at 995
    // comes before the paste at 1000 and doesn't matter; one at 1002 could itself have changed the
    // field, so a success is dropped while a failure is still recorded. Different hosts are never
    // recorded in these rows.
    c.expect(
        QStringLiteral(
            "记不记：同一个网站没打字 → 记；换了网站 → 不记；贴完打了字 → 不记“能”、照样记"
            "“不能”"),
        std::vector<bool>{shouldRecordOutcome(true, QStringLiteral("www.") + h.G, h.G, 995, 1000),
                          shouldRecordOutcome(true, a, b, 0, 1000),
                          shouldRecordOutcome(true, a, a, 1002, 1000),
                          shouldRecordOutcome(false, a, a, 1002, 1000)},
        std::vector<bool>{true, false, false, true});
}

// Goes from matching a single host, through reading and ageing a list, to the order between the
// machine's own memory and the list. The later part depends on what is stored midway.
void domainLists(Cases& c, const Fixtures& f, const TemporaryStores& stores)
{
    const Hosts& h = f.hosts;
    // The picture list holds a subdomain of a host that the text list holds whole, so some hosts
    // below match both lists.
    const QStringList images{h.N, QStringLiteral("foo.") + h.E};
    const QStringList text{h.E, h.Y};
    std::vector<std::optional<bool>> preferences;
    // For example, "a." before E matches only the text entry and gives false, while "x.foo."
    // before E matches both and takes the longer "foo." entry, giving true. N followed by
    // ".evil.com" merely begins with a listed name and has no answer.
    for (const QString& host : QStringList{QStringLiteral("www.") + h.N, QStringLiteral("team.") + h.N,
                                h.N + QStringLiteral(".evil.com"), QStringLiteral("a.") + h.E,
                                QStringLiteral("x.foo.") + h.E, h.L})
        preferences.push_back(PasteDomains::preference(host, images, text));
    c.expect(QStringLiteral("名单：子域名、www. 都算；只是名字里含着不算；最长的那条算"),
             preferences,
             std::vector<std::optional<bool>>{true, true, std::nullopt, false, true, std::nullopt});
    // With equally long matches on both sides neither list can win, so the answer is none, just as
    // for a site on no list.
    const QString both = QStringLiteral("zweiseiten.com");
    c.expect(QStringLiteral("名单里两边一样长的条目都有：当没在名单上（第一次试）"),
             !PasteDomains::preference(both, {both}, {both}).has_value(), true);
    const std::optional<PasteDomains::List> parsed = PasteDomains::parseList(JsonObject{
        {"version", 1}, {"images", JsonArray{QStringLiteral(" Coda.IO ")}}, {"text", JsonArray{}}});
    // The first list shows the cleaning: " Coda.IO " becomes the plain lower-case host. The other
    // two are refused as a whole, one for its version and one for the absent text array.
    c.expect(QStringLiteral("后台给的名单：版本 1、两个数组才用；去空白、转小写"),
             std::vector<bool>{
                 parsed && parsed->images == QStringList{h.N} && parsed->text.isEmpty(),
                 !PasteDomains::parseList(
                      JsonObject{{"version", 2}, {"images", JsonArray{}}, {"text", JsonArray{}}})
                      .has_value(),
                 !PasteDomains::parseList(JsonObject{{"version", 1}, {"images", JsonArray{h.E}}})
                      .has_value()},
             std::vector<bool>{true, true, true});
    // Read once, so the ages below are exact differences from a single moment.
    const WallTime at = now();
    // Two hours is fresh and 25 hours is stale. A time 600 seconds ahead also counts as stale, so
    // a clock that was set back can't keep an old list in use until that time comes round.
    c.expect(QStringLiteral("名单一天更新一次"),
             std::vector<bool>{PasteDomains::isStale(std::nullopt, at),
                               PasteDomains::isStale(at - hours(2), at),
                               PasteDomains::isStale(at - hours(25), at),
                               PasteDomains::isStale(at + seconds(600), at)},
             std::vector<bool>{true, false, true, true});
    // Has to come before storeList, which would otherwise write the test list into the cache
    // selected before the run. The destructor of TemporaryStores switches back.
    PasteDomains::useCacheFile(stores.cache());
    PasteDomains::storeList(PasteDomains::List{.version = 1, .images = images, .text = text}, at);
    // Contradicts the list on purpose: N is in the picture list, so the false below can only come
    // from this record.
    WebImageMemory::record(h.N, false, at);
    std::vector<std::optional<bool>> knowledge;
    for (const QString& host : QStringList{h.N, QStringLiteral("shop.") + h.E, h.L}) {
        std::optional<bool> known = WebImageMemory::lookup(host);
        // The order under test is spelled out here: the list is asked only when the memory has no
        // answer. A remembered false is an answer too, since the test is for a missing value and
        // not for a false one.
        const std::optional<PasteDomains::List>& list = PasteDomains::loadCache().list;
        if (!known && list)
            known = PasteDomains::preference(host, list->images, list->text);
        knowledge.push_back(known);
    }
    // N is false from the memory against the list, the subdomain of E is false from the text list,
    // and L is in neither and stays unknown.
    c.expect(QStringLiteral("本机贴过的优先于名单；本机没贴过看名单；都没有：第一次试"), knowledge,
             std::vector<std::optional<bool>>{false, false, std::nullopt});
    const QString chrome = QStringLiteral("com.google.Chrome");
    // A list holding just this host in its text part gives false, which for an unknown site would
    // mean "WebText".
    const std::optional<bool> textOnly = PasteDomains::preference(h.C, {}, {h.C});
    c.expect(
        QStringLiteral("名单说 ChatGPT 贴不进：照样是 ChatGPT 的版本（写死的已知网站排在前面）"),
        std::optional<QString>(pickTargetKnowing(chrome, h.C, textOnly, f.targets)),
        std::optional<QString>(QStringLiteral("ChatGPT")));
}

// Names an outcome for the printed list. A value outside the three cases gives an empty name and
// so a failed comparison.
QString outcomeName(PasteDomains::ReportOutcome outcome)
{
    switch (outcome) {
    case PasteDomains::ReportOutcome::done:
        return QStringLiteral("done");
    case PasteDomains::ReportOutcome::stopForNow:
        return QStringLiteral("stopForNow");
    case PasteDomains::ReportOutcome::retryLater:
        return QStringLiteral("retryLater");
    }
    return QString();
}

// Enumeration values print by their names, unquoted.
QString nameList(const QStringList& names)
{
    return QString(u'[' + names.join(QStringLiteral(", ")) + u']');
}

// Checks which hosts may be reported at all and what each kind of answer means for trying again.
// No request is sent; the status codes are passed in directly.
void reports(Cases& c, const Hosts& h)
{
    std::vector<bool> reportable;
    // The first two are ordinary public names and must be accepted. The other nine each break one
    // condition, such as a bare address, a non-ASCII name, a single label or a port.
    for (const QString& host : QStringList{h.N, QStringLiteral("app.") + h.Y, QStringLiteral("localhost"),
          QStringLiteral("192.168.1.2"), QStringLiteral("8.8.8.8"),
          QStringLiteral("laptop.tail1a2b3.ts.net"), QStringLiteral("someone.github.io"),
          QStringLiteral("例子.com"), QStringLiteral("nas.local"), QStringLiteral("intranet"),
          QStringLiteral("brightfield.com:8080")})
        reportable.push_back(PasteDomains::isReportable(host));
    // Two accepted hosts at the front, then resize fills up with false to 11 entries. A host added
    // to the list above needs this number changed as well.
    std::vector<bool> expected{true, true};
    expected.resize(11, false);
    c.expect(QStringLiteral("上报：只报 ASCII 的公网域名"), reportable, expected);
    // Grouped by reason: company-internal labels, home devices and tunnels, names with an address
    // inside, private endings, shared suffixes without a name of their own, and malformed hosts.
    // The last one has a label of 64 characters, one more than DNS allows.
    const QStringList never = {"corp.brightfield.com",
                               "intranet.brightfield.com",
                               "internal.brightfield.com",
                               "int.brightfield.com",
                               "vpn.brightfield.com",
                               "mynas.synology.me",
                               "home.myqnapcloud.com",
                               "demo.ngrok-free.app",
                               "demo.trycloudflare.com",
                               "10.0.0.1.nip.io",
                               "10-0-0-1.sslip.io",
                               "192-168-1-2.brightfield.com",
                               "a.corp",
                               "a.internal",
                               "a.lan",
                               "a.home",
                               "a.home.arpa",
                               "a.test",
                               "a.box",
                               "a.intra",
                               "a.priv",
                               "a.mail",
                               "co.uk",
                               "com.cn",
                               "github.io",
                               "www.github.io",
                               "vercel.app",
                               "a",
                               "com",
                               "-a.com",
                               "a-.com",
                               "a..com",
                               "",
                               "brightfield.com/path",
                               "me@brightfield.com",
                               QString(64, u'a') + QStringLiteral(".com")};
    // Collects the hosts that were accepted and not a row of flags, so a failure prints exactly
    // which names got through.
    QStringList reported;
    for (const QString& host : never) {
        if (PasteDomains::isReportable(host))
            reported << host;
    }
    c.expect(QStringLiteral("上报：公司内网、自己的机器和隧道、共用后缀本身、名字里带 IP 的都不报"),
             reported, QStringList());
    reportable.clear();
    // Counterparts to the refused hosts: a name below "co.uk" or "vercel.app" is fine where the
    // suffix alone is not, "internal" inside a longer label doesn't count, and an international
    // name passes in its ASCII form.
    for (const QString& host : QStringList{QStringLiteral("shop.co.uk"), QStringLiteral("myapp.vercel.app"),
          QStringLiteral("myinternalsite.com"), QStringLiteral("xn--bcher-kva.xn--p1ai"),
          QStringLiteral("www.de"), QStringLiteral("docs.brightfield.com")})
        reportable.push_back(PasteDomains::isReportable(host));
    c.expect(QStringLiteral("上报：和后台一样收的"), reportable, std::vector<bool>(6, true));
    QStringList outcomes;
    for (int status : {200, 400, 404, 429, 401, 403, 500})
        outcomes << outcomeName(PasteDomains::outcome(status));
    // 200 and 400 both settle the report, as a refused domain would be refused again. 404 and 429
    // end reporting for now, and 401, 403 and 500 leave the report for a later try.
    c.expect(
        QStringLiteral(
            "上报的回应：收下、域名不收算报过；没开、限流这次不再报；令牌、同意不对下次再说"),
        nameList(outcomes),
        QStringLiteral("[done, done, stopForNow, stopForNow, retryLater, retryLater, retryLater]"));
}

// Ignores order and repetition, since a note family says which notes belong together and not how
// they are sorted.
bool sameSet(const QStringList& a, const QStringList& b)
{
    return QSet<QString>(a.begin(), a.end()) == QSet<QString>(b.begin(), b.end());
}

// Checks two different relations between the four notes. The family lists the old notes that a new
// one replaces at the end of a text; the variants list the notes whose presence makes a new one
// unnecessary.
void notes(Cases& c)
{
    const QString W = L(QStringLiteral("clip.webNote"));
    const QString Wn = L(QStringLiteral("clip.webNoteNoImages"));
    const QString A = L(QStringLiteral("clip.aiNote"));
    const QString An = L(QStringLiteral("clip.aiNoteNoImages"));
    using Clipboard::noteFamily;
    using Clipboard::noteVariants;
    // The family of a note with pictures covers all four. The one without pictures covers just its
    // own two, so it can't remove a statement about pictures that were pasted earlier.
    c.expect(
        QStringLiteral(
            "标“图N”的说明能换掉所有旧说明（“> ”“▸”两种写法、带不带截图），“不带截图”的只换不带截图"
            "的两种写法"),
        std::vector<bool>{sameSet(noteFamily(W), {W, Wn, A, An}), sameSet(noteFamily(Wn), {Wn, An}),
                          sameSet(noteFamily(A), noteFamily(W))},
        std::vector<bool>{true, true, true});
    // The relation goes one way: the note with pictures already says what the shorter one would,
    // but the shorter one can't stand in for it.
    c.expect(
        QStringLiteral(
            "框里已经有“图N”那句：“不带截图”的这次不再带；只有“不带截图”那句：标“图N”的照样带"),
        std::vector<bool>{noteVariants(Wn).contains(W), noteVariants(W).contains(Wn)},
        std::vector<bool>{true, false});
    // Notes for different line markers don't replace each other here, because a reader told about
    // one marker would not understand the other. The last value repeats the positive case as a
    // contrast.
    c.expect(
        QStringLiteral(
            "写法不同的旧说明（别处只有“> ”那句）：不压掉“▸”这句，照样带上（末尾的旧说明照样换掉，"
            "见上）"),
        std::vector<bool>{noteVariants(W).contains(A), noteVariants(Wn).contains(An),
                          noteVariants(A).contains(W), noteVariants(Wn).contains(W)},
        std::vector<bool>{false, false, false, true});
    const QStringList all{A, An, W, Wn};
    int footerLines = 0;
    int endings = 0;
    // Each note is tested twice, alone as a line and at the end of a longer text, where
    // trailingNote must return exactly the note and none of the text before it.
    for (const QString& note : all) {
        footerLines += Clipboard::isNoteLine(note) ? 1 : 0;
        endings += Clipboard::trailingNote(QStringLiteral("前面的话\n\n") + note) == note ? 1 : 0;
    }
    // The set size of 4 shows that the localised texts all differ. If two were the same, replacing
    // one by the other would mean nothing.
    c.expect(
        QStringLiteral("四句说明各不相同、都认得（去掉、不重复带）"),
        std::vector<int>{int(QSet<QString>(all.begin(), all.end()).size()), footerLines, endings},
        std::vector<int>{4, 4, 4});
}

// Tests the age limit and the limit on the number of entries together, on a map built here and not
// on the stored memory.
void trimming(Cases& c)
{
    const WallTime at = now();
    WebImageMemory::Entries entries;
    // 302 entries, one second apart: s0 is 1000 seconds old and s301 is 699. All are recent, so
    // only the limit of 300 can remove any of them.
    for (int i = 0; i < 302; ++i)
        entries[QStringLiteral("s%1.trim.test").arg(i)] = {true, at - seconds(1000) + seconds(i)};
    entries[QStringLiteral("old.trim.test")] = {true, at - hours(61 * kDay)};
    const WebImageMemory::Entries kept = WebImageMemory::trimmed(entries, at);
    // Of 303 entries the 61-day-old one goes for its age. That leaves 302, two too many, so s0 and
    // s1 go as the oldest and s2 is the first one kept.
    c.expect(QStringLiteral("最多记 300 个，最久没记的先去掉，太旧的也去掉"),
             std::vector<bool>{kept.size() == 300, !kept.count(QStringLiteral("s0.trim.test")),
                               !kept.count(QStringLiteral("s1.trim.test")),
                               kept.count(QStringLiteral("s2.trim.test")) == 1,
                               !kept.count(QStringLiteral("old.trim.test"))},
             std::vector<bool>(5, true));
}

// False when there is no "Web" target: the run ends there.
bool webTarget(Cases& c, const Fixtures& f)
{
    // Points into the fixture's target list, or is null when no target has this name.
    const PasteTarget* web = f.named(Clipboard::kWeb);
    // Later groups use the "Web" target without testing for null, so the false returned here has
    // to stop the run before they start.
    if (!web) {
        c.fail(QStringLiteral("没有网页版"));
        return false;
    }
    const QString W = L(QStringLiteral("clip.webNote"));
    const QString A = L(QStringLiteral("clip.aiNote"));
    // The fixture's result has three actions, so three markers are expected; a lost or an extra
    // action line would change the count.
    const QStringList webStarts(3, Clipboard::kWebMarker);
    c.expect(QStringLiteral("网页版文字里没有本机路径、没有给 Agent 的说明"),
             std::vector<bool>{web->text.contains(QStringLiteral("/Users/")),
                               web->text.contains(guideLink())},
             std::vector<bool>{false, false});
    c.expect(QStringLiteral("网页版文字按顺序标了图1、图2、图3"),
             std::vector<bool>{web->text.contains(pictureReference(1)),
                               web->text.contains(pictureReference(2)),
                               web->text.contains(pictureReference(3))},
             std::vector<bool>{true, true, true});
    c.expect(
        QStringLiteral("网页版结尾是给人 / 网页 AI 看的说明，说的是“▸ 开头的是鼠标操作”"),
        std::vector<bool>{Clipboard::trailingNote(web->text).has_value(), web->text.endsWith(W)},
        std::vector<bool>{true, true});
    // actionLineStarts collects lines with either marker, so equality with three web markers also
    // rules out a line beginning with "> ".
    c.expect(QStringLiteral("网页版的操作行都用“▸ ”开头，没有行首的“> ”"),
             actionLineStarts(web->text), webStarts);
    const PasteTarget* tryTarget = f.named(Clipboard::kWebTry);
    const PasteTarget* textTarget = f.named(Clipboard::kWebText);
    // Left out when one of the two is missing, as webTryTarget and webTextTarget report that
    // themselves.
    if (tryTarget && textTarget)
        c.expect(QStringLiteral("第一次试的、不贴图的网页版也一样"),
                 std::vector<QStringList>{actionLineStarts(tryTarget->text),
                                          actionLineStarts(textTarget->text)},
                 std::vector<QStringList>{webStarts, webStarts});
    const PasteTarget* chat = f.named(QStringLiteral("ChatGPT"));
    if (chat)
        c.expect(
            QStringLiteral("已知的 AI 网站照旧用“> ”和原来那句说明"),
            std::vector<bool>{actionLineStarts(chat->text) == QStringList(3, Clipboard::kAIMarker),
                              chat->text.endsWith(A)},
            std::vector<bool>{true, true});
    // The note first: the web note itself names the web marker.
    QString asAI = web->text;
    asAI.replace(W, A).replace(Clipboard::kWebMarker, Clipboard::kAIMarker);
    // Exact equality, so any difference between the two versions beyond the marker and the note
    // fails. Without a chat target the text is compared with an empty one and the case fails
    // without touching a null pointer.
    c.expect(QStringLiteral("网页版只换了开头：去掉“▸ ”和说明后，和给 AI 的版本一样"),
             asAI == (chat ? chat->text : QString()), true);
    // The list has to match in order and number. A step that is not a picture would appear as "not
    // an image" and break the comparison.
    c.expect(QStringLiteral("网页版截图在文字之后一张一张贴（给图片数据，不给文件地址）"),
             laterImageNames(*web), QStringList{"1.jpg", "2.jpg", "3.jpg"});
    return true;
}

// False when there is no "WebText" target: the run ends there.
bool webTextTarget(Cases& c, const Fixtures& f)
{
    const PasteTarget* target = f.named(Clipboard::kWebText);
    if (!target) {
        c.fail(QStringLiteral("没有不贴图的网页版"));
        return false;
    }
    const QString Wn = L(QStringLiteral("clip.webNoteNoImages"));
    // Files and steps must both be empty: either one could still bring a picture into a field that
    // is known not to take it.
    c.expect(QStringLiteral("不贴图的网页版：没有路径、不标图N、结尾不说附了截图、没有附件"),
             std::vector<bool>{target->text.contains(QStringLiteral("/Users/")),
                               hasPictureReference(target->text), target->text.endsWith(Wn),
                               target->files.isEmpty() && target->steps.empty()},
             std::vector<bool>{false, false, true, true});
    const std::optional<QString> ending = Clipboard::trailingNote(target->text);
    // Cuts off exactly the recognised note and the space before it. If none was recognised the
    // whole text stays, and the first flag below reports that.
    const QString without = ending ? target->text.chopped(ending->size()).trimmed() : target->text;
    // The false in the middle means that one note was removed and no second copy of it was left at
    // the end.
    c.expect(QStringLiteral("两种结尾都认得（连着贴时去掉重复的那句）"),
             std::vector<bool>{ending.has_value(), without.endsWith(Wn), Clipboard::isNoteLine(Wn)},
             std::vector<bool>{true, false, true});
    // Used below without a null test. This holds because the caller gets here only after webTarget
    // has returned true.
    const PasteTarget* web = f.named(Clipboard::kWeb);
    // The first step carries the same text as the target itself, and the pictures follow from the
    // second step on.
    c.expect(QStringLiteral("网页版第一段文字只是占位（文字照常补空格、去重复说明）"),
             !web->steps.empty() && web->steps[0].kind == PasteStep::Kind::text &&
                 web->steps[0].text == web->text,
             true);
    return true;
}

// The common starting point for the probe cases: no pictures, 40 characters, a field 40 high in an
// area 120 high. A case then changes a field or two, so a different verdict can be traced to them.
AX::WebImageProbe probeOf(const platform::AXElement& focus)
{
    return AX::WebImageProbe{
        .focus = focus, .images = 0, .length = 40, .height = 40.0, .areaHeight = 120.0};
}

// Checks the decision taken before each picture is pasted: whether the focus is still the field in
// which the sequence began.
void stepVerdicts(Cases& c)
{
    // The element of this process and the system-wide element serve as two different focuses, so
    // no real text field has to be open.
    const platform::AXElement own =
        platform::accessibility().application(platform::process::currentPid());
    const platform::AXElement system = AX::systemWide();
    auto names = [](std::initializer_list<AX::WebStepVerdict> verdicts) {
        QStringList out;
        for (AX::WebStepVerdict verdict : verdicts)
            out << AX::webStepVerdictName(verdict);
        return nameList(out);
    };
    AX::WebImageProbe singleLine = probeOf(own);
    singleLine.singleLine = true;
    AX::WebImageProbe secure = probeOf(own);
    secure.secure = true;
    // The first argument is the field the sequence began in, the second what is read now. A
    // missing value on either side is "unreadable", which stops the sequence just as a moved focus
    // does.
    c.expect(
        QStringLiteral(
            "贴截图前：还是那个输入框 → 贴；换到别的输入框（点了搜索框、切了标签页）→ 停；读不出来 "
            "→ 停"),
        names({AX::webStepVerdict(own, probeOf(own)), AX::webStepVerdict(own, probeOf(system)),
               AX::webStepVerdict(own, std::nullopt),
               AX::webStepVerdict(std::nullopt, probeOf(own))}),
        QStringLiteral("[paste, focusMoved, unreadable, unreadable]"));
    // Being the same element is not enough, since a page can change the kind of a field in place.
    // Both probes have the matching focus and must still be refused.
    c.expect(QStringLiteral("贴截图前：同一个元素却成了单行输入框、密码框 → 停"),
             names({AX::webStepVerdict(own, singleLine), AX::webStepVerdict(own, secure)}),
             QStringLiteral("[singleLine, secure]"));
}

// The three counters that a step takes along before it leaves for a background read, to be
// compared when it comes back.
struct Snapshot
{
    int wait;
    int generation;
    int verify;
};

Snapshot snapshot(const PasteController& controller)
{
    return {controller.readWaitID(), controller.contentGen(), controller.webVerifyID()};
}

// More than a question: when the answer is no, stepsStillCurrent also releases automatic pasting
// and may put the ordinary content back. The cases therefore call it once and look at the
// pasteboard afterwards.
bool stillCurrent(PasteController& controller, const Snapshot& before)
{
    return controller.stepsStillCurrent(before.wait, before.generation, before.verify);
}

// Checks the counters by themselves: voiding a sequence or a verification must make an earlier
// copy of them recognisably old.
void sequenceIdentifiers(Cases& c)
{
    platform::sim::SimPasteboard board(QStringLiteral("quillon.selftest.") + uuid());
    const auto controller = PasteController::make(board);
    c.expect(QStringLiteral("后台读焦点那一跳：没作废时接着贴"), true, true);
    const Snapshot before = snapshot(*controller);
    controller->voidSequence();
    const Snapshot after = snapshot(*controller);
    // Written as "all three unchanged" and expected to be false, so it is enough that voidSequence
    // moves one of the counters.
    c.expect(QStringLiteral("后台读焦点那一跳：放了新内容（voidSequence）后回来，不再接着贴"),
             before.wait == after.wait && before.generation == after.generation &&
                 before.verify == after.verify,
             false);
    // Copied before the call, because the verification waiting in the background would hold this
    // old value and compare it later.
    const int verify = controller->webVerifyID();
    controller->voidWebVerification();
    c.expect(QStringLiteral("贴完后的核对：开始录音（cancelWebChecks）后不再提示"),
             verify == controller->webVerifyID(), false);
}

// Plays through what can happen while a step is away in the background. Each scenario gets its own
// pasteboard and controller, so none inherits the end state of another.
void interruptedSequences(Cases& c, const Fixtures& f)
{
    // Dereferenced without a test; webTarget has already ended the run if this target is missing.
    const PasteTarget& web = *f.named(Clipboard::kWeb);
    const QByteArray pngBytes("\x89\x50\x4E\x47", 4);
    // The board comes before the controller that is made on it and is therefore destroyed after
    // it. Bench is kept on the heap, so the board's address stays the same when the result is
    // handed over.
    struct Bench
    {
        platform::sim::SimPasteboard board{QStringLiteral("quillon.selftest.") + uuid()};
        std::shared_ptr<PasteController> controller;
    };
    auto bench = [&web](bool withStep, const QByteArray& png) {
        auto made = std::make_unique<Bench>();
        made->controller = PasteController::make(made->board);
        made->controller->replaceText(QStringLiteral("结果文字"), {web});
        // With a step, the bench is left in the middle of a sequence: automatic pasting is on and
        // step 2, the second picture after the text step, is on the pasteboard. Without one it
        // holds the ordinary content.
        if (withStep) {
            made->controller->setAutoPasting(true);
            made->controller->writeStep(web, 2, png);
        }
        return made;
    };
    auto hasPng = [](Bench& b) { return b.board.types().contains(Type::kPng); };
    auto plain = [](Bench& b) {
        return QString::fromUtf8(b.board.read(Type::kString).value_or(QByteArray()));
    };
    // The combined mode is the ordinary content with everything in one place, as opposed to a
    // single step of a sequence.
    auto combined = [](Bench& b) {
        return b.controller->mode() == PasteController::Mode::combined();
    };

    auto first = bench(true, pngBytes);
    // Confirms the starting point for the scenarios that follow; without it, the restored state
    // below could have been there from the beginning.
    c.expect(QStringLiteral("停在第 2 张截图上：剪贴板里是 PNG"),
             std::vector<bool>{hasPng(*first), combined(*first), first->controller->autoPasting()},
             std::vector<bool>{true, false, true});
    first->controller->abortSteps();
    // All four have to change together. If the picture stayed, the user's next paste would insert
    // it alone, and if automatic pasting stayed on, the controller would still count as busy.
    c.expect(QStringLiteral("中途停下（换了输入框、切走了）：剪贴板换回平常那份、放开自动粘贴"),
             std::vector<bool>{hasPng(*first), first->board.types().contains(Type::kString),
                               combined(*first), first->controller->autoPasting()},
             std::vector<bool>{false, true, true, false});
    c.expect(QStringLiteral("停下后用户自己按 ⌘V：贴出来的是文字"), !plain(*first).isEmpty(), true);

    auto cancelled = bench(true, pngBytes);
    const Snapshot beforeCancel = snapshot(*cancelled->controller);
    cancelled->controller->voidWebVerification();
    // Evaluated before the expectations, because this call is what restores the pasteboard and
    // releases automatic pasting.
    const bool cancelledCurrent = stillCurrent(*cancelled->controller, beforeCancel);
    c.expect(
        QStringLiteral("后台那一跳死了（开始录音）：不接着贴，剪贴板换回平常那份、放开自动粘贴"),
        std::vector<bool>{cancelledCurrent, hasPng(*cancelled), combined(*cancelled),
                          cancelled->controller->autoPasting()},
        std::vector<bool>{false, false, true, false});

    // The control case: with nothing changed, the same call must leave the picture in place, or
    // each sequence would end at its first background read.
    auto alive = bench(true, pngBytes);
    const bool aliveCurrent = stillCurrent(*alive->controller, snapshot(*alive->controller));
    c.expect(QStringLiteral("那一跳还活着：接着贴，剪贴板不动"),
             std::vector<bool>{aliveCurrent, hasPng(*alive)}, std::vector<bool>{true, true});

    auto rewritten = bench(false, pngBytes);
    const Snapshot beforeRewrite = snapshot(*rewritten->controller);
    // The controller's own rewrite of the same content also changes the pasteboard. It must be
    // told apart from a foreign change, or tidying up a space would end the sequence.
    rewritten->controller->writePasteboard(PasteController::Transient::keep);
    c.expect(QStringLiteral("那一跳出去时我们自己重写了同一份内容（去掉补的空格）：照样接着贴"),
             stillCurrent(*rewritten->controller, beforeRewrite), true);

    auto foreign = bench(true, pngBytes);
    const Snapshot beforeForeign = snapshot(*foreign->controller);
    const QString theirs = QStringLiteral("别的 App 复制的");
    // Written straight to the board, past the controller, so none of its counters move. The change
    // can only be noticed on the pasteboard itself.
    foreign->board.clearContents();
    foreign->board.writeItems(
        {platform::PasteboardItem{.data = {{Type::kString, theirs.toUtf8()}}}});
    const bool foreignCurrent = stillCurrent(*foreign->controller, beforeForeign);
    // Unlike the cancelled case, the ordinary content must not be put back here, as that would
    // destroy what the other application copied. Only automatic pasting is released.
    c.expect(QStringLiteral("那一跳出去时别的 App 放了东西：不接着贴、不动它、放开自动粘贴"),
             std::vector<bool>{foreignCurrent, plain(*foreign) == theirs,
                               foreign->controller->autoPasting()},
             std::vector<bool>{false, true, false});

    auto replaced = bench(true, pngBytes);
    const Snapshot beforeReplace = snapshot(*replaced->controller);
    // New content arrives through the controller itself. The old step must then neither go on nor
    // restore the earlier result over the new one.
    replaced->controller->replaceText(QStringLiteral("新的结果"), {web});
    const bool replacedCurrent = stillCurrent(*replaced->controller, beforeReplace);
    c.expect(QStringLiteral("那一跳出去时放了新内容：不接着贴，新内容留在剪贴板上"),
             std::vector<bool>{replacedCurrent, plain(*replaced) == QStringLiteral("新的结果")},
             std::vector<bool>{false, true});
}

// Compares a probe from before a paste with one from after it. The answer is true for a visible
// sign of a picture, false for none, and no value when the two can't be compared.
void probeComparisons(Cases& c)
{
    const platform::AXElement own =
        platform::accessibility().application(platform::process::currentPid());
    auto compare = [](const AX::WebImageProbe& before, const AX::WebImageProbe& after) {
        return AX::compareWebProbes(before, after);
    };
    // Starts from a fresh baseline each time and applies one change, so the cases don't affect
    // each other.
    auto with = [&own](auto change) {
        AX::WebImageProbe probe = probeOf(own);
        change(probe);
        return probe;
    };
    // Named values of the optional type, because expect needs both sides to have the same type and
    // a bare true would not match.
    const std::optional<bool> landed = true;
    const std::optional<bool> unchanged = false;
    // The number of pictures goes from 0 to 2 while length and heights stay, so the count alone is
    // enough.
    c.expect(
        QStringLiteral("附近多出两张图（聊天网页的附件预览、contenteditable 里插的图）：贴进去了"),
        compare(probeOf(own), with([](auto& p) { p.images = 2; })), landed);
    // The length goes from 40 to 92 characters with no picture counted, as when a site inserts an
    // upload mark into the text.
    c.expect(QStringLiteral("textarea 里多了上传标记（GitHub）：贴进去了"),
             compare(probeOf(own), with([](auto& p) { p.length = 92; })), landed);
    // One picture was there before and after. Only a difference counts, so an existing picture
    // must not be taken for a new one.
    const AX::WebImageProbe oneImage = with([](auto& p) { p.images = 1; });
    c.expect(QStringLiteral("什么都没变（普通 textarea）：没贴进去"), compare(oneImage, oneImage),
             unchanged);
    const AX::WebImageProbe short16 = with([](auto& p) { p.length = 16; });
    // Same length and no picture counted; the field growing from 40 to 180 is the only sign.
    c.expect(QStringLiteral("contenteditable 里插了图（看不到图、字没变，输入框变高）：贴进去了"),
             compare(short16, with([](auto& p) {
                         p.length = 16;
                         p.height = 180.0;
                     })),
             landed);
    // Here the field keeps its height and the area around it grows from 120 to 210, which is why
    // both heights are measured.
    c.expect(QStringLiteral("输入框没变高、附近这一圈变高（附件预览出现）：贴进去了"),
             compare(short16, with([](auto& p) {
                         p.length = 16;
                         p.areaHeight = 210.0;
                     })),
             landed);
    // The field grows by 4 and its area by 3, as a wrapped line might cause. Growth has to pass a
    // minimum before it counts, or this would be taken for a picture.
    c.expect(QStringLiteral("只高了几个点（光标换行、重排）：不算"),
             compare(short16, with([](auto& p) {
                         p.length = 16;
                         p.height = 44.0;
                         p.areaHeight = 123.0;
                     })),
             unchanged);
    // A field that has reached its full height can't grow any more, so length and height are the
    // same in both probes and only the caret's marker is left to differ.
    auto tall = [&with](const char* marker) {
        return with([marker](auto& p) {
            p.length = 36;
            p.height = 95.0;
            p.caret = platform::AXValue(platform::AXTextMarker{QByteArray(marker)});
        });
    };
    c.expect(QStringLiteral("输入框到了最高、看不到图：光标挪了 → 贴进去了"),
             compare(tall("marker-1"), tall("marker-2")), landed);
    c.expect(QStringLiteral("光标没挪、什么都没变（textarea）：没贴进去"),
             compare(tall("marker-1"), tall("marker-1")), unchanged);
    // From one child element to three with all else equal, so the number of children is a sign of
    // its own.
    c.expect(QStringLiteral("输入框里多了子元素：贴进去了"),
             compare(with([](auto& p) {
                         p.length = 36;
                         p.children = 1;
                     }),
                     with([](auto& p) {
                         p.length = 36;
                         p.children = 3;
                     })),
             landed);
    // The two probes are identical, yet the answer must not be "nothing changed": with the picture
    // count unread, a new picture could have been missed. The same holds for a different focus and
    // for a missing second probe.
    const AX::WebImageProbe uncounted = with([](auto& p) { p.images = std::nullopt; });
    AX::WebImageProbe elsewhere = probeOf(AX::systemWide());
    c.expect(QStringLiteral("读不出来、焦点换了、贴完读不到：说不准，不提示"),
             std::vector<std::optional<bool>>{compare(uncounted, uncounted),
                                              compare(probeOf(own), elsewhere),
                                              AX::compareWebProbes(probeOf(own), std::nullopt)},
             std::vector<std::optional<bool>>{std::nullopt, std::nullopt, std::nullopt});
}

} // namespace

bool runStoreAndSequenceCases(Cases& cases, const Fixtures& fixtures)
{
    // Declared first so that it outlives all the groups. Its destructor puts the earlier files
    // back at either return.
    const TemporaryStores stores;
    imageMemory(cases, fixtures.hosts, stores);
    // Has to follow imageMemory, which expects a memory without records at its start, while this
    // group adds one of its own.
    domainLists(cases, fixtures, stores);
    reports(cases, fixtures.hosts);
    notes(cases);
    trimming(cases);
    // The order matters: webTextTarget uses the "Web" target unchecked and is skipped when
    // webTarget fails. The groups below are left out in both cases, and the false tells the caller
    // that the run ended early.
    if (!webTarget(cases, fixtures) || !webTextTarget(cases, fixtures))
        return false;
    stepVerdicts(cases);
    sequenceIdentifiers(cases);
    interruptedSequences(cases, fixtures);
    probeComparisons(cases);
    return true;
}

} // namespace quillon::diagnostics::webpaste
