#pragma once
// The correction record of one settled watch, ".corrections.json" in the recording's session
// folder: the pasted passage as it was and as the user left it, each change inside it with a
// little context, and the learner's decision about the terms each change brought in.

#include "core/Clock.h"
#include "core/Json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillon::CorrectionRecord {

struct Info
{
    QString dir;
    WallTime pastedAt;
    // "next_paste", "next_recording", "finish", "turned_off", "timeout", "cleared",
    // "unreadable" or "quit".
    QString settledBy;
};

using DecisionFunction = std::function<QString(const QString& term)>;

inline const QString kFileName = QStringLiteral(".corrections.json");
constexpr int kMaxChanges = 50;
constexpr int kMaxExcerptCharacters = 4000;

struct Draft
{
    QString before;
    QString after;
    QStringList chunks;
    Info info;
    bool confirmed = false;
    WallTime settledAt;
    // Every term the watch's learning dealt with.
    QStringList candidateTerms;
    DecisionFunction decide; // empty: every term is "ignored"
};

// The record, or nothing when no change touches the pasted passage.
std::optional<JsonObject> make(const Draft& draft);

// Writes the folder's record, or removes it when there is none. Failures are ignored: the
// record is a by-product of learning.
void save(const std::optional<JsonObject>& record, const QString& dir);

// The text with every secret-looking word and every long number replaced by "[redacted]".
QString mask(const QString& text);

} // namespace quillon::CorrectionRecord
