#include "vocabulary/import/VocabImportFileReader.h"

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

QByteArray readWhole(const QString& path)
{
    const BoundedRead read = readRegularFile(path, kMaxFileBytes);
    if (read.tooBig)
        throw Failure::tooBig();
    if (read.error) {
        if (isPermissionError(read.error))
            throw Failure::noAccess();
        throw Failure::unreadable(QStringLiteral("can't open ") + fileName(path));
    }
    return read.bytes;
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

std::optional<QString> decodeUtf16(const QByteArray& bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const bool bigEndian = bytes.startsWith("\xFE\xFF");
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    // Without a byte-order mark only text with zero bytes is taken as UTF-16: any even number of
    // bytes would decode, and single-byte text never holds a zero byte.
    if (!bigEndian && !littleEndian && !bytes.contains('\0'))
        return std::nullopt;
    const QByteArray body = bigEndian || littleEndian ? bytes.mid(2) : bytes;
    return decodeStrict(body, bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
}

} // namespace

QString decodeText(const QByteArray& bytes)
{
    if (auto text = decodeStrict(bytes, QStringConverter::Utf8))
        return *text;
    if (auto text = decodeUtf16(bytes))
        return *text;
    return QString::fromLatin1(bytes);
}

Scan readFile(const QString& path)
{
    const QByteArray data = readWhole(path);
    const QString kind = extension(path);
    if (kind == QLatin1String("plist") || data.startsWith("bplist")) {
        const auto parsed = parsePropertyList(data);
        if (!parsed)
            throw Failure::unreadable(QStringLiteral("not a property list"));
        return walked(*parsed);
    }
    const QString text = trimmedForParsing(decodeText(data));
    if (kind == QLatin1String("json") || text.startsWith(u'{') || text.startsWith(u'[')) {
        if (const auto parsed = parseJSON(text.toUtf8()))
            return walked(*parsed);
        if (kind == QLatin1String("json"))
            throw Failure::unreadable(QStringLiteral("invalid JSON"));
    }
    if (text.startsWith(QLatin1String("<?xml"))) {
        if (const auto parsed = parsePropertyList(text.toUtf8()))
            return walked(*parsed);
    }
    if (kind == QLatin1String("csv"))
        return readDelimited(text, u',');
    if (kind == QLatin1String("tsv"))
        return readDelimited(text, u'\t');
    return parseList(text);
}

QVariantMap readJSONObject(const QString& path)
{
    const QByteArray data = readWhole(path);
    const auto parsed = parseJSON(data);
    if (!parsed || !isDictionary(*parsed))
        throw Failure::unreadable(fileName(path) + QStringLiteral(" is not a JSON object"));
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
