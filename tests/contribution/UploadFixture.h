/*
 * Puts an upload test into a state where a session can be sent at once, and undoes it through the
 * lifetimes of its members. The constructor redirects the queue file and temporary files into a
 * private folder, then stores consent and a contributor id. A test makes a session folder, queues
 * it with a hand-over time in the past and runs the upload task on the main loop. Requests travel
 * over the real transport to the mock, whose log shows what arrived, while the temporary folder
 * shows which copies were left behind. Members depend on the ones declared before them, so their
 * order matters.
 */
#pragma once
// A recorded session in a sandboxed data folder, the user's yes under an account, a queue file
// of the test's own, and the loopback mock backend reached through the real libcurl transport.

#include "ContributionFixture.h"

#include "contribution/ContributeEnvironment.h"
#include "contribution/UploadQueue.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/ScopedOverride.h"
#include "platform/Paths.h"
#include "services/Backend.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>

namespace quillon::testing {

class UploadTest : public ContributionTest
{
protected:
    UploadTest()
    {
        environment.queueFile = home.filePath("queue.json");
        environment.token = [] { return std::optional<QString>("account-token"); };
        environment.busy = [] { return false; };
        fileHooks.tempRoot = home.filePath("tmp");
        // The hook only names the folder, so it has to be created before any copy is written
        // there.
        QDir().mkpath(fileHooks.tempRoot);
        // Fixes the language, so that texts do not follow the settings of the machine.
        localisation.preferredLanguages = QStringList{"en"};
        Contribute::storeConsentChoice(true, QStringLiteral("row"),
                                       WallTime(std::chrono::seconds(1772360430)));
        // A known id, so that tests can compare it with what the backend received.
        store->setString(Contribute::kContributorIdKey, "c_0123456789abcdef0123456789abcdef");
    }

    // A session folder with its text, events, a screenshot set and its metadata.
    QString makeSession(const QString& id)
    {
        const QString folder = QDir(root()).filePath(id);
        QDir().mkpath(folder);
        write(folder, "session.md", "# Session\n\nhello world\n");
        // Three kinds of event: one that refers to screenshot 1, one without a screenshot, and one
        // marked as not shown.
        write(folder, "events.jsonl",
              "{\"kind\":\"click\",\"shot\":1,\"t\":1.0}\n"
              "{\"kind\":\"scroll\",\"t\":2.0}\n"
              "{\"kind\":\"key\",\"shown\":false,\"t\":3.0}\n");
        write(folder, ".meta.json", "{\"app\":\"org.gnome.TextEditor\"}");
        write(folder, "1.txt", "recognised text");
        // The plain and the full picture share the number 1, and both carry the EXIF block that
        // the copies must lose.
        writeShot(QDir(folder).filePath("1.jpg"));
        writeShot(QDir(folder).filePath("1-full.jpg"));
        return folder;
    }

    // ASSERT is possible here because the function returns nothing. The bytes reach the disk when
    // the file object closes at the end.
    static void write(const QString& folder, const char* name, const QByteArray& bytes)
    {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A 144 dpi JPEG carrying an EXIF block with a GPS pointer.
    static void writeShot(const QString& path)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // An inch is 0.0254 m, so 144 dpi is 144 / 0.0254 = 5669.29 dots per metre. Adding 0.5
        // before the cut to int rounds to the nearest whole number, 5669.
        constexpr double kDotsPerMetreAt144 = 144 / 0.0254;
        image.setDotsPerMeterX(int(kDotsPerMetreAt144 + 0.5));
        image.setDotsPerMeterY(int(kDotsPerMetreAt144 + 0.5));
        ASSERT_TRUE(image.save(path, "JPEG"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // The first two bytes of a JPEG are its start marker. The EXIF segment goes right behind
        // it, ahead of the segments the encoder wrote.
        bytes.insert(2, exifWithGps());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray exifWithGps()
    {
        // TIFF little-endian, one IFD entry: the GPS IFD pointer (0x8825), then an empty GPS IFD.
        QByteArray tiff = QByteArray::fromHex("49492a0008000000"
                                              "0100"
                                              "2588"
                                              "0400"
                                              "01000000"
                                              "1a000000"
                                              "00000000"
                                              "0000"
                                              "00000000");
        QByteArray payload = QByteArray("Exif", 4) + QByteArray(2, '\0') + tiff;
        QByteArray segment = QByteArray::fromHex("ffe1");
        // A JPEG segment's length counts its own two bytes but not the marker before them. The
        // payload is 4 + 2 + 32 = 38 bytes, so the length is 40, written with the high byte first
        // as 0 and 40.
        const int length = int(payload.size()) + 2;
        segment.append(char(length >> 8)).append(char(length & 0xff));
        return segment + payload;
    }

    // Uses EXPECT because a function with a return value cannot use ASSERT. An unreadable file is
    // reported and the hash is then that of no bytes.
    static std::string sha256Of(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    }

    // Queued under the current terms and due now.
    void enqueueDue(const QString& folder, const QString& contributor = {})
    {
        // An entry falls due kDueAfterSeconds after its hand-over. Five minutes back is past that
        // delay, so the next drain takes it without waiting.
        const WallTime handedOver = currentClock().wallTime() - std::chrono::seconds(300);
        // The consent basis is dereferenced unchecked, so the yes stored by the constructor must
        // still stand when this is called.
        Contribute::addToQueue(folder, handedOver,
                               contributor.isEmpty() ? Contribute::contributorID() : contributor,
                               "acct-1", *Contribute::consentBasis());
    }

    // A task without a value, run to its end on the main loop.
    static void runToEnd(Task<void> task, double limitSeconds = 30)
    {
        runOnMainLoop(finished(std::move(task)), limitSeconds)->get();
    }
    // Gives a task without a value a result, so that it can be waited for and fetched like any
    // other.
    static Task<bool> finished(Task<void> task)
    {
        co_await task;
        co_return true;
    }

    void setMock(const JsonObject& settings)
    {
        // This request goes over the same transport as the uploads, so it is itself among the
        // calls made to the mock's address.
        auto outcome =
            runOnMainLoop(Backend::request("test/set", "POST", {.body = settings, .timeout = 5}));
        ASSERT_TRUE(outcome->get());
    }

    std::vector<MockBackend::Received> requestsTo(const std::string& path) const
    {
        return mock.allTo(path);
    }

    // Looks for both prefixes of temporary copies. An empty list after an upload means that every
    // copy was deleted again.
    QStringList leftoverCopies() const
    {
        return QDir(fileHooks.tempRoot).entryList({"quillon-contrib-*", "quillon-share-*"});
    }

    QString root() const { return platform::paths::dataFolder(); }

    // Declared first and so destroyed last: the sandbox, the queue file and the temporary folder
    // all live inside it.
    QTemporaryDir home;
    platform::paths::ScopedSandbox sandbox{home.path()};
    // Has to exist before the environment variable below, which takes its address.
    MockBackend mock;
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    ScopedEnvironment api{"QUILLON_API", mock.baseAddress().toUtf8()};
    TestBuildHooks build;
    LocalisationHooks localisation;
    FileHooks fileHooks;
    Contribute::ContributeEnvironment environment;
    // The contribution's queue, as the application's services put one in place.
    Contribute::ContributeQueue queue;
    ScopedOverride<Contribute::ContributeQueue> queueInPlace{queue};
};

} // namespace quillon::testing
