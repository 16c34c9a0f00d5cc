// The reports of verified image pastes into web pages: a domain's outcome goes to the backend
// only under the user's contribution consent, only for names that look like public web
// domains, once per domain.
#include "paste/PasteDomains.h"

#include "core/ScopedOverride.h"
#include "paste/ClipText.h"
#include "services/Backend.h"

#include <QRegularExpression>
#include <QSet>

namespace quillon::PasteDomains {

namespace {

constexpr double kReportTimeout = 10;
constexpr qsizetype kShortestName = 4;
constexpr qsizetype kLongestName = 253;
constexpr qsizetype kLongestLabel = 63;

const QSet<QString> kReservedLastLabels = {
    "localhost", "local",    "test",    "example", "invalid",     "internal", "intranet",
    "lan",       "home",     "corp",    "private", "localdomain", "onion",    "arpa",
    "alt",       "lab",      "box",     "intra",   "priv",        "mail",     "domain",
    "workgroup", "localnet", "gateway", "router"};
const QSet<QString> kSecondLevelWords = {"co", "com", "net", "org", "gov", "edu", "ac", "or",
                                         "ne", "go",  "gob", "mil", "nic", "ltd", "plc"};
const QSet<QString> kInternalLabels = {"internal", "intranet", "corp",  "vpn",    "lan",
                                       "private",  "int",      "local", "office", "staff"};
// Names that reach one machine or a private network: mesh networks, wildcard DNS of an address,
// tunnels and dynamic DNS.
const QStringList kPrivateReachDomains = {
    "ts.net",         "nip.io",          "sslip.io",          "xip.io",
    "ngrok.io",       "ngrok.app",       "ngrok.dev",         "ngrok-free.app",
    "ngrok-free.dev", "quickconnect.to", "synology.me",       "myqnapcloud.com",
    "duckdns.org",    "dyndns.org",      "no-ip.org",         "ddns.net",
    "dynu.net",       "myfritz.net",     "trycloudflare.com", "loca.lt",
    "serveo.net"};
// Where services publish their users' sites: the bare domain is the service's, a subdomain is
// one user's site.
const QSet<QString> kSharedHostingDomains = {
    "github.io",       "gitlab.io",     "vercel.app",        "netlify.app",
    "pages.dev",       "workers.dev",   "herokuapp.com",     "web.app",
    "firebaseapp.com", "appspot.com",   "azurewebsites.net", "cloudfront.net",
    "blogspot.com",    "glitch.me",     "repl.co",           "replit.app",
    "onrender.com",    "fly.dev",       "up.railway.app",    "surge.sh",
    "now.sh",          "wixsite.com",   "notion.site",       "framer.website",
    "webflow.io",      "bubbleapps.io", "streamlit.app"};
// A user's site there names a person, so its subdomains are refused too.
const QStringList kRefusedWithSubdomains = {"github.io"};

// The run's state, or a test's fresh one.
ReportState& reportState()
{
    if (ReportState* inPlace = ScopedOverride<ReportState>::active())
        return *inPlace;
    static ReportState run;
    return run;
}

// Without the application's consent in place (a test, a diagnostic run) nobody has allowed
// contribution, so nothing is reported.
class NoConsent : public Consent
{
public:
    std::optional<QString> basis() const override { return std::nullopt; }
    std::optional<int> version() const override { return std::nullopt; }
    std::pair<bool, std::optional<QString>> bearerToken() const override { return {false, {}}; }
};

const Consent& consent()
{
    if (const Consent* replacement = ScopedOverride<Consent>::active())
        return *replacement;
    static const NoConsent none;
    return none;
}

bool isOrUnder(const QString& name, const QString& domain)
{
    return name == domain || name.endsWith(u'.' + domain);
}

bool isAsciiNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

} // namespace

bool isReportable(const QString& host)
{
    static const QRegularExpression lastLabelForm(
        QStringLiteral("^(?:[a-z]{2,63}|xn--[a-z0-9-]{2,59})$"));
    static const QRegularExpression carriesAddress(
        QStringLiteral("(^|[.-])\\d{1,3}([.-]\\d{1,3}){3}([.-]|$)"));
    QString name = host.toLower();
    if (name.size() < kShortestName || name.size() > kLongestName)
        return false;
    if (!std::all_of(name.cbegin(), name.cend(), isAsciiNameCharacter))
        return false;
    if (Clipboard::isLocalHost(name))
        return false;
    QStringList labels = name.split(u'.');
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > kLongestLabel || label.startsWith(u'-') ||
            label.endsWith(u'-'))
            return false;
    }
    if (!lastLabelForm.match(labels.last()).hasMatch() ||
        kReservedLastLabels.contains(labels.last()))
        return false;
    if (carriesAddress.match(name).hasMatch())
        return false;
    if (std::any_of(kPrivateReachDomains.cbegin(), kPrivateReachDomains.cend(),
                    [&](const QString& domain) { return isOrUnder(name, domain); }))
        return false;
    for (qsizetype i = 0; i + 2 < labels.size(); ++i) {
        if (kInternalLabels.contains(labels.at(i)))
            return false;
    }
    if (name.startsWith(QStringLiteral("www.")) && labels.size() > 2) {
        name = name.mid(4);
        labels.removeFirst();
    }
    if (kSharedHostingDomains.contains(name))
        return false;
    if (labels.size() == 2 && kSecondLevelWords.contains(labels.first()))
        return false;
    return std::none_of(kRefusedWithSubdomains.cbegin(), kRefusedWithSubdomains.cend(),
                        [&](const QString& domain) { return isOrUnder(name, domain); });
}

ReportOutcome outcome(int status)
{
    if ((status >= 200 && status <= 299) || status == 400)
        return ReportOutcome::done;
    if (status == 404 || status == 429)
        return ReportOutcome::stopForNow;
    return ReportOutcome::retryLater;
}

void report(const QString& host, bool landed)
{
    requireMainExecutor("PasteDomains::report");
    const QString key = hostKey(host);
    ReportState& state = reportState();
    if (state.stopped || !isReportable(key) || !consent().basis() ||
        loadCache().reported.contains(key) || state.underWay.contains(key))
        return;
    const auto [allowed, token] = consent().bearerToken();
    if (!allowed)
        return;
    JsonObject body{{"domain", key}, {"landed", landed}};
    if (const std::optional<int> version = consent().version())
        body.insert(QStringLiteral("consent_version"), *version);
    state.underWay.insert(key);
    // A store that went while the report was out takes no outcome.
    spawn(mainExecutor(), postReport(std::move(body), token),
          [key, reportedTo = std::weak_ptr<Store::State>(store().state())](ReportOutcome result) {
              if (!reportedTo.expired())
                  finishReport(key, result);
          });
}

Task<ReportOutcome> postReport(JsonObject body, std::optional<QString> token)
{
    Executor& home = Executor::current();
    const Backend::RequestOptions options{
        .body = std::move(body), .timeout = kReportTimeout, .token = token, .device = false};
    const QString path = QStringLiteral("api/paste-domains/report");
    const QString method = QStringLiteral("POST");
    const Backend::Reply<JsonObject> answer = co_await Backend::request(path, method, options);
    ReportOutcome result = ReportOutcome::done;
    if (!answer) {
        // A transport failure, a time-out or an answer that is not an object: try next time.
        const Backend::Failure& failure = answer.error();
        result = failure.kind() == Backend::Failure::Kind::http ? outcome(failure.status())
                                                                : ReportOutcome::retryLater;
    }
    co_await on(home);
    co_return result;
}

void finishReport(const QString& key, ReportOutcome result)
{
    ReportState& state = reportState();
    state.underWay.remove(key);
    if (result == ReportOutcome::stopForNow)
        state.stopped = true;
    if (result != ReportOutcome::done)
        return;
    Cache cache = loadCache();
    if (!cache.reported.contains(key))
        cache.reported << key;
    if (cache.reported.size() > kMostReported)
        cache.reported = cache.reported.mid(cache.reported.size() - kMostReported);
    saveCache(std::move(cache));
}

bool reportsStopped()
{
    return reportState().stopped;
}

} // namespace quillon::PasteDomains
