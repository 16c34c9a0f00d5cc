#pragma once
// The published lists of web sites where image pastes work and where only text does, and how
// a site is matched against them. (The cache file, the fetch and the reports come with the
// paste-domain service.)

#include "core/Clock.h"
#include "core/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::PasteDomains {

struct List
{
    int version = 1;
    QStringList images;
    QStringList text;
    bool operator==(const List&) const = default;
};

// The most entries kept of each list.
constexpr qsizetype kMostEntries = 5000;
constexpr double kFreshSeconds = 86400;

// The host lower-cased with one leading "www." removed.
QString hostKey(const QString& host);
// Only version 1 with two lists of strings; entries trimmed, lower-cased, empty ones dropped.
std::optional<List> parseList(const JsonObject& answer);
// No fetch, a day old, or a fetch after now (a clock set back).
bool isStale(std::optional<WallTime> fetchedAt, WallTime now);
// The length of the longest entry the key equals or lies under; -1 for none.
int matches(const QStringList& list, const QString& key);
// True when the first list names the host more specifically, false when the second does.
std::optional<bool> preference(const QString& host, const QStringList& first,
                               const QStringList& second);

} // namespace quillon::PasteDomains
