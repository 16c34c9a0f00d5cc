#include "vocabulary/import/VocabImportFileReader.h"

#include "core/Files.h"
#include "vocabulary/import/VocabImportEntries.h"
#include "vocabulary/import/VocabImportFiles.h"
#include "vocabulary/import/VocabImportText.h"
#include "vocabulary/import/VocabImportValues.h"
#include "vocabulary/import/VocabImportWalker.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

namespace quillon::VocabImport {

namespace {

// The file's bytes. TooLarge names the limit and Refused stays as it is (the import tells the
// user about each); any other failure is reported as a file that cannot be opened.
Result<QByteArray> readWhole(const QString& path)
{
    Result<QByteArray> read = readRegularFile(path, kMaxFileBytes);
    if (read || read.failedWith(ErrorKind::TooLarge) || isPermissionError(read.error()))
        return read;
    return Error{ErrorKind::Unreadable, QStringLiteral("can't open ") + fileName(path)};
}

QString extension(const QString& path)
{
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

Scan walked(const QVariant& value)
{
    Scan scan;
    walk(value, scan, 0, false);
    return scan;
}

std::optional<QString> decodeStrict(const QByteArray& bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The byte order of UTF-16 text: from its byte-order mark, or, without one, from the pattern of
// mostly Latin text, whose every other byte is zero. Checked before UTF-8, which would accept
// such text with its zero bytes as characters.
std::optional<QStringConverter::Encoding> utf16Order(const QByteArray& bytes)
{
    if (bytes.size() % 2 != 0 || bytes.isEmpty())
        return std::nullopt;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        zeroEven += bytes[i] == '\0';
        zeroOdd += bytes[i + 1] == '\0';
    }
    // Zero bytes on one side only, and in at least a quarter of the units.
    const qsizetype units = bytes.size() / 2;
    if (zeroOdd * 4 >= units && zeroEven == 0)
        return QStringConverter::Utf16LE;
    if (zeroEven * 4 >= units && zeroOdd == 0)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

std::optional<QString> decodeUtf16(const QByteArray& bytes)
{
    const auto order = utf16Order(bytes);
    if (!order)
        return std::nullopt;
    const bool marked = bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE");
    return decodeStrict(marked ? bytes.mid(2) : bytes, *order);
}

// Bytes that decode to text with a zero character or more than one control character in a hundred
// (tabs, line breaks and form feeds aside) are a binary file: Latin 1 would accept any bytes, and
// an image or an archive would become a list of "words".
bool looksLikeText(const QString& text)
{
    constexpr qsizetype kControlsPerHundred = 1;
    qsizetype controls = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == 0)
            return false;
        const bool layout = unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' ||
                            unit == u'\r';
        controls += unit < 0x20 && !layout;
    }
    return controls * 100 <= text.size() * kControlsPerHundred;
}

// Whether the bytes hold a well-formed UTF-8 sequence of two to four bytes. Text in Latin 1
// hardly ever does (it would be a letter such as "Ã" followed by a symbol from 0x80-0xBF), so
// bytes that hold one but fail as UTF-8 are UTF-8 that is broken, and Latin 1 would garble every
// letter beyond ASCII in them.
bool holdsUtf8Sequence(const QByteArray& bytes)
{
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int following = lead >= 0xC2 && lead <= 0xDF   ? 1
                              : lead >= 0xE0 && lead <= 0xEF ? 2
                              : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                             : 0;
        if (following == 0 || i + following >= bytes.size())
            continue;
        bool whole = true;
        for (int k = 1; k <= following; ++k)
            whole = whole && continuation(static_cast<unsigned char>(bytes[i + k]));
        if (whole)
            return true;
    }
    return false;
}

// An XML declaration, a property list's document type, or its root element first.
bool looksLikeXml(const QString& text)
{
    return text.startsWith(QLatin1String("<?xml")) ||
           text.startsWith(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("<plist"));
}

Error notText()
{
    return Error{ErrorKind::Unreadable, QStringLiteral("not text")};
}

} // namespace

DecodedText decodeText(const QByteArray& bytes)
{
    if (auto text = decodeUtf16(bytes))
        return {*text, TextEncoding::utf16};
    if (auto text = decodeStrict(bytes, QStringConverter::Utf8))
        return {*text, TextEncoding::utf8};
    return {QString::fromLatin1(bytes), TextEncoding::latin1};
}

Result<Scan> readFile(const QString& path)
{
    const Result<QByteArray> data = readWhole(path);
    if (!data)
        return data.error();
    const QString kind = extension(path);
    if (kind == QLatin1String("plist") || data->startsWith("bplist")) {
        const Result<QVariant> parsed = parsePropertyList(*data);
        if (!parsed)
            return parsed.error();
        return walked(*parsed);
    }
    const DecodedText decoded = decodeText(*data);
    const bool latin1 = decoded.encoding == TextEncoding::latin1;
    if (!looksLikeText(decoded.text) || (latin1 && holdsUtf8Sequence(*data)))
        return notText();
    // JSON is UTF-8 or UTF-16 text: other bytes in a JSON file are no text of its kind.
    if (kind == QLatin1String("json") && latin1)
        return notText();
    const QString text = trimmedForParsing(decoded.text);
    if (kind == QLatin1String("json") || text.startsWith(u'{') || text.startsWith(u'[')) {
        if (const auto parsed = parseJSON(text.toUtf8()))
            return walked(*parsed);
        if (kind == QLatin1String("json"))
            return Error{ErrorKind::Malformed, QStringLiteral("invalid JSON")};
    }
    // XML is no list of words: a property list is read as one, other XML is refused.
    if (looksLikeXml(text)) {
        const Result<QVariant> parsed = parsePropertyList(text.toUtf8());
        if (!parsed)
            return parsed.error();
        return walked(*parsed);
    }
    if (kind == QLatin1String("csv"))
        return readDelimited(text, u',');
    if (kind == QLatin1String("tsv"))
        return readDelimited(text, u'\t');
    return parseList(text);
}

Result<QVariantMap> readJSONObject(const QString& path)
{
    const Result<QByteArray> data = readWhole(path);
    if (!data)
        return data.error();
    const auto parsed = parseJSON(*data);
    if (!parsed || !isDictionary(*parsed))
        return Error{ErrorKind::Malformed,
                     fileName(path) + QStringLiteral(" is not a JSON object")};
    return parsed->toMap();
}

bool isSQLiteFile(const QString& path)
{
    static const QByteArray header("SQLite format 3\0", 16);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[16];
    qsizetype filled = 0;
    while (filled < 16) {
        const ssize_t count = ::read(fd, buffer + filled, size_t(16 - filled));
        if (count <= 0)
            break;
        filled += count;
    }
    ::close(fd);
    return filled == 16 && QByteArray(buffer, 16) == header;
}

} // namespace quillon::VocabImport
