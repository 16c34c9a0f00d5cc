// The marker a recording starts under and the check at its end, and the launch sweep.
#include "ContributionFixture.h"

#include "contribution/SessionMarker.h"
#include "core/Json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::ContributionTest;

namespace {

// A fixed moment for every stored choice, so that the consent does not depend on the machine's
// clock.
const WallTime kAt{std::chrono::seconds(1772360430)};

class SessionMarker : public ContributionTest
{
protected:
    QString markerFile() const { return QDir(session).filePath(kMarkerName); }
    void consent(bool share) { storeConsentChoice(share, std::nullopt, kAt); }

    // Members are initialised in the order they are declared: the temporary folder, then the path
    // inside it, then the call that creates that path. Changing the order would use a path before
    // it exists. The flag is there to run mkpath before the test body starts.
    QTemporaryDir root;
    QString session = root.filePath("abcd");
    bool made = QDir().mkpath(session);
};

TEST_F(SessionMarker, OnlyTheTermsThatHeldAtTheStartAllowTheHandOver)
{
    struct Case
    {
        const char* name;
        bool yesAtStart;
        Transcription transcription;
        // The change made between the start of the recording and the check at its end.
        std::function<void(platform::Defaults&)> meanwhile;
        bool allowed;
    };
    const auto nothing = [](platform::Defaults&) {};
    // Every row but the first is refused. A later yes does not cover a recording begun under a no,
    // and a yes at the start does not outlast its withdrawal. A change of account or contributor
    // breaks the match with what the marker recorded, and a recording transcribed on the device is
    // refused although nothing changed.
    const Case cases[] = {
        {"yes throughout", true, Transcription::cloud, nothing, true},
        {"on the device", true, Transcription::onDevice, nothing, false},
        {"no at the start, yes at the end", false, Transcription::cloud,
         [](platform::Defaults&) { storeConsentChoice(true, std::nullopt, kAt); }, false},
        {"withdrawn before the end", true, Transcription::cloud,
         [](platform::Defaults&) { storeConsentChoice(false, std::nullopt, kAt); }, false},
        {"another account", true, Transcription::cloud,
         [](platform::Defaults& store) { store.setString(kAccountKey, "acct-2"); }, false},
        {"the contributor id retired", true, Transcription::cloud,
         [](platform::Defaults& store) { store.remove(kContributorIdKey); }, false},
        {"another contributor id", true, Transcription::cloud,
         [](platform::Defaults& store) { store.setString(kContributorIdKey, "c_other"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, and some leave another account or contributor behind. Account,
        // id and consent are put back before the marker is written, because the marker records
        // them.
        store->setString(kAccountKey, "acct-1");
        store->remove(kContributorIdKey);
        consent(c.yesAtStart);
        writeMarker(session, c.transcription);
        ASSERT_TRUE(QFile::exists(markerFile()));
        c.meanwhile(*store);
        EXPECT_EQ(markerAllows(session), c.allowed);
        // The check uses the marker up whatever its answer, so a second check on the same session
        // finds nothing to allow.
        EXPECT_FALSE(QFile::exists(markerFile()));
    }
}

TEST_F(SessionMarker, TheMarkerRecordsTheTermsOfTheStart)
{
    consent(false);
    writeMarker(session, Transcription::cloud);
    QFile file(markerFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Result<JsonValue> refused = parseJson(file.readAll());
    file.close();
    ASSERT_TRUE(refused);
    // The whole object is compared, so an extra or missing key would fail too. Under a no, the
    // terms and the contributor are written as empty strings and not left out.
    EXPECT_EQ(refused->toObject(), (JsonObject{{"account", "acct-1"},
                                                     {"contributor", ""},
                                                     {"terms", ""},
                                                     {"local", false},
                                                     {"share", false}}));
    // No id is made for a session that is not shared.
    EXPECT_FALSE(store->contains(kContributorIdKey));

    // With a yes but transcription on the device, the terms are recorded while the share flag
    // stays false and no contributor is named. The flag therefore depends on both the consent and
    // the kind of transcription.
    consent(true);
    writeMarker(session, Transcription::onDevice);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const JsonObject local = parseJson(file.readAll())->toObject();
    EXPECT_EQ(local.value("terms"), JsonValue("consent:5"));
    EXPECT_EQ(local.value("share"), JsonValue(false));
    EXPECT_EQ(local.value("contributor"), JsonValue(""));
}

TEST_F(SessionMarker, AMarkerWithoutAContributorMatchesOnlyWhileNoneIsStored)
{
    consent(true);
    // Writes the marker by hand, to reach contents that the tests above do not get from
    // writeMarker.
    const auto writeRaw = [&](const QByteArray& text) {
        QFile file(markerFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    // All terms match and only the contributor key is missing. That agrees with a store without an
    // id, and stops agreeing as soon as c_1 is stored.
    const QByteArray withoutContributor =
        R"({"share":true,"local":false,"account":"acct-1","terms":"consent:5"})";
    writeRaw(withoutContributor);
    EXPECT_TRUE(markerAllows(session));
    store->setString(kContributorIdKey, "c_1");
    // Written anew, since the check before has deleted the file.
    writeRaw(withoutContributor);
    EXPECT_FALSE(markerAllows(session));

    // Text that is not JSON, a value that is not an object, a share flag given as the string
    // "true", and a marker without an account. The last two name c_1, which is the stored id by
    // now, so the contributor is not what refuses them.
    for (const QByteArray& broken :
         {QByteArray("not json"), QByteArray("[true]"),
          QByteArray(
              R"({"share":"true","account":"acct-1","contributor":"c_1","terms":"consent:5"})"),
          QByteArray(R"({"share":true,"contributor":"c_1","terms":"consent:5"})")}) {
        SCOPED_TRACE(broken.toStdString());
        writeRaw(broken);
        EXPECT_FALSE(markerAllows(session));
        EXPECT_FALSE(QFile::exists(markerFile()));
    }
    EXPECT_FALSE(markerAllows(session)); // none at all
}

TEST_F(SessionMarker, AMarkerThatIsALinkIsNeverFollowed)
{
    consent(true);
    const QString elsewhere = root.filePath("elsewhere.json");
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // The same text is accepted as a plain file in the test before, so here it is the link that
    // leads to the refusal.
    target.write(R"({"share":true,"local":false,"account":"acct-1","terms":"consent:5"})");
    target.close();
    ASSERT_TRUE(QFile::link(elsewhere, markerFile()));
    EXPECT_FALSE(markerAllows(session));
    // Deleting through the link would have removed a file outside the session folder.
    EXPECT_TRUE(QFile::exists(elsewhere));
}

TEST_F(SessionMarker, TheSweepRemovesOnlyMarkersOlderThanADay)
{
    // Taken once, so that both ages are measured from the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Folder
    {
        const char* name;
        qint64 ageSeconds;
        bool kept;
    };
    // One minute on either side of the limit. The margin keeps a slow test run from pushing the
    // younger marker over it.
    const Folder folders[] = {{"old1", qint64(kStaleMarkerSeconds) + 60, false},
                              {"new1", qint64(kStaleMarkerSeconds) - 60, true}};
    for (const Folder& folder : folders) {
        const QString dir = root.filePath(folder.name);
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile marker(QDir(dir).filePath(kMarkerName));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("{}");
        marker.close();
        // The time can be set only on an open file. It is opened again for reading after the write
        // has been closed, because writing out the contents would set the modification time to the
        // present.
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
        ASSERT_TRUE(
            marker.setFileTime(now.addSecs(-folder.ageSeconds), QFileDevice::FileModificationTime));
    }
    removeStaleMarkers(root.path(), kStaleMarkerSeconds);
    for (const Folder& folder : folders) {
        SCOPED_TRACE(folder.name);
        EXPECT_EQ(QFile::exists(QDir(root.filePath(folder.name)).filePath(kMarkerName)),
                  folder.kept);
        // The sweep takes the marker and leaves the folder, which may hold the recording itself.
        EXPECT_TRUE(QDir(root.filePath(folder.name)).exists());
    }
}

} // namespace
