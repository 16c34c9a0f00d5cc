/*
 * Lets the user choose between cloud and local recognition and between a polished and an untouched
 * transcript, with notices where a sign-in or an update is needed. Each build takes one snapshot
 * of the outside state in currentInputs(), and transcriptionFlags() turns it into what the cards
 * and the notices show. Clicks store a setting and may also start the sign-in, the update or the
 * model's download. The account and the local model call back into refresh(), which builds the
 * content again from a new snapshot, so the card and button pointers refer to the latest build.
 */
#include "ui/settings/TranscriptionPage.h"

#include "account/Account.h"
#include "platform/Defaults.h"
#include "services/CloudGate.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "speech/LocalModel.h"
#include "support/Updater.h"
#include "text/DirectPolish.h"
#include "text/Paragraphs.h"
#include "text/PolishChecks.h"
#include "ui/components/Buttons.h"
#include "ui/components/ChoiceControls.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/MainPage.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsHelpers.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

const QString kCloud = QStringLiteral("cloud");
const QString kLocal = QStringLiteral("local");
const QString kPolishTranscript = QStringLiteral("polishTranscript");
const QString kDropFinalPeriod = QStringLiteral("dropFinalPeriod");
constexpr int kCardSpacing = 12;
constexpr int kLabelBelow = 8;
constexpr int kRecognisersBelow = 26;
constexpr int kPolishBelow = 10;
constexpr double kNoteSize = 12;
constexpr int kNoteLeading = 4;
constexpr int kNoteBelow = 26;

// Starts what lifts the block: the sign-in, or the update.
void resolveCloudBlock(CloudGate::Block block)
{
    // Without a promptSignIn hook the click does nothing. The hook is looked up at the click, so
    // it may be set after the notice was built.
    if (block == CloudGate::Block::signIn && cloudNoticeHooks().promptSignIn)
        cloudNoticeHooks().promptSignIn();
    else if (block == CloudGate::Block::update)
        support::Updater::shared().primaryAction();
}

void storePolish(bool on, Prefs& prefs)
{
    PrefBinding<bool>{
        prefs,
        {},
        [](const bool& value) { platform::settings()->setBool(kPolishTranscript, value); }}
        .write(on);
}

// A notice card: the brand dot, the message and its button on a soft rounded fill.
class NoticeCard : public QWidget
{
public:
    NoticeCard(const QString& message, QAbstractButton* button)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(CloudNotices::kPadding, CloudNotices::kPadding,
                                CloudNotices::kPadding, CloudNotices::kPadding);
        row->setSpacing(CloudNotices::kSpacing);
        // This widget paints nothing itself: it holds the dot's place in the row, and paintEvent
        // draws the circle at its geometry, so the dot follows the layout when the message wraps.
        auto* dot = new QWidget;
        dot->setFixedSize(qRound(CloudNotices::kDot), qRound(CloudNotices::kDot));
        m_dot = dot;
        row->addWidget(dot);
        row->addWidget(new PaletteText(message, {.size = CloudNotices::kTextSize,
                                                 .lines = TextStyle::Lines::wrapped}),
                       1, Qt::AlignVCenter);
        row->addSpacing(8);
        row->addWidget(button);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = palette::kFill.in(*this);
        // The palette colour's own alpha is scaled rather than replaced, so a translucent fill
        // becomes fainter still.
        fill.setAlphaF(float(fill.alphaF() * CloudNotices::kFillOpacity));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), CloudNotices::kRadius, CloudNotices::kRadius);
        painter.setBrush(palette::brand());
        painter.drawEllipse(QRectF(m_dot->geometry()));
    }

private:
    QWidget* m_dot = nullptr;
};

} // namespace

// Works from the inputs alone, so the same inputs give the same cards. Example: signed in, cloud
// mode, polish on, an update block, the model ready and no direct key. Then polishBlocked is true,
// cloudSelected false and localSelected true, which leaves polishSelected false and asIsSelected
// true. Without the model no recogniser is selected, and so neither polish card is.
TranscriptionFlags transcriptionFlags(const TranscriptionInputs& inputs)
{
    TranscriptionFlags flags;
    const bool blocked = inputs.block != CloudGate::Block::none;
    // A direct key lifts the block for polishing alone; cloudSelected still needs an unblocked
    // cloud.
    flags.polishBlocked = blocked && !inputs.directPolishKey;
    flags.needsSignIn = inputs.accountFeature && !inputs.signedIn && !inputs.signInServiceDown;
    flags.cloudSelected = !flags.needsSignIn && !blocked && inputs.cloudMode;
    // Local is selected when the stored mode is not cloud, and it also stands in for cloud during
    // an update block, provided the model is ready.
    flags.localSelected =
        !flags.needsSignIn &&
        (!inputs.cloudMode || (inputs.block == CloudGate::Block::update && inputs.modelReady));
    const bool recogniser = flags.cloudSelected || flags.localSelected;
    flags.polishSelected = !flags.polishBlocked && inputs.polishOn && recogniser;
    flags.asIsSelected = recogniser && !flags.polishSelected;
    return flags;
}

CloudNoticeHooks& cloudNoticeHooks()
{
    static CloudNoticeHooks hooks;
    return hooks;
}

CloudNotices::CloudNotices(const TranscriptionInputs& inputs, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto add = [&](const QString& message, const QString& title, std::function<void()> action) {
        auto* button = new SoftButton(title);
        connect(button, &QAbstractButton::clicked, this,
                [action = std::move(action)] { action(); });
        m_buttons.append(button);
        column->addWidget(new NoticeCard(message, button));
        column->addSpacing(kBelow);
    };
    // The sign-in notice follows the needsSignIn flag, the update notice the block itself, so both
    // can show at once.
    if (transcriptionFlags(inputs).needsSignIn)
        add(L(QStringLiteral("main.tr.signInNotice")), L(QStringLiteral("account.signIn")),
            [] { resolveCloudBlock(CloudGate::Block::signIn); });
    if (inputs.block == CloudGate::Block::update)
        add(L(QStringLiteral("plan.updateTitle")), L(QStringLiteral("plan.updateAction")),
            [] { resolveCloudBlock(CloudGate::Block::update); });
    // The gap below a notice belongs to this widget, so with no notices a height of zero leaves no
    // empty strip above the first group.
    if (m_buttons.isEmpty())
        setFixedHeight(0);
}

TranscriptionPage::TranscriptionPage(MainNav& nav, Prefs& prefs, QWidget* parent)
    : SettingsPage(L(QStringLiteral("main.page.transcription")), L(QStringLiteral("main.tr.sub")),
                   prefs, nullptr, parent)
    , m_nav(nav)
{
    m_accountObserver = account::Account::shared().observe([this] { refresh(); });
    // The local card follows its model's download.
    LocalModel::shared().setObserver([page = QPointer(this)] {
        if (page)
            page->refresh();
    });
    refresh();
}

TranscriptionPage::~TranscriptionPage()
{
    // The account's callback holds this page without a guard, so it must be removed before the
    // page is gone.
    account::Account::shared().removeObserver(m_accountObserver);
    LocalModel::shared().setObserver(nullptr);
}

TranscriptionInputs TranscriptionPage::currentInputs()
{
    const account::Account& account = account::Account::shared();
    // A mode that was never stored counts as cloud; a stored text other than "cloud" counts as not
    // cloud.
    return {
        .block = CloudGate::current(),
        .accountFeature = featureAccountEnabled(),
        .signedIn = account.signedIn(),
        .signInServiceDown = account.signInServiceDown(),
        .directPolishKey = TranscriptPolisher::directKey().has_value(),
        .modelReady = LocalModel::isReady(),
        .cloudMode =
            platform::settings()->string(QStringLiteral("transcriptionMode")).value_or(kCloud) ==
            kCloud,
        .polishOn = TranscriptPolisher::isEnabled(),
    };
}

QString TranscriptionPage::localDetail(bool modelReady) const
{
    const QString detail = L(QStringLiteral("main.tr.localDetail")) + u'\n';
    if (modelReady)
        return detail + L(QStringLiteral("main.tr.modelReady"));
    // The order matters: a running download is reported before a failure, so a retry shows its
    // progress rather than the earlier error. With none of these states the text offers the
    // download.
    if (LocalModel::isDownloading())
        return detail + LocalModel::progressText();
    if (const std::optional<QString> failure = LocalModel::shared().failure())
        return detail + L(QStringLiteral("main.tr.modelFailed"), {*failure});
    return detail + L(QStringLiteral("main.tr.modelDownload"));
}

void TranscriptionPage::build(QVBoxLayout& content)
{
    // The click handlers below copy from this snapshot, so a click acts on the state its card was
    // showing.
    const TranscriptionInputs inputs = currentInputs();
    const TranscriptionFlags flags = transcriptionFlags(inputs);
    const CloudGate::Block block = inputs.block;

    m_notices = new CloudNotices(inputs);
    content.addWidget(m_notices);

    content.addWidget(new GroupLabel(L(QStringLiteral("menu.transcription"))));
    content.addSpacing(kLabelBelow);
    auto* recognisers = new QHBoxLayout;
    recognisers->setSpacing(kCardSpacing);
    m_cloud = new OptionCard(
        {L(QStringLiteral("main.tr.cloud")), L(QStringLiteral("main.tr.cloudDetail"))},
        flags.cloudSelected);
    connect(m_cloud, &QAbstractButton::clicked, this, [this, block] {
        // The choice is stored even while the cloud is blocked, so it takes effect once the block
        // is lifted.
        storeTranscriptionMode(kCloud, prefs());
        // Storing may already have rebuilt the page and retired this card. The handler can go on
        // because retired controls last until the click has been handled.
        if (block != CloudGate::Block::none)
            resolveCloudBlock(block);
    });
    m_local = new OptionCard({L(QStringLiteral("main.tr.local")), localDetail(inputs.modelReady)},
                             flags.localSelected);
    connect(m_local, &QAbstractButton::clicked, this, [this, flags, block, inputs] {
        if (flags.needsSignIn || (flags.localSelected && block != CloudGate::Block::none))
            return;
        // Without the model the choice starts its download; a failed one starts again.
        if (!inputs.modelReady)
            LocalModel::shared().ensureDownloaded();
        // The mode is stored without waiting for the model, so the card shows as selected while
        // the download runs.
        storeTranscriptionMode(kLocal, prefs());
    });
    recognisers->addWidget(m_cloud, 1);
    recognisers->addWidget(m_local, 1);
    content.addLayout(recognisers);
    content.addSpacing(kRecognisersBelow);

    content.addWidget(new GroupLabel(L(QStringLiteral("menu.polish"))));
    content.addSpacing(kLabelBelow);
    auto* polish = new QHBoxLayout;
    polish->setSpacing(kCardSpacing);
    m_cleanup = new OptionCard({L(QStringLiteral("main.tr.cleanup")),
                                L(QStringLiteral("main.tr.cleanupDetail")),
                                L(QStringLiteral("main.tr.exampleClean"))},
                               flags.polishSelected);
    connect(m_cleanup, &QAbstractButton::clicked, this, [this, flags, block] {
        // As with the cloud card, the wish is stored first and the block dealt with after, so
        // polishing comes on when the block goes.
        storePolish(true, prefs());
        if (flags.polishBlocked)
            resolveCloudBlock(block);
    });
    m_asIs =
        new OptionCard({L(QStringLiteral("main.tr.asIs")), L(QStringLiteral("main.tr.asIsDetail")),
                        L(QStringLiteral("main.tr.exampleRaw"))},
                       flags.asIsSelected);
    connect(m_asIs, &QAbstractButton::clicked, this, [this, flags] {
        // While polishing is blocked this card is selected whatever is stored. A click on it must
        // not turn a stored "on" into "off", or polishing would stay off after the block is
        // lifted.
        if (flags.needsSignIn || (flags.polishBlocked && flags.asIsSelected))
            return;
        storePolish(false, prefs());
    });
    polish->addWidget(m_cleanup, 1);
    polish->addWidget(m_asIs, 1);
    content.addLayout(polish);
    content.addSpacing(kPolishBelow);

    auto* note = new PaletteText(
        L(QStringLiteral("main.tr.rawKept")),
        {.size = kNoteSize, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped});
    setDirectedMargins(*note, {.leading = kNoteLeading});
    content.addWidget(note);
    content.addSpacing(kNoteBelow);

    auto* rows = new SettingsGroup(std::nullopt, L(QStringLiteral("main.tr.privacy")));
    m_period = new InkToggle;
    // The stored state is set before toggled is connected. The other way round, a stored "on"
    // would fire the handler during the build, which would write the setting again and announce a
    // change that may start another rebuild.
    m_period->setChecked(SessionWriter::dropsFinalPeriod());
    m_period->setAccessibleName(L(QStringLiteral("menu.noFinalPeriod")));
    connect(m_period, &QAbstractButton::toggled, this, [this](bool on) {
        PrefBinding<bool>{
            prefs(),
            {},
            [](const bool& value) { platform::settings()->setBool(kDropFinalPeriod, value); }}
            .write(on);
    });
    rows->addRow(new SettingRow(L(QStringLiteral("menu.noFinalPeriod")),
                                L(QStringLiteral("main.tr.periodDetail")),
                                SettingRow::Divider::below, m_period));
    // The count is used twice: countKey takes it to choose between the two text keys, and L gets
    // it as the text's argument. It is read at build time, so a changed vocabulary shows at the
    // next rebuild.
    const qint64 terms = Vocabulary::store()->lists().terms.size();
    m_dictionary = new SoftButton(L(QStringLiteral("main.tr.openDict")));
    // This tab stays the one the sidebar's settings button returns to.
    connect(m_dictionary, &QAbstractButton::clicked, this,
            [this] { m_nav.setPage(MainPage::dictionary); });
    rows->addRow(new SettingRow(L(QStringLiteral("vocab.title")),
                                L(countKey(QStringLiteral("main.tr.dictDetailOne"),
                                           QStringLiteral("main.tr.dictDetail"), terms),
                                  {terms}),
                                SettingRow::Divider::none, m_dictionary));
    content.addWidget(rows);
    // The stretch takes up spare height, so a short page stays at the top instead of spreading its
    // rows.
    content.addStretch(1);
}

} // namespace quillon::ui
