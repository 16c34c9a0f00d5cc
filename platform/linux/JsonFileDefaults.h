#pragma once
// The real settings store: one JSON file per settings domain in the settings folder, written
// atomically on every change, observers told of each change. Values are written back exactly as
// they were read unless their own key is set; a file that does not parse is set aside (a numbered
// copy beside it) before its place is written, and one that cannot be read (a folder, a file over
// the limit, one without access) is never overwritten: the values then come from, and every change
// goes to, a file of changes beside it ("<domain>.changes.json"), so that none is lost.

#include "platform/Defaults.h"

#include <QHash>

namespace quillon::platform {

class JsonFileDefaults : public Defaults
{
public:
    // The application's own domain, named by its identifier.
    static QString standardDomain() { return QStringLiteral("quillon.mac"); }

    explicit JsonFileDefaults(const QString& domain);

    QString filePath() const { return m_path; }
    // Where the changes go while the file cannot be read.
    QString changesPath() const;

    QVariant object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QVariantMap dictionaryRepresentation() const override;
    bool synchronize() override;
    std::optional<UnusableSettingsFile> unusableFile() const override;

    // Larger than any settings file the program writes; a bigger one is not read.
    static constexpr qint64 kFileLimitBytes = 16 << 20;

private:
    struct Stored
    {
        QVariant value;
        QByteArray text; // the value's JSON as it stands in the file
    };
    enum class FileState { Readable, SetAsideBeforeWriting, NeverOverwrite };

    void load();
    // The values of a file that parses; false for one that is missing or does not.
    bool loadFrom(const QByteArray& bytes);
    bool save();
    bool setAsideUnreadableFile();

    QString m_path;
    mutable std::mutex m_lock; // guards everything below
    QHash<QString, Stored> m_values;
    FileState m_fileState = FileState::Readable;
    QByteArray m_unreadableBytes; // SetAsideBeforeWriting: the file as it was found
    QString m_unreadableReason;   // NeverOverwrite: why the file could not be read
};

} // namespace quillon::platform
