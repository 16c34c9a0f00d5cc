/*
 * Writes go out as promises: each item gets an id, a copy stays in the shared state, and Qt is
 * handed a mime object that makes the bytes when a reader asks. That object translates the
 * requested name back to the canonical type, answers from stored bytes or the item's provider, and
 * tells the read observers about provider calls. It holds the shared state weakly, so it can go on
 * answering after the board is gone. Public calls first check for a desktop clipboard and, apart
 * from offering the primary selection, fall back to the in-process board without one.
 */
#include "platform/linux/QtClipboardPasteboard.h"

#include "core/Clock.h"
#include "platform/linux/X11SelectionWatcher.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

namespace quillon::platform {

namespace {

const QString kLinuxWebCustomData = QStringLiteral("chromium/x-web-custom-data");
const QString kLinuxTransient = QStringLiteral("x-kde-passwordManagerHint");
// Clipboard managers (Klipper, CopyQ, GPaste) skip an entry only when its hint holds this; the
// type of the other platform carries no bytes.
const QByteArray kLinuxTransientValue = QByteArrayLiteral("secret");
// Accepted as a second name for plain text when asked for, but linuxType never produces it.
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QByteArray kUriListSeparator = QByteArrayLiteral("\r\n");

struct StoredItem
{
    PasteboardItemId id;
    PasteboardItem item;
};

} // namespace

// Shared by the board and the data it put on the clipboard, which Qt may keep and ask after
// the board wrote something else. Main thread only.
struct QtClipboardPasteboard::Shared
{
    X11SelectionWatcher* watcher = nullptr;
    // Moved by clearContents only; writeItems leaves it, so a clear followed by a write counts as
    // one change.
    qint64 ownChanges = 0;
    PasteboardItemId nextItem = 1;
    std::vector<std::pair<int, ReadObserver>> observers;
    int nextObserver = 1;
    // The items of the last write, for offering them again as the primary selection.
    std::vector<StoredItem> written;

    void announce(const PasteboardRead& read)
    {
        // Iterates over a copy, as an observer may add or remove observers while it is told; one
        // removed during the round is still called.
        const auto observersNow = observers;
        for (const auto& [token, observer] : observersNow)
            observer(read);
    }
};

namespace {

// The items of one write; every representation is made when a reader asks.
class LazyMimeData : public QMimeData
{
public:
    LazyMimeData(std::weak_ptr<QtClipboardPasteboard::Shared> shared, std::vector<StoredItem> items)
        : m_shared(std::move(shared))
        , m_items(std::move(items))
    {
    }

    QStringList formats() const override
    {
        QStringList names;
        for (const StoredItem& stored : m_items) {
            // Items sharing a type give one name: two file items announce the file type once, and
            // retrieveData later joins them.
            for (const QString& type : stored.item.lazyTypes + stored.item.data.keys()) {
                const QString name = QtClipboardPasteboard::linuxType(type);
                if (!names.contains(name))
                    names << name;
            }
        }
        return names;
    }

    bool hasFormat(const QString& mimeType) const override
    {
        // The UTF-8 name is honoured although formats() does not list it.
        return formats().contains(mimeType) ||
               (mimeType == kUtf8Text && formats().contains(PasteboardType::kString));
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        const QString type = QtClipboardPasteboard::canonicalType(mimeType);
        const auto shared = m_shared.lock();
        // Asked once before the loop, so all items served for this request report the same reader.
        // It stays empty without a watcher or once the board is gone.
        const std::optional<qint64> reader =
            shared && shared->watcher ? shared->watcher->takeRequestorPid() : std::nullopt;
        // Several file items answer one request together, as one list of addresses.
        QByteArray joined;
        bool any = false;
        for (const StoredItem& stored : m_items) {
            std::optional<QByteArray> bytes;
            // Tested before the stored bytes are looked up, otherwise the item's own bytes would
            // go out in place of the hint value.
            if (type == PasteboardType::kTransient && stored.item.data.contains(type))
                bytes = kLinuxTransientValue;
            else if (const auto written = stored.item.data.find(type);
                     written != stored.item.data.end())
                bytes = *written;
            else if (stored.item.lazyTypes.contains(type) && stored.item.provider)
                bytes = serveLazily(stored, type, reader, shared.get());
            else
                continue;
            // A provider that declines does not end the request; the next item holding the type
            // gets its turn.
            if (!bytes)
                continue;
            // Tests the flag, not whether joined is empty, so an empty first answer still counts.
            // With files a, declined, b the result is a, one separator, b, with none at the end.
            if (any)
                joined += kUriListSeparator;
            joined += *bytes;
            any = true;
            // Only file addresses are gathered from several items; for other types the first item
            // that yields bytes answers alone.
            if (type != PasteboardType::kFileURL)
                break;
        }
        // An invalid variant means nothing was served, which differs from a valid but empty byte
        // array.
        return any ? QVariant(joined) : QVariant();
    }

private:
    static std::optional<QByteArray> serveLazily(const StoredItem& stored, const QString& type,
                                                 std::optional<qint64> reader,
                                                 QtClipboardPasteboard::Shared* shared)
    {
        const std::optional<QByteArray> bytes = stored.item.provider(
            PasteboardRequest{.item = stored.id, .type = type, .readerPid = reader});
        // Declined requests are announced too, with served false. Reads answered from stored bytes
        // never come through here.
        if (shared)
            shared->announce(PasteboardRead{.item = stored.id,
                                            .type = type,
                                            .readerPid = reader,
                                            .uptime = currentClock().uptime(),
                                            .served = bytes.has_value()});
        return bytes;
    }

    std::weak_ptr<QtClipboardPasteboard::Shared> m_shared;
    std::vector<StoredItem> m_items;
};

QClipboard* desktopClipboard()
{
    // The clipboard needs a QGuiApplication; with a plain QCoreApplication, or no application yet,
    // the cast gives null.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

QtClipboardPasteboard::QtClipboardPasteboard()
    : m_shared(std::make_shared<Shared>())
{
    if (hasClipboard()) {
        m_watcher = X11SelectionWatcher::start();
        m_shared->watcher = m_watcher.get();
    }
}

QtClipboardPasteboard::~QtClipboardPasteboard()
{
    // The shared state may be held by a request in progress and outlive the watcher, so its raw
    // pointer is cleared before m_watcher is destroyed.
    m_shared->watcher = nullptr;
}

bool QtClipboardPasteboard::hasClipboard() const
{
    return desktopClipboard() != nullptr;
}

QString QtClipboardPasteboard::linuxType(const QString& type)
{
    if (type == PasteboardType::kWebCustomData)
        return kLinuxWebCustomData;
    if (type == PasteboardType::kTransient)
        return kLinuxTransient;
    return type;
}

QString QtClipboardPasteboard::canonicalType(const QString& linuxName)
{
    if (linuxName == kLinuxWebCustomData)
        return PasteboardType::kWebCustomData;
    if (linuxName == kLinuxTransient)
        return PasteboardType::kTransient;
    if (linuxName == kUtf8Text)
        return PasteboardType::kString;
    return linuxName;
}

qint64 QtClipboardPasteboard::changeCount() const
{
    if (!hasClipboard())
        return m_withoutDesktop.changeCount();
    // Two clears here and three foreign changes give 5. Without a watcher, foreign changes are not
    // counted.
    return m_shared->ownChanges + (m_watcher ? m_watcher->foreignChanges() : 0);
}

qint64 QtClipboardPasteboard::clearContents()
{
    if (!hasClipboard())
        return m_withoutDesktop.clearContents();
    // An empty item rather than giving the selection up, so the clipboard stays ours until the
    // items are written.
    withdrawPrimarySelection();
    m_shared->written.clear();
    // Qt takes ownership of the mime object, so each call needs a new one.
    desktopClipboard()->setMimeData(new LazyMimeData(m_shared, {}));
    if (m_watcher)
        m_watcher->noteOwnWrite();
    ++m_shared->ownChanges;
    return changeCount();
}

std::vector<PasteboardItemId> QtClipboardPasteboard::writeItems(std::vector<PasteboardItem> items)
{
    if (!hasClipboard())
        return m_withoutDesktop.writeItems(std::move(items));
    std::vector<StoredItem> stored;
    std::vector<PasteboardItemId> ids;
    for (PasteboardItem& item : items) {
        ids.push_back(m_shared->nextItem);
        stored.push_back({m_shared->nextItem++, std::move(item)});
    }
    withdrawPrimarySelection();
    // Copied before the move below empties the vector; both copies carry the same ids, so reads of
    // either selection name the same items.
    m_shared->written = stored;
    desktopClipboard()->setMimeData(new LazyMimeData(m_shared, std::move(stored)));
    if (m_watcher)
        m_watcher->noteOwnWrite();
    return ids;
}

void QtClipboardPasteboard::offerAsPrimarySelection()
{
    if (!hasClipboard() || !desktopClipboard()->supportsSelection())
        return;
    desktopClipboard()->setMimeData(new LazyMimeData(m_shared, m_shared->written),
                                    QClipboard::Selection);
}

void QtClipboardPasteboard::withdrawPrimarySelection()
{
    // What was offered belongs to the write it came with; a later middle click must not paste
    // it again once the clipboard moved on. A selection the user made since is left alone.
    if (desktopClipboard()->ownsSelection())
        desktopClipboard()->clear(QClipboard::Selection);
}

QStringList QtClipboardPasteboard::types() const
{
    if (!hasClipboard())
        return m_withoutDesktop.types();
    QStringList types;
    if (const QMimeData* data = desktopClipboard()->mimeData()) {
        // Two offered names can map to one canonical type, which then appears twice.
        for (const QString& name : data->formats())
            types << canonicalType(name);
    }
    return types;
}

std::optional<QByteArray> QtClipboardPasteboard::read(const QString& type)
{
    if (!hasClipboard())
        return m_withoutDesktop.read(type);
    const QMimeData* data = desktopClipboard()->mimeData();
    if (!data || !data->hasFormat(linuxType(type)))
        return std::nullopt;
    return data->data(linuxType(type));
}

int QtClipboardPasteboard::addReadObserver(ReadObserver observer)
{
    if (!hasClipboard())
        return m_withoutDesktop.addReadObserver(std::move(observer));
    m_shared->observers.emplace_back(m_shared->nextObserver, std::move(observer));
    // Returns the number stored on the line above and only then advances it, so the token matches
    // its entry.
    return m_shared->nextObserver++;
}

void QtClipboardPasteboard::removeReadObserver(int token)
{
    if (!hasClipboard())
        return m_withoutDesktop.removeReadObserver(token);
    std::erase_if(m_shared->observers, [token](const auto& entry) { return entry.first == token; });
}

} // namespace quillon::platform
