#pragma once
// The settings store ("user defaults"): typed values under lowerCamelCase keys, each reader with
// its own default. The typed readers follow one set of rules on every store:
// - a number (bool, integer or floating point) reads through boolValue/integer/doubleValue;
//   a string never reads as a number or a bool;
// - string/array/stringArray/dictionary/data/url give a value only when the stored value is of
//   that kind (stringArray: a list whose elements are all strings);
// - setting a null value removes the key.
// One process-wide store is in use at a time; diagnostic runs replace it with a MemoryDefaults.

#include "core/ScopedSharedOverride.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon::platform {

// A settings file the store could not use: which, why, and where the changes go meanwhile.
struct UnusableSettingsFile
{
    QString path;
    QString reason;
    QString changesKeptIn;
};

class Defaults
{
public:
    using ChangeObserver = std::function<void(const QString& key)>;

    virtual ~Defaults() = default;

    // ---- the store's own operations ----
    virtual QVariant object(const QString& key) const = 0;
    // A null (invalid) value removes the key.
    virtual void setObject(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QVariantMap dictionaryRepresentation() const = 0;
    virtual bool synchronize() = 0;
    // The store's file, when it could not be used; none for a store without one.
    virtual std::optional<UnusableSettingsFile> unusableFile() const { return std::nullopt; }

    // ---- typed setters ----
    void setBool(const QString& key, bool value) { setObject(key, QVariant(value)); }
    void setInteger(const QString& key, qint64 value) { setObject(key, QVariant(value)); }
    void setDouble(const QString& key, double value) { setObject(key, QVariant(value)); }
    void setFloat(const QString& key, float value) { setObject(key, QVariant(value)); }
    void setUrl(const QString& key, const std::optional<QUrl>& value);
    void setString(const QString& key, const QString& value) { setObject(key, QVariant(value)); }
    void setStringArray(const QString& key, const QStringList& value);

    // ---- typed readers ----
    std::optional<QString> string(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QStringList> stringArray(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QUrl> url(const QString& key) const;
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    float floatValue(const QString& key) const;
    // Whether anything is stored under the key, of any kind.
    bool contains(const QString& key) const { return object(key).isValid(); }

    // ---- change notification (stores that notify; MemoryDefaults never does) ----
    int addObserver(ChangeObserver observer);
    void removeObserver(int token);

    static bool isNumber(const QVariant& value);

protected:
    void notifyChanged(const QString& key);

private:
    std::mutex m_observerLock;
    std::vector<std::pair<int, ChangeObserver>> m_observers;
    int m_nextObserver = 1;
};

// The process-wide store: the one a ScopedSettings put in place, else the user's settings file.
// Readers always go through here, so a replacement reaches all of them.
std::shared_ptr<Defaults> settings();

// Puts a store in place for one scope (a test, a diagnostic run) and restores the previous one.
using ScopedSettings = ScopedSharedOverride<Defaults>;

} // namespace quillon::platform
