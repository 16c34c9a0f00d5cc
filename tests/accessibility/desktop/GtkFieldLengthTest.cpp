// The length of a real GTK 3 field, an entry and a text view, read over AT-SPI: it comes from the
// toolkit's character count, so a field far beyond a reader's bound is measured and refused
// without its text crossing the bus. What crosses is watched with dbus-monitor on the
// accessibility bus, between two marker calls of the test's own.
#include "accessibility/AX.h"
#include "accessibility/FieldText.h"
#include "platform/linux/AtspiAccessibility.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FixtureWindow;
using testing::kDeadlineMs;
using testing::waitUntil;

// The correction learner's bound on a watched field.
constexpr qint64 kFieldBound = 20000;
const QString kMarkerPath = QStringLiteral("/quillon/marker");

QString accessibilityBusAddress()
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, kDeadlineMs);
    return reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString();
}

// The text reads ("GetText" calls) sent to one application on the accessibility bus, as
// dbus-monitor sees them; a marker call of our own, seen in the same stream, says that everything
// sent before it was seen. Other desktop cases share the bus and read their own fixtures' text.
class TextReadMonitor
{
public:
    TextReadMonitor(const QString& address, const QString& application)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("quillon-marker")))
        , m_toApplication(QStringLiteral("destination=") + application + u' ')
    {
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), address,
                         QStringLiteral("type='method_call',member='GetText'")});
    }
    ~TextReadMonitor()
    {
        m_monitor.kill();
        m_monitor.waitForFinished(kDeadlineMs);
        QDBusConnection::disconnectFromBus(QStringLiteral("quillon-marker"));
    }

    // The text reads since the last call, once a marker sent now has come through; none when it
    // never did.
    std::optional<int> readsSinceLast()
    {
        const int marker = ++m_markers;
        const QString path = kMarkerPath + QString::number(marker);
        const bool seen = waitUntil([&] {
            sendMarker(path);
            m_seen += QString::fromUtf8(m_monitor.readAllStandardOutput());
            return m_seen.contains(QStringLiteral("path=") + path + u';');
        });
        if (!seen)
            return std::nullopt;
        const QString upToMarker = m_seen.left(m_seen.indexOf(QStringLiteral("path=") + path));
        m_seen.remove(0, upToMarker.size());
        int reads = 0;
        for (const QStringView line : QStringView(upToMarker).split(u'\n'))
            if (line.startsWith(u"method call") && line.contains(u"member=GetText") &&
                line.contains(m_toApplication))
                ++reads;
        return reads;
    }

private:
    void sendMarker(const QString& path)
    {
        m_bus.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), path,
                                                       QStringLiteral("org.a11y.atspi.Text"),
                                                       QStringLiteral("GetText")));
    }

    QDBusConnection m_bus;
    const QString m_toApplication;
    QProcess m_monitor;
    QString m_seen;
    int m_markers = 0;
};

struct GtkField
{
    const char* name;
    QStringList arguments;
    int letters; // far beyond the bound
};

const GtkField kFields[] = {
    {"TextView", {QStringLiteral("--text-view")}, 5'000'000},
    // A GTK entry holds at most 65535 characters.
    {"Entry", {}, 60'000},
};

class GtkFieldLength : public ::testing::TestWithParam<GtkField>
{
protected:
    GtkFieldLength() { testing::setDesktopAccessibility(true); }

    std::optional<AX::AXElement> focusOf(const FixtureWindow& fixture)
    {
        std::optional<AX::AXElement> focused;
        waitUntil([&] {
            focused = AX::systemFocusedElement();
            return focused && AX::pidOf(*focused) == fixture.pid();
        });
        return focused && AX::pidOf(*focused) == fixture.pid() ? focused : std::nullopt;
    }

    platform::AtspiAccessibility m_atspi;
    platform::ScopedAccessibility m_scoped{m_atspi};
};

TEST_P(GtkFieldLength, ALongFieldIsMeasuredAndRefusedWithoutReadingIt)
{
    const GtkField& field = GetParam();
    FixtureWindow fixture(FixtureWindow::Program{QStringLiteral(QUILLON_GTK_FIXTURE)},
                          field.arguments, FixtureWindow::Accessibility::asUsersHaveIt);
    ASSERT_TRUE(fixture.labelCentre) << "the field's window did not come up";
    ASSERT_TRUE(fixture.fillFocused(field.letters));
    const std::optional<AX::AXElement> focused = focusOf(fixture);
    ASSERT_TRUE(focused);
    const auto* application = focused->objectAs<platform::AtspiRef>();
    ASSERT_TRUE(application);
    TextReadMonitor monitor(accessibilityBusAddress(), application->service);
    ASSERT_TRUE(monitor.readsSinceLast()) << "dbus-monitor does not see the accessibility bus";

    // Laying out millions of letters keeps the toolkit busy a while after they are in: until
    // then its answers miss the call's deadline.
    std::optional<AX::AXValue> count;
    waitUntil([&] {
        count = AX::attribute(*focused, "AXNumberOfCharacters");
        return count.has_value();
    });
    ASSERT_TRUE(count);
    const qint64* length = platform::valueAs<qint64>(*count);
    ASSERT_TRUE(length);
    EXPECT_EQ(*length, field.letters);
    EXPECT_FALSE(AX::fieldText(*focused, kFieldBound, 0.1));
    EXPECT_EQ(monitor.readsSinceLast(), 0);

    // A text within the bound is read, in full.
    ASSERT_TRUE(fixture.setFocusedValue(QStringLiteral("short enough")));
    EXPECT_TRUE(waitUntil([&] {
        return AX::fieldText(*focused, kFieldBound, 0.5) == QStringLiteral("short enough");
    }));
}

INSTANTIATE_TEST_SUITE_P(Gtk3, GtkFieldLength, ::testing::ValuesIn(kFields),
                         [](const ::testing::TestParamInfo<GtkField>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace quillon
