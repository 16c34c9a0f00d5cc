#pragma once
// A small JSON state file of the application support folder and its copy in memory: read on
// first use, kept in memory for the run, and written in the background on a serial queue of its
// own. A file that is missing, unreadable, not a JSON object or refused by the decoder counts as
// an empty value: nothing is taken from a file in part. Main executor only.

#include "core/Files.h"
#include "core/Json.h"
#include "paste/QueuedFileWriter.h"
#include "platform/Paths.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace quillon {

template<typename Value> class CachedJsonFile
{
public:
    // None when the object does not hold a whole, valid value.
    using Decoder = std::function<std::optional<Value>(const JsonObject&)>;
    using Encoder = std::function<JsonObject(const Value&)>;

    struct Format
    {
        // Under the application support folder, unless a test or diagnostic points elsewhere.
        QString fileName;
        // The writer's serial queue.
        std::string queueLabel;
        // How long switching to another file waits for the queued writes.
        std::chrono::milliseconds switchWait;
        Decoder decode;
        Encoder encode;
    };

    explicit CachedJsonFile(Format format)
        : m_format(std::move(format))
        , m_writer(m_format.queueLabel, m_format.switchWait)
    {
    }

    QString path() const
    {
        return m_path.value_or(platform::paths::applicationSupport() + u'/' + m_format.fileName);
    }

    // The value in memory, read from the file on first use.
    const Value& value()
    {
        if (!m_value)
            m_value = readFile();
        return *m_value;
    }

    // What the file holds now, whatever the memory says.
    Value readFile() const
    {
        const Result<QByteArray> bytes = readRegularFile(path(), kMostFileBytes);
        if (!bytes)
            return Value{};
        const Result<JsonValue> parsed = parseJson(*bytes);
        if (!parsed || !parsed->isObject())
            return Value{};
        return m_format.decode(parsed->toObject()).value_or(Value{});
    }

    // Makes the value the memory's and queues the write of the file.
    void store(Value value)
    {
        QByteArray bytes = writeJson(m_format.encode(value), {.sortedKeys = true});
        m_value = std::move(value);
        m_writer.write(path(), std::move(bytes));
    }

    // Returns once the queued writes are done (at most the switch wait).
    void waitForWrites() { m_writer.waitForWrites(); }

    // Waits for the queued writes, then makes the file at path the one in use and forgets the
    // memory.
    void useFile(const QString& path)
    {
        m_writer.restart();
        m_path = path;
        m_value.reset();
    }

private:
    // Far above what a state file of the program grows to; a larger one is not ours.
    static constexpr qint64 kMostFileBytes = 16 * 1024 * 1024;

    const Format m_format;
    std::optional<QString> m_path;
    std::optional<Value> m_value;
    QueuedFileWriter m_writer;
};

} // namespace quillon
