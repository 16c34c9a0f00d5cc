// The consent and its basis per account, the notice rules, the contributor id and the token.
#include "ContributionFixture.h"

#include "contribution/ContributeEnvironment.h"
#include "core/Clock.h"
#include "services/AccountLink.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <chrono>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::ContributionTest;

namespace {

// Checks how consent, notice, contributor id, bearer token and pending deletions are read from the
// settings store and written to it. A test puts values in the fixture's in-memory store, raw under
// a key or through a storing function, and reads them back through the functions under test. The
// account named under the account key picks the record, so changing that one key moves a test from
// account to account. Region and notice settings come from an environment object that the
// functions follow without being handed it.
const WallTime kMarch{std::chrono::seconds(1772360430)};

// An invalid QVariant leaves its key out, so passing {} as version gives a record with no version
// at all rather than one holding an empty value.
QVariantMap consentRecord(QVariant share, QVariant version)
{
    QVariantMap record{{"at", 1772360430.0}};
    if (share.isValid())
        record.insert("share", share);
    if (version.isValid())
        record.insert("version", version);
    return record;
}

class ConsentBasis : public ContributionTest
{
protected:
    // Replaces the whole consent dictionary, leaving acct-1, the fixture's signed-in account, as
    // its one entry. The record is any QVariant so that a malformed one, such as plain text, can
    // be stored too.
    void storeConsent(const QVariant& record)
    {
        store->setObject(kConsentKey, QVariantMap{{"acct-1", record}});
    }
    ContributeEnvironment environment;
};

TEST_F(ConsentBasis, OnlyTheUsersCountedYesIsABasis)
{
    // A region where the server default counts; elsewhere the rows with "on" would not ask for the
    // notice.
    environment.region = "US";
    struct Case
    {
        const char* name;
        QVariant consent;              // the account's record, invalid for none
        std::optional<QString> server; // the server default stored
        bool noticeSeen;
        std::optional<QString> basis;
        // Three states: yes, no and not answered. A counted no and a missing answer both give no
        // basis, and this field tells them apart.
        std::optional<bool> choice;
        // True in the rows where the server says "on", no choice counts and the notice is unseen.
        // A counted yes at version 2 is enough to suppress it.
        bool needsNotice;
    };
    // A yes needs a whole-number version of a high enough value: 2 gives "consent:2", while 1, 5.5
    // and the text "5" give nothing. A no needs no version.
    const Case cases[] = {
        {"yes at version 5", consentRecord(true, 5), std::nullopt, false, "consent:5", true, false},
        {"yes at version 2", consentRecord(true, 2), "on", false, "consent:2", true, false},
        {"yes at version 1 is no choice", consentRecord(true, 1), std::nullopt, false, std::nullopt,
         std::nullopt, false},
        {"yes without a version is no choice", consentRecord(true, {}), "on", false, std::nullopt,
         std::nullopt, true},
        {"a version as text is no choice", consentRecord(true, "5"), std::nullopt, false,
         std::nullopt, std::nullopt, false},
        {"a version as a fraction is no choice", consentRecord(true, 5.5), std::nullopt, false,
         std::nullopt, std::nullopt, false},
        {"no always counts", consentRecord(false, {}), "on", true, std::nullopt, false, false},
        {"share as text is no choice", consentRecord("true", 5), std::nullopt, false, std::nullopt,
         std::nullopt, false},
        {"a record that is no dictionary", QVariant("yes"), std::nullopt, false, std::nullopt,
         std::nullopt, false},
        // A default on is no yes: the row asks until the user answers.
        {"server on, notice unseen", {}, "on", false, std::nullopt, std::nullopt, true},
        {"server on, notice seen", {}, "on", true, std::nullopt, std::nullopt, false},
        {"server ask", {}, "ask", false, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store lives through all rows, so each one starts by clearing the three keys.
        // Otherwise the notice seen in "no always counts" would still be there for "server on,
        // notice unseen" and turn its expected true into false.
        store->remove(kConsentKey);
        store->remove(kNoticeKey);
        store->remove(kServerDefaultKey);
        if (c.consent.isValid())
            storeConsent(c.consent);
        if (c.server)
            storeServerDefault(*c.server);
        if (c.noticeSeen)
            recordNoticeSeen("row", kMarch);
        EXPECT_EQ(consentBasis(), c.basis);
        EXPECT_EQ(consentChoice(), c.choice);
        EXPECT_EQ(needsNotice(), c.needsNotice);
    }
}

TEST_F(ConsentBasis, TheServerDefaultCountsOnlyInTheDefaultOnRegions)
{
    // Stored once for the whole loop: the region is applied when the default is read, not when it
    // is stored, so the same "on" counts in US and not in DE. An empty region counts as one where
    // the default is off.
    storeServerDefault("on");
    struct Case
    {
        QString region;
        bool on;
    };
    for (const Case& c : {Case{"US", true}, Case{"JP", true}, Case{"HK", true}, Case{"NZ", true},
                          Case{"DE", false}, Case{"", false}}) {
        SCOPED_TRACE(c.region.toStdString());
        environment.region = c.region;
        EXPECT_EQ(serverDefaultOn(), c.on);
        EXPECT_EQ(needsNotice(), c.on);
    }
    // Back in US, where the loop has just seen the notice needed, so the switch alone accounts for
    // the false.
    environment.noticeRequired = false;
    environment.region = "US";
    EXPECT_FALSE(needsNotice());
}

TEST_F(ConsentBasis, TheServerDefaultIsOnOrAskAndNeedsAnAccount)
{
    // Text other than "on" is not kept as given: "yes" is stored as "ask", so an unknown server
    // value cannot turn the default on.
    storeServerDefault("yes");
    EXPECT_EQ(store->dictionary(kServerDefaultKey)->value("acct-1"), QVariant("ask"));
    storeServerDefault(std::nullopt);
    EXPECT_EQ(store->dictionary(kServerDefaultKey)->value("acct-1"), QVariant("ask"));
    storeServerDefault("on");
    EXPECT_EQ(store->dictionary(kServerDefaultKey)->value("acct-1"), QVariant("on"));

    // The key is removed first, so its absence afterwards shows that a signed-out call writes
    // nothing, not even an empty dictionary.
    store->remove(kServerDefaultKey);
    store->setString(kAccountKey, "");
    storeServerDefault("on");
    EXPECT_FALSE(store->contains(kServerDefaultKey));
}

TEST_F(ConsentBasis, AStoredYesGivesItsDetailsAndTheBasisFollowsTheAccount)
{
    // The choice is stored with the version in force, the time in seconds and the place it was
    // made: 5, 1772360430 and "row".
    storeConsentChoice(true, QStringLiteral("row"), kMarch);
    EXPECT_EQ(consentBasis(), QStringLiteral("consent:5"));
    EXPECT_EQ(consentDetails(), (ConsentDetails{5, 1772360430.0, QStringLiteral("row")}));

    // Another account has its own records; the first applies again when it returns.
    store->setString(kAccountKey, "acct-2");
    EXPECT_EQ(consentBasis(), std::nullopt);
    EXPECT_EQ(consentDetails(), std::nullopt);
    store->setString(kAccountKey, "acct-1");
    EXPECT_EQ(consentBasis(), QStringLiteral("consent:5"));

    // Signed out: no basis whatever is stored, and nothing is written.
    store->setString(kAccountKey, "");
    EXPECT_EQ(consentBasis(), std::nullopt);
    storeConsentChoice(true, std::nullopt, kMarch);
    // The dictionary still exists from the acct-1 record above, so the dereference has a value and
    // the check is about the "" entry alone.
    EXPECT_FALSE(store->dictionary(kConsentKey)->contains(""));

    // The contribution feature off: no basis.
    store->setString(kAccountKey, "acct-1");
    // The account is signed in again before this, so the lost basis comes from the feature switch
    // and not from a missing account. The stored yes itself is untouched.
    store->setBool("featureContribute", false);
    EXPECT_EQ(consentBasis(), std::nullopt);
}

TEST_F(ConsentBasis, WithoutTheAccountFeatureTheEmptyAccountKeepsTheRecords)
{
    // With the account feature off, an absent account is a valid one and its records go under the
    // empty name. The same call made while signed out with the feature on stores nothing.
    setAccountFeature(false);
    store->remove(kAccountKey);
    EXPECT_TRUE(hasAccount());
    storeConsentChoice(true, std::nullopt, kMarch);
    EXPECT_TRUE(store->dictionary(kConsentKey)->contains(""));
    EXPECT_EQ(consentBasis(), QStringLiteral("consent:5"));
    EXPECT_EQ(consentDetails()->source, std::nullopt);
}

TEST_F(ConsentBasis, TheFirstSeenNoticeStays)
{
    recordNoticeSeen("new", kMarch);
    // An hour later and of another kind, yet neither the time nor the kind changes, because a
    // notice of the current version, 4, is already recorded.
    recordNoticeSeen("row", kMarch + std::chrono::hours(1));
    EXPECT_EQ(noticeRecord(), (NoticeRecord{4, 1772360430.0, "new"}));

    // A notice of an older version is replaced; a record without a kind reads as "upgrade".
    store->setObject(kNoticeKey, QVariantMap{{"acct-1", QVariantMap{{"version", 3}}}});
    EXPECT_EQ(noticeRecord(), (NoticeRecord{3, 0, "upgrade"}));
    recordNoticeSeen("row", kMarch);
    EXPECT_EQ(noticeRecord()->kind, QStringLiteral("row"));

    store->remove(kNoticeKey);
    store->setString(kAccountKey, "");
    recordNoticeSeen("row", kMarch);
    EXPECT_FALSE(store->contains(kNoticeKey));
}

TEST_F(ConsentBasis, NoAccountIsEverTakenForOneThatPredatesTheNotice)
{
    environment.region = "US";
    // Marking the account sets the checked flag and grants nothing: with the server default on, it
    // still has no basis and still needs the notice.
    markExistingAccount(QStringLiteral("acct-1"));
    storeServerDefault("on");
    EXPECT_EQ(consentBasis(), std::nullopt);
    EXPECT_TRUE(needsNotice());
    EXPECT_TRUE(store->boolValue(kExistingCheckedKey));
}

TEST_F(ContributionTest, TheContributorIdIsMadeOnceAndKeptAsStored)
{
    const QString made = Contribute::contributorID();
    EXPECT_TRUE(QRegularExpression("^c_[0-9a-f]{32}$").match(made).hasMatch())
        << made.toStdString();
    EXPECT_EQ(Contribute::contributorID(), made);
    EXPECT_EQ(store->string(Contribute::kContributorIdKey), made);
    // A stored id is returned without a check of its form: "anything" does not match the pattern
    // above and comes back unchanged.
    store->setString(Contribute::kContributorIdKey, "anything");
    EXPECT_EQ(Contribute::contributorID(), QStringLiteral("anything"));
}

TEST_F(ContributionTest, TheBearerTokenComesFromTheAccountUnderItsLock)
{
    struct Case
    {
        const char* name;
        bool accountFeature;
        StoredToken stored;
        // Separate from the token, because a request may be allowed without one: with the account
        // feature off the result is ok and empty, while a missing or unreadable token is not ok.
        bool ok;
        std::optional<QString> token;
    };
    const Case cases[] = {
        {"found", true, StoredToken::found("tok"), true, "tok"},
        {"not found", true, StoredToken::notFound(), false, std::nullopt},
        {"keychain failed", true, StoredToken::failed(-25308), false, std::nullopt},
        {"account feature off", false, StoredToken::found("tok"), true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAccountFeature(c.accountFeature);
        // In place for one pass of the loop. The check after the loop relies on it being gone by
        // then.
        AccountLink account;
        account.readToken = [&] { return c.stored; };
        const BearerToken token = Contribute::bearerToken();
        EXPECT_EQ(token.ok, c.ok);
        EXPECT_EQ(token.token, c.token);
    }
    // No account in place at all: not usable.
    setAccountFeature(true);
    EXPECT_FALSE(Contribute::bearerToken().ok);
}

TEST_F(ContributionTest, PendingDeletionsReadOnlyListsOfTexts)
{
    // One wrong element voids its whole list: the 7 makes acct-2 read as empty, "c_c" included.
    // The bare text of acct-3 is not taken as a list of one.
    store->setObject(Contribute::kDeletingKey, QVariantMap{{"acct-1", QVariantList{"c_a", "c_b"}},
                                                           {"acct-2", QVariantList{"c_c", 7}},
                                                           {"acct-3", QVariant("c_d")}});
    EXPECT_EQ(Contribute::pendingDeletions(), (QStringList{"c_a", "c_b"}));
    EXPECT_EQ(Contribute::pendingDeletions("acct-2"), QStringList{});
    EXPECT_EQ(Contribute::pendingDeletions("acct-3"), QStringList{});
    EXPECT_EQ(Contribute::allPendingDeletions(), (QSet<QString>{"c_a", "c_b"}));

    // An empty list removes the account's entry; the key itself stays, since other accounts still
    // have entries under it.
    Contribute::setPendingDeletions({}, "acct-1");
    EXPECT_TRUE(store->contains(Contribute::kDeletingKey));
    EXPECT_FALSE(store->dictionary(Contribute::kDeletingKey)->contains("acct-1"));
    Contribute::setPendingDeletions({"c_e"}, "acct-4");
    EXPECT_EQ(Contribute::pendingDeletions("acct-4"), QStringList{"c_e"});

    store->setString(Contribute::kDeletingKey, "broken");
    EXPECT_TRUE(Contribute::allPendingDeletions().isEmpty());
}

} // namespace
