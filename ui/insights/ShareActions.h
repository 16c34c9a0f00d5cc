#pragma once
// What the share panel does with a card: render it to a 1080 × 1080 PNG, put it on the clipboard,
// write it where the user chose or into the private share folder, and prepare the message and
// the compose address of X and LinkedIn. The compose hosts and the web site are fixed in the
// build; only the percent-encoded message comes from the statistics.

#include "core/Clock.h"
#include "core/Result.h"
#include "history/InsightStats.h"
#include "history/ShareCardKind.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quillon::ui {

inline constexpr int kShareCardPixels = 1080;
inline constexpr double kShareCardScale = 2;

struct RenderedCard
{
    QImage image;
    QByteArray png;
};
// The card at scale 2; none when it cannot be drawn or encoded.
std::optional<RenderedCard> renderCard(history::ShareCardKind kind,
                                       const history::InsightStats& stats);

// Empties the desktop's clipboard and puts the card's PNG on it.
void copyCardImage(const RenderedCard& card);

// "Quillon 2026-12-20.png": the local date of `now`.
QString shareFileName(WallTime now);
// The folder a save proposes: Pictures, else home.
QString shareSaveFolder();
// "<private temp root>/Quillon-Share/<shareFileName>", replacing a file of that name.
Result<QString> writeShareTempFile(const QByteArray& png, WallTime now);

QString shareText(history::ShareCardKind kind, const history::InsightStats& stats);
// The text, the call to visit the web site and the tag.
QString shareMessage(history::ShareCardKind kind, const history::InsightStats& stats);

enum class ShareService { x, linkedIn };
QString serviceName(ShareService service);
// Letters, marks and digits of every script and "-._~" kept; every other character as its
// UTF-8 bytes in percent form.
QString percentEncoded(const QString& message);
// The compose page's address with the encoded message.
QString composeText(ShareService service, const QString& message);
// Opens the compose page in the default browser through xdg-open (an argument vector); false
// when the address does not parse or the opener could not start.
bool openShareIntent(ShareService service, const QString& message);

} // namespace quillon::ui
