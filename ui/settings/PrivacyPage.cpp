/*
 * Builds the page's groups from the stored settings and writes each choice back through a
 * PrefBinding. build() makes the controls anew and keeps pointers to them, so the members refer to
 * the latest build. The size of the data folder is counted on a worker pool: measure() starts the
 * walk, the answer returns on the main executor and showUsed() puts it in the label. Changes of
 * the history or of a deletion arrive through callbacks that refresh the page, and the destructor
 * must unhook them. The destructive buttons ask first, through a replaceable hook or a message
 * box.
 */
#include "ui/settings/PrivacyPage.h"

#include "contribution/Consent.h"
#include "contribution/DeletionStatus.h"
#include "core/Executor.h"
#include "history/History.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "services/Backend.h"
#include "services/FeatureSwitches.h"
#include "services/L.h"
#include "services/SessionRetention.h"
#include "services/Telemetry.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/PaletteText.h"
#include "ui/settings/ContributeSettingRow.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsHelpers.h"

#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace quillon::ui {

namespace {

const QString kKeepVideoDays = QStringLiteral("keepVideoDays");
const QString kKeepDays = QStringLiteral("keepDays");
const QString kMaxTotalGB = QStringLiteral("maxTotalGB");
const QString kGuideReference = QStringLiteral("guideReference");
const QString kLocal = QStringLiteral("local");
const QString kWeb = QStringLiteral("web");
// Steps in days, ascending. dayPicker adds the stored value when it is not among them, so an
// unusual setting is still shown.
const std::vector<qint64> kVideoDays{1, 3, 7, 14, 30};
const std::vector<qint64> kDays{3, 7, 14, 30, 90};
const std::vector<qint64> kSizes{1, 2, 5, 10, 20};
// A binary gigabyte, 1073741824 bytes, the same base as the traditional size format in showUsed().
constexpr qint64 kBytesPerGB = qint64(1) << 30;
constexpr double kUsedSize = 12.5;
constexpr double kPolicySize = 13;
constexpr int kPolicyPadding = 4;

// The privacy-policy link: its text and an arrow in the brand colour.
class PolicyLink : public QAbstractButton
{
public:
    PolicyLink()
    {
        setText(L(QStringLiteral("main.privacy.policy")) + QStringLiteral(" \u2192"));
        setAccessibleName(text());
        setFont(systemFont(kPolicySize, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The padding counted twice here is what paintEvent takes off at the two sides, so the fixed
    // width still fits the text. Change them together.
    QSize sizeHint() const override
    {
        return QFontMetrics(font()).size(0, text()) + QSize(2 * kPolicyPadding, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette::brand());
        painter.drawText(rect().adjusted(kPolicyPadding, 0, -kPolicyPadding, 0),
                         Qt::AlignLeading | Qt::AlignVCenter, text());
    }
};

// The count is used twice: countKey gets it to choose between the two keys, and L gets it as the
// text's argument.
QString dayText(qint64 days)
{
    return L(countKey(QStringLiteral("main.day"), QStringLiteral("main.days"), days), {days});
}

// Makes a picker that stores the chosen days under `key` as a double. The callback runs after this
// function has returned, so it copies the key; `prefs` is held by reference and must outlive the
// picker.
MenuPicker* dayPicker(Prefs& prefs, const QString& key, const std::vector<qint64>& offered,
                      qint64 current)
{
    std::vector<Choice> choices;
    for (const qint64 days : dayChoiceValues(offered, current))
        choices.push_back({dayText(days), days});
    return new MenuPicker(choices, current, PrivacyPage::kPickerWidth,
                          [&prefs, key](const QVariant& days) {
                              PrefBinding<double>{prefs,
                                                  {},
                                                  [key](const double& value) {
                                                      platform::settings()->setDouble(key, value);
                                                  }}
                                  .write(double(days.toLongLong()));
                          });
}

} // namespace

// The set sorts and drops duplicates in one go: 5 added to 3, 7, 14, 30, 90 gives 3, 5, 7, 14, 30,
// 90, while 7 leaves the list as it is.
std::vector<qint64> dayChoiceValues(const std::vector<qint64>& offered, qint64 current)
{
    std::set<qint64> values(offered.begin(), offered.end());
    values.insert(current);
    return {values.begin(), values.end()};
}

qint64 wholeDays(double days, qint64 fallback)
{
    // 2^63 itself is out of range, so compare with the largest double below it.
    constexpr double kLargest = 9.2e18;
    // Tested before the cast, because converting a double outside the range of qint64 is
    // undefined. NaN and the infinities are caught by the first half, 1e19 by the second.
    if (!std::isfinite(days) || std::abs(days) >= kLargest)
        return fallback;
    // The cast drops the fraction towards zero: 7.9 becomes 7 and 0.5 becomes 0.
    return qint64(days);
}

PrivacyPage::PrivacyPage(Prefs& prefs, QWidget* parent)
    : SettingsPage(L(QStringLiteral("main.page.privacy")),
                   L(QStringLiteral("main.privacy.subtitle")), prefs, nullptr, parent)
{
    // A recording arriving or going changes the size: measured again when the count changes.
    m_historyObserver = history::History::shared().addObserver([this] {
        // An empty m_measuredFor differs from every count, so until the first measurement each
        // history change refreshes the page.
        if (m_measuredFor != history::History::shared().items().size())
            refresh();
    });
    // The delete row's detail follows the contributions' deletion.
    Contribute::DeletionStatus::shared().changed = [page = QPointer(this)] {
        // `changed` is a single callback, so setting it replaces the one before; the QPointer
        // reads null once the page is gone.
        if (page)
            page->refresh();
    };
    // A virtual call in the base constructor would not reach this class's build(), so the first
    // fill is started here.
    refresh();
}

PrivacyPage::~PrivacyPage()
{
    // The history's callback holds a bare `this`, so it has to be removed before the page is gone.
    history::History::shared().removeObserver(m_historyObserver);
    Contribute::DeletionStatus::shared().changed = nullptr;
}

// Shows a modal box and returns true only for the destructive button. Cancel has the reject role,
// which also makes it the answer to Escape or to closing the box. exec() runs its own event loop,
// so other events, a refresh of the page among them, can be handled while the question is open.
bool PrivacyPage::confirmed(const QString& title, const std::optional<QString>& body,
                            const QString& destructive)
{
    QMessageBox box(QMessageBox::Warning, title, body.value_or(QString()), QMessageBox::NoButton,
                    this);
    QAbstractButton* yes = box.addButton(destructive, QMessageBox::DestructiveRole);
    box.addButton(L(QStringLiteral("main.cancel")), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == yes;
}

// Measures at each show, as the folder can grow or shrink without the number of recordings
// changing.
void PrivacyPage::showEvent(QShowEvent* event)
{
    SettingsPage::showEvent(event);
    measure();
}

void PrivacyPage::measure()
{
    // Noted even if a walk is already under way, so the history observer does not refresh again
    // for a count already seen.
    m_measuredFor = history::History::shared().items().size();
    // exchange() sets the flag and returns its old value: true means a walk is running, and no
    // second one is started.
    if (std::exchange(m_measuring, true))
        return;
    const QString folder = platform::paths::dataFolder();
    // The walk works on a copied path and touches no member. `this` is used only back on the main
    // executor, after `alive` has shown that the page still exists.
    pool().post([this, folder, alive = std::weak_ptr(m_alive)] {
        const qint64 bytes = folderSize(folder);
        mainExecutor().post([this, alive, bytes] {
            if (!alive.lock())
                return;
            m_measuring = false;
            m_bytes = bytes;
            showUsed();
        });
    });
}

// Fills the label from the last measurement, or with an ellipsis until the first has answered;
// before the first build there is no label and nothing happens. Sizes are divided by 1024 and get
// one decimal: 1610612736 bytes read as 1.5 GB in an English locale. The number of recordings is
// that of the list now, not at the time of the walk.
void PrivacyPage::showUsed()
{
    if (!m_used)
        return;
    m_used->setText(
        m_bytes ? L(QStringLiteral("main.store.usedValue"),
                    {QLocale().formattedDataSize(*m_bytes, 1, QLocale::DataSizeTraditionalFormat),
                     qint64(history::History::shared().items().size())})
                : QStringLiteral("\u2026"));
}

// Asks nothing itself: the question belongs to the button's handler in build(), so a direct call
// deletes at once.
void PrivacyPage::deleteAll()
{
    history::History::shared().deleteAll();
}

void PrivacyPage::addPrivacyGroup(QVBoxLayout& content)
{
    auto* privacy = new SettingsGroup(L(QStringLiteral("main.general.privacy")), std::nullopt);
    // Reset first, because a rebuild with the feature off makes neither control, and the accessors
    // would otherwise return pointers from an earlier build.
    m_contribute = nullptr;
    m_deleteShared = nullptr;
    if (featureContributeEnabled()) {
        m_contribute = new ContributeSettingRow(prefs(), QStringLiteral("settings"),
                                                ContributeSettingRow::Divider::below,
                                                QStringLiteral("settings"));
        privacy->addRow(m_contribute);
        Contribute::DeletionStatus& deletion = Contribute::DeletionStatus::shared();
        m_deleteShared = new SoftButton(L(QStringLiteral("main.general.contributeDeleteButton")),
                                        SoftButton::Role::destructive);
        // Off while a deletion runs, so this button cannot start a second one, and off without a
        // contributor account.
        m_deleteShared->setEnabled(!deletion.running() && Contribute::hasAccount());
        connect(m_deleteShared, &QAbstractButton::clicked, this, [this] {
            // Read at the click and not at the build, so the question fits the state of that
            // moment; the hook gets the same value.
            const bool contributing = contributionOn();
            const bool erase =
                confirmDeleteShared
                    ? confirmDeleteShared(contributing)
                    : confirmed(L(QStringLiteral("main.general.contributeDeleteConfirm")),
                                L(contributing
                                      ? QStringLiteral("main.general.contributeDeleteConfirmBodyOn")
                                      : QStringLiteral("main.general.contributeDeleteConfirmBody")),
                                L(QStringLiteral("card.delete")));
            if (erase)
                Contribute::DeletionStatus::shared().start();
        });
        privacy->addRow(new SettingRow(L(QStringLiteral("main.general.contributeDelete")),
                                       deletion.pendingStatus(), SettingRow::Divider::below,
                                       m_deleteShared));
    }
    m_usage = new InkToggle;
    // Set before the signal is connected, so showing the stored state does not pass for the user's
    // choice and writes nothing.
    m_usage->setChecked(shareUsageDataEnabled());
    m_usage->setAccessibleName(L(QStringLiteral("main.general.usage")));
    connect(m_usage, &QAbstractButton::toggled, this, [this](bool on) {
        PrefBinding<bool>{prefs(), {}, [](const bool& value) { setShareUsageData(value); }}.write(
            on);
    });
    privacy->addRow(new SettingRow(L(QStringLiteral("main.general.usage")),
                                   L(QStringLiteral("main.general.usageDetail")),
                                   SettingRow::Divider::none, m_usage));
    content.addWidget(privacy);

    m_policy = new PolicyLink;
    connect(m_policy, &QAbstractButton::clicked, this,
            [] { QDesktopServices::openUrl(Backend::webURL(QStringLiteral("privacy/"))); });
    content.addWidget(m_policy);
}

// Adds the groups from top to bottom: storage, cleanup, the guide, the deletions, then privacy.
// The pickers get the values stored at this moment, so a later change from elsewhere shows after
// the next build.
void PrivacyPage::build(QVBoxLayout& content)
{
    const auto store = platform::settings();
    const std::size_t recordings = history::History::shared().items().size();

    auto* storage =
        new SettingsGroup(L(QStringLiteral("main.page.storage")),
                          L(featureContributeEnabled() ? QStringLiteral("main.store.subSaved")
                                                       : QStringLiteral("main.store.sub")));
    auto* reveal = new SoftButton(L(QStringLiteral("main.action.reveal")));
    connect(reveal, &QAbstractButton::clicked, this, [] {
        const QString folder = platform::paths::dataFolder();
        // The folder may not exist yet; mkpath creates it with its parents and leaves an existing
        // one alone.
        QDir().mkpath(folder);
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    storage->addRow(new SettingRow(L(QStringLiteral("main.store.location")),
                                   QStringLiteral("~/.quillon"), SettingRow::Divider::below,
                                   reveal));
    m_used = new PaletteText(QString(), {.size = kUsedSize, .colour = palette::kInkSecondary});
    // After a rebuild this shows the last known figure at once, while a new measurement may still
    // be running.
    showUsed();
    storage->addRow(new SettingRow(L(QStringLiteral("main.store.used")), std::nullopt,
                                   SettingRow::Divider::none, m_used));
    content.addWidget(storage);
    // A hidden page leaves the walk to showEvent, and an unchanged count needs none, so a refresh
    // for another setting does not read the whole folder again.
    if (isVisible() && m_measuredFor != recordings)
        measure();

    auto* cleanup = new SettingsGroup(L(QStringLiteral("main.store.cleanup")),
                                      L(QStringLiteral("main.store.cleanupNote")));
    // The 1 stands in for a stored number that wholeDays cannot convert, as the 7 does for the
    // recordings below.
    m_keepVideo = dayPicker(prefs(), kKeepVideoDays, kVideoDays, wholeDays(keepVideoDays(), 1));
    cleanup->addRow(new SettingRow(L(QStringLiteral("main.store.keepVideo")),
                                   L(QStringLiteral("main.store.keepVideoDetail")),
                                   SettingRow::Divider::below, m_keepVideo));
    m_keep = dayPicker(prefs(), kKeepDays, kDays, wholeDays(keepDaysSetting(), 7));
    cleanup->addRow(new SettingRow(L(QStringLiteral("main.store.keep")),
                                   L(QStringLiteral("main.store.keepDetail")),
                                   SettingRow::Divider::below, m_keep));
    std::vector<Choice> sizes;
    for (const qint64 gb : kSizes)
        sizes.push_back({QString::number(gb) + QStringLiteral(" GB"), gb});
    // Bytes become gigabytes to match the values of the choices: 5368709120 selects 5. The
    // callback stores the number of gigabytes, not of bytes.
    m_size = new MenuPicker(
        sizes, maxTotalBytes() / kBytesPerGB, kPickerWidth, [this](const QVariant& gb) {
            PrefBinding<double>{
                prefs(),
                {},
                [](const double& value) { platform::settings()->setDouble(kMaxTotalGB, value); }}
                .write(double(gb.toLongLong()));
        });
    cleanup->addRow(new SettingRow(L(QStringLiteral("main.store.max")),
                                   L(QStringLiteral("main.store.maxDetail")),
                                   SettingRow::Divider::none, m_size));
    content.addWidget(cleanup);

    auto* advanced = new SettingsGroup(L(QStringLiteral("main.store.advanced")), std::nullopt);
    // Only an exact "local" selects the local guide. A missing key or another text shows web,
    // which is why the callback below can remove the key for web.
    const QString guide = store->string(kGuideReference) == kLocal ? kLocal : kWeb;
    m_guide = new MenuPicker(
        {{L(QStringLiteral("main.store.guideWeb")), kWeb},
         {L(QStringLiteral("main.store.guideLocal")), kLocal}},
        guide, kGuidePickerWidth, [this](const QVariant& chosen) {
            PrefBinding<QString>{prefs(),
                                 {},
                                 [](const QString& value) {
                                     // "web" is the default: no key.
                                     if (value == kLocal)
                                         platform::settings()->setString(kGuideReference, value);
                                     else
                                         platform::settings()->remove(kGuideReference);
                                 }}
                .write(chosen.toString());
        });
    advanced->addRow(new SettingRow(L(QStringLiteral("main.store.guide")),
                                    L(QStringLiteral("main.store.guideDetail")),
                                    SettingRow::Divider::none, m_guide));
    content.addWidget(advanced);

    auto* history = new SettingsGroup(std::nullopt, std::nullopt);
    m_deleteAll = new SoftButton(L(QStringLiteral("main.store.deleteAllButton")),
                                 SoftButton::Role::destructive);
    m_deleteAll->setEnabled(recordings > 0);
    connect(m_deleteAll, &QAbstractButton::clicked, this, [this] {
        // Counted again at the click, since recordings may have come or gone after the button was
        // built.
        const int count = int(history::History::shared().items().size());
        // Within this lambda the local bool hides the member function confirmed(). The standard
        // box has Cancel as its default button, so pressing Return at once deletes nothing.
        const bool confirmed =
            confirmDeleteAll
                ? confirmDeleteAll(count)
                : QMessageBox::warning(
                      this, L(QStringLiteral("main.store.deleteAllConfirm")),
                      L(QStringLiteral("main.store.deleteAllConfirmBody"), {qint64(count)}),
                      QMessageBox::Yes | QMessageBox::Cancel,
                      QMessageBox::Cancel) == QMessageBox::Yes;
        if (confirmed)
            deleteAll();
    });
    history->addRow(new SettingRow(L(QStringLiteral("main.store.deleteAll")),
                                   L(QStringLiteral("main.store.deleteAllDetail")),
                                   SettingRow::Divider::below, m_deleteAll));
    m_resetStats = new SoftButton(L(QStringLiteral("main.store.resetStatsButton")),
                                  SoftButton::Role::destructive);
    connect(m_resetStats, &QAbstractButton::clicked, this, [this] {
        // The question stands in the title alone: nullopt leaves the box without a body.
        const bool reset =
            confirmResetStats
                ? confirmResetStats()
                : confirmed(L(QStringLiteral("main.store.resetStatsConfirm")), std::nullopt,
                            L(QStringLiteral("main.store.resetStatsButton")));
        // The folders and the list stay: only the statistics go.
        if (reset)
            history::History::shared().resetUsage();
    });
    history->addRow(new SettingRow(L(QStringLiteral("main.store.resetStats")),
                                   L(QStringLiteral("main.store.resetStatsDetail")),
                                   SettingRow::Divider::none, m_resetStats));
    content.addWidget(history);

    addPrivacyGroup(content);
    // Takes up the spare height, so the groups stay together at the top of a tall page.
    content.addStretch(1);
}

} // namespace quillon::ui
