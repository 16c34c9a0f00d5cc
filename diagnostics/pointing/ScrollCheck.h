#pragma once
// "--scroll-check": which input events the session file lists as action lines (scrolls and
// hovers never; a pointing gives way to a click or selection right after it at the same spot),
// then the relisting a retranscription does against the stored event lines and screenshots.

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::diagnostics {

struct ListingOutcome
{
    bool passed = false;
    QString label;
    // What was listed: event kinds, the screen terms of the last listing case, or the relisting's
    // final listing and screenshots.
    QString listed;
};

// The listing cases on a 1920 × 1240 frame, in order.
std::vector<ListingOutcome> listingCases();
// The relisting of a session's event lines, in the old and the new layout.
std::vector<ListingOutcome> relistingCases();

// "✓ name → listed"
QString listingLine(const ListingOutcome& outcome);
// Prints every case; 0 when all passed, else 1.
int runScrollCheck();

} // namespace quillon::diagnostics
