#pragma once
// The desktop clipboard through Qt: one item's types are announced and each is produced by the
// provider when another application asks (QMimeData::retrieveData, answered inside Qt's handling
// of the X11 selection request). On X11 the watcher learns which window asked, and XFixes tells
// when another client takes the clipboard, which moves the change count. Without a graphical
// application (console commands) the board is this process's own, like a named one.

#include "platform/Pasteboard.h"
#include "platform/sim/SimPasteboard.h"

#include <memory>

namespace quillon::platform {

class X11SelectionWatcher;

class QtClipboardPasteboard : public Pasteboard
{
public:
    QtClipboardPasteboard();
    ~QtClipboardPasteboard() override;

    QString name() const override { return QStringLiteral("general"); }
    qint64 changeCount() const override;
    qint64 clearContents() override;
    std::vector<PasteboardItemId> writeItems(std::vector<PasteboardItem> items) override;
    QStringList types() const override;
    std::optional<QByteArray> read(const QString& type) override;
    int addReadObserver(ReadObserver observer) override;
    void removeReadObserver(int token) override;
    void offerAsPrimarySelection() override;

    // The Linux name of a type, and back.
    static QString linuxType(const QString& type);
    static QString canonicalType(const QString& linuxName);

    struct Shared;

private:
    bool hasClipboard() const;
    void withdrawPrimarySelection();

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<X11SelectionWatcher> m_watcher;
    sim::SimPasteboard m_withoutDesktop{QStringLiteral("general")};
};

} // namespace quillon::platform
