#pragma once
// A pasteboard in memory: the simulated desktop's clipboard and every named pasteboard. Tests
// read it as another application would (with a reader process), write it as another
// application would, and look at the log of reads.

#include "platform/Pasteboard.h"

#include <mutex>

namespace quillon::platform::sim {

class SimPasteboard : public Pasteboard
{
public:
    explicit SimPasteboard(QString name = QStringLiteral("general"));

    // Reads a type as the given process would, calling the item's provider for a lazy type.
    std::optional<QByteArray> readAs(const QString& type, std::optional<qint64> readerPid);
    // Another application takes the pasteboard and writes these representations.
    void foreignWrite(const QMap<QString, QByteArray>& data);
    std::vector<PasteboardRead> readLog() const;
    // How many items are on the pasteboard.
    std::size_t itemCount() const;

    QString name() const override { return m_name; }
    qint64 changeCount() const override;
    qint64 clearContents() override;
    std::vector<PasteboardItemId> writeItems(std::vector<PasteboardItem> items) override;
    QStringList types() const override;
    std::optional<QByteArray> read(const QString& type) override;
    int addReadObserver(ReadObserver observer) override;
    void removeReadObserver(int token) override;

private:
    struct StoredItem
    {
        PasteboardItemId id;
        PasteboardItem item;
    };

    const QString m_name;
    mutable std::mutex m_lock;
    // Guarded by m_lock.
    qint64 m_changeCount = 0;
    std::vector<StoredItem> m_items;
    PasteboardItemId m_nextItem = 1;
    std::vector<PasteboardRead> m_log;
    std::vector<std::pair<int, ReadObserver>> m_observers;
    int m_nextObserver = 1;
};

} // namespace quillon::platform::sim
