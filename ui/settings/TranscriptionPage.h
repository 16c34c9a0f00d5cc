#pragma once
// The transcription tab: which recogniser runs (the cloud service or the on-device model) and
// whether the transcript is cleaned up, as option cards that show what the next recording will
// really do; dropping a lone final period; the way to the dictionary. Above them the cloud
// notices ask for a sign-in or an update when the cloud needs one. Choosing the on-device model
// without it starts its download, whose progress and failure the card shows.

#include "services/CloudGateBlock.h"
#include "ui/settings/SettingsPage.h"

#include <functional>

class QAbstractButton;

namespace quillon::ui {

class InkToggle;
class MainNav;
class OptionCard;

struct TranscriptionInputs
{
    CloudGate::Block block = CloudGate::Block::none;
    bool accountFeature = true;
    bool signedIn = false;
    bool signInServiceDown = false;
    bool directPolishKey = false;
    // Every model file in place and no download running.
    bool modelReady = false;
    bool cloudMode = true;
    bool polishOn = true;
};

struct TranscriptionFlags
{
    bool needsSignIn = false;
    bool cloudSelected = false;
    bool localSelected = false;
    bool polishBlocked = false;
    bool polishSelected = false;
    bool asIsSelected = false;
    bool operator==(const TranscriptionFlags&) const = default;
};

// What the cards show selected: what the next recording will do under the gate and the account.
TranscriptionFlags transcriptionFlags(const TranscriptionInputs& inputs);

// What the cloud notices ask of the application, which puts its own in place.
struct CloudNoticeHooks
{
    // Opens the first-run window at its sign-in step.
    std::function<void()> promptSignIn;
};
CloudNoticeHooks& cloudNoticeHooks();

// The notices over the transcription and style pages: a sign-in while the cloud needs one, an
// update while the backend refuses this version. None of them: no space taken.
class CloudNotices : public QWidget
{
public:
    static constexpr int kSpacing = 12;
    static constexpr int kPadding = 16;
    static constexpr int kBelow = 22;
    static constexpr double kRadius = 12;
    static constexpr double kDot = 7;
    static constexpr double kTextSize = 13;
    static constexpr double kFillOpacity = 0.7;

    explicit CloudNotices(const TranscriptionInputs& inputs, QWidget* parent = nullptr);
    // The notices' buttons, in order.
    const QList<QAbstractButton*>& buttons() const { return m_buttons; }

private:
    QList<QAbstractButton*> m_buttons;
};

class TranscriptionPage : public SettingsPage
{
public:
    TranscriptionPage(MainNav& nav, Prefs& prefs, QWidget* parent = nullptr);
    ~TranscriptionPage() override;

    // The inputs as they stand now.
    static TranscriptionInputs currentInputs();

    OptionCard* cloudCard() const { return m_cloud; }
    OptionCard* localCard() const { return m_local; }
    OptionCard* cleanupCard() const { return m_cleanup; }
    OptionCard* asIsCard() const { return m_asIs; }
    InkToggle* periodToggle() const { return m_period; }
    QAbstractButton* dictionaryButton() const { return m_dictionary; }
    CloudNotices* notices() const { return m_notices; }

protected:
    void build(QVBoxLayout& content) override;

private:
    QString localDetail(bool modelReady) const;

    MainNav& m_nav;
    int m_accountObserver = 0;
    CloudNotices* m_notices = nullptr;
    OptionCard* m_cloud = nullptr;
    OptionCard* m_local = nullptr;
    OptionCard* m_cleanup = nullptr;
    OptionCard* m_asIs = nullptr;
    InkToggle* m_period = nullptr;
    QAbstractButton* m_dictionary = nullptr;
};

} // namespace quillon::ui
