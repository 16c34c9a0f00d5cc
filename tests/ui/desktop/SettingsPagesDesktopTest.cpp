// The settings pages on a real (headless) desktop: shortcuts recorded by typing into the
// recording page take the key from X11 at once (and a key another X client holds is refused
// there), a PulseAudio source appears in the microphone picker and, once gone, stays as missing,
// the login switch writes and removes the autostart entry, and the bulk editor gives nothing to
// the clipboard.

#include "account/Account.h"
#include "input/HealthMonitor.h"
#include "input/HotKey.h"
#include "input/MicDevices.h"
#include "input/MouseTalkKey.h"
#include "input/ShortcutCapture.h"
#include "input/Shortcuts.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/MemoryDefaults.h"
#include "platform/Microphone.h"
#include "platform/Workspace.h"
#include "platform/linux/QtLocalKeyEvents.h"
#include "services/L.h"
#include "services/Notifications.h"
#include "services/SentenceValues.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/ui/desktop/SettledRow.h"
#include "ui/components/AppIcon.h"
#include "ui/components/Buttons.h"
#include "ui/components/FocusRing.h"
#include "ui/components/PageLayout.h"
#include "ui/components/ShortcutField.h"
#include "ui/dictionary/DictionaryPage.h"
#include "ui/dictionary/NoCopyTextEditor.h"
#include "ui/dictionary/NoCopyTextView.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/MainPage.h"
#include "ui/main/StylePage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/MicrophonePicker.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/RecordingPage.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsHelpers.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Xlib last: its macros would break the Qt headers.
#include "tests/ui/desktop/XTestTyping.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quillon::ui {
namespace {

using input::ShortcutKind;
using testing::kDeadlineMs;
using testing::waitUntil;

constexpr unsigned kControl = ControlMask;

using testing::typeChord;

int g_grabErrors = 0;
int countError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        ++g_grabErrors;
    return 0;
}

// Another X client holding a key on the root window, as a launcher or chat program does.
class OtherClientGrab
{
public:
    OtherClientGrab(KeySym key, unsigned modifiers)
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_code = XKeysymToKeycode(m_display, key);
        m_modifiers = modifiers;
        XErrorHandler previous = XSetErrorHandler(countError);
        g_grabErrors = 0;
        XGrabKey(m_display, m_code, modifiers, DefaultRootWindow(m_display), False, GrabModeAsync,
                 GrabModeAsync);
        XSync(m_display, False);
        m_held = g_grabErrors == 0;
        XSetErrorHandler(previous);
    }
    ~OtherClientGrab()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    // False when the key was already held by someone else.
    bool held() const { return m_held; }

private:
    Display* m_display;
    KeyCode m_code = 0;
    unsigned m_modifiers = 0;
    bool m_held = false;
};

// What pactl printed; none when it failed.
std::optional<QString> pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(kDeadlineMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class SettingsPagesDesktop : public ::testing::Test
{
protected:
    SettingsPagesDesktop() { m_language.preferredLanguages = QStringList{QStringLiteral("en")}; }

    // Shows the page in a window of its own and waits until the window is active.
    void show(QWidget* page)
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(page);
        m_window.resize(900, 1400);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window, kDeadlineMs));
    }
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    LocalisationHooks m_language;
    Prefs m_prefs;
    // Outlives the window, whose pages observe it.
    input::MicDevices m_microphones{platform::microphone()};
    QWidget m_window;
};

class RecordingPageDesktop : public SettingsPagesDesktop
{
protected:
    // The page goes before the capture and the keys it observes.
    ~RecordingPageDesktop() override { delete m_page; }

    RecordingPage* page()
    {
        if (!m_page) {
            m_page = new RecordingPage(m_prefs,
                                       {m_capture, m_health, m_microphones, platform::workspace()});
            show(m_page);
        }
        return m_page;
    }
    // Clicks the field, types the keys, and waits until the capture took or refused them.
    void record(ShortcutKind kind, std::initializer_list<KeySym> keys)
    {
        ShortcutField* field = page()->field(kind);
        ASSERT_TRUE(field);
        QTest::mouseClick(field->keyButton(), Qt::LeftButton);
        ASSERT_TRUE(field->isActive());
        ASSERT_TRUE(typeChord(keys));
        ASSERT_TRUE(waitUntil([&] { return !m_capture.active() || m_capture.error(); }));
    }

    // The real shortcuts over the X11 hot keys, apart from the process's.
    NotificationCenter m_center;
    input::Shortcuts m_shortcuts{m_center, platform::inputEvents()};
    platform::QtLocalKeyEvents m_keys;
    input::ShortcutCapture m_capture{m_shortcuts, m_keys};
    // The program's hot keys, as the application makes them at launch.
    input::HotKey m_toggleKey{input::HotKey::Id::toggle, [this] { return m_shortcuts.toggle(); },
                              [] {}, m_shortcuts};
    input::HealthMonitor m_health{m_shortcuts, platform::workspace()};
    RecordingPage* m_page = nullptr;
};

TEST_F(RecordingPageDesktop, ARecordedToggleShortcutIsStoredAndHeldAtOnce)
{
    record(ShortcutKind::toggle, {XK_Control_L, XK_k});
    ASSERT_FALSE(m_capture.error()) << m_capture.error()->text.toStdString();
    const input::Shortcut toggle = m_shortcuts.toggle();
    EXPECT_NE(toggle, input::Shortcut::defaultToggle());
    EXPECT_EQ(m_store->data(QStringLiteral("toggleShortcut")), toggle.toData());
    EXPECT_EQ(input::Shortcut::fromData(*m_store->data(QStringLiteral("toggleShortcut"))), toggle);
    // Another client can no longer take the key: this program holds it.
    const OtherClientGrab other(XK_k, kControl);
    EXPECT_FALSE(other.held());
    EXPECT_TRUE(page()->notices().empty());
}

TEST_F(RecordingPageDesktop, AKeyAnotherClientHoldsIsRefusedAsTaken)
{
    // The other client holds the key with Num Lock on: typed without it, the keys still reach
    // this program, whose grab (made for every lock state) then collides.
    const OtherClientGrab other(XK_j, kControl | Mod2Mask);
    ASSERT_TRUE(other.held());
    const input::Shortcut before = m_shortcuts.toggle();
    record(ShortcutKind::toggle, {XK_Control_L, XK_j});
    ASSERT_TRUE(m_capture.error());
    EXPECT_EQ(m_capture.error()->text, L("main.key.taken"));
    EXPECT_EQ(m_shortcuts.toggle(), before);
    // The page hears of the refusal on the main loop, after the capture has ended.
    waitUntil([&] { return page()->notices().size() == 1; });
    ASSERT_EQ(page()->notices().size(), 1u);
    EXPECT_EQ(page()->notices().front()->message(), L("main.key.taken"));
}

// A changed key, or the mouse's talk button, rebuilds the page: the row that changed stays where
// it was in the view, wherever the page was scrolled to.
TEST_F(RecordingPageDesktop, TheChangedRowStaysWhereItWasInTheView)
{
    m_window.resize(900, 560);
    page();
    m_window.resize(900, 560);
    QScrollArea* area = page()->scroll()->scrollArea();
    ASSERT_TRUE(waitUntil([&] { return area->verticalScrollBar()->maximum() > 0; }))
        << "the page scrolls in this window";
    // Not at all; down until the row is at the view's top; or until it is at its bottom.
    enum class Scrolled { none, rowAtTop, rowAtBottom };
    const auto talkButton = [this]() -> QWidget* { return page()->mousePicker(); };
    const struct
    {
        const char* label;
        Scrolled scrolled;
        std::optional<ShortcutKind> field;
        std::initializer_list<KeySym> keys;
    } cases[] = {
        {"F8 on the talk key", Scrolled::none, ShortcutKind::talk, {XK_F8}},
        {"Ctrl+Alt+K on the toggle", Scrolled::rowAtBottom, ShortcutKind::toggle,
         {XK_Control_L, XK_Alt_L, XK_k}},
        {"Ctrl+Shift+V on paste-last, scrolled down", Scrolled::rowAtTop, ShortcutKind::pasteLast,
         {XK_Control_L, XK_Shift_L, XK_v}},
        {"F9 on the talk key, the row at the view's bottom", Scrolled::rowAtBottom,
         ShortcutKind::talk, {XK_F9}},
        {"the middle mouse button", Scrolled::rowAtTop, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto row = [&]() -> QWidget* {
            return c.field ? static_cast<QWidget*>(page()->field(*c.field)) : talkButton();
        };
        QScrollBar* bar = area->verticalScrollBar();
        const int top = row()->mapTo(area->widget(), QPoint()).y();
        const int scrolled = c.scrolled == Scrolled::none ? 0
                             : c.scrolled == Scrolled::rowAtTop
                                 ? top - 8
                                 : top + row()->height() + 8 - area->viewport()->height();
        bar->setValue(std::clamp(scrolled, 0, bar->maximum()));
        testing::runEventLoopFor(100);
        const auto inView = [&] { return row()->mapTo(area->viewport(), QPoint()).y(); };
        const int before = inView();
        ASSERT_GE(before, 0);
        ASSERT_LE(before + row()->height(), area->viewport()->height());
        const QPointer<QWidget> oldRow = row();
        if (c.field) {
            record(*c.field, c.keys);
            ASSERT_FALSE(m_capture.error()) << m_capture.error()->text.toStdString();
        } else {
            ASSERT_TRUE(page()->mousePicker()->choose(qint64(input::MouseTalkKey::Button::middle)));
        }
        ASSERT_TRUE(waitForSettledRow(oldRow, row)) << "the page did not settle after the change";
        EXPECT_NEAR(inView(), before, 2) << "the row moved in the view";
        EXPECT_GE(inView(), 0);
        EXPECT_LE(inView() + row()->height(), area->viewport()->height());
    }
}

TEST_F(SettingsPagesDesktop, APulseAudioSourceIsOfferedAndStaysAsMissingWhenItGoes)
{
    input::MicDevices& devices = m_microphones;
    // Qt's engine misses an input that comes while it starts: plug in only once it has listed.
    ASSERT_TRUE(waitUntil([] {
        const auto listed = platform::microphone().devices();
        return std::any_of(listed.begin(), listed.end(), [](const auto& device) {
            return device.uniqueId == QStringLiteral("quillon_mic");
        });
    }));
    const std::optional<QString> module = pactl(
        {"load-module", "module-remap-source", "master=quillon_test.monitor",
         "source_name=quillon_extra_mic", "source_properties=device.description=QuillonExtraMic"});
    ASSERT_TRUE(module) << "pactl could not load a source";
    auto* picker = new MicrophonePicker(m_prefs, devices);
    show(picker);
    auto extra = [&]() -> std::optional<QString> {
        for (const auto& device : devices.devices())
            if (device.name.contains(QStringLiteral("QuillonExtraMic")))
                return device.id;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return extra().has_value(); }))
        << "the loaded source never appeared";
    const QString id = *extra();
    ASSERT_TRUE(picker->menu()->choose(id));
    EXPECT_EQ(m_store->string(QStringLiteral("microphoneID")), id);

    ASSERT_TRUE(pactl({"unload-module", *module}));
    ASSERT_TRUE(waitUntil([&] { return !extra().has_value(); }));
    settle();
    EXPECT_EQ(picker->menu()->selectedValue(), QVariant(id));
    EXPECT_EQ(picker->menu()->currentText(), L("main.rec.micMissing"));
    // Choosing the default forgets the microphone.
    ASSERT_TRUE(picker->menu()->choose(QString()));
    EXPECT_FALSE(m_store->contains(QStringLiteral("microphoneID")));
}

TEST_F(SettingsPagesDesktop, TheLoginSwitchWritesAndRemovesTheAutostartEntry)
{
    auto* page = new GeneralPage(m_prefs);
    show(page);
    const QString entry = platform::loginItemPath();
    ASSERT_TRUE(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"))
        << entry.toStdString();
    QFile::remove(entry);
    page->refresh();
    settle();
    ASSERT_FALSE(page->loginToggle()->isChecked());
    QTest::mouseClick(page->loginToggle(), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(QFile(entry).open(QIODevice::ReadOnly));
    settle();
    EXPECT_TRUE(page->loginToggle()->isChecked());
    QTest::mouseClick(page->loginToggle(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(entry));
}

// The ring's pixels on the screen, in the band a few pixels around the control, as the X server
// shows them.
int ringPixelsAround(const QWidget& control, const QColor& ring)
{
    constexpr int kTolerance = 40;
    const QRect inner(control.mapToGlobal(QPoint(0, 0)), control.size());
    const QRect outer = inner.adjusted(-5, -5, 5, 5);
    const QImage shot =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height())
            .toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (!inner.contains(outer.topLeft() + QPoint(x, y)) &&
                std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                        std::abs(pixel.blue() - ring.blue()) <=
                    kTolerance)
                ++count;
        }
    }
    return count;
}

// Tab through the General page by the keyboard alone: every control it stops on shows the ring
// the main window draws, the stops go down the page, and a click takes the ring away.
TEST_F(SettingsPagesDesktop, TabRingsEveryControlOfThePageInReadingOrder)
{
    const FocusRing& ring = FocusRing::watch(m_window, palette::kAccent);
    auto* page = new GeneralPage(m_prefs);
    m_window.resize(900, 1000);
    show(page);
    QList<QWidget*> stops;
    for (int tab = 0; tab < 40; ++tab) {
        QWidget* previous = QApplication::focusWidget();
        ASSERT_TRUE(typeChord({XK_Tab}));
        // The key comes back from the server in its time; the walk ends where it goes round.
        waitUntil([&] { return QApplication::focusWidget() != previous; });
        QWidget* focused = QApplication::focusWidget();
        if (!focused || stops.contains(focused))
            break;
        stops.append(focused);
    }
    ASSERT_GE(stops.size(), 3);
    // Down the page: no stop stands above the one before it (those of one row side by side).
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const QWidget* before = stops.at(i - 1);
        const QWidget* stop = stops.at(i);
        EXPECT_GE(stop->mapTo(page, QPoint(0, stop->height())).y(), before->mapTo(page, QPoint()).y())
            << before->accessibleName().toStdString() << " then "
            << stop->accessibleName().toStdString();
    }
    for (QWidget* stop : stops) {
        // The window scrolls a stop into view only where it has to: look at those on screen.
        if (!stop->visibleRegion().boundingRect().contains(stop->rect()))
            continue;
        stop->setFocus(Qt::TabFocusReason);
        // The ring reaches the screen with a later paint, some turns later on a loaded machine.
        waitUntil([&] {
            return ring.ringed() == stop &&
                   ringPixelsAround(*stop, ring.colour()) > stop->width() + stop->height();
        });
        const std::string name = (stop->accessibleName().isEmpty()
                                      ? QString::fromLatin1(stop->metaObject()->className())
                                      : stop->accessibleName())
                                     .toStdString();
        EXPECT_EQ(ring.ringed(), stop) << name;
        EXPECT_GT(ringPixelsAround(*stop, ring.colour()), stop->width() + stop->height()) << name;
    }
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(waitUntil([&] { return ring.ringed() == nullptr; }))
        << "a click takes the ring away";
}

TEST_F(SettingsPagesDesktop, CopyingInTheBulkEditorLeavesTheClipboardAsItWas)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/quillon-bulk-XXXXXX");
    QTemporaryDir scratch(folder);
    auto settings = std::make_shared<platform::MemoryDefaults>();
    auto store = std::make_shared<VocabularyStore>(
        scratch.filePath("v.enc"), VocabularyKeySource::file(scratch.filePath("v.key")), settings);
    Vocabulary::ScopedReferences references{store, settings};
    VocabularyStore::Lists lists;
    lists.terms = {"Secret Project", "Codename"};
    ASSERT_TRUE(store->replaceForTesting(lists));

    auto* page = new DictionaryPage(m_prefs);
    show(page);
    page->toggleBulk();
    settle();
    ASSERT_TRUE(page->editor());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("what was there"));
    ASSERT_TRUE(waitUntil([&] { return clipboard->text() == u"what was there"; }));
    page->editor()->textView()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return page->editor()->textView()->hasFocus(); }));
    ASSERT_TRUE(typeChord({XK_Control_L, XK_a}));
    ASSERT_TRUE(typeChord({XK_Control_L, XK_c}));
    ASSERT_TRUE(typeChord({XK_Control_L, XK_x}));
    testing::runEventLoopFor(300);
    EXPECT_EQ(clipboard->text(), QStringLiteral("what was there"));
    // Nothing was cut either.
    EXPECT_EQ(page->editor()->text(), QStringLiteral("Secret Project\nCodename"));
}

// A kind of application none of whose programs is installed names the web applications, after
// the icon of the browser the desktop calls its default (xdg-settings, as a user's desktop
// answers it: the default of its mimeapps.list, the icon its desktop entry declares).
TEST_F(SettingsPagesDesktop, TheWebLineShowsTheDefaultBrowsersIcon)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(data.isEmpty() || config.isEmpty());
    const QColor mark = QColor::fromRgb(0x12C4A0);
    QImage picture(48, 48, QImage::Format_RGB32);
    picture.fill(mark);
    const QString iconPath = data + QStringLiteral("/fixture-browser.png");
    ASSERT_TRUE(picture.save(iconPath));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
    QFile entry(data + QStringLiteral("/applications/fixture-browser.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Fixture Browser\n"
                               "Exec=true %u\nIcon=%1\n"
                               "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
                    .arg(iconPath)
                    .toUtf8());
    entry.close();
    QFile defaults(config + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\nx-scheme-handler/http=fixture-browser.desktop\n"
                   "x-scheme-handler/https=fixture-browser.desktop\n");
    defaults.close();

    account::Account::Scoped scopedAccount;
    MainNav nav;
    auto* page = new StylePage(nav, m_prefs);
    show(page);
    page->selectCategory(ToneCategory::work);
    settle();
    ASSERT_TRUE(page->usedIn());
    EXPECT_EQ(page->usedIn()->text(),
              L("tone.usedIn.web",
                {joinList(isolatedEach(ToneCategory::workChatApps(ToneCategory::work)))}));
    QWidget* line = page->usedIn()->parentWidget();
    const auto icon = [line]() -> AppIcon* {
        for (QWidget* child : line->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<AppIcon*>(child))
                return found;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return icon() != nullptr; })) << "no browser icon";
    ASSERT_TRUE(waitUntil([&] { return icon()->isVisible(); }));
    const QImage shown = icon()->grab().toImage();
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_LT(std::abs(middle.red() - mark.red()) + std::abs(middle.green() - mark.green()) +
                  std::abs(middle.blue() - mark.blue()),
              30)
        << "the icon is " << middle.name().toStdString();
    EXPECT_LT(icon()->mapTo(line, QPoint()).x(), page->usedIn()->mapTo(line, QPoint()).x())
        << "the icon comes before the text";
}

} // namespace
} // namespace quillon::ui
