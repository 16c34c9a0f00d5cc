// The feedback form's model and view: when sending is allowed, what a send takes from the form
// (trimmed message, no blank contact, the newest session when attached) on a real round trip to
// the mock backend, the failed phase with the report on the clipboard, the "copied" reset in
// virtual time, the newest session offered for attaching, and the one window reused while open.
#include "ui/feedback/FeedbackModel.h"
#include "core/VirtualTime.h"
#include "paste/PasteController.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimPasteboard.h"
#include "services/AccountLink.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "services/SessionStore.h"
#include "services/TestBuild.h"
#include "tests/support/LoopbackBackend.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui/OwnChild.h"
#include "ui/components/Buttons.h"
#include "ui/components/TextFields.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/feedback/FeedbackWindow.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using quillon::testing::MockBackend;

namespace {

// Runs the form against a backend on the loopback interface, with a temporary home and a simulated
// pasteboard. The tests drive the model or the view and then read what arrived at the mock or on
// the pasteboard.
class FeedbackForm : public ::testing::Test
{
protected:
    FeedbackForm()
    {
        // A fixed language keeps the looked-up texts from following the machine's settings, and
        // the missing token keeps the form independent of an account stored on the machine.
        m_backend.localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        m_backend.account.readToken = [] { return StoredToken::notFound(); };
        QDir().mkpath(sessionsRoot());
    }

    // Returns the folder so that a test can compare it with the session the model offers. The file
    // is closed when the function returns, so its text is on disk before a model looks for it.
    // Tests that need a session call this before making the model.
    QString session(const QString& id)
    {
        const QString folder = QDir(sessionsRoot()).filePath(id);
        QDir().mkpath(folder);
        QFile text(QDir(folder).filePath(QStringLiteral("session.md")));
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("# Session\n\nhello\n");
        return folder;
    }

    // Serves the event loop until the send has landed.
    static bool landed(const FeedbackModel& model)
    {
        QElapsedTimer waited;
        waited.start();
        while (model.phase() == FeedbackModel::Phase::sending && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // False only after 20 seconds without an end, which fails the caller's assertion instead
        // of hanging the run. A model that never began to send passes at once, as the blank
        // messages in the first test do.
        return model.phase() != FeedbackModel::Phase::sending;
    }

    // Reads the body of the last feedback request. Without one it records a failure and returns an
    // empty object, so later lookups find nothing rather than reading an absent request.
    JsonObject record() const
    {
        const std::optional<MockBackend::Received> sent = m_backend.mock.lastTo("/api/feedback");
        EXPECT_TRUE(sent.has_value());
        return sent ? parseJson(QByteArray::fromStdString(sent->body))->toObject() : JsonObject{};
    }

    // Members are built in this order and destroyed in reverse: the sandbox needs the directory's
    // path and must be gone before the directory is.
    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    quillon::testing::LoopbackBackend m_backend;
    // The paste controller keeps the pasteboard in place when it is built: built here, it keeps
    // the general one, never this fixture's, which goes before it.
    ScopedBuiltOnUse<PasteController> m_pasteControllerInPlace;
    std::shared_ptr<PasteController> m_pasteController = PasteController::shared();
    platform::sim::SimPasteboard m_pasteboard;
    // Comes after the pasteboard it puts in place, so it is taken away while that pasteboard still
    // exists.
    platform::ScopedPasteboard m_pasteboardInPlace{m_pasteboard};
};

TEST_F(FeedbackForm, SendingNeedsMoreThanWhiteSpaceAndNoSendRunning)
{
    struct Row
    {
        const char* message;
        bool canSend;
    };
    for (const Row& row :
         {Row{"", false}, Row{"   \n\t\n ", false}, Row{" hi ", true}, Row{"\n\nline\n\n", true}}) {
        SCOPED_TRACE(row.message);
        const auto model = FeedbackModel::make();
        model->setMessage(QString::fromUtf8(row.message));
        EXPECT_EQ(model->canSend(), row.canSend);
        // Called for the blank rows too: the model itself must refuse them and stay in editing,
        // whatever a button allows.
        model->send();
        EXPECT_EQ(model->phase(),
                  row.canSend ? FeedbackModel::Phase::sending : FeedbackModel::Phase::editing);
        EXPECT_FALSE(model->canSend()) << "a running send allows no second one";
        ASSERT_TRUE(landed(*model));
    }
    // Four rows called send, but only " hi " and the one with a line of text may reach the
    // backend.
    EXPECT_EQ(m_backend.mock.allTo("/api/feedback").size(), 2u);
}

TEST_F(FeedbackForm, ASendTakesTheTrimmedMessageNoBlankContactAndTheAttachedSession)
{
    const QString folder = session(QStringLiteral("AB12"));
    const auto model = FeedbackModel::make();
    // The session is already offered right after make, without the view or a refresh.
    ASSERT_TRUE(model->latest().has_value());
    EXPECT_EQ(model->latest()->dir, folder);
    model->setMessage(QStringLiteral("\n\n  Hello there \n"));
    model->setContact(QStringLiteral("   "));
    model->setAttach(true);
    model->send();
    ASSERT_TRUE(landed(*model));
    EXPECT_EQ(model->phase(), FeedbackModel::Phase::sent);
    EXPECT_EQ(model->message, QStringLiteral("\n\n  Hello there \n")) << "the editor keeps it";
    const JsonObject sent = record();
    // Trimming applies to what is sent. The model's own message keeps its white space, as checked
    // just above.
    EXPECT_EQ(sent.value(QStringLiteral("message")).toString(), QStringLiteral("Hello there"));
    // A contact of spaces alone leaves the key out entirely instead of sending an empty text.
    EXPECT_FALSE(sent.contains(QStringLiteral("contact")));
    EXPECT_EQ(sent.value(QStringLiteral("attachments")).toArray(),
              (JsonArray{QStringLiteral("feedback/1/session.md")}));
}

TEST_F(FeedbackForm, AFailedSendOffersTheRetryAndTheReportAsTyped)
{
    // The scripted 503 answers the request, so the send ends in the failed phase by way of a real
    // reply rather than a lost connection.
    m_backend.mock.script("/api/feedback", MockBackend::Answer{.status = 503, .body = "{}"});
    const auto model = FeedbackModel::make();
    FeedbackView view(model, [] {});
    model->setMessage(QStringLiteral(" broken "));
    model->setContact(QStringLiteral(" me "));
    model->send();
    ASSERT_TRUE(landed(*model));
    EXPECT_EQ(model->phase(), FeedbackModel::Phase::failed);
    // The view is never shown here, so isVisible would be false for all of its children. isHidden
    // tells whether the widget itself is hidden, which works without a window.
    EXPECT_FALSE(view.failureRow()->isHidden());
    EXPECT_FALSE(view.copyButton()->isHidden());
    EXPECT_EQ(view.sendButton()->text(), L(QStringLiteral("fb.retry")));

    view.copyButton()->click();
    const std::optional<QByteArray> copied = m_pasteboard.read(platform::PasteboardType::kString);
    ASSERT_TRUE(copied.has_value());
    // The report holds the fields as typed, spaces included, unlike a send, which trims the
    // message.
    const JsonObject report = parseJson(*copied)->toObject();
    EXPECT_EQ(report.value(QStringLiteral("message")).toString(), QStringLiteral(" broken "));
    EXPECT_EQ(report.value(QStringLiteral("contact")).toString(), QStringLiteral(" me "));
    EXPECT_EQ(view.copyButton()->text(), L(QStringLiteral("fb.copied")));
}

TEST_F(FeedbackForm, CopiedEndsOneAndAHalfSecondsAfterTheFirstOfTwoCopies)
{
    VirtualTime time;
    const auto model = FeedbackModel::make();
    model->copyDiagnostics();
    time.advance(1.0);
    model->copyDiagnostics();
    // The first copy is at 0 s and the second at 1 s. This step of 1.5 - 1 - 0.01 = 0.49 s leads
    // to 1.49 s, where the mark still stands, and the last 0.01 s reaches 1.5 s, where it ends.
    // Had the second copy restarted the wait, the mark would last until 2.5 s.
    time.advance(FeedbackModel::kCopiedSeconds - 1.0 - 0.01);
    EXPECT_TRUE(model->copied());
    time.advance(0.01);
    EXPECT_FALSE(model->copied());
}

TEST_F(FeedbackForm, WithoutASessionTheAttachSwitchIsOffAndSaysSo)
{
    const auto model = FeedbackModel::make();
    FeedbackView view(model, [] {});
    EXPECT_FALSE(model->latest().has_value());
    EXPECT_FALSE(view.attachSwitch()->isEnabled());
    EXPECT_EQ(FeedbackView::attachDetail(model->latest()), L(QStringLiteral("fb.noRecording")));
    // The model refuses the switch as well, so code that goes past the disabled box cannot ask for
    // a session that does not exist.
    model->setAttach(true);
    EXPECT_FALSE(model->attach);
}

TEST_F(FeedbackForm, TheNewestSessionIsTheLastCreatedFolder)
{
    // NEW2 sorts before OLD1, so a choice by the last name instead of by creation would pick the
    // wrong folder and fail.
    session(QStringLiteral("OLD1"));
    const QString newest = session(QStringLiteral("NEW2"));
    const std::optional<support::NewestSession> latest = support::newestSession();
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->dir, newest);
    EXPECT_NE(FeedbackView::attachDetail(latest), L(QStringLiteral("fb.noRecording")));
}

TEST_F(FeedbackForm, ASecondShowKeepsTheFormAndAShowAfterClosingStartsAnew)
{
    FeedbackWindow& holder = FeedbackWindow::shared();
    holder.show();
    ASSERT_NE(holder.view(), nullptr);
    holder.view()->messageEditor()->setText(QStringLiteral("half written"));
    // The window is still open, so this show must bring back the same form with the half-written
    // text rather than build a new one.
    holder.show();
    EXPECT_EQ(holder.view()->model().message, QStringLiteral("half written"));

    holder.close();
    // Deferred deletions wait for an event loop, and none runs here. They are delivered by hand so
    // that the closed window is really gone before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(holder.window(), nullptr);
    holder.show();
    ASSERT_NE(holder.view(), nullptr);
    EXPECT_TRUE(holder.view()->model().message.isEmpty());
    EXPECT_EQ(holder.view()->model().phase(), FeedbackModel::Phase::editing);
    // The holder is shared and outlives the test, so its window has to go before the fixture takes
    // down the backend that its model was made with.
    holder.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

// The columns of an image that hold the brand colour.
std::optional<std::pair<int, int>> brandColumns(const QImage& image)
{
    const QColor brand = palette::brand();
    std::optional<std::pair<int, int>> span;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // The differences of the three channels are summed, and up to 12 passes: a pixel off
            // by 4 in each channel still counts, one off by 5 in each does not. This allows for
            // small rounding in the drawing.
            if (std::abs(seen.red() - brand.red()) + std::abs(seen.green() - brand.green()) +
                    std::abs(seen.blue() - brand.blue()) >
                12)
                continue;
            // The first match starts the span as a single column, and later ones widen it to
            // either side. An image without a match gives an empty result, which the caller must
            // check.
            span = span ? std::pair(std::min(span->first, x), std::max(span->second, x))
                        : std::pair(x, x);
        }
    }
    return span;
}

} // namespace

// The failure row reads from the leading edge: right to left, its dot and text sit at the right.
TEST_F(FeedbackForm, TheFailureRowsDotAndTextMirrorRightToLeft)
{
    std::optional<std::pair<int, int>> dots[2];
    int textEdges[2] = {0, 0};
    int width = 0;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Index 0 holds the left-to-right measurements and index 1 the right-to-left ones, here
        // and in the arrays above.
        const int i = direction == Qt::RightToLeft;
        SCOPED_TRACE(i ? "right to left" : "left to right");
        FeedbackView view(FeedbackModel::make(), [] {});
        QWidget* row = view.failureRow();
        row->setLayoutDirection(direction);
        // No send has failed, so the row is shown by hand. It then gets its place in the layout
        // once the view is on screen.
        row->show();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // At the width the form gives it.
        width = row->width();
        ASSERT_GT(width, 0);
        QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // Drawing the children without the window background keeps the white fill behind them, so
        // the search for the brand colour sees only what the row paints.
        row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        dots[i] = brandColumns(image);
        auto* text = quillon::testing::ownChild<PaletteText>(*row);
        ASSERT_NE(text, nullptr);
        // Distance from the leading edge in both directions. Qt's right() is the last column
        // inside the rectangle, hence the 1: in a row 400 wide, a text ending at column 379 is 400
        // - 1 - 379 = 20 from the right.
        textEdges[i] = i ? width - 1 - text->geometry().right() : text->geometry().left();
    }
    ASSERT_TRUE(dots[0] && dots[1]);
    // Mirroring sends column x to width - 1 - x and swaps the two ends. In a row 400 wide, a dot
    // on columns 10 to 17 must reappear on 382 to 389, with one column of tolerance.
    EXPECT_NEAR(dots[1]->first, width - 1 - dots[0]->second, 1);
    EXPECT_NEAR(dots[1]->second, width - 1 - dots[0]->first, 1);
    EXPECT_EQ(textEdges[1], textEdges[0]) << "the text starts as far from the leading edge";
}

// The sent view's check stands on a 58-point circle of the accent at 0.12; its detail is
// centred line by line.
TEST_F(FeedbackForm, TheSentViewsCheckIsOnItsCircleAndItsDetailIsCentred)
{
    FeedbackView view(FeedbackModel::make(), [] {});
    QWidget* disc = nullptr;
    // The disc is found by the size of the frame around an icon. The sent view's widgets can be
    // found although nothing has been sent.
    for (IconView* icon : quillon::testing::ownChildren<IconView>(view))
        if (icon->parentWidget() && icon->parentWidget()->size() == QSize(58, 58))
            disc = icon->parentWidget();
    ASSERT_NE(disc, nullptr) << "an icon in a 58-point frame";
    QImage image(disc->size(), QImage::Format_ARGB32_Premultiplied);
    // The circle is translucent, so its colour depends on what lies beneath. The canvas is filled
    // in first, as the background is not drawn by the render below.
    image.fill(palette::kCanvas.in(view));
    disc->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor canvas = palette::kCanvas.in(view);
    const QColor accent = palette::kAccent.in(view);
    // Ordinary blending at 0.12: an accent channel of 100 over a canvas channel of 200 gives 12 +
    // 176 = 188.
    const auto mix = [](int a, int b) { return qRound(a * 0.12 + b * 0.88); };
    const QColor wanted(mix(accent.red(), canvas.red()), mix(accent.green(), canvas.green()),
                        mix(accent.blue(), canvas.blue()));
    // At half height and near the left rim, this point lies in the circle but away from the check
    // in the middle. The corner at (2, 2) is about 38 from the centre, beyond the radius of 29.
    const QColor inside = image.pixelColor(6, 29);
    EXPECT_NEAR(inside.red(), wanted.red(), 2);
    EXPECT_NEAR(inside.green(), wanted.green(), 2);
    EXPECT_NEAR(inside.blue(), wanted.blue(), 2);
    EXPECT_EQ(image.pixelColor(2, 2), canvas) << "the corner is outside the circle";
    PaletteText* detail = nullptr;
    // The wording depends on whether a contact was given, so either text identifies the label.
    for (PaletteText* text : quillon::testing::ownChildren<PaletteText>(view))
        if (text->text() == L(QStringLiteral("fb.sentDetail")) ||
            text->text() == L(QStringLiteral("fb.sentDetailContact")))
            detail = text;
    ASSERT_NE(detail, nullptr);
    // Out of the sent view's layout, at a width of the test's.
    detail->setParent(nullptr);
    // Without a parent the view no longer deletes the label, so the test takes over its ownership.
    const std::unique_ptr<PaletteText> owned(detail);
    detail->setText(QStringLiteral("We read every message we get and answer the ones that ask "
                                   "for an answer, as soon as we can"));
    constexpr int kWide = 300;
    detail->resize(kWide, detail->heightForWidth(kWide));
    const int line = QFontMetrics(detail->font()).lineSpacing();
    // With a single line the strip read below would be the whole text. Wrapping gives a last line
    // that is placed apart from those above it.
    ASSERT_GE(detail->height(), 2 * line) << "the detail wraps";
    QImage lines(detail->size(), QImage::Format_ARGB32_Premultiplied);
    lines.fill(Qt::white);
    detail->render(&lines, QPoint(), QRegion(), QWidget::DrawChildren);
    // The last line's ink has as much room on its left as on its right.
    int left = kWide;
    int right = -1;
    // Only the last line is scanned. A block that is centred as a whole but set flush left inside
    // would show its fault in that line and could hide it in a fuller one.
    for (int y = detail->height() - line; y < detail->height(); ++y) {
        for (int x = 0; x < kWide; ++x) {
            if (lines.pixelColor(x, y).lightness() < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // With no ink found, left stays at 300 and right at -1, so an empty drawing fails here instead
    // of passing as symmetrical.
    ASSERT_GE(right, left);
    // Compares the free columns on both sides: ink from 40 to 259 leaves 40 on the left and 300 -
    // 1 - 259 = 40 on the right.
    EXPECT_NEAR(left, kWide - 1 - right, 3);
}

// The attach switch's label is its two lines beside the box: the title, and under it the detail
// starting where the title starts; clicking the label flips the switch.
TEST_F(FeedbackForm, TheAttachSwitchsTwoLinesStandBesideItsBox)
{
    // Must exist before the model is made, or the switch would be disabled and the click at the
    // end would do nothing.
    session(QStringLiteral("2026-12-20_10-00-00"));
    const auto model = FeedbackModel::make();
    FeedbackView view(model, [] {});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    PaletteText* title = nullptr;
    PaletteText* detail = nullptr;
    for (PaletteText* text : quillon::testing::ownChildren<PaletteText>(view)) {
        if (text->text() == L(QStringLiteral("fb.attach")))
            title = text;
        if (text->text() == FeedbackView::attachDetail(model->latest()))
            detail = text;
    }
    ASSERT_NE(title, nullptr) << "the title is a text of the form";
    ASSERT_NE(detail, nullptr);
    QCheckBox* box = view.attachSwitch();
    ASSERT_TRUE(box->isEnabled());
    // Positions are taken in the view's coordinates, because x values relative to different
    // parents could not be compared.
    const auto left = [&](QWidget* widget) { return widget->mapTo(&view, QPoint(0, 0)).x(); };
    EXPECT_EQ(left(detail), left(title));
    // Allows the title to reach up to 4 columns into the box's own rectangle: for a box at 20 that
    // is 18 wide, the title must start beyond 20 + 18 - 1 - 4 = 33.
    EXPECT_GT(left(title), left(box) + box->width() - 1 - 4) << "beside the box";
    EXPECT_EQ(title->font(), systemFont(13.5, QFont::Medium));
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked()) << "the label flips the switch";
}

// The send button is drawn at 0.4 while there is nothing to send, and whole while a send runs.
TEST_F(FeedbackForm, TheSendButtonIsFaintWithNothingToSendAndWholeWhileSending)
{
    const auto model = FeedbackModel::make();
    FeedbackView view(model, [] {});
    EXPECT_FALSE(view.sendButton()->isEnabled());
    EXPECT_DOUBLE_EQ(view.sendButton()->opacity(), 0.4);
    model->setMessage(QStringLiteral("hello"));
    EXPECT_DOUBLE_EQ(view.sendButton()->opacity(), 1.0);
    model->send();
    ASSERT_EQ(model->phase(), FeedbackModel::Phase::sending);
    EXPECT_FALSE(view.sendButton()->isEnabled());
    EXPECT_DOUBLE_EQ(view.sendButton()->opacity(), 1.0) << "while sending";
    // Lets the request end before the fixture and its backend are destroyed.
    ASSERT_TRUE(landed(*model));
}

// Once sent, the form is gone: Control-Return sends nothing again, and Return closes the window
// through the sent view's default button.
TEST_F(FeedbackForm, AfterTheSendTheKeysNeverSendAgainAndReturnCloses)
{
    const auto model = FeedbackModel::make();
    int closed = 0;
    FeedbackView view(model, [&closed] { ++closed; });
    view.show();
    view.activateWindow();
    // Key handling depends on focus, and a focus widget exists only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    model->setMessage(QStringLiteral("hello"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(landed(*model));
    ASSERT_EQ(model->phase(), FeedbackModel::Phase::sent);
    ASSERT_EQ(m_backend.mock.allTo("/api/feedback").size(), 1u);
    // The widget that had focus may have gone with the form. The view then takes the key, so the
    // key press still has a target.
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
    QTest::keyClick(focused, Qt::Key_Return, Qt::ControlModifier);
    // Checked before waiting: a second send would show at once as the sending phase, while the
    // count of requests alone could miss one still on its way.
    EXPECT_EQ(model->phase(), FeedbackModel::Phase::sent);
    ASSERT_TRUE(landed(*model));
    EXPECT_EQ(m_backend.mock.allTo("/api/feedback").size(), 1u) << "sent once only";
    EXPECT_EQ(closed, 0);
    focused = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
    // Without Control the key reaches the default button of the sent view. The callback count goes
    // from 0 to 1, so it closes exactly once.
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(closed, 1) << "Return closes";
}

// While a send runs, the send button shows a small turning ring in the canvas colour before its
// "sending" text; before and after, its text alone.
TEST_F(FeedbackForm, WhileSendingTheSendButtonShowsATurningRing)
{
    const auto model = FeedbackModel::make();
    FeedbackView view(model, [] {});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    InkButton* send = view.sendButton();
    EXPECT_FALSE(send->labelIcon().has_value());
    model->setMessage(QStringLiteral("hello"));
    model->send();
    ASSERT_EQ(model->phase(), FeedbackModel::Phase::sending);
    ASSERT_TRUE(send->labelIcon().has_value());
    EXPECT_EQ(send->labelIcon()->mark, LabelIcon::Mark::spinner);
    EXPECT_EQ(send->text(), L(QStringLiteral("fb.sending")));
    // The ring is drawn in the canvas colour on the ink, before the text.
    const QImage image = send->grab().toImage();
    // The grabbed image is measured in device pixels, the button's layout in logical ones. Columns
    // are multiplied by this factor before pixels are read.
    const double scale = image.devicePixelRatio();
    const QFontMetrics metrics(send->labelFont());
    const int textWidth = metrics.horizontalAdvance(send->text());
    // Ring, spacing and text are centred as one group: in a button 200 wide, with a text of 100, a
    // ring of 12 and a spacing of 8, the ring starts at (200 - 100 - 12 - 8) / 2 = 40.
    const int ringLeft = (send->width() - textWidth - int(send->labelIcon()->size) -
                          int(send->labelIcon()->spacing)) / 2;
    const QColor canvas = palette::kCanvas.in(view);
    // Counts pixels nearly as light as the canvas in the ring's columns only, so the light text
    // beside it cannot stand in for a ring that is not drawn.
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = int(ringLeft * scale); x < int((ringLeft + send->labelIcon()->size) * scale);
             ++x)
            light += image.pixelColor(x, y).lightness() > canvas.lightness() - 40;
    EXPECT_GT(light, 4) << "the ring";
    ASSERT_TRUE(landed(*model));
    // The icon must go when the send ends, not stay on a button that no longer sends.
    EXPECT_FALSE(send->labelIcon().has_value());
}
