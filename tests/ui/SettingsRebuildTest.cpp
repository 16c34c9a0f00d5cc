// Every settings control may rebuild its page, the window's content or, for the interface
// language, everything: none of them may see itself deleted while its own signal runs (Qt goes on
// touching the control after the signal's slots return). The window's real rebuilders are under
// test: the main window over in-memory settings.

#include "platform/DesktopConnection.h"
#include "services/L.h"
#include "services/Telemetry.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/ui/MainWindowServices.h"
#include "ui/components/Buttons.h"
#include "ui/main/MainView.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/SettingsControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

class SettingsRebuild : public test::SandboxTest
{
protected:
    SettingsRebuild()
    {
        m_language.preferredLanguages = QStringList{QStringLiteral("en")};
        // A control may ask first (a consent, a confirmation): the question is answered no, so
        // the walk goes on and the control's own signal still returns.
        QObject::connect(&m_dismiss, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_dismiss.start(20);
    }

    QWidget* showTab(MainPage tab)
    {
        m_owner.show(tab);
        settle();
        return m_owner.window();
    }

    // Runs the turns a user's next event would: posted rebuilds and deferred deletions.
    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Runs `trigger` and tells whether `control` was destroyed before it returned.
    static bool destroyedDuring(QWidget* control, const std::function<void()>& trigger)
    {
        bool destroyed = false;
        const QMetaObject::Connection watch =
            QObject::connect(control, &QObject::destroyed, [&destroyed] { destroyed = true; });
        trigger();
        const bool during = destroyed;
        // The control may go in a later turn, after `destroyed` is gone with this frame.
        QObject::disconnect(watch);
        settle();
        return during;
    }

    LocalisationHooks m_language;
    // The telemetry queue the usage switch empties, of the test's own.
    TelemetryHooks m_telemetry;
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;
    test::MainWindowServices m_services;
    MainWindow m_owner;
    QTimer m_dismiss;
};

// A control as the walk finds it again after each rebuild: its kind and its place among those of
// its kind on the page.
enum class ControlKind { picker, segment, toggle, tab };

QList<QWidget*> controlsOf(QWidget& window, ControlKind kind)
{
    QList<QWidget*> found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        const bool matches = (kind == ControlKind::picker && dynamic_cast<MenuPicker*>(widget))
                             || (kind == ControlKind::toggle && dynamic_cast<InkToggle*>(widget))
                             || (kind == ControlKind::tab && dynamic_cast<SettingsTab*>(widget))
                             || (kind == ControlKind::segment
                                 && dynamic_cast<SegmentedPicker*>(widget->parentWidget())
                                 && qobject_cast<QAbstractButton*>(widget));
        if (matches)
            found.append(widget);
    }
    return found;
}

TEST_F(SettingsRebuild, NoSettingsControlIsDeletedInsideItsOwnSignal)
{
    for (MainPage tab : settingsTabs()) {
        for (ControlKind kind :
             {ControlKind::picker, ControlKind::segment, ControlKind::toggle, ControlKind::tab}) {
            QWidget* window = showTab(tab);
            ASSERT_TRUE(window);
            const qsizetype count = controlsOf(*window, kind).size();
            for (qsizetype index = 0; index < count; ++index) {
                SCOPED_TRACE(testing::Message() << "page " << rawValue(tab).toStdString()
                                                << ", kind " << int(kind) << ", control " << index);
                window = showTab(tab);
                const QList<QWidget*> controls = controlsOf(*window, kind);
                if (index >= controls.size())
                    break; // an earlier choice changed the page's rows
                QWidget* control = controls[index];
                if (auto* picker = dynamic_cast<MenuPicker*>(control)) {
                    // Every choice, the interface language's included; a choice may replace
                    // the picker, so it is found again each time.
                    QVariantList values;
                    for (int item = 0; item < picker->count(); ++item)
                        if (picker->itemData(item).isValid())
                            values.append(picker->itemData(item));
                    for (const QVariant& value : values) {
                        window = showTab(tab);
                        auto* again = dynamic_cast<MenuPicker*>(controlsOf(*window, kind)[index]);
                        ASSERT_TRUE(again);
                        EXPECT_FALSE(destroyedDuring(again, [&] { again->choose(value); }))
                            << "choice " << value.toString().toStdString();
                    }
                } else {
                    auto* button = qobject_cast<QAbstractButton*>(control);
                    ASSERT_TRUE(button);
                    EXPECT_FALSE(destroyedDuring(button, [&] { button->click(); }));
                }
            }
        }
    }
    setUILanguage(QStringLiteral("en"));
}

TEST_F(SettingsRebuild, TheInterfaceLanguageChangesThroughThePickersPopupAndBack)
{
    QWidget* window = showTab(MainPage::general);
    ASSERT_TRUE(window);
    const QString chinese = QStringLiteral("zh-Hans");
    for (const QString& code : {chinese, QStringLiteral("en"), chinese, QStringLiteral("en")}) {
        SCOPED_TRACE(code.toStdString());
        window = showTab(MainPage::general);
        const QList<QWidget*> pickers = controlsOf(*window, ControlKind::picker);
        ASSERT_FALSE(pickers.isEmpty());
        auto* picker = dynamic_cast<MenuPicker*>(pickers.front());
        const int item = picker->findData(code);
        ASSERT_GE(item, 0);
        picker->showPopup();
        QAbstractItemView* list = picker->view();
        ASSERT_TRUE(list->isVisible());
        list->scrollTo(list->model()->index(item, 0));
        const QPoint at = list->visualRect(list->model()->index(item, 0)).center();
        QPointer<MenuPicker> alive = picker;
        bool destroyed = false;
        QObject::connect(picker, &QObject::destroyed, [&destroyed] { destroyed = true; });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(destroyed) << "the picker went while its popup's click was being handled";
        settle();
        EXPECT_EQ(currentUILanguage(), code);
    }
}

} // namespace
