/*
 * Sends the sentences of one stored session to a polishing model and prints either a
 * sentence-by-sentence comparison or timing figures for several models. runPolishCommand loads the
 * session and passes it to runPolishBench, which picks the mode from the first argument. Both
 * modes send through request and treat a returned error and a thrown exception alike, as a printed
 * failure. The bench gathers the runs of one choice in a ChoiceRuns and prints its summary before
 * it starts the next choice. Output goes through the PrintLine that is passed in, so the report
 * code does not depend on standard output.
 */
#include "diagnostics/speech/PolishBench.h"

#include "core/StandardOutput.h"
#include "diagnostics/speech/PolishInput.h"
#include "text/PolishChecks.h"
#include "text/PolishReply.h"

#include <algorithm>
#include <cmath>

namespace quillon::diagnostics {

namespace {

// Used when the count argument is missing or is not a number.
constexpr int kDefaultRunCount = 3;
// Choices are padded to this width so that the figures line up; a longer one is not cut and pushes
// its line to the right.
constexpr qsizetype kChoiceColumn = 44;
constexpr qsizetype kBenchFailureCharacters = 160;

const QString kFailed = QStringLiteral("失败:");

// A usage figure as the service wrote it; "-" when there is none.
QString usageFigure(const std::optional<JsonObject>& usage, const char* key)
{
    // Missing usage and a missing key both end as a null pointer, and so as "-". A string value is
    // then shown without its JSON quotes, and anything else as JSON text.
    const JsonValue* value = usage ? usage->find(QString::fromLatin1(key)) : nullptr;
    if (!value)
        return QStringLiteral("-");
    if (const auto text = value->stringValue())
        return *text;
    return QString::fromUtf8(writeJson(*value));
}

QString seconds(double value)
{
    return QString::asprintf("%.2f", value);
}

// What a run's provider label says: the answering model when it is not the one asked for, then
// the provider.
QString providerLabel(const QString& asked, const TranscriptPolisher::Result& result)
{
    // If "a" was asked for and "b" answered through provider P, the label is "b P"; if "a" itself
    // answered, it is just "P". An unknown provider shows as "?".
    const QString model = result.model == asked ? QString() : result.model + u' ';
    return model + result.provider.value_or(QStringLiteral("?"));
}

// Counts equal labels in the order they first appear: P, Q, P becomes "P×2, Q×1".
QString groupedProviders(const QStringList& labels)
{
    QStringList distinct;
    for (const QString& label : labels) {
        if (!distinct.contains(label))
            distinct.append(label);
    }
    QStringList groups;
    for (const QString& label : distinct)
        groups.append(label + u'×' + QString::number(labels.count(label)));
    return groups.join(QStringLiteral(", "));
}

// Returns the task for the caller to await. The automatic model goes through polishDirect, which
// gets no model or sort, so a sort given with that choice has no effect.
Task<TranscriptPolisher::Read<TranscriptPolisher::Result>>
request(const ModelChoice& choice, const QStringList& sentences, const QString& screen)
{
    const QString key = TranscriptPolisher::directKey().value_or(QString());
    if (choice.model == QLatin1String(kAutoModel))
        return TranscriptPolisher::polishDirect(sentences, screen, key);
    return TranscriptPolisher::directRequest(sentences, screen, choice.model, key, choice.sort);
}

Task<void> runSingle(QStringList sentences, QString screen, Arguments arguments, PrintLine print)
{
    // The optional model argument is used whole, without parseModelChoice, so an "@" stays part of
    // the model name.
    const ModelChoice choice{.model = arguments.size() > 3 ? arguments.value(3)
                                                       : TranscriptPolisher::modelID()};
    try {
        Task<TranscriptPolisher::Read<TranscriptPolisher::Result>> sent =
            request(choice, sentences, screen);
        const TranscriptPolisher::Read<TranscriptPolisher::Result> result = co_await sent;
        if (!result) {
            print(kFailed + u' ' + result.error().description());
            co_return;
        }
        for (const QString& line : polishReport(sentences, *result))
            print(line);
    } catch (const std::exception& error) {
        print(kFailed + u' ' + QString::fromUtf8(error.what()));
    }
}

// Counts the failure and prints it at once, cut to 160 characters so that a long service message
// does not bury the bench lines.
void printRunFailure(const QString& choiceText, const QString& description, ChoiceRuns& runs,
                     const PrintLine& print)
{
    ++runs.failures;
    print(QStringLiteral("  ") + choiceText + u' ' + kFailed + u' ' +
          description.left(kBenchFailureCharacters));
}

Task<void> runBench(QStringList sentences, QString screen, Arguments arguments, PrintLine print)
{
    const int runCount = benchRunCount(arguments.value(3));
    // Choices start at argument 4, after the run count. Each request is awaited before the next is
    // sent, so runs do not compete with each other for time.
    for (qsizetype i = 4; i < arguments.size(); ++i) {
        const QString choiceText = arguments.value(i);
        const ModelChoice choice = parseModelChoice(choiceText);
        ChoiceRuns runs;
        for (int run = 0; run < runCount; ++run) {
            try {
                Task<TranscriptPolisher::Read<TranscriptPolisher::Result>> sent =
                    request(choice, sentences, screen);
                const TranscriptPolisher::Read<TranscriptPolisher::Result> result = co_await sent;
                if (!result) {
                    printRunFailure(choiceText, result.error().description(), runs, print);
                    continue;
                }
                // Only successful runs add a time and a provider, so the figures describe those
                // alone and failures appear just as a count.
                runs.seconds.push_back(result->seconds);
                runs.providers.append(providerLabel(choice.model, *result));
            } catch (const std::exception& error) {
                printRunFailure(choiceText, QString::fromUtf8(error.what()), runs, print);
            }
        }
        print(benchLine(choiceText, runs));
    }
}

} // namespace

// Splits at the first "@": "m@s" gives model m with sort s, and "m@" gives m without a sort. With
// nothing before the sign, as in "@s", the rest is taken as the model.
ModelChoice parseModelChoice(const QString& choice)
{
    const qsizetype at = choice.indexOf(u'@');
    if (at < 0)
        return {choice, std::nullopt};
    const QString model = choice.left(at);
    const QString sort = choice.mid(at + 1);
    if (model.isEmpty())
        return {sort, std::nullopt};
    return {model, sort.isEmpty() ? std::nullopt : std::optional(sort)};
}

int benchRunCount(const QString& argument)
{
    bool ok = false;
    const int count = argument.toInt(&ok);
    if (!ok)
        return kDefaultRunCount;
    // A negative count becomes 0, which sends nothing and leaves a summary line without times.
    return std::max(count, 0);
}

// Takes the times by value because it sorts them, while benchLine still lists them in run order.
BenchFigures benchFigures(std::vector<double> seconds)
{
    if (seconds.empty())
        return {std::nan(""), std::nan("")};
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    // Both figures are measured times, never averages. For 4 runs the median is index 2, the upper
    // of the middle two, and p90 is index floor(3.6) = 3; for 10 runs they are indexes 5 and 9.
    return {seconds[n / 2], seconds[std::min(n - 1, std::size_t(std::floor(0.9 * double(n))))]};
}

QStringList polishReport(const QStringList& sentences, const TranscriptPolisher::Result& result)
{
    QStringList lines;
    lines.append(QStringLiteral("模型 ") + result.model + QStringLiteral("（") +
                 result.provider.value_or(QStringLiteral("?")) + QStringLiteral("），耗时 ") +
                 seconds(result.seconds) + QStringLiteral("s，输入 ") +
                 usageFigure(result.usage, "prompt_tokens") + QStringLiteral(" / 输出 ") +
                 usageFigure(result.usage, "completion_tokens") + QStringLiteral(" token，费用 $") +
                 usageFigure(result.usage, "cost"));
    // Stops at the shorter list, so a reply with too few texts is not read past its end.
    const qsizetype pairs = std::min(sentences.size(), result.texts.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        const QString& sentence = sentences[i];
        const QString& polished = result.texts[i];
        QString shown = polished;
        QString note;
        // The marker stands for a sentence the reply left out, so it is replaced by an empty text
        // and a note. A text that is really empty gets no note and skips the check.
        if (polished == TranscriptPolisher::kMissingMarker) {
            shown.clear();
            note = QStringLiteral("（缺，用原文）");
        } else if (!polished.isEmpty() &&
                   !TranscriptPolisher::checkOutput(polished, sentence, false, std::nullopt)) {
            note = QStringLiteral("（未通过检查，用原文）");
        }
        // One item with its own line feed: an empty line follows every block.
        lines.append(QStringLiteral("  原：") + sentence + QStringLiteral("\n  新：") + shown +
                     note + u'\n');
    }
    return lines;
}

QString benchLine(const QString& choice, const ChoiceRuns& runs)
{
    const BenchFigures figures = benchFigures(runs.seconds);
    QStringList times;
    for (const double run : runs.seconds)
        times.append(seconds(run));
    // A choice with no successful run has NaN figures, which are written as a fixed word.
    const auto figure = [](double value) {
        return std::isnan(value) ? QStringLiteral("nan") : seconds(value);
    };
    return choice.leftJustified(kChoiceColumn) + QStringLiteral(" 中位 ") + figure(figures.median) +
           QStringLiteral("s  p90 ") + figure(figures.p90) + QStringLiteral("s  各次 ") +
           times.join(u' ') + QStringLiteral("  失败 ") + QString::number(runs.failures) +
           QStringLiteral("  服务商 ") + groupedProviders(runs.providers);
}

Task<void> runPolishBench(QStringList sentences, QString screen, Arguments arguments,
                          PrintLine print)
{
    if (arguments.value(1) == QStringLiteral("--polish-bench")) {
        Task<void> bench = runBench(sentences, screen, arguments, print);
        co_await bench;
    } else {
        Task<void> single = runSingle(sentences, screen, arguments, print);
        co_await single;
    }
}

Task<int> runPolishCommand(Arguments arguments)
{
    // Everything needed is read before any request is sent, so an unreadable session costs no
    // call.
    const std::optional<PolishSession> session = readPolishSession(arguments.value(2));
    if (!session) {
        printLine(QStringLiteral("读不到 transcript.json"));
        co_return 1;
    }
    PrintLine print = [](const QString& line) { printLine(line); };
    Task<void> run = runPolishBench(session->sentences, session->parts.text, arguments, print);
    co_await run;
    // Failed requests are printed but do not change the status; only an unreadable session gives
    // 1.
    co_return 0;
}

} // namespace quillon::diagnostics
