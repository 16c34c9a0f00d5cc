// The transcription tab: the truth table of what its cards show selected, the cloud notices, and
// the cards' clicks under the account and the cloud gate, over in-memory settings; the on-device
// card downloading its model from a loopback model hub, its failure and the retry.

#include "ui/settings/TranscriptionPage.h"

#include "account/Account.h"
#include "core/ScopedInstance.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "speech/LocalModel.h"
#include "speech/ModelManifest.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/MockModelHub.h"
#include "tests/support/ScopedEnvironment.h"
#include "ui/components/Buttons.h"
#include "ui/components/ChoiceControls.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/MainPage.h"
#include "ui/settings/Prefs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using CloudGate::Block;

namespace {

// Runs the pure function transcriptionFlags() over a table of inputs, with no page, settings or
// account behind it. Besides comparing each flag, it checks two rules that have to hold between
// the flags in every row.
TEST(TranscriptionFlags, TheCardsShowWhatTheNextRecordingWillDo)
{
    // needsSignIn, cloud, local, polishBlocked, polish, asIs
    using F = TranscriptionFlags;
    // A row names just the inputs that differ from the defaults. The rows rely on those defaults:
    // the empty one is signed out with the account feature present, the gate open, cloud mode and
    // clean-up on. Designated initialisers have to follow the order in which TranscriptionInputs
    // declares its members.
    const struct
    {
        const char* name;
        TranscriptionInputs inputs;
        // Filled by position, six bools in the order given above, so reordering the members of
        // TranscriptionFlags would still compile but change what every row means. F{false, false,
        // true, true, false, true} reads: local selected, polish blocked, as spoken selected.
        F flags;
    } cases[] = {
        {"signed in, cloud, clean-up",
         {.signedIn = true},
         F{false, true, false, false, true, false}},
        {"signed in, cloud, as spoken",
         {.signedIn = true, .polishOn = false},
         F{false, true, false, false, false, true}},
        {"signed out: nothing selected", {}, F{true, false, false, false, false, false}},
        {"signed out, local mode: still nothing",
         {.cloudMode = false},
         F{true, false, false, false, false, false}},
        {"signed out while the service is down follows the mode",
         {.signInServiceDown = true},
         F{false, true, false, false, true, false}},
        {"no account feature",
         {.accountFeature = false},
         F{false, true, false, false, true, false}},
        {"any mode but cloud is local",
         {.signedIn = true, .cloudMode = false},
         F{false, false, true, false, true, false}},
        {"update block, model ready: local stands in, polish blocked",
         {.block = Block::update, .signedIn = true, .modelReady = true},
         F{false, false, true, true, false, true}},
        {"update block, no model: no recogniser",
         {.block = Block::update, .signedIn = true},
         F{false, false, false, true, false, false}},
        {"sign-in block, model ready: no recogniser",
         {.block = Block::signIn, .signedIn = true, .modelReady = true},
         F{false, false, false, true, false, false}},
        {"blocked with a direct polish key: clean-up stays",
         {.block = Block::update, .signedIn = true, .directPolishKey = true, .modelReady = true},
         F{false, false, true, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const F flags = transcriptionFlags(c.inputs);
        EXPECT_EQ(flags.needsSignIn, c.flags.needsSignIn);
        EXPECT_EQ(flags.cloudSelected, c.flags.cloudSelected);
        EXPECT_EQ(flags.localSelected, c.flags.localSelected);
        EXPECT_EQ(flags.polishBlocked, c.flags.polishBlocked);
        EXPECT_EQ(flags.polishSelected, c.flags.polishSelected);
        EXPECT_EQ(flags.asIsSelected, c.flags.asIsSelected);
        // At most one recogniser; one polish card exactly when a recogniser is.
        EXPECT_FALSE(flags.cloudSelected && flags.localSelected);
        // Compares two truth values, so it also covers the rows with nothing selected: under an
        // update block with no model both sides are false.
        EXPECT_EQ(flags.polishSelected || flags.asIsSelected,
                  flags.cloudSelected || flags.localSelected);
    }
}

TEST(CloudNotices, ASignInWhileNeededAndAnUpdateWhileRefused)
{
    // Has to stand before the table, whose rows already call L() for the expected titles.
    LocalisationHooks language;
    language.preferredLanguages = QStringList{QStringLiteral("en")};
    const struct
    {
        const char* name;
        TranscriptionInputs inputs;
        // The titles expected in display order; an empty list means that no notice shows.
        QStringList buttons;
    } cases[] = {
        {"signed in, open gate", {.signedIn = true}, {}},
        {"signed out", {}, {L("account.signIn")}},
        {"signed out, service down", {.signInServiceDown = true}, {}},
        {"refused version", {.block = Block::update, .signedIn = true}, {L("plan.updateAction")}},
        {"both", {.block = Block::update}, {L("account.signIn"), L("plan.updateAction")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CloudNotices notices(c.inputs);
        QStringList titles;
        for (const QAbstractButton* button : notices.buttons())
            titles.append(button->text());
        // Comparing whole lists checks number, wording and order at once: with both notices due,
        // signing in comes before updating.
        EXPECT_EQ(titles, c.buttons);
        // None to show: no space taken.
        EXPECT_EQ(notices.maximumHeight() == 0, c.buttons.isEmpty());
    }
}

// Gives each test its own account, model download, navigation and preferences, and counts the
// sign-in prompts instead of opening one. The pages are locals of the tests, so they are gone
// before the members they refer to.
class TranscriptionTab : public test::SandboxTest
{
protected:
    TranscriptionTab()
    {
        m_language.preferredLanguages = QStringList{QStringLiteral("en")};
        cloudNoticeHooks().promptSignIn = [this] { ++m_signIns; };
    }
    // The hook captures this fixture and is reached through a function that outlives it, so it is
    // cleared here; otherwise a later call would use a destroyed object.
    ~TranscriptionTab() override { cloudNoticeHooks().promptSignIn = nullptr; }
    // Carries out pending deleteLater() calls at once. processEvents() alone does not do so
    // outside a running event loop, and replaced widgets would still be found as children.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // An unset mode reads as cloud, so a test that wants to see cloud being stored must first
    // store something else.
    QString mode() { return settings().string("transcriptionMode").value_or("cloud"); }

    LocalisationHooks m_language;
    // Declared before m_account, because members are initialised in this order and the reference
    // below must bind to the account of this scope.
    account::Account::Scoped m_scopedAccount;
    account::Account& m_account = account::Account::shared();
    // The model's download the local card follows, as the application's services put it in place.
    ScopedInstance<LocalModel> m_localModel;
    MainNav m_nav;
    Prefs m_prefs;
    int m_signIns = 0;
};

TEST_F(TranscriptionTab, SignedOutTheCloudCardStoresCloudAndSignsInWhileTheOthersDoNothing)
{
    // Both values are chosen so that a wrong write shows: the cloud click has to replace "local",
    // and a working as-spoken card would turn the clean-up off.
    settings().setString("transcriptionMode", "local");
    settings().setBool("polishTranscript", true);
    const CloudGate::Hook gate(Block::signIn);
    TranscriptionPage page(m_nav, m_prefs);
    // The stored mode is local, yet the card is not selected: signed out, no card is.
    EXPECT_FALSE(page.localCard()->selected());
    page.localCard()->click();
    page.asIsCard()->click();
    EXPECT_EQ(mode(), "local");
    EXPECT_EQ(settings().boolValue("polishTranscript"), true);
    EXPECT_EQ(m_signIns, 0);

    // One click does two things: it stores the mode and asks for the sign-in.
    page.cloudCard()->click();
    settle();
    EXPECT_EQ(mode(), "cloud");
    EXPECT_EQ(m_signIns, 1);
}

TEST_F(TranscriptionTab, SignedInTheCardsStoreTheirChoiceAndTheSelectionFollows)
{
    m_account.setSignedIn(true);
    TranscriptionPage page(m_nav, m_prefs);
    // Nothing has been stored yet, so this is the default choice of a signed-in user.
    ASSERT_TRUE(page.cloudCard()->selected());
    page.asIsCard()->click();
    settle();
    EXPECT_EQ(settings().boolValue("polishTranscript"), false);
    // The cards are asked for again after settle() rather than kept in a variable, since a redraw
    // may have replaced them.
    EXPECT_TRUE(page.asIsCard()->selected());
    EXPECT_FALSE(page.cleanupCard()->selected());

    // One click stores false, so the toggle stands on while nothing is stored.
    page.periodToggle()->click();
    EXPECT_EQ(settings().boolValue("dropFinalPeriod"), false);

    page.dictionaryButton()->click();
    EXPECT_EQ(m_nav.page(), MainPage::dictionary);
}

// Drawn anew, signed in and then out, shown and switched back to: only the cards of the page as
// it is now show, none of an earlier drawing left at its old place.
TEST_F(TranscriptionTab, ADrawingAnewLeavesNoCardOfTheOldOneBehind)
{
    m_account.setSignedIn(true);
    // The window owns the page through its layout, so the page is never deleted by hand.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new TranscriptionPage(m_nav, m_prefs);
    layout->addWidget(page);
    window.resize(900, 900);
    // Without a shown window isVisible() would be false for every card, and the count below would
    // be zero.
    window.show();
    // The page was first drawn signed in, so each turn flips the state, and the last one returns
    // to a state already drawn once.
    for (const bool signedIn : {false, true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        m_account.setSignedIn(signedIn);
        page->refresh();
        // Old widgets are deleted first, then the remaining events are handled, so that the count
        // sees the finished drawing.
        settle();
        QApplication::processEvents();
        int shown = 0;
        for (QWidget* child : page->findChildren<QWidget*>())
            if (dynamic_cast<OptionCard*>(child) && child->isVisible())
                ++shown;
        // A complete earlier drawing still visible would bring this to eight.
        EXPECT_EQ(shown, 4) << "two recognisers and two polish cards";
        // The count alone would not tell whether the page's own pointers lead to the cards on
        // show.
        for (OptionCard* card : {page->cloudCard(), page->localCard()})
            EXPECT_TRUE(card->isVisible());
    }
}

// A small model of two files on a loopback hub.
class TranscriptionDownload : public TranscriptionTab
{
protected:
    // Runs after the members are built, so the hub is already there to take the files. The
    // manifest's sizes and digests come from the very bytes served, so an unaltered download
    // matches them.
    TranscriptionDownload()
    {
        settings().setString("whisperModel", kVariant);
        std::vector<ModelFile> files;
        for (const auto& [name, bytes] : kFiles) {
            files.push_back({name, bytes.size(),
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()});
            m_hub.serve(path(name), bytes);
        }
        m_variants.emplace(std::vector<ModelVariant>{{.name = kVariant,
                                                      .owner = "quillon-test",
                                                      .repository = "small",
                                                      .revision = "main",
                                                      .files = std::move(files)}});
        // Signed out, a click on the local card does nothing and no download would start.
        m_account.setSignedIn(true);
    }
    // Repeats the owner, repository and revision of the variant above, and must change with them:
    // "config.json" becomes "/quillon-test/small/resolve/main/config.json".
    static std::string path(const QString& file)
    {
        return "/quillon-test/small/resolve/main/" + file.toStdString();
    }
    // Waits until no download runs, then lets its end reach the page.
    bool downloadEnds()
    {
        // True means that no download is running, not that one succeeded: a failed one, or none
        // started, ends the wait as well. The tests therefore check readiness or the failure
        // themselves.
        const bool ended = quillon::testing::waitUntil([] { return !LocalModel::isDownloading(); });
        quillon::testing::runEventLoopFor(50);
        settle();
        return ended;
    }

    const QString kVariant = QStringLiteral("test_small");
    const std::map<QString, QByteArray> kFiles{{"config.json", "{\"layers\": 2}"},
                                               {"model.safetensors", QByteArray(4096, 'w')}};
    quillon::testing::MockModelHub m_hub;
    // Declared after m_hub because its initialiser reads the hub's address; it is also destroyed
    // before the hub.
    quillon::testing::ScopedEnvironment m_hubAddress{"QUILLON_HUB", m_hub.address().toUtf8()};
    // Optional because the variant can be built only once the constructor has gathered its files.
    std::optional<ScopedModelVariants> m_variants;
};

TEST_F(TranscriptionDownload, TheLocalCardDownloadsTheModelUntilItIsReady)
{
    TranscriptionPage page(m_nav, m_prefs);
    // The detail may begin with other text, so only its ending is compared.
    ASSERT_TRUE(page.localCard()->detail()->text().endsWith(L("main.tr.modelDownload")));
    page.localCard()->click();
    EXPECT_EQ(mode(), "local");
    ASSERT_TRUE(downloadEnds());
    EXPECT_TRUE(LocalModel::isReady());
    // The test never calls refresh(): the page has to follow the download's end by itself.
    EXPECT_TRUE(page.localCard()->selected());
    EXPECT_TRUE(page.localCard()->detail()->text().endsWith(L("main.tr.modelReady")))
        << page.localCard()->detail()->text().toStdString();
}

TEST_F(TranscriptionDownload, AFailedDownloadShowsItsFailureAndTheCardStartsItAgain)
{
    const std::string weights = path("model.safetensors");
    // Set before the click, so that the first download already meets the altered file.
    m_hub.corrupt(weights, 100);
    TranscriptionPage page(m_nav, m_prefs);
    page.localCard()->click();
    ASSERT_TRUE(downloadEnds());
    // The reason is taken from the model and put into the expected sentence, so the test does not
    // depend on its wording.
    const std::optional<QString> failure = LocalModel::shared().failure();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(page.localCard()->detail()->text().endsWith(L("main.tr.modelFailed", {*failure})))
        << page.localCard()->detail()->text().toStdString();

    // Zero ends the corruption, so the second click on the same card can complete the download.
    m_hub.corrupt(weights, 0);
    page.localCard()->click();
    ASSERT_TRUE(downloadEnds());
    EXPECT_TRUE(LocalModel::isReady());
    EXPECT_TRUE(page.localCard()->detail()->text().endsWith(L("main.tr.modelReady")));
}

} // namespace
