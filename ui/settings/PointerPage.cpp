/*
 * Fills the pointer tab from the stored settings, and takes each change back the same way: a
 * picker or swatch stores its value first and then announces the change, so whatever redraws the
 * page reads the new value. build() records in m_builtWith what it shows, and rebuildsOnChange()
 * compares that record with the present state. The mode decides which rows exist, so the widget
 * pointers are null for rows the present mode lacks. A health report also refreshes the page,
 * because the accessibility notice depends on it.
 */
#include "ui/settings/PointerPage.h"

#include "input/HealthMonitor.h"
#include "input/Shortcuts.h"
#include "platform/Defaults.h"
#include "pointing/PointerHoldKey.h"
#include "pointing/PointerMode.h"
#include "pointing/PointingTracker.h"
#include "services/L.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/PaletteText.h"
#include "ui/settings/PointerTryArea.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SensitivitySlider.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsHelpers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon::ui {

namespace {

const QString kPointerEffect = QStringLiteral("pointerEffect");
constexpr int kBlockPadding = 20;
constexpr int kTryAreaHeight = 190;
constexpr int kTryAreaAbove = 8;
constexpr int kBlockSpacing = 10;
constexpr double kBlockTitleSize = 13.5;
constexpr double kHintSize = 12.5;
constexpr double kEndSize = 12;
constexpr int kHintPadding = 12;
constexpr int kSwatchSpacing = 8;
constexpr int kSwatchTrailing = 4;
constexpr double kSwatchSide = 18;
// Both rings are given by how far their outer edge lies beyond the colour circle. With a radius of
// 9, the canvas ring covers 8 to 10, biting 1 into the colour, and the ink ring covers 11 to 12.5.
constexpr double kGapRing = 1;
constexpr double kGapRingWidth = 2;
constexpr double kOuterRing = 3.5;
constexpr double kOuterRingWidth = 1.5;

// The label's key is put together from the raw value, so a mode added to kAllCases needs its own
// "ptrmode." string, and a second one ending in "Detail" for the row in buildModeGroup.
QString modeText(PointerMode mode)
{
    return L(QStringLiteral("ptrmode.") + mode.rawValue());
}

// The talk shortcut as the pointing compares it with a hold key.
TalkShortcut talkShortcutOf(const input::Shortcuts& shortcuts)
{
    // Read anew at each call, so a hold key is compared with the shortcut as it is now and not as
    // it was when the page was made.
    const input::Shortcut talk = shortcuts.talk();
    return {talk.modifiers, talk.keyCode, talk.side};
}

// One laser colour: its circle, with two rings around it while it is the chosen one.
class ColorSwatch : public QAbstractButton
{
public:
    ColorSwatch(PointerColor color, bool selected)
        : m_color(color)
        , m_selected(selected)
    {
        // Room for the outer ring is kept even while it isn't drawn: 18 + 2 * 3.5 gives 25, so
        // swatches have the same size and the row doesn't shift with the choice.
        const int side = qCeil(kSwatchSide + 2 * kOuterRing);
        setFixedSize(side, side);
        setToolTip(color.label());
        setAccessibleName(color.label());
        // Checkable so that the chosen colour is exposed as the button's checked state as well as
        // by the rings.
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // A click must not flip the check mark. m_selected is fixed at construction, so a flipped
    // state would disagree with the rings; the new choice shows on swatches built after the colour
    // is stored.
    void nextCheckState() override {}
    bool hitButton(const QPoint& position) const override
    {
        // Only the colour circle takes clicks, up to 9 from the centre; the rings and the corners
        // of the 25-wide square don't.
        const QPointF centre = QRectF(rect()).center();
        return QLineF(centre, position).length() <= kSwatchSide / 2;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color.color());
        painter.drawEllipse(centre, kSwatchSide / 2, kSwatchSide / 2);
        if (!m_selected)
            return;
        painter.setBrush(Qt::NoBrush);
        // Each ring lies inside its circle: its centre line half a width in from the edge.
        painter.setPen(QPen(palette::kCanvas.in(*this), kGapRingWidth));
        const double gap = kSwatchSide / 2 + kGapRing - kGapRingWidth / 2;
        painter.drawEllipse(centre, gap, gap);
        painter.setPen(QPen(palette::kInk.in(*this), kOuterRingWidth));
        const double outer = kSwatchSide / 2 + kOuterRing - kOuterRingWidth / 2;
        painter.drawEllipse(centre, outer, outer);
    }

private:
    PointerColor m_color;
    bool m_selected;
};

} // namespace

// The first refresh waits until the members are set and the base is complete: while the base
// constructor runs, a virtual call would not reach this class's build().
PointerPage::PointerPage(Prefs& prefs, input::HealthMonitor& monitor, input::Shortcuts& shortcuts,
                         PermissionHooks hooks, QWidget* parent)
    : SettingsPage(L(QStringLiteral("main.page.pointer")), L(QStringLiteral("main.ptr.sub")), prefs,
                   nullptr, parent)
    , m_monitor(monitor)
    , m_shortcuts(shortcuts)
    , m_hooks(std::move(hooks))
{
    m_reportChanges = m_monitor.observeReport([this] { refresh(); });
    refresh();
}

// Looks the swatch up by the colour's enum value, while buildPointingGroup fills the list in
// kAllCases order. The two agree as long as the values count up from 0 in that order. With the
// mode off the list is empty and the result is null.
QAbstractButton* PointerPage::swatch(PointerColor color) const
{
    const auto index = std::size_t(PointerColor::Value(color));
    return index < m_swatches.size() ? m_swatches[index] : nullptr;
}

QVariantList PointerPage::shownSettings()
{
    // The sensitivity is left out: the slider shows and stores it itself, and a rebuild would
    // take the slider from under the user's keys or pointer.
    Prefs::Snapshot shown = Prefs::snapshot(*platform::settings());
    // The snapshot is matched to watchedKeys() by position, so the key has to stay in that list:
    // indexOf gives -1 for one that is gone. Removing comes before the appends below, which have
    // no place in watchedKeys().
    shown.removeAt(Prefs::watchedKeys().indexOf(QStringLiteral("pointerSensitivity2")));
    // Neither is watched; the pickers announce their writes.
    shown.append(PointerMode::current().rawValue());
    shown.append(PointerHoldKey::current(talkShortcutOf(m_shortcuts)).rawValue());
    return shown;
}

// Both lists come from shownSettings(), so comparing them entry by entry is enough. After a move
// of the sensitivity slider alone they are equal, and the answer is false.
bool PointerPage::rebuildsOnChange()
{
    return shownSettings() != m_builtWith;
}

// The record is taken before any row is made. Pointers from an earlier build are dropped next, so
// that an accessor gives null for a row the mode doesn't have, not a widget of the former build.
// m_mode needs no reset, since buildModeGroup sets it every time.
void PointerPage::build(QVBoxLayout& content)
{
    m_builtWith = shownSettings();
    m_key = nullptr;
    m_notices.clear();
    m_slider = nullptr;
    m_hint = nullptr;
    m_laser = nullptr;
    m_tryArea = nullptr;
    m_swatches.clear();
    buildModeGroup(content);
    if (PointerMode::current() != PointerMode::off)
        buildPointingGroup(content);
    content.addStretch(1);
}

// Makes the mode picker in every mode and, for hold, the rows that depend on the key: its picker,
// up to two notices and the line about clicking.
void PointerPage::buildModeGroup(QVBoxLayout& content)
{
    const PointerMode mode = PointerMode::current();
    const bool hold = mode == PointerMode::hold;
    auto* group = new SettingsGroup(std::nullopt, std::nullopt);

    std::vector<Choice> modes;
    for (const PointerMode::Value each : PointerMode::kAllCases)
        modes.push_back({modeText(each), PointerMode(each).rawValue()});
    m_mode = new MenuPicker(modes, mode.rawValue(), kModePickerWidth, [this](const QVariant& raw) {
        const std::optional<PointerMode> chosen = PointerMode::fromRawValue(raw.toString());
        if (!chosen)
            return;
        // Saved before the announcement at the end, because the rebuild reads the mode back
        // through PointerMode::current(). A raw value that names no mode has already returned
        // above and stores nothing.
        PointerMode::save(*chosen);
        // Holding a key needs the desktop's accessibility to see it.
        if (*chosen == PointerMode::hold && !m_monitor.report().ax && m_hooks.fixes.accessibility)
            m_hooks.fixes.accessibility();
        // The mode is no setting the observer watches: the page redraws itself.
        announceSettingsChange(prefs());
    });
    m_mode->setAccessibleName(L(QStringLiteral("ptrmode.title")));
    group->addRow(new SettingRow(L(QStringLiteral("ptrmode.title")),
                                 L(QStringLiteral("ptrmode.") + mode.rawValue() + u"Detail"),
                                 hold ? SettingRow::Divider::below : SettingRow::Divider::none,
                                 m_mode));
    if (hold) {
        const TalkShortcut talk = talkShortcutOf(m_shortcuts);
        // One reading of the key serves the picker, the detail text, the conflict check and the
        // click line, so the rows can't disagree within a build.
        const PointerHoldKey key = PointerHoldKey::current(talk);
        std::vector<Choice> keys;
        for (const PointerHoldKey::Value each : PointerHoldKey::kAllCases)
            keys.push_back({PointerHoldKey(each).label(), PointerHoldKey(each).rawValue()});
        m_key = new MenuPicker(keys, key.rawValue(), kKeyPickerWidth, [this](const QVariant& raw) {
            if (const auto chosen = PointerHoldKey::fromRawValue(raw.toString())) {
                PointerHoldKey::save(*chosen);
                announceSettingsChange(prefs());
            }
        });
        m_key->setAccessibleName(L(QStringLiteral("ptrmode.key")));
        group->addRow(new SettingRow(L(QStringLiteral("ptrmode.key")),
                                     L(QStringLiteral("ptrmode.keyDetail"), {key.label()}),
                                     SettingRow::Divider::below, m_key));
        // Conflict first, accessibility second: notices() hands them out in this order, and both
        // can show at once. The conflict has no button, as either picker or shortcut could resolve
        // it.
        if (key.isUsed(talk)) {
            m_notices.push_back(
                new SettingNotice(L(QStringLiteral("ptrmode.keyConflict"),
                                    {key.label(), m_shortcuts.talk().displayText()}),
                                  std::nullopt, {}));
            group->addRow(m_notices.back());
        }
        if (!m_monitor.report().ax) {
            m_notices.push_back(new SettingNotice(L(QStringLiteral("ptrmode.needsAX")),
                                                  L(QStringLiteral("main.health.fix")),
                                                  m_hooks.fixes.accessibility));
            group->addRow(m_notices.back());
        }
        auto* hint = new PaletteText(key.clickLabel(), {.size = kHintSize,
                                                        .colour = palette::kInkSecondary,
                                                        .lines = TextStyle::Lines::wrapped});
        auto* padded = new QWidget;
        auto* box = new QVBoxLayout(padded);
        box->setContentsMargins(kBlockPadding, kHintPadding, kBlockPadding, kHintPadding);
        box->addWidget(hint);
        group->addRow(padded);
    }
    content.addWidget(group);
}

// Called only for a mode other than off. Automatic gets the sensitivity block and hold gets a
// practice area naming its key; the laser switch and the colours below are common to both.
void PointerPage::buildPointingGroup(QVBoxLayout& content)
{
    auto* group = new SettingsGroup(std::nullopt, std::nullopt);
    if (PointerMode::current() == PointerMode::automatic) {
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(kBlockPadding, kBlockPadding, kBlockPadding, kBlockPadding);
        column->setSpacing(kBlockSpacing);
        // Limited to 0 to 1, the range the slider's position / kSteps covers, so a stored 1.2 gets
        // the hint for 1.0.
        const double sensitivity = std::clamp(PointingTracker::savedSensitivity(), 0.0, 1.0);
        auto* header = new QHBoxLayout;
        header->addWidget(new PaletteText(L(QStringLiteral("sensitivity.title")),
                                          {.size = kBlockTitleSize, .weight = QFont::Medium}));
        header->addStretch(1);
        // A long hint wraps rather than push the row wider than the page.
        m_hint = new PaletteText(quillon::sensitivityHint(sensitivity),
                                 {.size = kHintSize,
                                  .colour = palette::kInkSecondary,
                                  .lines = TextStyle::Lines::wrapped});
        header->addWidget(m_hint);
        column->addLayout(header);
        auto* slider = new QHBoxLayout;
        slider->setSpacing(kBlockSpacing);
        slider->addWidget(new PaletteText(L(QStringLiteral("sensitivity.low")),
                                          {.size = kEndSize, .colour = palette::kInkSecondary}));
        m_slider = new SensitivitySlider(prefs());
        // The sensitivity never triggers a rebuild, so the hint has to follow the slider here. The
        // cast keeps the fraction in the division.
        connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
            m_hint->setText(quillon::sensitivityHint(double(position) /
                                                     SensitivitySlider::kSteps));
        });
        slider->addWidget(m_slider, 1);
        slider->addWidget(new PaletteText(L(QStringLiteral("sensitivity.high")),
                                          {.size = kEndSize, .colour = palette::kInkSecondary}));
        column->addLayout(slider);
        column->addWidget(new PaletteText(L(QStringLiteral("main.ptr.sensitivityDetail")),
                                          {.size = kHintSize,
                                           .colour = palette::kInkSecondary,
                                           .lines = TextStyle::Lines::wrapped}));
        column->addSpacing(kTryAreaAbove);
        m_tryArea = new PointerTryArea(L(QStringLiteral("main.ptr.tryHint")), kTryAreaHeight,
                                       PointerTryArea::Mode::settings);
        column->addWidget(m_tryArea);
        group->addRow(block);
    } else if (PointerMode::current() == PointerMode::hold) {
        // The hold key drawn with over this area counts as a pointing.
        const PointerHoldKey key = PointerHoldKey::current(talkShortcutOf(m_shortcuts));
        m_tryArea = new PointerTryArea(L(QStringLiteral("ptrmode.tryHint"), {key.label()}),
                                       kTryAreaHeight, PointerTryArea::Mode::settings);
        auto* padded = new QWidget;
        auto* box = new QVBoxLayout(padded);
        box->setContentsMargins(kBlockPadding, kBlockPadding, kBlockPadding, kBlockPadding);
        box->addWidget(m_tryArea);
        group->addRow(padded);
    }
    group->addRow(insetHairline(kBlockPadding));

    m_laser = new InkToggle;
    // Set before the signal is connected, so showing the stored state doesn't write it back.
    m_laser->setChecked(pointerEffectEnabled());
    m_laser->setAccessibleName(L(QStringLiteral("main.ptr.show")));
    connect(m_laser, &QAbstractButton::toggled, this, [this](bool on) {
        PrefBinding<bool>{
            prefs(),
            {},
            [](const bool& value) { platform::settings()->setBool(kPointerEffect, value); }}
            .write(on);
    });
    group->addRow(new SettingRow(L(QStringLiteral("main.ptr.show")),
                                 L(QStringLiteral("main.ptr.showDetail")),
                                 SettingRow::Divider::below, m_laser));

    auto* swatches = new QWidget;
    auto* row = new QHBoxLayout(swatches);
    setDirectedMargins(*row, *swatches, {.trailing = kSwatchTrailing});
    row->setSpacing(kSwatchSpacing);
    const PointerColor current = PointerColor::current();
    for (const PointerColor::Value each : PointerColor::kAllCases) {
        // At most the stored colour's swatch gets the rings. The handler below captures the colour
        // by value, as the loop variable is gone by the time of a click.
        auto* swatch = new ColorSwatch(each, each == current);
        connect(swatch, &QAbstractButton::clicked, this, [this, each] {
            PointerColor(each).save();
            announceSettingsChange(prefs());
        });
        m_swatches.push_back(swatch);
        row->addWidget(swatch);
    }
    group->addRow(new SettingRow(L(QStringLiteral("menu.pointerColor")),
                                 L(QStringLiteral("main.ptr.colorDetail")),
                                 SettingRow::Divider::none, swatches));
    content.addWidget(group);
}

} // namespace quillon::ui
