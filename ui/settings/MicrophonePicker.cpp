/*
 * Builds the microphone menu from the connected devices and the stored identifier, and replaces
 * the whole menu when the device list reports a change. A choice goes through a preference binding
 * into the platform settings, and the next rebuild reads it back from there, so the picker holds
 * no copy of the selection. The device list has one change hook, which a picker takes when it is
 * made and takes again when it is shown.
 */
#include "ui/settings/MicrophonePicker.h"

#include "core/BuiltOnUse.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SettingsHelpers.h"

#include <QHBoxLayout>
#include <QPointer>

#include <algorithm>

namespace quillon::ui {

namespace {

const QString kMicrophoneID = QStringLiteral("microphoneID");

QString storedMicrophone()
{
    return platform::settings()->string(kMicrophoneID).value_or(QString());
}

} // namespace

std::vector<Choice> microphoneChoices(const std::vector<input::MicDevices::Device>& devices,
                                      const QString& defaultName, const QString& stored)
{
    // The default entry has an empty identifier, the same value storedMicrophone() gives when
    // nothing is stored, so that state selects it.
    std::vector<Choice> choices{
        {L(QStringLiteral("menu.micDefault"), {defaultName}, Values::isolated), QString(),
         /*dividerAfter=*/!devices.empty()}};
    for (const input::MicDevices::Device& device : devices)
        choices.push_back({device.name, device.id});
    const bool listed =
        std::any_of(devices.begin(), devices.end(),
                    [&](const input::MicDevices::Device& device) { return device.id == stored; });
    // With devices a and b, a stored c gives four entries, the last a missing one that still
    // carries c; a stored a, or nothing stored, gives three.
    if (!stored.isEmpty() && !listed)
        choices.push_back({L(QStringLiteral("main.rec.micMissing")), stored});
    return choices;
}

input::MicDevices& sharedMicDevices()
{
    return BuiltOnUse<input::MicDevices>::inPlace("microphone list");
}

MicrophonePicker::MicrophonePicker(Prefs& prefs, input::MicDevices& devices, QWidget* parent)
    : QWidget(parent)
    , m_prefs(prefs)
    , m_devices(devices)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    listen();
    rebuild();
}

// Nothing to undo: the hook reaches the picker only while it lives, and a page drawn anew has
// already put its new picker's in place.
MicrophonePicker::~MicrophonePicker() = default;

void MicrophonePicker::listen()
{
    // The picker made or shown last is the one told of device changes.
    m_devices.onChanged = [picker = QPointer(this)] {
        if (picker)
            picker->rebuild();
    };
}

void MicrophonePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The hook is taken back before observing starts, so that a change reported from then on
    // reaches this picker and not one made later.
    listen();
    m_devices.observe();
}

void MicrophonePicker::rebuild()
{
    const std::vector<Choice> choices =
        microphoneChoices(m_devices.devices(), m_devices.defaultName(), storedMicrophone());
    int width = 0;
    auto* menu = new MenuPicker(
        choices, storedMicrophone(), kMaximumWidth,
        [this](const QVariant& id) {
            PrefBinding<QString>{m_prefs,
                                 {},
                                 [](const QString& chosen) {
                                     // The default entry removes the key instead of storing an
                                     // empty string, so no stored value means the default input.
                                     if (chosen.isEmpty())
                                         platform::settings()->remove(kMicrophoneID);
                                     else
                                         platform::settings()->setString(kMicrophoneID, chosen);
                                 }}
                .write(id.toString());
        },
        this);
    // At its ideal width, never wider than the maximum.
    menu->setMinimumWidth(0);
    menu->setMaximumWidth(kMaximumWidth);
    // An ideal width of 180 is kept, while one of 400 becomes 260.
    width = std::min(menu->idealWidth(), kMaximumWidth);
    menu->setFixedWidth(width);
    menu->setAccessibleName(L(QStringLiteral("menu.microphone")));
    if (m_menu) {
        // The old widget's layout item is handed back, the caller's to delete.
        delete layout()->replaceWidget(m_menu, menu);
        // The old menu stays a child of the picker until the event loop deletes it, so it is
        // hidden at once to keep it from showing beside the new one.
        m_menu->hide();
        m_menu->deleteLater();
    } else {
        layout()->addWidget(menu);
    }
    m_menu = menu;
}

} // namespace quillon::ui
