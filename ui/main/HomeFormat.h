#pragma once
// The texts of the home page that are worked out from numbers and dates: day headings, times of
// day, recording lengths, the retention note's days, the greeting of the hour and the pieces of
// the title sentence around its key. Counts go through history::formatCount.

#include "core/Clock.h"

#include <QString>
#include <QStringList>

namespace quillon::ui {

// "Today", "Yesterday", else the month, day and weekday (with the year outside this year).
QString dayTitle(WallTime date);
// Hours and minutes as the interface language writes them.
QString formatTimeOfDay(WallTime date);
// "1:15", "0:05", from an hour on "1:02:05"; whole seconds, halves away from zero. A length that
// is not a finite, sensible number shows as "0:00".
QString formatRecordingLength(double seconds);
// How many whole days recordings stay, as the retention note says: the setting cut toward zero,
// 7 when it is no finite number.
int retentionDays();
// The greeting's key for the hour of the date in the current calendar.
QString greetingKey(WallTime date);
// The title template cut at every "%@"; a text without one is one piece, an empty text one empty
// piece.
QStringList titlePieces(const QString& templateText);

} // namespace quillon::ui
