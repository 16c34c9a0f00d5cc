#pragma once
// The pasteboard: one writer at a time puts items on it; an item declares its types and either
// carries their bytes or produces them lazily when a reader asks, through its provider, which is
// told the item's identity, the type and, where the desktop reveals it, the reading process.
// The change count moves whenever anyone takes the pasteboard, so a writer can tell whether its
// own last write is still there. The general pasteboard is the desktop's clipboard; named
// pasteboards are private to this process (self-checks run on them).

#include "platform/Facility.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::platform {

// Type names as this program speaks of them; the Linux clipboard translates the two custom ones
// to the names Linux applications use.
namespace PasteboardType {
inline const QString kString = QStringLiteral("text/plain");
inline const QString kHtml = QStringLiteral("text/html");
// Rich text with attachments; on Linux rich text with embedded pictures.
inline const QString kRtfd = QStringLiteral("text/rtf");
inline const QString kPng = QStringLiteral("image/png");
inline const QString kFileURL = QStringLiteral("text/uri-list");
// The chat editors' own rich type ("chromium/x-web-custom-data" on Linux).
inline const QString kWebCustomData = QStringLiteral("org.chromium.web-custom-data");
// Marks content that clipboard-history tools should skip ("x-kde-passwordManagerHint" on Linux).
inline const QString kTransient = QStringLiteral("org.nspasteboard.TransientType");
} // namespace PasteboardType

using PasteboardItemId = quint64;

struct PasteboardRequest
{
    PasteboardItemId item = 0;
    QString type;
    // The reading process, when the desktop tells it.
    std::optional<qint64> readerPid;
};

// The bytes of the requested type, or none to serve nothing.
using PasteboardProvider = std::function<std::optional<QByteArray>(const PasteboardRequest&)>;

struct PasteboardItem
{
    // Types produced by the provider when read, in order of preference.
    QStringList lazyTypes;
    // Types written up front with their bytes.
    QMap<QString, QByteArray> data;
    PasteboardProvider provider;
};

// One read of a representation, as the pasteboard saw it.
struct PasteboardRead
{
    PasteboardItemId item = 0;
    QString type;
    std::optional<qint64> readerPid;
    double uptime = 0;
    bool served = false;
};

class Pasteboard
{
public:
    using ReadObserver = std::function<void(const PasteboardRead&)>;

    virtual ~Pasteboard() = default;
    virtual QString name() const = 0;
    virtual qint64 changeCount() const = 0;
    // Takes the pasteboard and empties it; returns the new change count.
    virtual qint64 clearContents() = 0;
    // Puts the items on the pasteboard (after clearContents); returns their identities in order.
    virtual std::vector<PasteboardItemId> writeItems(std::vector<PasteboardItem> items) = 0;
    // The types of the items on the pasteboard, in order, written ones included.
    virtual QStringList types() const = 0;
    // Reads a type as this process (from the first item that declares it).
    virtual std::optional<QByteArray> read(const QString& type) = 0;
    // Observers hear of every read of a lazily provided type, after the bytes were served, on
    // the thread that served them (the main thread on the desktop).
    virtual int addReadObserver(ReadObserver observer) = 0;
    virtual void removeReadObserver(int token) = 0;
    // Also offers the items last written as the desktop's primary selection, for programs that
    // paste only that (xterm's Shift+Insert), until the pasteboard is written again. Desktops
    // without a primary selection ignore it.
    virtual void offerAsPrimarySelection() {}
};

// The desktop's clipboard.
Pasteboard& generalPasteboard();
// A private pasteboard of this process; "quillon.selftest." and a UUID for the self-checks.
std::unique_ptr<Pasteboard> makeNamedPasteboard(const QString& name);

// Test hook: puts a replacement general pasteboard in place for one scope.
using ScopedPasteboard = ScopedFacility<Pasteboard>;

} // namespace quillon::platform
