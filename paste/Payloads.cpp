/*
 * Builds the byte and text forms a rich result takes on the pasteboard. html and rtfd walk the
 * same pieces in order, escaping text and embedding pictures through readWhole, which caps each
 * file at 64 MiB; a picture that can't be read is left out and the rest of the document still goes
 * through. webCustomData lays out its pairs with the two little-endian helpers. Nothing is kept
 * between calls, so image files are read again each time.
 */
#include "paste/Payloads.h"

#include "core/Files.h"
#include "platform/Pasteboard.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

namespace quillon::Clipboard {

namespace {

namespace Type = platform::PasteboardType;

constexpr int kWidestImage = 480;
constexpr int kUnknownImageWidth = 480;
constexpr char kIdAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kIdLength = 10;
// The text size of rich text, in half points.
constexpr int kRtfFontHalfPoints = 26;

// A screenshot of the largest screens is a few megabytes.
constexpr qint64 kImageLimitBytes = 64 << 20;

std::optional<QByteArray> readWhole(const QString& path)
{
    Result<QByteArray> bytes = readRegularFile(path, kImageLimitBytes);
    return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
}

// Half the first frame's pixel width, within 1 to 480; 480 when it does not open as an image.
int displayWidth(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return kUnknownImageWidth;
    // A 700 pixel image gives 350, a 3000 pixel one is held at 480, and a 1 pixel one, halved to
    // 0, is raised to 1.
    return std::clamp(size.width() / 2, 1, kWidestImage);
}

QString escapeHtml(QString text)
{
    // The ampersand goes first: done last, it would turn the "&lt;" just written into "&amp;lt;".
    // Quotes stay as they are, since the result is only put between tags.
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

// Text of rich text: control characters of the format escaped, line breaks as paragraph marks,
// everything beyond ASCII as Unicode escapes (surrogate pairs as two).
QByteArray escapeRtf(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out += '\\';
            out += char(unit);
        } else if (unit == u'\n') {
            out += "\\par\n";
        } else if (unit >= 0x80) {
            out += "\\u" + QByteArray::number(qint16(unit)) + '?';
        } else if (unit >= 0x20) {
            // Control characters other than the line feed are dropped, so "\r\n" makes one
            // paragraph mark.
            out += char(unit);
        }
    }
    return out;
}

// A picture of rich text: the JPEG bytes as they are, in hexadecimal.
std::optional<QByteArray> rtfPicture(const QString& path)
{
    const std::optional<QByteArray> bytes = readWhole(path);
    if (!bytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    // The bytes are labelled JPEG without a check of their format, so the path must name a JPEG
    // file. The size is needed because the picture header states it.
    return "{\\pict\\jpegblip\\picw" + QByteArray::number(size.width()) + "\\pich" +
           QByteArray::number(size.height()) + "\n" + bytes->toHex() + "}";
}

void appendLittleEndian(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += char((value >> shift) & 0xff);
}

void appendPickleString(QByteArray& out, const QString& text)
{
    // The length counts UTF-16 units, not bytes: "abc" gives 3, six bytes of text and two of
    // padding, 12 bytes in all. Padding is measured on the whole buffer, so it must be 4-byte
    // aligned on entry, which the leading count in webCustomData ensures.
    appendLittleEndian(out, quint32(text.size()));
    for (const QChar c : text) {
        out += char(c.unicode() & 0xff);
        out += char(c.unicode() >> 8);
    }
    while (out.size() % 4 != 0)
        out += '\0';
}

} // namespace

QString html(const Rich& rich)
{
    QString document = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
    for (const Rich::Piece& piece : rich.pieces) {
        if (piece.kind == Rich::Piece::Kind::text) {
            document += QStringLiteral("<p>") + escapeHtml(piece.value) + QStringLiteral("</p>");
            continue;
        }
        const std::optional<QByteArray> bytes = readWhole(piece.value);
        if (!bytes)
            continue;
        document += QStringLiteral("<p><img src=\"data:image/jpeg;base64,") +
                    QString::fromLatin1(bytes->toBase64()) + QStringLiteral("\" width=\"") +
                    QString::number(displayWidth(*bytes)) + QStringLiteral("\"></p>");
    }
    return document + QStringLiteral("</body></html>");
}

std::optional<QByteArray> rtfd(const Rich& rich)
{
    // The space after the font size ends that control word; without it, text beginning with a
    // digit would be read as part of the size.
    QByteArray document = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss "
                          "Helvetica;}}\n\\f0\\fs" +
                          QByteArray::number(kRtfFontHalfPoints) + ' ';
    for (std::size_t i = 0; i < rich.pieces.size(); ++i) {
        const Rich::Piece& piece = rich.pieces[i];
        if (i > 0)
            document += "\\par\n";
        if (piece.kind == Rich::Piece::Kind::text) {
            document += escapeRtf(piece.value);
        } else if (const auto picture = rtfPicture(piece.value)) {
            document += *picture;
        }
    }
    return document + "}";
}

QString textOnly(const Rich& rich)
{
    return richText(rich.pieces);
}

std::optional<QByteArray> pngData(const QString& imagePath)
{
    const std::optional<QByteArray> file = readWhole(imagePath);
    const QImage image = file ? QImage::fromData(*file) : QImage();
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

QString typeSummary(const QString& pasteboardType)
{
    if (pasteboardType == Type::kString)
        return QStringLiteral("string");
    if (pasteboardType == Type::kHtml)
        return QStringLiteral("html");
    if (pasteboardType == Type::kRtfd)
        return QStringLiteral("rtfd");
    if (pasteboardType == Type::kWebCustomData)
        return QStringLiteral("lark");
    return QStringLiteral("other");
}

QByteArray webCustomData(const std::vector<std::pair<QString, QString>>& entries)
{
    QByteArray body;
    appendLittleEndian(body, quint32(entries.size()));
    for (const auto& [type, data] : entries) {
        appendPickleString(body, type);
        appendPickleString(body, data);
    }
    // The outer size leaves out its own four bytes: no entries make a body of 4 bytes and a
    // container of 8.
    QByteArray container;
    appendLittleEndian(container, quint32(body.size()));
    return container + body;
}

QString randomID()
{
    // Leaves out the string's terminating null, which the random pick could otherwise return.
    constexpr int kAlphabetSize = sizeof(kIdAlphabet) - 1;
    QString id;
    for (int i = 0; i < kIdLength; ++i)
        id += QLatin1Char(kIdAlphabet[QRandomGenerator::system()->bounded(kAlphabetSize)]);
    return id;
}

QByteArray uriList(const QStringList& files)
{
    QByteArray list;
    // Each entry ends in CRLF, the last included, and encoding turns a space in a path into %20.
    for (const QString& file : files)
        list += QUrl::fromLocalFile(file).toEncoded() + "\r\n";
    return list;
}

} // namespace quillon::Clipboard
