// GSettings values read through the real gsettings, with a schema of the test's own compiled
// into a folder of its own, from the memory backend (the schema's defaults) and from a keyfile
// (values set by the user); and what a read gives when gsettings is missing or never answers.
#include "platform/linux/GSettingsRead.h"

#include "core/Files.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace quillon;
using namespace quillon::platform;
using quillon::testing::ScopedEnvironment;

namespace {

const QString kSchema = QStringLiteral("org.quillon.test.appearance");

const QByteArray kSchemaXml = R"(<schemalist>
  <schema id="org.quillon.test.appearance" path="/org/quillon/test/appearance/">
    <key name="color-scheme" type="s"><default>'default'</default></key>
    <key name="enable-animations" type="b"><default>true</default></key>
    <key name="text-scale" type="d"><default>1.0</default></key>
  </schema>
</schemalist>
)";

const QByteArray kKeyfile = "[org/quillon/test/appearance]\n"
                            "color-scheme='prefer-dark'\n"
                            "enable-animations=false\n";

class GSettingsReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString schemas = m_dir.filePath("schemas");
        ASSERT_TRUE(QDir().mkpath(schemas));
        ASSERT_TRUE(
            writeAtomically(schemas + "/org.quillon.test.appearance.gschema.xml", kSchemaXml));
        ASSERT_EQ(QProcess::execute("glib-compile-schemas", {schemas}), 0);
        m_schemaDir.emplace("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
        const QString settings = m_dir.filePath("config/glib-2.0/settings");
        ASSERT_TRUE(QDir().mkpath(settings));
        ASSERT_TRUE(writeAtomically(settings + "/keyfile", kKeyfile));
        m_config.emplace("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    }

    QTemporaryDir m_dir;
    std::optional<ScopedEnvironment> m_schemaDir;
    std::optional<ScopedEnvironment> m_config;
};

struct Read
{
    const char* backend;
    const char* schema;
    const char* key;
    // As gsettings prints it; none when the read gives nothing.
    std::optional<QString> value;
};

const Read kReads[] = {
    {"memory", "org.quillon.test.appearance", "color-scheme", "'default'"},
    {"memory", "org.quillon.test.appearance", "enable-animations", "true"},
    {"memory", "org.quillon.test.appearance", "text-scale", "1.0"},
    {"keyfile", "org.quillon.test.appearance", "color-scheme", "'prefer-dark'"},
    {"keyfile", "org.quillon.test.appearance", "enable-animations", "false"},
    {"keyfile", "org.quillon.test.appearance", "text-scale", "1.0"},
    {"keyfile", "org.quillon.test.appearance", "no-such-key", std::nullopt},
    {"keyfile", "org.quillon.test.missing", "color-scheme", std::nullopt},
};

TEST_F(GSettingsReadTest, AValueIsReadAsGSettingsPrintsIt)
{
    for (const Read& read : kReads) {
        SCOPED_TRACE(std::string(read.backend) + " " + read.schema + " " + read.key);
        const ScopedEnvironment backend("GSETTINGS_BACKEND", QByteArray(read.backend));
        EXPECT_EQ(readGSetting(QString::fromLatin1(read.schema), QString::fromLatin1(read.key)),
                  read.value);
    }
}

TEST_F(GSettingsReadTest, WithoutGSettingsNothingIsRead)
{
    const ScopedEnvironment backend("GSETTINGS_BACKEND", QByteArray("memory"));
    ASSERT_TRUE(readGSetting(kSchema, "color-scheme"));
    const QString empty = m_dir.filePath("empty-bin");
    ASSERT_TRUE(QDir().mkpath(empty));
    const ScopedEnvironment path("PATH", QFile::encodeName(empty));
    EXPECT_EQ(readGSetting(kSchema, "color-scheme"), std::nullopt);
}

// A gsettings held up (by a settings service that does not answer) is given up at the deadline
// and ended, rather than waited for or left running.
TEST_F(GSettingsReadTest, AGSettingsThatNeverAnswersIsEndedAtTheDeadline)
{
    const QString bin = m_dir.filePath("stuck-bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString pidFile = m_dir.filePath("stuck.pid");
    const QByteArray script =
        "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 60\n";
    ASSERT_TRUE(writeAtomically(bin + "/gsettings", script, 0755));
    const ScopedEnvironment path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    EXPECT_EQ(readGSetting(kSchema, "color-scheme"), std::nullopt);

    // On a very busy machine the deadline may end the stand-in before it wrote its number.
    const Result<QByteArray> pid = readRegularFile(pidFile, 64);
    const int stuck = pid ? pid->trimmed().toInt() : 0;
    if (stuck <= 0)
        return;
    errno = 0;
    EXPECT_EQ(::kill(pid_t(stuck), 0), -1);
    EXPECT_EQ(errno, ESRCH) << "the held-up gsettings is still running";
}

} // namespace
