#pragma once
// Small session folders for the count checks, in the private temporary root.

#include "core/Json.h"

#include <QString>

namespace quillon::diagnostics {

struct FixtureSegment
{
    double start = 0;
    double end = 0;
    QString text;
};

// A new folder "quillon-counts-<uuid>" holding "session.md" (the text), "events.jsonl" (one
// compact event object per line) and "transcript.json" (language "zh", model "cloud-c1", the
// segments). Failures to write are ignored: a check then sees the missing files.
QString writeCountsFixture(const QString& sessionText, const JsonArray& events,
                           const std::vector<FixtureSegment>& segments);

} // namespace quillon::diagnostics
