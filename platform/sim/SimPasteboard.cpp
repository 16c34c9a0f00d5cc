/*
 * Holds items in memory, each with written bytes, types promised through a provider, or both. One
 * mutex guards the state, but providers and observers are called after it is released, since they
 * may come back to the pasteboard. A writer calls clearContents() and then writeItems(): the clear
 * alone raises the change count, and the write appends. read() is readAs() with the program's own
 * process id.
 */
#include "platform/sim/SimPasteboard.h"

#include "core/Clock.h"

#include <QCoreApplication>

namespace quillon::platform::sim {

SimPasteboard::SimPasteboard(QString name)
    : m_name(std::move(name))
{
}

qint64 SimPasteboard::changeCount() const
{
    std::lock_guard guard(m_lock);
    return m_changeCount;
}

qint64 SimPasteboard::clearContents()
{
    std::lock_guard guard(m_lock);
    m_items.clear();
    return ++m_changeCount;
}

std::vector<PasteboardItemId> SimPasteboard::writeItems(std::vector<PasteboardItem> items)
{
    std::lock_guard guard(m_lock);
    std::vector<PasteboardItemId> ids;
    for (PasteboardItem& item : items) {
        // Ids run on across clears, so an id in the read log keeps naming one item.
        ids.push_back(m_nextItem);
        m_items.push_back({m_nextItem++, std::move(item)});
    }
    return ids;
}

QStringList SimPasteboard::types() const
{
    std::lock_guard guard(m_lock);
    QStringList types;
    for (const StoredItem& stored : m_items) {
        // Lazy types come before written ones within an item, and a type found twice keeps its
        // first place.
        for (const QString& type : stored.item.lazyTypes + stored.item.data.keys()) {
            if (!types.contains(type))
                types << type;
        }
    }
    return types;
}

std::optional<QByteArray> SimPasteboard::read(const QString& type)
{
    return readAs(type, QCoreApplication::applicationPid());
}

std::optional<QByteArray> SimPasteboard::readAs(const QString& type,
                                                std::optional<qint64> readerPid)
{
    PasteboardProvider provider;
    PasteboardRequest request{.type = type, .readerPid = readerPid};
    {
        std::lock_guard guard(m_lock);
        for (const StoredItem& stored : m_items) {
            // Bytes already written are returned here, so such reads reach neither the log nor the
            // observers.
            if (const auto written = stored.item.data.find(type); written != stored.item.data.end())
                return *written;
            // The first item with the type decides: a lazy type ends the search even if a later
            // item has written bytes for it.
            if (stored.item.lazyTypes.contains(type)) {
                provider = stored.item.provider;
                request.item = stored.id;
                break;
            }
        }
    }
    if (!provider)
        return std::nullopt;
    // The provider runs without the lock: it may write the pasteboard itself.
    const std::optional<QByteArray> bytes = provider(request);
    // Logged also when the provider gives nothing; served is then false.
    const PasteboardRead read{.item = request.item,
                              .type = type,
                              .readerPid = readerPid,
                              .uptime = currentClock().uptime(),
                              .served = bytes.has_value()};
    std::vector<ReadObserver> observers;
    {
        std::lock_guard guard(m_lock);
        m_log.push_back(read);
        for (const auto& [token, observer] : m_observers)
            observers.push_back(observer);
    }
    for (const ReadObserver& observer : observers)
        observer(read);
    return bytes;
}

void SimPasteboard::foreignWrite(const QMap<QString, QByteArray>& data)
{
    // Two steps, each taking m_lock for itself; together they raise the change count by one.
    clearContents();
    writeItems({PasteboardItem{.data = data}});
}

std::vector<PasteboardRead> SimPasteboard::readLog() const
{
    std::lock_guard guard(m_lock);
    return m_log;
}

std::size_t SimPasteboard::itemCount() const
{
    std::lock_guard guard(m_lock);
    return m_items.size();
}

int SimPasteboard::addReadObserver(ReadObserver observer)
{
    std::lock_guard guard(m_lock);
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void SimPasteboard::removeReadObserver(int token)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

} // namespace quillon::platform::sim
