#include "diagnostics/contribution/ContribRowCheck.h"

#include "account/Account.h"
#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/LifeCycle.h"
#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/learning/LearnCheckSupport.h"
#include "diagnostics/support/CaseLines.h"
#include "diagnostics/support/MainLoopRun.h"
#include "diagnostics/support/ScrollAreas.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/OnboardingView.h"
#include "platform/MemoryDefaults.h"
#include "ui/main/MainPage.h"
#include "ui/settings/AccountPage.h"
#include "ui/settings/NoticeRowSight.h"
#include "ui/settings/NoticeSightWatch.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/PrivacyPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace quillon::diagnostics {

namespace {

// The waits of the Part's functions, in seconds. X11 tells no one when a window stops being
// covered, so the rows look again on their own poll: a reveal or a scroll waits one poll and a
// margin for the row to have looked.
constexpr double kSignInSettle = 0.1;
constexpr double kHostSettle = 1.2;
constexpr double kRecheckSettle = ui::NoticeSightWatch::kCheckMs / 1000.0 + 0.3;
constexpr double kResizeSettle = 0.8;

constexpr int kOnboardingHeight = 800;
constexpr int kAccountPageHeight = 800;
constexpr int kPrivacyPageHeight = 560;
constexpr QSize kTallContent{1000, 1600};

const QString kServerOn = QStringLiteral("on");
const QString kServerAsk = QStringLiteral("ask");
const QString kEmailDomain = QStringLiteral("@example.com");

QString queueFilePath()
{
    return QDir(privateTempRoot())
        .filePath(QStringLiteral("quillon-row-check-queue-%1-%2.json")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

} // namespace

// The check's settings, queue file, contribution environment, account and window W, in place
// from construction (set-up steps 1 to 5) to destruction (clean-up).
class ContribRowScene
{
public:
    ContribRowScene()
    {
        m_account.account().diagnosticHold = true;
        m_account.account().showWindows = false;
        m_environment.defaults = m_store;
        m_environment.queueFile = m_queueFile;
        m_environment.accountFeature = true;
        m_environment.contributeFeature = true;
        m_environment.region = QStringLiteral("US");
        m_store->setBool(QStringLiteral("featureAccount"), true);
        m_store->setBool(QStringLiteral("featureContribute"), true);
        m_store->remove(QString::fromLatin1(Contribute::kExistingCheckedKey));
        Contribute::markExistingAccount(QStringLiteral("u_old"));

        m_window.setGeometry(kRowCheckWindowFrame);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        revealWindow();
        auto* content = new QWidget;
        content->setGeometry(QRect(QPoint(0, 0), kRowCheckWindowFrame.size()));
        m_testRow = new QWidget(content);
        setContent(content);
    }

    ~ContribRowScene()
    {
        setContent(nullptr);
        m_shown.reset();
        QFile::remove(m_queueFile);
    }

    ContribRowScene(const ContribRowScene&) = delete;
    ContribRowScene& operator=(const ContribRowScene&) = delete;

    QWidget& testRow() { return *m_testRow; }

    void setTestRowFrame(const QRect& frame) { m_testRow->setGeometry(frame); }

    // The desktop decides again whether W is on screen.
    void hideWindow() { m_shown.reset(); }

    void revealWindow()
    {
        m_shown.reset();
        m_shown.emplace();
        m_shown->shown = [this](const QWidget& window) { return &window == &m_window; };
    }

    void signIn(const QString& id, const QString& serverDefault)
    {
        hideWindow();
        setContent(nullptr);
        runMainLoop(kSignInSettle);
        account::Account& account = m_account.account();
        account.setUser(account::AccountUser{
            .id = id, .email = id + kEmailDomain, .provider = QStringLiteral("google")});
        account.updateCloudGate();
        account.setSignedIn(true);
        account.setUpdateRequired(false);
        Contribute::switchAccount(id);
        Contribute::storeServerDefault(serverDefault);
    }

    // A new onboarding, moved to its sign-in step; the onboarding cases host it.
    void startOnboardingAtSignIn()
    {
        m_onboarding =
            std::make_unique<onboarding::OnboardingModel>(onboarding::OnboardingModel::Hooks{});
        m_onboarding->goTo(onboarding::Step::signIn);
    }

    void hostOnboarding(int height)
    {
        host(new onboarding::OnboardingView(*m_onboarding, m_account.account(), {}), height);
    }

    void hostAccountPage(int height)
    {
        m_nav = std::make_unique<ui::MainNav>();
        host(new ui::AccountPage(*m_nav, m_account.account()), height);
    }

    void hostPrivacyPage(int height) { host(new ui::PrivacyPage(ui::Prefs::shared()), height); }

    void reveal()
    {
        revealWindow();
        runMainLoop(kRecheckSettle);
    }

    // Scrolls the tallest scroll area of the hosted page to the end of its document.
    void scrollDown()
    {
        if (!m_content || !scrollTallestToEnd(*m_content))
            return;
        runMainLoop(kRecheckSettle);
    }

    void makeTaller()
    {
        m_window.resize(kTallContent);
        runMainLoop(kResizeSettle);
    }

private:
    // W's content view; the one before is deleted.
    void setContent(QWidget* content)
    {
        if (m_content) {
            m_window.layout()->removeWidget(m_content);
            delete m_content;
        }
        m_content = content;
        if (content)
            m_window.layout()->addWidget(content);
    }

    void host(QWidget* page, int height)
    {
        m_window.resize(kRowCheckWindowFrame.width(), height);
        setContent(page);
        m_window.show();
        m_window.raise();
        runMainLoop(kHostSettle);
    }

    const std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    const platform::ScopedSettings m_settings{m_store};
    const QString m_queueFile = queueFilePath();
    Contribute::ContributeEnvironment m_environment;
    account::Account::Scoped m_account;
    QWidget m_window{nullptr, Qt::FramelessWindowHint};
    std::optional<ui::WindowShownSeam> m_shown;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_testRow; // in the first content view, gone with it
    std::unique_ptr<onboarding::OnboardingModel> m_onboarding;
    std::unique_ptr<ui::MainNav> m_nav;
};

namespace {

bool noticeOfKind(const QString& kind)
{
    const std::optional<Contribute::NoticeRecord> notice = Contribute::noticeRecord();
    return notice && notice->kind == kind;
}

bool nothingRecordedNothingSent()
{
    return !Contribute::noticeRecord() && !Contribute::consentBasis();
}

// The notice is recorded under its kind, and still nothing goes before the user's yes.
bool noticeSeenYetNothingSent(const QString& kind)
{
    return noticeOfKind(kind) && !Contribute::consentBasis();
}

ContribRowCase rowFrameCase(QString label, QRect frame, bool seen)
{
    return {std::move(label), [frame, seen](ContribRowScene& scene) {
                scene.setTestRowFrame(frame);
                return ui::isNoticeRowSeen(scene.testRow()) == seen;
            }};
}

} // namespace

const std::vector<ContribRowCase>& contribRowCases()
{
    static const std::vector<ContribRowCase> cases = {
        rowFrameCase(QStringLiteral("还没排版（高度 0）：不算看到"), QRect(), false),
        rowFrameCase(QStringLiteral("排好了、在窗口里：算看到"), QRect(20, 20, 600, 40), true),
        rowFrameCase(QStringLiteral("排在窗口外面：不算看到"), QRect(20, -200, 600, 40), false),
        {QStringLiteral("更新后才登录的账号：没看到那一行之前不传"),
         [](ContribRowScene& scene) {
             scene.signIn(QStringLiteral("u_new"), kServerOn);
             return !Contribute::consentBasis() && Contribute::needsNotice();
         }},
        {QStringLiteral("引导登录那一步：窗口不在屏幕上（在后面、被挡住）：不记、不传"),
         [](ContribRowScene& scene) {
             scene.startOnboardingAtSignIn();
             scene.hostOnboarding(kOnboardingHeight);
             return nothingRecordedNothingSent();
         }},
        // Seeing a row records the notice, yet a default "on" is no basis of its own: only the
        // user's yes uploads, so where the default would start uploads these cases expect none.
        {QStringLiteral("窗口露出来：记下告知（row），说好之前不传"),
         [](ContribRowScene& scene) {
             scene.reveal();
             return noticeSeenYetNothingSent(QStringLiteral("row"));
         }},
        {QStringLiteral("账户页：窗口不在屏幕上：不记、不传"),
         [](ContribRowScene& scene) {
             scene.signIn(QStringLiteral("u_account"), kServerOn);
             scene.hostAccountPage(kAccountPageHeight);
             return nothingRecordedNothingSent();
         }},
        {QStringLiteral("账户页：还要告知的账号，那一行露出来就记下告知（account），说好之前不传"),
         [](ContribRowScene& scene) {
             scene.reveal();
             return noticeSeenYetNothingSent(QStringLiteral("account"));
         }},
        {QStringLiteral("数据与隐私：窗口不在屏幕上：不记、不传"),
         [](ContribRowScene& scene) {
             scene.signIn(QStringLiteral("u_privacy"), kServerOn);
             scene.hostPrivacyPage(kPrivacyPageHeight);
             return nothingRecordedNothingSent();
         }},
        {QStringLiteral("数据与隐私：窗口露出来了，但那一行在下面没滚到：不记、不传"),
         [](ContribRowScene& scene) {
             scene.reveal();
             return nothingRecordedNothingSent();
         }},
        {QStringLiteral("数据与隐私：滚到那一行露出来，记下告知（settings），说好之前不传"),
         [](ContribRowScene& scene) {
             scene.scrollDown();
             return noticeSeenYetNothingSent(QStringLiteral("settings"));
         }},
        {QStringLiteral("数据与隐私：窗口矮、那一行在下面：不记"),
         [](ContribRowScene& scene) {
             scene.signIn(QStringLiteral("u_resize"), kServerOn);
             scene.hostPrivacyPage(kPrivacyPageHeight);
             scene.reveal();
             return !Contribute::noticeRecord();
         }},
        {QStringLiteral("把窗口拉高、那一行露出来：记下告知（settings），说好之前不传"),
         [](ContribRowScene& scene) {
             scene.makeTaller();
             return noticeSeenYetNothingSent(QStringLiteral("settings"));
         }},
        // No account is taken for one that predates the notice: "u_old" is asked like any other.
        {QStringLiteral("更新前就有的账号：也要先告知，说好之前不传"),
         [](ContribRowScene& scene) {
             scene.signIn(QStringLiteral("u_old"), kServerOn);
             return !Contribute::noticeRecord() && Contribute::needsNotice() &&
                    !Contribute::consentBasis();
         }},
        {QStringLiteral("更新前就有的账号的账户页：也有那一行，露出来就记下告知（account）"),
         [](ContribRowScene& scene) {
             scene.hostAccountPage(kAccountPageHeight);
             scene.reveal();
             return noticeSeenYetNothingSent(QStringLiteral("account"));
         }},
        {QStringLiteral(
             "再在数据与隐私那一页看到：告知还是第一次看到的地方（account），说好之前不传"),
         [](ContribRowScene& scene) {
             scene.hideWindow();
             scene.hostPrivacyPage(kPrivacyPageHeight);
             scene.reveal();
             scene.scrollDown();
             return noticeSeenYetNothingSent(QStringLiteral("account"));
         }},
        {QStringLiteral("引导那一行关着：露出来也不记、不传"),
         [](ContribRowScene& scene) {
             scene.signIn(QStringLiteral("u_ask"), kServerAsk);
             scene.hostOnboarding(kOnboardingHeight);
             scene.reveal();
             return nothingRecordedNothingSent();
         }},
        {QStringLiteral("数据与隐私（不是默认开）：滚到了也不记、不传"),
         [](ContribRowScene& scene) {
             scene.hostPrivacyPage(kPrivacyPageHeight);
             scene.reveal();
             scene.scrollDown();
             return nothingRecordedNothingSent();
         }},
    };
    return cases;
}

int runContribRowCases(const std::function<void(bool passed, const QString& label)>& report)
{
    ContribRowScene scene;
    int failed = 0;
    for (const ContribRowCase& check : contribRowCases()) {
        const bool passed = check.run(scene);
        failed += passed ? 0 : 1;
        report(passed, check.label);
    }
    return failed;
}

int runContribRowCheck()
{
    const int failed = runContribRowCases(
        [](bool passed, const QString& label) { printLine(caseLine(passed, label)); });
    printLine(failed == 0 ? QStringLiteral("全部通过") : QStringLiteral("有失败"));
    return failed == 0 ? 0 : 1;
}

} // namespace quillon::diagnostics
