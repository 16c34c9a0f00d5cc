/*
 * Keeps the desktop's dark or light preference in a State that lives on the main thread, and tells
 * observers when it changes. The constructor connects to the session bus on the pool and posts
 * back to State::ask(), which listens for changes before it asks for the current value. No bus, or
 * an error instead of an answer, leads to one gsettings read on the pool. Whatever answer is used
 * goes through State::set(). Work under way holds the State weakly, so an answer that comes after
 * the object is gone does nothing.
 */
#include "platform/linux/PortalColourScheme.h"

#include "core/Executor.h"
#include "platform/linux/GSettingsRead.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>

#include <map>

namespace quillon::platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColourSchemeKey = QStringLiteral("color-scheme");
// The first question may start the portal and its backend.
constexpr int kPortalAnswerLimitMs = 5000;
constexpr quint32 kPortalPrefersDark = 1;
constexpr quint32 kPortalPrefersLight = 2;
// The portal's Read wraps the value in a variant of its own.
constexpr int kMostVariantWrappings = 3;

} // namespace

std::optional<ColourScheme> colourSchemeOfPortalValue(const QVariant& value)
{
    // The answer to Read needs two rounds here (a variant in a variant around 1 gives dark), the
    // signal's argument one. Anything nested deeper than the limit is still a QDBusVariant after
    // the loop and fails the type check below.
    QVariant unwrapped = value;
    for (int i = 0; i < kMostVariantWrappings &&
                    unwrapped.metaType() == QMetaType::fromType<QDBusVariant>();
         ++i)
        unwrapped = qvariant_cast<QDBusVariant>(unwrapped).variant();
    // Only an unsigned 32-bit value counts: toUInt() would also convert a string such as "1".
    if (unwrapped.metaType() != QMetaType::fromType<quint32>())
        return std::nullopt;
    switch (unwrapped.toUInt()) {
    case kPortalPrefersDark:
        return ColourScheme::dark;
    case kPortalPrefersLight:
        return ColourScheme::light;
    default:
        return std::nullopt;
    }
}

std::optional<ColourScheme> colourSchemeOfGnomeValue(const QString& printed)
{
    // The quotes are part of the match, so the bare word, or one with a newline still attached,
    // gives none.
    if (printed == u"'prefer-dark'")
        return ColourScheme::dark;
    if (printed == u"'prefer-light'")
        return ColourScheme::light;
    return std::nullopt;
}

// Hears the portal's SettingChanged on the main thread.
class PortalSettingReceiver : public QObject
{
    Q_OBJECT

public:
    explicit PortalSettingReceiver(std::weak_ptr<PortalColourScheme::State> state)
        : m_state(std::move(state))
    {
    }

private slots:
    // The whole message: its value is a variant of whatever type the setting has.
    void settingChanged(const QDBusMessage& message);

private:
    std::weak_ptr<PortalColourScheme::State> m_state;
};

// Main thread only.
struct PortalColourScheme::State : std::enable_shared_from_this<State>
{
    std::optional<ColourScheme> scheme;
    // A change heard is newer than the answer to the first question, whenever that arrives.
    bool heardChange = false;
    std::map<int, Appearance::Observer> observers;
    int nextToken = 1;
    QPointer<PortalSettingReceiver> receiver;

    void set(std::optional<ColourScheme> now)
    {
        // Losing the preference (dark to none) is a change like any other; hearing the same value
        // twice tells nobody.
        if (now == scheme)
            return;
        scheme = now;
        // A copy, so that an observer can add or remove observers while the loop runs. One removed
        // during the round is still called in it.
        const auto called = observers;
        for (const auto& [token, observer] : called)
            observer();
    }

    // The bus is connected (or failed to connect) by now, off the main thread.
    void ask(bool connected)
    {
        if (!connected) {
            askGnome();
            return;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The receiver is the parent of the watcher below and the context of its connection, so
        // deleting it ends both the signal and the wait for the answer.
        receiver = new PortalSettingReceiver(weak_from_this());
        // Heard from whichever process serves the portal's path: the portal is started on demand
        // by the question below, and may be started anew later.
        bus.connect(QString(), kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
                    receiver, SLOT(settingChanged(QDBusMessage)));
        // Asked after the signal is connected: a change that falls between the two is heard rather
        // than lost.
        QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                           kSettingsInterface, QStringLiteral("Read"));
        read << kAppearanceNamespace << kColourSchemeKey;
        auto* watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(read, kPortalAnswerLimitMs), receiver);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver,
                         [weak = weak_from_this()](QDBusPendingCallWatcher* answered) {
                             answered->deleteLater();
                             const QDBusPendingReply<QDBusVariant> reply = *answered;
                             const auto state = weak.lock();
                             if (!state || state->heardChange)
                                 return;
                             // A portal that is missing, too slow or answers with another type
                             // counts as an error. A proper answer of 0 does not: it sets none,
                             // and GNOME is not asked.
                             if (reply.isError())
                                 state->askGnome();
                             else
                                 state->set(colourSchemeOfPortalValue(
                                     QVariant::fromValue(reply.value())));
                         });
    }

    void askGnome()
    {
        pool().post([weak = weak_from_this()] {
            const std::optional<QString> printed = readGSetting(
                QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"));
            mainExecutor().post([weak, printed] {
                // heardChange is tested again because the portal's signal may have come during the
                // read. A setting that could not be read leaves the scheme as it is.
                if (const auto state = weak.lock(); state && printed && !state->heardChange)
                    state->set(colourSchemeOfGnomeValue(*printed));
            });
        });
    }
};

void PortalSettingReceiver::settingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    const auto state = m_state.lock();
    if (!state || arguments.size() != 3 || arguments[0].toString() != kAppearanceNamespace ||
        arguments[1].toString() != kColourSchemeKey)
        return;
    // Set even when the value turns out to mean none, so that an older answer cannot replace it.
    state->heardChange = true;
    state->set(colourSchemeOfPortalValue(arguments[2]));
}

PortalColourScheme::PortalColourScheme()
    : m_state(std::make_shared<State>())
{
    // The first use of sessionBus() makes the connection and may block, which is why it happens on
    // the pool.
    pool().post([weak = std::weak_ptr<State>(m_state)] {
        const bool connected = QDBusConnection::sessionBus().isConnected();
        mainExecutor().post([weak, connected] {
            if (const auto state = weak.lock())
                state->ask(connected);
        });
    });
}

PortalColourScheme::~PortalColourScheme()
{
    // Null while ask() has not run or when it found no bus; deleting null does nothing.
    delete m_state->receiver.data();
}

std::optional<ColourScheme> PortalColourScheme::preferred() const
{
    // None until the first answer has arrived, so a caller should also add an observer.
    return m_state->scheme;
}

int PortalColourScheme::addObserver(Appearance::Observer observer)
{
    m_state->observers.emplace(m_state->nextToken, std::move(observer));
    return m_state->nextToken++;
}

void PortalColourScheme::removeObserver(int token)
{
    m_state->observers.erase(token);
}

} // namespace quillon::platform

#include "PortalColourScheme.moc"
