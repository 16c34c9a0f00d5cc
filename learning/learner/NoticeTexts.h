#pragma once
// The texts of the learn notices: which replaced word a notice names, the spaces dropped between
// CJK characters, and the plain form of a notice for the diagnostics.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quillon::CorrectionRules {

constexpr int kMaxShownReplacedWord = 24; // characters

// (replaced word, term) when there is one term and its replaced word is short, on one line and
// not the term itself; else none, and the notice names the terms only.
std::optional<std::pair<QString, QString>> fixPair(const QStringList& terms,
                                                   const QMap<QString, QString>& from);
// Drops a space next to a CJK character ("月 之 暗 面" reads "月之暗面").
QString tightenCJKSpaces(const QString& text);
QString noticeText(const QStringList& terms, const QMap<QString, QString>& from,
                   const QString& fixKey, const QString& plainKey);
QString addedNoticeText(const QStringList& terms, const QMap<QString, QString>& from);
QString askNoticeText(const QStringList& terms, const QMap<QString, QString>& from);
// A notice that names its replaced word, in the form that names the term only; any other text
// unchanged.
QString termInToast(const QString& text);

} // namespace quillon::CorrectionRules
