/*
 * Checks that a binary property list is well formed and within a depth and a value limit, without
 * building its values. checkBinaryPropertyList first has an ObjectTable load the trailer, which
 * tells where the offset table lies and how wide its entries are; the table's other methods rely
 * on that load having succeeded. It then follows the references from the top object, testing
 * strings for a zero character on the way, and returns the first failure it meets.
 */
#include "vocabulary/import/BinaryPropertyListCheck.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::VocabImport {

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

std::optional<uint64_t> bigEndian(QByteArrayView data, qsizetype offset, int width)
{
    // The bounds are tested before a byte is read, so callers may pass widths and offsets taken
    // straight from the data. The bytes 01 2C give 1 * 256 + 44 = 300.
    if (width < 1 || width > 8 || offset < 0 || offset + width > data.size())
        return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | uint8_t(data[offset + i]);
    return value;
}

class ObjectTable
{
public:
    bool load(QByteArrayView data)
    {
        m_data = data;
        if (data.size() < kHeaderSize + kTrailerSize || !data.startsWith("bplist00"))
            return false;
        // The trailer holds the two widths, then the object count, the top object's index and the
        // offset table's position as 8-byte numbers. In 60 bytes of data it starts at 28; a table
        // at 20 with entries 2 bytes wide then has room for (28 - 20) / 2 = 4 objects.
        const qsizetype trailer = data.size() - kTrailerSize;
        m_offsetWidth = uint8_t(data[trailer + 6]);
        m_refWidth = uint8_t(data[trailer + 7]);
        const auto count = bigEndian(data, trailer + 8, 8);
        const auto top = bigEndian(data, trailer + 16, 8);
        const auto table = bigEndian(data, trailer + 24, 8);
        if (!count || !top || !table || m_offsetWidth < 1 || m_offsetWidth > 8 || m_refWidth < 1 ||
            m_refWidth > 8 || *count == 0 || *top >= *count)
            return false;
        // The offset table lies between the header and the trailer.
        if (*table < uint64_t(kHeaderSize) || *table > uint64_t(trailer) ||
            *count > (uint64_t(trailer) - *table) / m_offsetWidth)
            return false;
        m_count = *count;
        m_top = *top;
        m_table = qsizetype(*table);
        return true;
    }

    uint64_t top() const { return m_top; }

    // Where an object begins: its marker's position; none when its offset lies outside.
    std::optional<qsizetype> position(uint64_t index) const
    {
        const auto offset =
            bigEndian(m_data, m_table + qsizetype(index) * m_offsetWidth, m_offsetWidth);
        // An offset in this range has at least its marker byte inside the data, so children and
        // isStringWithZero index m_data with it directly.
        if (!offset || *offset < uint64_t(kHeaderSize) || *offset >= uint64_t(m_table))
            return std::nullopt;
        return qsizetype(*offset);
    }

    // The length in the marker at `at` (or in the integer after it), moving `at` past both.
    std::optional<uint64_t> length(qsizetype& at) const
    {
        // For the bytes 5F 10 14 the low half of 5F is 15, so an integer follows: its marker 10
        // means 1 << 0 = 1 byte, and hexadecimal 14 makes the length 20. A marker of 53 gives 3 at
        // once.
        uint64_t length = uint8_t(m_data[at++]) & 0x0F;
        if (length != 0x0F)
            return length;
        if (at >= m_data.size())
            return std::nullopt;
        const uint8_t lengthMarker = uint8_t(m_data[at++]);
        if ((lengthMarker >> 4) != 0x1)
            return std::nullopt;
        const int width = 1 << (lengthMarker & 0x0F);
        const auto value = bigEndian(m_data, at, width);
        if (!value)
            return std::nullopt;
        at += width;
        return *value;
    }

    // The references an object holds (none for a scalar); none when the object is malformed.
    std::optional<std::vector<uint64_t>> children(uint64_t index) const
    {
        std::optional<qsizetype> at = position(index);
        if (!at)
            return std::nullopt;
        const uint8_t kind = uint8_t(m_data[*at]) >> 4;
        // Arrays (0xA), sets (0xC) and dictionaries (0xD) hold references.
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return std::vector<uint64_t>{};
        const std::optional<uint64_t> count = length(*at);
        if (!count)
            return std::nullopt;
        // A dictionary has a key and a value reference for each pair, so a marker of D3 means 6
        // references.
        const uint64_t references = kind == 0xD ? *count * 2 : *count;
        // The first test also catches a count so large that doubling it wrapped round. Both come
        // before the reserve, so a false count cannot ask for memory out of proportion to the
        // data.
        if (*count > uint64_t(m_table) || references > uint64_t(m_table - *at) / m_refWidth)
            return std::nullopt;
        std::vector<uint64_t> result;
        result.reserve(size_t(references));
        for (uint64_t i = 0; i < references; ++i) {
            const auto reference = bigEndian(m_data, *at + qsizetype(i) * m_refWidth, m_refWidth);
            if (!reference || *reference >= m_count)
                return std::nullopt;
            result.push_back(*reference);
        }
        return result;
    }

    // Whether the object is a string (ASCII 0x5, UTF-16 0x6, UTF-8 0x7) with a zero character:
    // the parser keeps its length, but its readers take the text up to the first zero and
    // assert that both agree. A string cut short counts as one, for the parser refuses it.
    bool isStringWithZero(uint64_t index) const
    {
        std::optional<qsizetype> at = position(index);
        if (!at)
            return false;
        const uint8_t kind = uint8_t(m_data[*at]) >> 4;
        if (kind != 0x5 && kind != 0x6 && kind != 0x7)
            return false;
        const std::optional<uint64_t> units = length(*at);
        const int unitBytes = kind == 0x6 ? 2 : 1;
        if (!units || *at > m_table || *units > uint64_t(m_table - *at) / unitBytes)
            return true;
        const QByteArrayView text = m_data.sliced(*at, qsizetype(*units) * unitBytes);
        for (qsizetype i = 0; i < text.size(); i += unitBytes) {
            // A UTF-16 unit is zero only if both its bytes are: 00 41 passes, and so does 41 00 00
            // 42, whose zeros belong to two units.
            if (text[i] == '\0' && (unitBytes == 1 || text[i + 1] == '\0'))
                return true;
        }
        return false;
    }

private:
    QByteArrayView m_data;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    uint64_t m_count = 0;
    uint64_t m_top = 0;
    qsizetype m_table = 0;
};

struct Frame
{
    uint64_t index;
    std::vector<uint64_t> children;
    std::size_t next = 0;
};

Error malformed(const QString& what)
{
    return Error{ErrorKind::Malformed, QStringLiteral("a damaged binary property list: ") + what};
}

} // namespace

Error propertyListTooDeep(int maxDepth)
{
    return Error{ErrorKind::TooLarge,
                 QStringLiteral("a property list nested deeper than %1 levels").arg(maxDepth)};
}

Error propertyListWithZeroCharacter()
{
    return Error{ErrorKind::Malformed, QStringLiteral("not a property list")};
}

Error propertyListTooLarge(qint64 maxNodes)
{
    return Error{ErrorKind::TooLarge,
                 QStringLiteral("a property list of more than %1 values").arg(maxNodes)};
}

Status checkBinaryPropertyList(QByteArrayView data, int maxDepth, qint64 maxNodes)
{
    ObjectTable table;
    if (!table.load(data))
        return malformed(QStringLiteral("its trailer or offset table is out of place"));
    // Depth first without recursion; the frames on the stack are the path from the top.
    std::vector<Frame> path;
    // Marks the containers on the current path, not all those seen: two siblings may refer to the
    // same object, and only a reference back to an ancestor is a cycle.
    std::vector<bool> onPath;
    qint64 nodes = 0;
    auto enter = [&](uint64_t index) -> Status {
        // Visits are counted, not objects: 30 arrays that each refer twice to the next would take
        // over 2^30 visits, though the data is tiny.
        if (++nodes > maxNodes)
            return propertyListTooLarge(maxNodes);
        // With maxDepth 2, a number in an array in the top array meets a path of 2 and passes; a
        // filled array in its place is refused at its first child, which meets 3.
        if (qsizetype(path.size()) > maxDepth)
            return propertyListTooDeep(maxDepth);
        if (index < onPath.size() && onPath[index])
            return malformed(QStringLiteral("object %1 contains itself").arg(index));
        auto children = table.children(index);
        if (!children)
            return malformed(
                QStringLiteral("object %1 is cut short or refers outside the table").arg(index));
        if (table.isStringWithZero(index))
            return propertyListWithZeroCharacter();
        if (!children->empty()) {
            if (onPath.size() <= index)
                onPath.resize(size_t(index) + 1, false);
            onPath[index] = true;
            path.push_back(Frame{index, std::move(*children)});
        }
        return {};
    };
    if (Status entered = enter(table.top()); !entered)
        return entered;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.children.size()) {
            onPath[frame.index] = false;
            path.pop_back();
            continue;
        }
        // next moves on before enter runs, because enter may push a frame and so move the vector's
        // storage; frame must not be used after this call.
        if (Status entered = enter(frame.children[frame.next++]); !entered)
            return entered;
    }
    return {};
}

} // namespace quillon::VocabImport
