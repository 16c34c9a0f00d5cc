/*
 * Lays out the recording settings as three groups of rows whose controls store their choices in
 * the settings. Notices take a separate path: build() leaves a box under each of four key rows,
 * and refreshNotices() gathers noticeInputs(), hands them to recordingNotices() and refills the
 * boxes. The capture and health observers run only that second path, so a shortcut field that is
 * recording survives them. The constructor and changes of the mouse button or the typing nudge
 * call the full refresh() instead.
 */
#include "ui/settings/RecordingPage.h"

#include "input/FnKey.h"
#include "input/MouseTalkKey.h"
#include "input/Shortcuts.h"
#include "paste/ClipNotes.h"
#include "platform/Defaults.h"
#include "recording/AudioDucker.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/components/Buttons.h"
#include "ui/components/PageLayout.h"
#include "ui/components/ShortcutField.h"
#include "ui/components/WidgetRetirement.h"
#include "ui/settings/MicrophonePicker.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsHelpers.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

// Names under which the controls store their values. Those passed to addToggle() are also what
// toggle() searches by, and a renamed key would lose the choice already stored.
const QString kFnHotkey = QStringLiteral("fnHotkey");
const QString kMouseTalkButton = QStringLiteral("mouseTalkButton");
const QString kTypingNudge = QStringLiteral("typingNudge");
const QString kAutoPaste = QStringLiteral("autoPasteIntoInput");
const QString kAttachVideo = QStringLiteral("attachVideo");
const QString kFinishSound = QStringLiteral("finishSound");
constexpr int kTalkControlSpacing = 14;
constexpr int kMousePickerWidth = 160;
constexpr int kDuckPickerWidth = 200;

// A stored bool, else the default (a missing key or another type).
bool storedFlag(const QString& key, bool fallback)
{
    const auto store = platform::settings();
    return platform::Defaults::isNumber(store->object(key)) ? store->boolValue(key) : fallback;
}

// Rebuilds one box from nothing. A notice gets at most one button: quitting an application comes
// before the accessibility fix, and a fix without a callback to run shows its message alone.
void fillNotices(QVBoxLayout& box, const std::vector<RecordingNotice>& notices,
                 const RecordingPage::Sources& sources)
{
    // A click comes after this call, when the notice list is gone, so the action copies the pid
    // and refers only to the workspace, which must outlive the button.
    platform::Workspace& workspace = sources.workspace;
    retireLayoutItems(box);
    for (const RecordingNotice& notice : notices) {
        std::optional<QString> button;
        std::function<void()> action;
        if (notice.quit) {
            button =
                L(QStringLiteral("fn.quitApp"), {notice.quit->localizedName}, Values::isolated);
            // A polite request; whether it quits is the application's affair.
            action = [&workspace, pid = notice.quit->pid] { workspace.requestTerminate(pid); };
        } else if (notice.fix == RecordingNotice::Fix::accessibility &&
                   sources.askForAccessibility) {
            button = L(QStringLiteral("main.health.fix"));
            action = sources.askForAccessibility;
        }
        box.addWidget(new SettingNotice(notice.message, button, std::move(action)));
    }
}

// The place of a key's notices in its group; filled apart from the rest of the page.
QVBoxLayout* addNoticeBox(SettingsGroup& group)
{
    // The holder stays in the group even with no notices, keeping their place under the row; zero
    // margins and spacing add no height of their own.
    auto* holder = new QWidget;
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    group.addRow(holder);
    return box;
}

} // namespace

RecordingPage::RecordingPage(Prefs& prefs, Sources sources, QWidget* parent)
    : SettingsPage(L(QStringLiteral("main.page.recording")), L(QStringLiteral("main.rec.sub")),
                   prefs, nullptr, parent)
    , m_sources(sources)
{
    // A capture starting or ending, or a refusal, changes which notices stand; the fields draw
    // the capture themselves, and stay: a field that goes ends its capture.
    std::optional<input::ShortcutKind> active = m_sources.capture.active();
    std::optional<input::ShortcutCapture::Refusal> refusal = m_sources.capture.error();
    // The lambda keeps the last state it saw, hence mutable. A notification that changes neither
    // the active field nor the refusal ends here without rebuilding any notice.
    m_captureChanges = m_sources.capture.observe([this, active, refusal]() mutable {
        if (m_sources.capture.active() == active && m_sources.capture.error() == refusal)
            return;
        active = m_sources.capture.active();
        refusal = m_sources.capture.error();
        refreshNotices();
    });
    m_reportChanges = m_sources.health.observeReport([this] { refreshNotices(); });
    refresh();
}

// Null when the page holds no field of that kind, as before the first build. build() makes new
// fields, so a pointer should not be kept across a rebuild.
ShortcutField* RecordingPage::field(input::ShortcutKind kind) const
{
    for (ShortcutField* field : m_fields)
        if (field->kind() == kind)
            return field;
    return nullptr;
}

InkToggle* RecordingPage::toggle(const QString& key) const
{
    for (const auto& [name, toggle] : m_toggles)
        if (name == key)
            return toggle;
    return nullptr;
}

std::vector<SettingNotice*> RecordingPage::notices() const
{
    // Visibility is judged relative to the content widget, so notices count even while the page
    // itself is not on screen, and hidden ones are left out.
    std::vector<SettingNotice*> shown;
    // The notice has no meta-object of its own, so findChildren cannot tell it apart.
    for (QWidget* child : contentWidget()->findChildren<QWidget*>())
        if (auto* notice = dynamic_cast<SettingNotice*>(child);
            notice && notice->isVisibleTo(contentWidget()))
            shown.push_back(notice);
    return shown;
}

// Read anew at each call, so the notices follow the present state and no copy has to be kept in
// step.
RecordingNoticeInputs RecordingPage::noticeInputs() const
{
    input::Shortcuts& shortcuts = m_sources.capture.shortcuts();
    const input::HealthReport& report = m_sources.health.report();
    RecordingNoticeInputs inputs;
    inputs.report = report;
    inputs.talkKeyOn = input::FnKey::hotkeyEnabled();
    inputs.talkKeyIsFn = shortcuts.talk().usesFunction();
    inputs.capturing = m_sources.capture.active().has_value();
    inputs.refusal = m_sources.capture.error();
    // The report gives only a name. The lookup also matches the current talk shortcut, so a name
    // that isn't a known taker of that shortcut leaves talkTaker empty, and the conflict then
    // shows without a quit button.
    if (report.talkConflictApp)
        inputs.talkTaker =
            runningShortcutTaker(*report.talkConflictApp, shortcuts.talk(), m_sources.workspace);
    if (report.fnTaker)
        inputs.fnTaker = runningApplicationNamed(*report.fnTaker, m_sources.workspace);
    inputs.mouseButtonChosen =
        input::MouseTalkKey::chosenButton() != input::MouseTalkKey::Button::off;
    inputs.pasteLastText = shortcuts.pasteLast().displayText();
    return inputs;
}

void RecordingPage::askForAccessibilityIfMissing()
{
    // Both callbacks are optional: without a way to check or a way to ask, nothing happens.
    const auto& accessibilityOn = m_sources.health.sources.accessibilityOn;
    if (m_sources.askForAccessibility && accessibilityOn && !accessibilityOn())
        m_sources.askForAccessibility();
}

void RecordingPage::refreshNotices()
{
    // Null until build() has made the boxes. One check covers all four, because build() sets them
    // in the same pass.
    if (!m_talkNotices)
        return;
    const RecordingNotices notices = recordingNotices(noticeInputs());
    fillNotices(*m_talkNotices, notices.talk, m_sources);
    fillNotices(*m_toggleNotices, notices.toggle, m_sources);
    fillNotices(*m_mouseNotices, notices.mouse, m_sources);
    fillNotices(*m_pasteLastNotices, notices.pasteLast, m_sources);
}

void RecordingPage::build(QVBoxLayout& content)
{
    using input::ShortcutKind;
    // Cleared before new widgets are added: field() and toggle() return the first match, which
    // would otherwise be one from the previous build.
    m_fields.clear();
    m_toggles.clear();

    // Makes a switch tied to one settings key. The optional `stored` runs after the value is
    // written, so it can rely on the new setting.
    auto addToggle = [this](const QString& key, bool value, const QString& name,
                            std::function<void(bool)> stored) {
        auto* toggle = new InkToggle;
        // Set before the signal is connected, so that showing the stored value does not write it
        // back.
        toggle->setChecked(value);
        toggle->setAccessibleName(name);
        const PrefBinding<bool> binding{prefs(), {}, [key, stored](const bool& on) {
                                            platform::settings()->setBool(key, on);
                                            if (stored)
                                                stored(on);
                                        }};
        // The binding is copied into the slot, with the key and the follow-up inside it, because
        // build()'s locals are gone by the time of a click.
        connect(toggle, &QAbstractButton::toggled, this, [binding](bool on) { binding.write(on); });
        m_toggles.emplace_back(key, toggle);
        return toggle;
    };
    auto addField = [this](ShortcutKind kind) {
        auto* field = new ShortcutField(kind, ShortcutField::Size::regular, m_sources.capture);
        m_fields.push_back(field);
        return field;
    };

    auto* start = new SettingsGroup(L(QStringLiteral("main.rec.start")), std::nullopt);
    // Read once for both controls, so the field is enabled exactly when the switch starts as on.
    const bool talkKeyOn = input::FnKey::hotkeyEnabled();
    auto* talkControls = new QWidget;
    auto* talkRow = new QHBoxLayout(talkControls);
    talkRow->setContentsMargins(0, 0, 0, 0);
    talkRow->setSpacing(kTalkControlSpacing);
    ShortcutField* talk = addField(ShortcutKind::talk);
    talk->setEnabled(talkKeyOn);
    talkRow->addWidget(talk);
    m_talkToggle = addToggle(kFnHotkey, talkKeyOn, L(QStringLiteral("main.rec.fn")),
                             [this](bool on) {
                                 if (on)
                                     askForAccessibilityIfMissing();
                             });
    m_talkToggle->setToolTip(L(QStringLiteral("main.key.toggleHelp")));
    talkRow->addWidget(m_talkToggle);
    start->addRow(new SettingRow(L(QStringLiteral("main.rec.fn")),
                                 L(QStringLiteral("main.rec.fnDetail")), SettingRow::Divider::below,
                                 talkControls));
    // Made right after the talk row so that its notices stand beneath it; the other three boxes
    // follow their rows in the same way.
    m_talkNotices = addNoticeBox(*start);

    start->addRow(new SettingRow(L(QStringLiteral("main.rec.hotkey")),
                                 L(QStringLiteral("main.rec.hotkeyDetail")),
                                 SettingRow::Divider::below, addField(ShortcutKind::toggle)));
    m_toggleNotices = addNoticeBox(*start);

    using input::MouseTalkKey;
    // Choices and current value are all qint64, so that MenuPicker's findData() can match them; an
    // unmatched value would leave the picker with no selection.
    m_mouse = new MenuPicker(
        {{L(QStringLiteral("main.rec.mouseOff")), qint64(MouseTalkKey::Button::off)},
         {L(QStringLiteral("main.rec.mouseMiddle")), qint64(MouseTalkKey::Button::middle)},
         {L(QStringLiteral("main.rec.mouseBack")), qint64(MouseTalkKey::Button::back)},
         {L(QStringLiteral("main.rec.mouseForward")), qint64(MouseTalkKey::Button::forward)}},
        qint64(MouseTalkKey::chosenButton()), kMousePickerWidth, [this](const QVariant& button) {
            // Stored before the notification goes out, so that whoever reads the setting in answer
            // to it finds the new button.
            platform::settings()->setInteger(kMouseTalkButton, button.toLongLong());
            // The mouse talk key installs itself anew.
            notifications().post(notification::kMouseTalkKeyChanged);
            if (button.toLongLong() != qint64(MouseTalkKey::Button::off))
                askForAccessibilityIfMissing();
            // Whether the accessibility notice stands under this row depends on the chosen button.
            refresh();
        });
    m_mouse->setAccessibleName(L(QStringLiteral("main.rec.mouse")));
    start->addRow(new SettingRow(L(QStringLiteral("main.rec.mouse")),
                                 L(QStringLiteral("main.rec.mouseDetail")),
                                 SettingRow::Divider::below, m_mouse));
    m_mouseNotices = addNoticeBox(*start);

    start->addRow(new SettingRow(L(QStringLiteral("menu.pasteLast")),
                                 L(QStringLiteral("main.rec.pasteLastDetail")),
                                 SettingRow::Divider::below, addField(ShortcutKind::pasteLast)));
    m_pasteLastNotices = addNoticeBox(*start);

    // The nudge counts as on until a value is stored.
    start->addRow(new SettingRow(
        L(QStringLiteral("main.rec.nudge")), L(QStringLiteral("main.rec.nudgeDetail")),
        SettingRow::Divider::below,
        addToggle(kTypingNudge, storedFlag(kTypingNudge, true), L(QStringLiteral("main.rec.nudge")),
                  // The nudge reads its setting at each keystroke it considers.
                  [this](bool) { refresh(); })));
    start->addRow(new SettingRow(L(QStringLiteral("main.rec.pill")),
                                 L(QStringLiteral("main.rec.pillDetail")),
                                 SettingRow::Divider::none, nullptr));
    content.addWidget(start);

    auto* during = new SettingsGroup(L(QStringLiteral("main.rec.during")),
                                     L(QStringLiteral("main.rec.screenNote")));
    m_microphone = new MicrophonePicker(prefs(), m_sources.microphones);
    during->addRow(new SettingRow(L(QStringLiteral("menu.microphone")),
                                  L(QStringLiteral("main.rec.micDetail")),
                                  SettingRow::Divider::below, m_microphone));
    // Modes travel as raw values: the picker holds them as data, and the handler turns the string
    // back into a mode before saving. No notice depends on the mode, so nothing is refreshed.
    m_duck = new MenuPicker(
        {{L(QStringLiteral("main.rec.duckAuto")), AudioDucker::rawValue(AudioDucker::Mode::Auto),
          /*dividerAfter=*/true},
         {L(QStringLiteral("main.rec.duckOff")), AudioDucker::rawValue(AudioDucker::Mode::Off)},
         {L(QStringLiteral("main.rec.duckLower")), AudioDucker::rawValue(AudioDucker::Mode::Lower)},
         {L(QStringLiteral("main.rec.duckMute")), AudioDucker::rawValue(AudioDucker::Mode::Mute)}},
        AudioDucker::rawValue(AudioDucker::mode()), kDuckPickerWidth, [](const QVariant& mode) {
            AudioDucker::saveMode(AudioDucker::modeFrom(mode.toString()));
        });
    m_duck->setAccessibleName(L(QStringLiteral("main.rec.duck")));
    during->addRow(new SettingRow(L(QStringLiteral("main.rec.duck")),
                                  L(QStringLiteral("main.rec.duckDetail")),
                                  SettingRow::Divider::none, m_duck));
    content.addWidget(during);

    auto* after = new SettingsGroup(L(QStringLiteral("main.rec.after")), std::nullopt);
    after->addRow(new SettingRow(
        L(QStringLiteral("menu.autoPaste")), L(QStringLiteral("main.rec.autoPasteDetail")),
        SettingRow::Divider::below,
        addToggle(kAutoPaste, autoPasteEnabled(), L(QStringLiteral("menu.autoPaste")), {})));
    // Off until a value is stored, unlike the typing nudge. The three switches in this group pass
    // an empty follow-up, as no notice depends on them.
    after->addRow(new SettingRow(L(QStringLiteral("menu.attachVideo")),
                                 L(QStringLiteral("main.rec.attachVideoDetail")),
                                 SettingRow::Divider::below,
                                 addToggle(kAttachVideo, storedFlag(kAttachVideo, false),
                                           L(QStringLiteral("menu.attachVideo")), {})));
    after->addRow(new SettingRow(
        L(QStringLiteral("main.rec.sound")), L(QStringLiteral("main.rec.soundDetail")),
        SettingRow::Divider::none,
        addToggle(kFinishSound, finishSoundEnabled(), L(QStringLiteral("main.rec.sound")), {})));
    content.addWidget(after);
    // Takes up the spare height, so the groups keep to the top.
    content.addStretch(1);
    // Comes last, because the boxes made above are still empty and all four must exist by now.
    refreshNotices();
}

} // namespace quillon::ui
