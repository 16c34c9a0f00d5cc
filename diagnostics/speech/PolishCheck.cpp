/*
 * Judges a file of polish cases against TranscriptPolisher's output check and writes the verdicts
 * to standard output as JSON, in the order of the cases. Reading is all or nothing: the file has
 * to be an array whose items are objects with string members, and one other item rejects it whole
 * before anything is judged. The judging can therefore read members as text without looking at
 * their types again.
 */
#include "diagnostics/speech/PolishCheck.h"

#include "core/Files.h"
#include "diagnostics/support/CaseReport.h"
#include "text/PolishChecks.h"

#include <cstdio>

namespace quillon::diagnostics {

namespace {

// The direct polish puts this in place of a sentence the model's answer left out.
const QString kMissingSentence = QString(QChar(0));

bool isStringOnlyObject(const JsonValue& value)
{
    if (!value.isObject())
        return false;
    for (const auto& member : value.toObject().members()) {
        if (!member.value.isString())
            return false;
    }
    return true;
}

// A case file holds texts for a model to polish: thousands of cases fit well under this.
constexpr qint64 kCaseFileLimitBytes = 16 << 20;

std::optional<JsonArray> readCases(const QString& path)
{
    const Result<QByteArray> read = readRegularFile(path, kCaseFileLimitBytes);
    if (!read) {
        // A missing file adds no message of its own here, because runPolishCheck prints a line
        // with the path for every failed read. Other read errors print their cause first.
        if (!read.failedWith(ErrorKind::NotFound))
            printLine(read.error().message);
        return std::nullopt;
    }
    const auto parsed = parseJson(*read);
    if (!parsed || !parsed->isArray())
        return std::nullopt;
    for (const JsonValue& item : parsed->toArray()) {
        if (!isStringOnlyObject(item))
            return std::nullopt;
    }
    return parsed->toArray();
}

} // namespace

JsonObject judgePolishCase(const JsonObject& polishCase)
{
    const QString raw = polishCase.value("raw").toString();
    const QString polished = polishCase.value("new").toString();
    // The member's presence decides, not its text: "note": "" counts as an applied note too.
    const bool noteApplied = polishCase.contains("note");
    const std::optional<QString> next = polishCase.value("next").stringValue();
    // The placeholder is one NUL character, not an empty string, so it has to be ruled out by
    // name, and its reason is never "emptied".
    if (polished != kMissingSentence &&
        TranscriptPolisher::checkOutput(polished, raw, noteApplied, next))
        return {{"ok", true}};
    // The first reason that fits wins, and this one stays when none of the three below does.
    QString why = QStringLiteral("length_or_tags");
    if (polished.isEmpty())
        why = QStringLiteral("emptied");
    else if (TranscriptPolisher::scriptChanged(polished, raw))
        why = QStringLiteral("translated");
    else if (TranscriptPolisher::lostMostWords(polished, raw))
        why = QStringLiteral("rewritten");
    return {{"ok", false}, {"why", why}};
}

int runPolishCheck(const QString& path)
{
    const auto cases = readCases(path);
    if (!cases) {
        printLine(QStringLiteral("读不到 ") + path);
        return 1;
    }
    JsonArray verdicts;
    for (const JsonValue& polishCase : *cases)
        verdicts.emplace_back(judgePolishCase(polishCase.toObject()));
    const QByteArray bytes = writeJson(verdicts);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return 0;
}

} // namespace quillon::diagnostics
