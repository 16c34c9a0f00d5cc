/*
 * Turns statistics into what can leave the application: a picture, clipboard data, a PNG file and
 * a message in a compose address. renderCard draws and encodes a card once, and the clipboard and
 * file functions work from the encoded bytes. On the text side shareMessage wraps shareText,
 * composeText encodes the message into the address of the chosen service, and openShareIntent
 * hands that address to the opener. No state is kept between calls.
 */
#include "ui/insights/ShareActions.h"

#include "core/Files.h"
#include "history/InsightFormatters.h"
#include "platform/Pasteboard.h"
#include "services/L.h"
#include "text/Characters.h"
#include "ui/insights/InsightRules.h"
#include "ui/insights/ShareCard.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUrl>

#include <sys/stat.h>

namespace quillon::ui {

namespace {

using history::ShareCardKind;

const QString kShareFolder = QStringLiteral("Quillon-Share");
const QString kXCompose = QStringLiteral("https://x.com/intent/post?text=");
const QString kLinkedInCompose =
    QStringLiteral("https://www.linkedin.com/feed/?shareActive=true&text=");
const QString kOpener = QStringLiteral("xdg-open");

bool keptAsIs(char32_t c)
{
    return text::isAlphanumeric(c) || c == U'-' || c == U'.' || c == U'_' || c == U'~';
}

// The key of the range: the week's when the statistics cover a week.
QString byRange(const history::InsightStats& stats, const char* week, const char* all)
{
    return QString::fromLatin1(stats.range == history::InsightRange::week ? week : all);
}

} // namespace

std::optional<RenderedCard> renderCard(ShareCardKind kind, const history::InsightStats& stats)
{
    QImage image(kShareCardPixels, kShareCardPixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // The painter now counts 1080 / 2 = 540 units a side while the image keeps its 1080 pixels.
    image.setDevicePixelRatio(kShareCardScale);
    // A new QImage holds uninitialised memory, so it is cleared before painting.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is encoded and copied.
        QPainter painter(&image);
        paintShareCard(painter, kind, stats);
    }
    QByteArray png;
    QBuffer buffer(&png);
    // A buffer that does not open, a failed encoding and an empty result all give none, so a
    // RenderedCard has PNG bytes.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return RenderedCard{image, png};
}

void copyCardImage(const RenderedCard& card)
{
    platform::Pasteboard& pasteboard = platform::generalPasteboard();
    pasteboard.clearContents();
    platform::PasteboardItem item;
    item.data.insert(platform::PasteboardType::kPng, card.png);
    pasteboard.writeItems({item});
}

QString shareFileName(WallTime now)
{
    // The date is taken in the system's time zone, so close to midnight it is the user's day and
    // not that of UTC. Two cards of one day get the same name.
    const qint64 milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::systemTimeZone());
    return QStringLiteral("Quillon ") + local.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".png");
}

QString shareSaveFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The system can name a Pictures folder that does not exist, so it is proposed only when it is
    // there.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

Result<QString> writeShareTempFile(const QByteArray& png, WallTime now)
{
    const QString folder = privateTempRoot() + u'/' + kShareFolder;
    if (!isRealFolder(folder)) {
        const QByteArray path = QFile::encodeName(folder);
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return Error{
                ErrorKind::Unwritable,
                QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)))};
    }
    const QString file = folder + u'/' + shareFileName(now);
    // A failed write is passed on as it is; the path is returned only after the file has been
    // written.
    if (const Status written = writeAtomically(file, png); !written)
        return written.error();
    return file;
}

QString shareText(ShareCardKind kind, const history::InsightStats& stats)
{
    switch (kind) {
    case ShareCardKind::pointing:
        return L(byRange(stats, "ins.share.textPointWeek", "ins.share.textPoint"),
                 {history::formatCount(stats.points)});
    case ShareCardKind::streak:
        // Below 2 there is no run of days to speak of, so the text counts the entries of perDay:
        // streak 1 with 9 entries says 9.
        if (stats.streak >= 2)
            return L(QStringLiteral("ins.share.textStreak"), {qlonglong(stats.streak)});
        return L(QStringLiteral("ins.share.textDays"), {qlonglong(stats.perDay.size())});
    // These kinds have no sentence of their own and share the one about words below.
    case ShareCardKind::speed:
    case ShareCardKind::words:
    case ShareCardKind::saved:
    case ShareCardKind::apps:
        break;
    }
    // This test also guards the division: it holds only from 20 seconds of talk on. Typing 300
    // seconds against talking 200 gives a ratio of 1.5.
    if (insights::fasterThanTyping(stats))
        return L(byRange(stats, "ins.share.textWeek", "ins.share.textAll"),
                 {history::formatCount(stats.words),
                  history::formatRatio(stats.typingSeconds / stats.talkSeconds)});
    return L(byRange(stats, "ins.share.textWordsWeek", "ins.share.textWords"),
             {history::formatCount(stats.words)});
}

QString shareMessage(ShareCardKind kind, const history::InsightStats& stats)
{
    return shareText(kind, stats) + QStringLiteral("\n\n") +
           L(QStringLiteral("ins.share.cta"), {kWebSiteAddress}) + QStringLiteral("\n\n#Quillon");
}

QString serviceName(ShareService service)
{
    return service == ShareService::x ? QStringLiteral("X") : QStringLiteral("LinkedIn");
}

QString percentEncoded(const QString& message)
{
    QString encoded;
    // Goes by code points, so a character stored as two UTF-16 units is not split. A line break
    // becomes %0A and "#" becomes %23; left bare, it would start the address's fragment and cut
    // the message short.
    for (const char32_t c : message.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (keptAsIs(c)) {
            encoded += character;
            continue;
        }
        // The cast to an unsigned byte matters where char is signed, as bytes from 0x80 up would
        // be negative. Padding to two digits turns 10 into 0A.
        for (const char byte : character.toUtf8())
            encoded +=
                u'%' + QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

QString composeText(ShareService service, const QString& message)
{
    return (service == ShareService::x ? kXCompose : kLinkedInCompose) + percentEncoded(message);
}

bool openShareIntent(ShareService service, const QString& message)
{
    const QString address = composeText(service, message);
    if (!QUrl(address, QUrl::StrictMode).isValid())
        return false;
    // True says only that the opener has started, not that a page was opened.
    return QProcess::startDetached(kOpener, {address});
}

} // namespace quillon::ui
