#pragma once
// The left columns of the onboarding pages: welcome, the three permission pages as Linux grants
// them, and the dictate, pointing and try-it pages. The sign-in and languages columns are their
// own files.

#include "onboarding/OnboardingModel.h"

#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;

namespace quillon::onboarding {

// How this desktop shows windows: an X11 session, or a Wayland one whose X11 applications run
// through XWayland.
enum class DisplayServer { x11, wayland };
DisplayServer displayServer();

struct PermissionActions
{
    std::function<void()> askMicrophone; // probes again, or opens the sound settings
    std::function<void()> openSoundSettings;
    std::function<void()> askAccessibility; // the consent to switch accessibility on
};

// What the accessibility page shows beyond the model's flags.
struct AccessibilityFacts
{
    // Running applications that need a restart before their text can be read.
    QStringList needRestart;
    // The sound settings could not be opened: the text that says where they are.
    bool soundSettingsMissing = false;
};

void addWelcomePage(QVBoxLayout& column);
void addMicrophonePage(QVBoxLayout& column, const OnboardingModel& model,
                       const PermissionActions& actions, bool soundSettingsMissing);
void addAccessibilityPage(QVBoxLayout& column, const OnboardingModel& model,
                          const PermissionActions& actions, const QStringList& needRestart,
                          DisplayServer server);
void addScreenPage(QVBoxLayout& column, const OnboardingModel& model, DisplayServer server);
// What the dictate page shows of its practice, for its motion: none where it shows nothing.
struct DictateTask
{
    QWidget* task = nullptr; // the held dictation's task row
    QWidget* rate = nullptr; // the speed of the last practice dictation
};

// The dictate page: the task of a held dictation and the rate of the last one, or the notice
// that the talk key needs accessibility.
struct TalkKeyFacts
{
    QString talkKey; // its name
    // The running application that also takes it, while the talk key is fn.
    std::optional<QString> fnTaker;
};
DictateTask addDictatePage(QVBoxLayout& column, const OnboardingModel& model,
                           const TalkKeyFacts& talkKey,
                           const std::function<void()>& askAccessibility);
// The try-it page: the numbered steps and the waiting row, or how the result was delivered.
// Returns the line of how it was delivered, none before a result.
QWidget* addTryPage(QVBoxLayout& column, const OnboardingModel& model, const QString& talkKey);
// The result page's column: the success title and how the result was delivered.
void addTryResultColumn(QVBoxLayout& column, const OnboardingModel& model);
// The pointing page: its title and the tip of the current task.
// Returns the task's tip (the callout of point and done, the boxed tip of click and select).
QWidget* addPointPage(QVBoxLayout& column, LearnTask task);

} // namespace quillon::onboarding
