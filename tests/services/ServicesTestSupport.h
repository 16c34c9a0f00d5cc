#pragma once
// Shared fixtures of the services tests: a sandbox home in the private temporary root with
// in-memory settings, and small file helpers.

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace quillon::test {

inline QTemporaryDir privateTemporaryDir()
{
    return QTemporaryDir(privateTempRoot() + QStringLiteral("/services-test-XXXXXX"));
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Settings that count their writes, so a test can tell "wrote nothing".
class CountingDefaults : public platform::MemoryDefaults
{
public:
    void setObject(const QString& key, const QVariant& value) override
    {
        ++writes;
        MemoryDefaults::setObject(key, value);
    }
    void remove(const QString& key) override
    {
        ++writes;
        MemoryDefaults::remove(key);
    }
    std::atomic<int> writes = 0;
};

// A home folder of its own and fresh in-memory settings for every test.
class SandboxTest : public ::testing::Test
{
protected:
    QString home() const { return m_dir.path(); }
    QString dataFolder() const { return platform::paths::dataFolder(); }
    platform::Defaults& settings() { return *m_settings; }
    CountingDefaults& countingSettings() { return *m_settings; }

private:
    QTemporaryDir m_dir = privateTemporaryDir();
    platform::paths::ScopedSandbox m_sandbox{m_dir.path()};
    std::shared_ptr<CountingDefaults> m_settings = std::make_shared<CountingDefaults>();
    platform::ScopedSettings m_scopedSettings{m_settings};
};

} // namespace quillon::test
