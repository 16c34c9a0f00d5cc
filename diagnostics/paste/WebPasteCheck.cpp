/*
 * Runs fixed cases on how a finished result is shaped for the application in front, prints one
 * line per case and can then show a real session in its web forms. The fixtures are built once, by
 * the same clipboard parsing that printWebVersions uses, and passed unchanged to both groups of
 * cases, which append to one collector. Target choice is replayed here as plain functions over a
 * target list, so a case can name an application, a focus key and a site memory without any of
 * them existing. An outcome without an actual value marks a run that ended early, and it also
 * suppresses the session printout.
 */
#include "diagnostics/paste/WebPasteCheck.h"

#include "diagnostics/paste/PasteCommands.h"
#include "diagnostics/paste/WebPasteCheckCases.h"
#include "paste/ClipApps.h"
#include "paste/ClipLines.h"
#include "paste/Clipboard.h"
#include "services/L.h"
#include "services/SessionStore.h"

#include <QFileInfo>

namespace quillon::diagnostics {

QString WebPasteOutcome::line() const
{
    const QString mark = passed ? QStringLiteral("✓") : QStringLiteral("✗");
    if (!actual)
        return mark + u' ' + label;
    return mark + u' ' + label + QStringLiteral(" → ") + *actual;
}

namespace webpaste {

// The shown overloads print a whole value, the element overloads a value inside a list. Pass real
// QString and qint64 values: a bare char literal would convert to bool and print "true", and a
// plain int is ambiguous between bool and qint64.
QString shown(const QString& value)
{
    return value;
}
QString shown(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString shown(qint64 value)
{
    return QString::number(value);
}
QString shown(const std::optional<bool>& value)
{
    // The wrapper keeps a missing value apart from a present one: an optional false prints
    // "Optional(false)", an empty optional "nil".
    return value ? QStringLiteral("Optional(") + shown(*value) + u')' : QStringLiteral("nil");
}
QString shown(const std::optional<QString>& value)
{
    return value ? QStringLiteral("Optional(\"") + *value + QStringLiteral("\")")
                 : QStringLiteral("nil");
}
QString element(const QString& value)
{
    return u'"' + value + u'"';
}
QString element(bool value)
{
    return shown(value);
}
QString element(qint64 value)
{
    return shown(value);
}
QString element(const std::optional<bool>& value)
{
    // Inside a list the wrapper is dropped: an optional true prints "true" here, but
    // "Optional(true)" through shown.
    return value ? shown(*value) : QStringLiteral("nil");
}
QString element(const QStringList& value)
{
    // Strings are quoted one by one, so a and b give ["a", "b"], and an empty list gives [].
    // Quotes within a string are not escaped.
    QStringList parts;
    for (const QString& each : value)
        parts << element(each);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

namespace {

// "> action (when, app, path)" with the screenshot in the fixture folder.
QString actionLine(const QString& action, const QString& when, const QString& folder,
                   const QString& shot)
{
    return QStringLiteral("> ") + action + QStringLiteral(" (") + when +
           QStringLiteral(", Claude, ") + folder + u'/' + shot + u')';
}

bool isWebTargetName(const QString& name)
{
    return name == Clipboard::kWeb || name == Clipboard::kWebText || name == Clipboard::kWebTry;
}

// Matches a target by site instead of by application id. The focus key is tested before the lambda
// dereferences it, so the order of the conditions matters.
bool servedByHost(const PasteTarget& target, const QString& bundleId,
                  const std::optional<QString>& focusKey)
{
    const bool browserOrIde =
        Clipboard::browsers().contains(bundleId) || Clipboard::ideApps().contains(bundleId);
    return !target.hosts.isEmpty() && browserOrIde && focusKey &&
           std::any_of(target.hosts.begin(), target.hosts.end(),
                       [&focusKey](const QString& host) { return hostMatches(*focusKey, host); });
}

} // namespace

// The pointer leads into this object's own vector: it is null for an unknown name and dangles once
// targets is changed or the fixtures are gone.
const PasteTarget* Fixtures::named(const QString& name) const
{
    const auto found = std::find_if(targets.begin(), targets.end(),
                                    [&name](const PasteTarget& t) { return t.name == name; });
    return found == targets.end() ? nullptr : &*found;
}

Fixtures makeFixtures()
{
    Fixtures f;
    // The folder comes first because each action line below embeds it; the same value is passed to
    // steps together with the parsed lines.
    f.folder = QStringLiteral("/Users/u/.quillon/test");
    const QString footer = footerText();
    // Three screenshots, each followed by a spoken sentence, then the footer, with a blank line
    // between blocks. The second result has two screenshots and no speech, which covers the case
    // where nothing but actions was recorded.
    f.resultA =
        QStringList{actionLine(QStringLiteral("指向 text「第一段说明文字」"),
                               QStringLiteral("00:01-00:02"), f.folder, QStringLiteral("1.jpg")),
                    QStringLiteral("这个地方不错。"),
                    actionLine(QStringLiteral("指向 text「第二段说明文字」"),
                               QStringLiteral("00:04"), f.folder, QStringLiteral("2.jpg")),
                    QStringLiteral("这个地方改一下。"),
                    actionLine(QStringLiteral("划选 \"一段被选中的字\""),
                               QStringLiteral("00:06-00:07"), f.folder, QStringLiteral("3.jpg")),
                    QStringLiteral("这个没问题。"),
                    footer}
            .join(QStringLiteral("\n\n"));
    f.resultB = QStringList{actionLine(QStringLiteral("指向 text「标题」"), QStringLiteral("00:01"),
                                       f.folder, QStringLiteral("1.jpg")),
                            actionLine(QStringLiteral("划选 \"一段字\""), QStringLiteral("00:03"),
                                       f.folder, QStringLiteral("2.jpg")),
                            footer}
                    .join(QStringLiteral("\n\n"));
    // The three sentences of the first result without action lines and footer. Keep them identical
    // to the ones above when editing either.
    f.spoken = QStringLiteral("这个地方不错。\n\n这个地方改一下。\n\n这个没问题。");
    // Targets and rich form share one parse of the first result, so they describe the same groups.
    // The second result stays raw text here.
    const std::vector<Clipboard::Group> groups = Clipboard::lines(f.resultA);
    f.targets = Clipboard::steps(groups, f.folder);
    f.rich = Clipboard::rich(groups);
    // Neither loop stops at a match, so the last entry with the name and a non-empty host list
    // wins. Without one, the member keeps its initial value.
    for (const Clipboard::AIApp& app : Clipboard::aiApps()) {
        if (app.name == QLatin1String("ChatGPT") && !app.hosts.isEmpty())
            f.hosts.C = app.hosts.first();
    }
    for (const Clipboard::ChatApp& app : Clipboard::chatApps()) {
        if (app.name == QLatin1String("Slack") && !app.hosts.isEmpty())
            f.hosts.K = app.hosts.first();
    }
    return f;
}

// Walks the targets in list order and returns the first that fits, so the order of the list is
// part of the rule. Knowledge has three states: images went in, images did not, or nothing is
// known yet.
QString pickTargetKnowing(const QString& bundleId, const std::optional<QString>& focusKey,
                          std::optional<bool> knowledge, const std::vector<PasteTarget>& targets)
{
    const bool browser = Clipboard::browsers().contains(bundleId);
    for (const PasteTarget& target : targets) {
        if (isWebTargetName(target.name)) {
            // The web variants are for a browser on a known, non-local page. Without a focus key,
            // or on a local document or host, they are passed over and the search can end at
            // "agent".
            if (!browser || !focusKey || *focusKey == QLatin1String("doc.local") ||
                Clipboard::isLocalHost(*focusKey))
                continue;
            // An empty optional equals neither true nor false, so exactly one variant fits each
            // state: true gives kWeb, false kWebText, empty kWebTry.
            const bool matches = target.name == Clipboard::kWebText  ? knowledge == false
                                 : target.name == Clipboard::kWebTry ? !knowledge.has_value()
                                                                     : knowledge == true;
            if (matches)
                return target.name;
            // A web variant that does not fit must not reach the id and host test below.
            continue;
        }
        if (target.bundleIDs.contains(bundleId) || servedByHost(target, bundleId, focusKey))
            return target.name;
    }
    return QStringLiteral("agent");
}

QString pickTarget(const QString& bundleId, const std::optional<QString>& focusKey, bool singleLine,
                   const std::optional<QMap<QString, bool>>& memory,
                   const std::vector<PasteTarget>& targets)
{
    // A single-line field overrides the memory and counts as "images do not go in". With no memory
    // at all the answer stays true. A memory holding siteA as false gives false for siteA, hence
    // kWebText, and unknown for siteB, hence kWebTry.
    std::optional<bool> knowledge = true;
    if (singleLine)
        knowledge = false;
    else if (memory)
        knowledge = focusKey && memory->contains(*focusKey)
                        ? std::optional(memory->value(*focusKey))
                        : std::nullopt;
    return pickTargetKnowing(bundleId, focusKey, knowledge, targets);
}

QString pictureReference(int n)
{
    return L(QStringLiteral("clip.imageRef"), {n});
}

bool hasPictureReference(const QString& text)
{
    // The bound follows the three screenshots of the first fixture; a longer fixture needs a
    // higher one.
    for (int n = 1; n <= 3; ++n) {
        if (text.contains(pictureReference(n)))
            return true;
    }
    return false;
}

QStringList laterImageNames(const PasteTarget& target)
{
    QStringList names;
    // Starts after the first step, so a target with one step or none gives an empty list. A step
    // of another kind leaves a placeholder rather than a gap, which keeps a wrong sequence visible
    // in the comparison.
    for (std::size_t i = 1; i < target.steps.size(); ++i) {
        const PasteStep& step = target.steps[i];
        names << (step.kind == PasteStep::Kind::image ? QFileInfo(step.files.value(0)).fileName()
                                                      : QStringLiteral("not an image"));
    }
    return names;
}

QStringList actionLineStarts(const QString& text)
{
    QStringList starts;
    for (const QString& line : text.split(u'\n')) {
        // Two characters are enough to show which marker opened the line, and the list keeps the
        // order of the text.
        if (line.startsWith(Clipboard::kAIMarker) || line.startsWith(Clipboard::kWebMarker))
            starts << line.left(2);
    }
    return starts;
}

} // namespace webpaste

std::vector<WebPasteOutcome> runWebPasteCases()
{
    webpaste::Cases cases;
    const webpaste::Fixtures fixtures = webpaste::makeFixtures();
    webpaste::runChoiceCases(cases, fixtures);
    webpaste::runStoreAndSequenceCases(cases, fixtures);
    return cases.take();
}

void printWebVersions(const QString& sessionFolder, const LineSink& print)
{
    const std::optional<QString> text = readSessionText(sessionFolder, [](const QString&) {});
    if (!text)
        return;
    // The same trimmed text is parsed and printed, so the "before" block and the web forms come
    // from identical input.
    const QString trimmed = text->trimmed();
    const std::vector<PasteTarget> targets =
        Clipboard::steps(Clipboard::lines(trimmed), sessionFolder);
    // A target missing from the list yields a fixed sentence, so the blocks below are still
    // printed for a session without screenshots.
    auto textOf = [&targets](const QString& name) {
        const auto found = std::find_if(targets.begin(), targets.end(),
                                        [&name](const PasteTarget& t) { return t.name == name; });
        return found == targets.end() ? QStringLiteral("（纯语音：没有截图，照旧）") : found->text;
    };
    print(QStringLiteral("\n—— 以前（贴进认不出的网页拿到的是给 Agent 的原文）——\n") + trimmed);
    print(QStringLiteral("\n—— 现在，第一次在这个网站贴：先贴这段文字（不标图N）——\n") +
          textOf(Clipboard::kWebTry));
    print(QStringLiteral("\n—— 这个网站上次截图贴进去了：先贴这段文字 ——\n") +
          textOf(Clipboard::kWeb));
    const auto web = std::find_if(targets.begin(), targets.end(),
                                  [](const PasteTarget& t) { return t.name == Clipboard::kWeb; });
    // Without the web target there are no files to name, and the output ends after three blocks.
    if (web == targets.end())
        return;
    QStringList names;
    for (const QString& file : web->files)
        names << QFileInfo(file).fileName();
    print(QStringLiteral("\n—— 两种都接着一张一张贴截图（上次没贴进去的网站只贴第一种文字、不贴图）"
                         "——\n") +
          names.join(QStringLiteral("、")));
}

int runWebPasteCheck(const std::optional<QString>& sessionFolder)
{
    bool allPassed = true;
    bool complete = true;
    for (const WebPasteOutcome& outcome : runWebPasteCases()) {
        printLine(outcome.line());
        // Failures are accumulated instead of ending the loop, so each outcome is printed.
        allPassed = allPassed && outcome.passed;
        complete = complete && outcome.actual.has_value();
    }
    // A run with failed cases that still reached its end does print the session. The printout has
    // no influence on the exit status.
    if (sessionFolder && complete)
        printWebVersions(*sessionFolder, printLine);
    return allPassed ? 0 : 1;
}

} // namespace quillon::diagnostics
