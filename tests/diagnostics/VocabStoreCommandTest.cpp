// "quillon --vocab-store-test" as a user runs it, in a sandboxed home, next to a real settings
// file and a real vocabulary that the diagnostic run must leave alone.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(QUILLON_EXECUTABLE);

struct Sandbox
{
    // Comes first because the paths below are built from it in declaration order; the folder and
    // its contents go when the sandbox does.
    QTemporaryDir root;
    QString home = root.filePath("home");
    QString config = root.filePath("config");
    QString data = root.filePath("data");
    QString runtime = root.filePath("runtime");
    QString tempRoot = runtime + "/quillon";

    Sandbox()
    {
        // The program finds its folders already in place. The modes are then set to 0700 outright,
        // because what mkpath gives depends on the umask and a runtime folder should be open to
        // its owner only.
        for (const QString& folder :
             QStringList{home, config + "/quillon", data + "/Quillon", tempRoot})
            QDir().mkpath(folder);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        ::chmod(QFile::encodeName(tempRoot).constData(), 0700);
    }

    struct Result
    {
        // Stays -1 if the program didn't finish in time, which matches neither of the expected
        // statuses 0 and 1.
        int status = -1;
        QStringList lines;
    };

    Result run(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", config);
        environment.insert("XDG_DATA_HOME", data);
        environment.insert("XDG_RUNTIME_DIR", runtime);
        // A platform chosen in the tester's own environment must not reach the program.
        environment.remove("QUILLON_PLATFORM");
        process.setProcessEnvironment(environment);
        process.start(kProgram, arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitCode(),
                QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
    }
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed assertion leaves only this function, not the calling test; gtest also requires a void
// return type for it.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(VocabStoreCommand, PassesEveryCaseAndLeavesTheUsersDataAlone)
{
    Sandbox sandbox;
    const QString settings = sandbox.config + "/quillon/quillon.mac.json";
    const QString vocabulary = sandbox.data + "/Quillon/vocabulary.quillon.mac.enc";
    // Compared byte for byte afterwards, so even writing the same settings back in another layout
    // would show.
    write(settings, R"({"vocabulary" : ["Mine"], "vocabularyAutoLearn" : false})");
    write(vocabulary, "QNV1 the user's sealed vocabulary");

    // Leftovers: one of a process that is gone, one of a process that runs (this one).
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffers copied from the test process. Once waitpid has
    // collected the child, its id no longer belongs to a running process.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const QString dead = sandbox.tempRoot + "/Quillon-vocab-selftest-DEAD";
    const QString live = sandbox.tempRoot + "/Quillon-vocab-selftest-LIVE";
    QDir().mkpath(dead);
    QDir().mkpath(live);
    write(dead + "/owner.pid", QByteArray::number(child));
    write(live + "/owner.pid", QByteArray::number(::getpid()));

    const auto result = sandbox.run({"--vocab-store-test"});
    EXPECT_EQ(result.status, 0);
    // The 38 cases print one line each and the verdict comes last, which makes 39.
    ASSERT_EQ(result.lines.size(), 39);
    EXPECT_EQ(result.lines.filter(QRegularExpression("^✓ ")).size(), 38);
    EXPECT_EQ(result.lines.last(), QStringLiteral("全部通过"));

    EXPECT_EQ(readAll(settings), R"({"vocabulary" : ["Mine"], "vocabularyAutoLearn" : false})");
    EXPECT_EQ(readAll(vocabulary), "QNV1 the user's sealed vocabulary");
    EXPECT_FALSE(QDir(dead).exists());
    EXPECT_TRUE(QDir(live).exists());
    const QStringList left =
        QDir(sandbox.tempRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Only the folder with a living owner remains: the dead one is cleared, and the run has
    // removed its own as well.
    EXPECT_EQ(left, QStringList{"Quillon-vocab-selftest-LIVE"})
        << "the isolated store and the run folder are gone";
}

TEST(VocabStoreCommand, ABrokenStoreExitsWithOne)
{
    Sandbox sandbox;
    // A regular file stands where the parent folder should be, so file/run can't be created and
    // the store has nowhere to write.
    write(sandbox.root.filePath("file"), "not a folder");
    const auto result = sandbox.run({"--vocab-store-test", sandbox.root.filePath("file/run")});
    EXPECT_EQ(result.status, 1);
    ASSERT_FALSE(result.lines.isEmpty());
    EXPECT_TRUE(result.lines.last().endsWith(QStringLiteral(" 项没通过")));
}

} // namespace
