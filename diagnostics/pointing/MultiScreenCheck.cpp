/*
 * Checks how input on a display other than the recorded one is handled: still sizes and names,
 * which events are listed, coordinate scaling, the session text, and the spare stills taken for
 * pointings. Each case is a lambda giving pass or fail and a detail to print, and the groups are
 * joined into one list whose order sets the case numbers. Several cases read images from the check
 * folder, so prepareCheckFolder must run before them, and the folder must last until the final
 * case has run. Only the first case of a group carries the section title.
 */
#include "diagnostics/pointing/MultiScreenCheck.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/Files.h"
#include "core/SharedResult.h"
#include "diagnostics/support/MainLoopRun.h"
#include "paste/ClipLines.h"
#include "paste/ClipNotes.h"
#include "platform/JpegImage.h"
#include "pointing/InputTracker.h"
#include "pointing/LiveShots.h"
#include "recording/ScreenShots.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "session/PostProcessor.h"
#include "session/SessionWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QUuid>

namespace quillon::diagnostics {

namespace {

using Kind = InputEvent::Kind;
using Result = std::pair<bool, QString>;

// How long a background capture may take before a case gives up on it.
constexpr double kCaptureWaitSeconds = 3;
// How long the screenshot sets may take; text recognition runs on both.
constexpr double kShotSetWaitSeconds = 120;
// A finish with nothing pending returns sooner than this.
constexpr double kNoWaitSeconds = 0.5;
// The key frame of the result-line cases, in the session folder.
const QString kKeyFrameFile = QStringLiteral("1.jpg");

// The base event for most cases. `screen` and `screenSize` together mark it as belonging to
// another display, and cases that need the recorded display clear both. Its time must stay equal
// to the one prepareCheckFolder uses for the planted still, or saveShot won't find that file.
InputEvent otherDisplayClick()
{
    InputEvent e;
    e.kind = Kind::click;
    e.t = 1.2345;
    e.x = 0.5;
    e.y = 0.5;
    e.button = QStringLiteral("left");
    e.clickCount = 1;
    e.screen = QStringLiteral("LG");
    e.screenSize = std::vector<double>{1000, 800};
    return e;
}

// A pointing without a screen, so on the recorded display, ending at 2.0 s in the middle of the
// picture.
InputEvent pointing()
{
    InputEvent e;
    e.kind = Kind::point;
    e.t = 1.0;
    e.endT = 2.0;
    e.x = 0.5;
    e.y = 0.5;
    return e;
}

// A click on the recorded display, 0.3 s after pointing() ends and at the same relative place,
// which is what makes the two candidates for merging.
InputEvent laterClick()
{
    InputEvent e = otherDisplayClick();
    e.t = 2.3;
    e.screen.reset();
    e.screenSize.reset();
    return e;
}

QString sizeText(QSize size)
{
    return QStringLiteral("(%1, %2)")
        .arg(double(size.width()), 0, 'f', 1)
        .arg(double(size.height()), 0, 'f', 1);
}

// The width must match exactly and the height must be even; heightSlack allows for the rounding to
// an even number.
Result shotSize(QRectF bounds, double scale, QSize expected, int heightSlack = 0)
{
    const QSize size = OtherScreen::capturePixelSize({1, {}, bounds, scale, false});
    const bool ok = size.width() == expected.width() && size.height() % 2 == 0 &&
                    std::abs(size.height() - expected.height()) <= heightSlack;
    return {ok, sizeText(size)};
}

QString kindList(const std::vector<InputEvent>& events, const std::vector<int>& indices)
{
    QStringList names;
    for (const int i : indices)
        names << QStringLiteral("\"") + InputEvent::rawValue(events[size_t(i)].kind) +
                     QStringLiteral("\"");
    return QStringLiteral("[") + names.join(QStringLiteral(", ")) + QStringLiteral("]");
}

Result listed(const std::vector<InputEvent>& events, const QStringList& expected)
{
    // Indices refer to `events`; 1920 by 1080 stands for the size of the recorded video.
    const std::vector<int> indices = PostProcessor::listedEvents(events, 1920, 1080);
    QStringList kinds;
    for (const int i : indices)
        kinds << InputEvent::rawValue(events[size_t(i)].kind);
    return {kinds == expected, kindList(events, indices)};
}

// The white test image with a dark square in its top-left corner.
QImage testImage()
{
    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is filled before anything is painted on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 200, 200), QColor::fromRgbF(0.1, 0.1, 0.1));
    return image;
}

InputEvent safariClick()
{
    InputEvent e = otherDisplayClick();
    e.app = QStringLiteral("Safari");
    return e;
}

// The size of a readable image file; none for no file or an unreadable one.
std::optional<QSize> imageSize(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    QImageReader reader(*path);
    // Decodes the whole picture, so a file with a good header but broken data also counts as
    // unreadable.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image.size();
}

QString sizeDetail(const std::optional<QSize>& size)
{
    return size ? sizeText(*size) : QStringLiteral("nil");
}

QString renderSession(const QString& folder, const InputEvent& event)
{
    // The key frame is stored under the event's index, 0, while its file is 1.jpg; the rendered
    // line therefore refers to screenshot 1.
    const QHash<int, KeyFrame> keyFrames{
        {0, KeyFrame{0, QUrl::fromLocalFile(QDir(folder).filePath(kKeyFrameFile)), {}, false}}};
    TranscriptOutput transcript;
    transcript.model = QStringLiteral("local");
    return SessionWriter::render(folder, {event}, {0}, keyFrames, transcript, std::nullopt);
}

QString displayLabel()
{
    // Goes through the language table, so the cases compare with the wording of whichever
    // interface language is active.
    return L(QStringLiteral("act.screen"), {QStringLiteral("LG")});
}

// The screenshot sets of the Safari click and of the same click at 9.9 s, whose still is not
// there; made on the pool as the pipeline makes them.
struct ShotPair
{
    std::optional<PostProcessor::Shot> first, second;
};

// A taker's finish run on the pool, as the recording's end runs it; false when it never ended.
bool finishedOnPool(std::shared_ptr<ScreenShots> taker)
{
    // Held by both the waiting thread and the task, so a task that ends after the time limit still
    // has a result object to complete.
    auto finished = std::make_shared<SharedResult<void>>();
    // The lambda captures nothing and takes its values as parameters: a coroutine keeps its
    // parameters in its frame, whereas captures would vanish with the temporary lambda after this
    // statement.
    spawn(pool(), [](std::shared_ptr<ScreenShots> taker,
                     std::shared_ptr<SharedResult<void>> finished) -> Task<void> {
        co_await taker->finish();
        finished->succeed();
    }(std::move(taker), finished));
    // Blocks the calling thread, so it must not be called from a pool thread that finish() may
    // need.
    return finished->waitUntil(currentClock().uptime() + kShotSetWaitSeconds);
}

ShotPair otherDisplayShots(const QString& folder)
{
    auto made = std::make_shared<SharedResult<ShotPair>>();
    // Captures by value, because the job may outlive this call when the wait below runs out.
    pool().post([made, folder] {
        // The check never writes a rec.mp4 into the folder, so a picture in the result has to come
        // from the planted still.
        const PostProcessor::ShotSource source{
            folder, QDir(folder).filePath("rec.mp4"), nullptr, 10, 1920, 1080};
        InputEvent late = safariClick();
        // The still for this moment would need a name with 9900 in it, and prepareCheckFolder
        // plants only the one for 1.2345 s.
        late.t = 9.9;
        made->succeed(ShotPair{PostProcessor::saveShot(0, safariClick(), source),
                               PostProcessor::saveShot(1, late, source)});
    });
    // When time runs out, both shots are empty.
    return made->waitUntil(currentClock().uptime() + kShotSetWaitSeconds).value_or(ShotPair{});
}

// The spare-still case below relies on a capture of this display failing, so the id must not match
// a connected one.
const OtherScreen kMissingDisplay{999999, QRectF(5000, 0, 1000, 800), QStringLiteral("X"),
                                  QSize(1000, 800)};

std::vector<ModeCheckCase> sizeAndNameCases()
{
    return {
        {QStringLiteral("截图尺寸、名字"), QStringLiteral("2560×1440pt 视网膜屏：长边限 1920"),
         [] {
             // 2560 × 1440 points at scale 2 are 5120 × 2880 pixels; bringing the long side down
             // to 1920 is a factor of 0.375, which gives 1080.
             return shotSize({1512, 0, 2560, 1440}, 2, {1920, 1080});
         }},
        {{},
         QStringLiteral("1920×1200pt 普通屏：原样"),
         [] {
             // At scale 1 the long side is exactly at the limit, so nothing shrinks. The negative
             // x only places the display to the left.
             return shotSize({-1920, 0, 1920, 1200}, 1, {1920, 1200});
         }},
        {{},
         QStringLiteral("1512×982pt：按比例、偶数"),
         [] {
             // 3024 × 1964 pixels shrink to 1920 × 1247. That height is odd, so the slack of 1
             // accepts 1246 or 1248.
             return shotSize({0, 0, 1512, 982}, 2, {1920, 1247}, 1);
         }},
        {{},
         QStringLiteral("两块同名的屏幕：从左到右加编号"),
         [] {
             // The displays are given out of order on purpose. Sorted by x they are ids 4, 2, 3,
             // so id 2 becomes number 1 although id 3 comes first in the input; the single LG
             // keeps its plain name.
             const std::vector<OtherScreen> numbered = OtherScreen::numberDuplicateNames({
                 {3, QRectF(3000, 0, 1920, 1080), QStringLiteral("DELL U2720Q"), {}},
                 {2, QRectF(1080, 0, 1920, 1080), QStringLiteral("DELL U2720Q"), {}},
                 {4, QRectF(-1000, 0, 1000, 800), QStringLiteral("LG"), {}},
             });
             QStringList names;
             for (const OtherScreen& s : numbered)
                 names << s.name;
             const bool ok = names == QStringList{"LG", "DELL U2720Q 1", "DELL U2720Q 2"} &&
                             numbered[1].id == 2;
             return Result{ok, QStringLiteral("[\"") + names.join(QStringLiteral("\", \"")) +
                                   QStringLiteral("\"]")};
         }},
        {{},
         QStringLiteral("截图文件名：点击用按下那一刻"),
         [] {
             // The tracker and the still taker build the name separately and must agree, or a
             // still is saved under a name nobody looks up. 1.2345 s is 1234.5 ms, rounded up to
             // 1235.
             const bool ok = InputTracker::shotNameFor(otherDisplayClick()) == "press-1235" &&
                             ScreenShots::shotName(QStringLiteral("press"), 1.2345) == "press-1235";
             return Result{ok, {}};
         }},
        {{},
         QStringLiteral("截图文件名：划选、指向"),
         [] {
             // The prefix follows the kind of event and the number is its start in milliseconds:
             // 2.0 s gives 2000, 3.5 s gives 3500.
             InputEvent drag;
             drag.kind = Kind::drag;
             drag.t = 2.0;
             drag.x = drag.y = 0.1;
             InputEvent point;
             point.kind = Kind::point;
             point.t = 3.5;
             point.x = point.y = 0.2;
             const bool ok = InputTracker::shotNameFor(drag) == "drag-2000" &&
                             InputTracker::shotNameFor(point) == "point-3500";
             return Result{ok, {}};
         }},
    };
}

std::vector<ModeCheckCase> listingCases()
{
    return {
        {QStringLiteral("列不列、坐标"),
         QStringLiteral("指完在同一块屏幕的同一处点击：只列点击（原来的规则）"),
         [] {
             return listed({pointing(), laterClick()}, {"click"});
         }},
        {{},
         QStringLiteral("另一块屏幕上同样的相对位置点击：两个都列"),
         [] {
             // Only the display differs from the case before. Positions are relative to their own
             // display, so equal fractions aren't the same place.
             InputEvent click = laterClick();
             click.screen = QStringLiteral("LG");
             return listed({pointing(), click}, {"point", "click"});
         }},
        {{},
         QStringLiteral("events.jsonl：别的屏幕上的坐标按那块屏幕的截图换算"),
         [] {
             // The factors come from screenSize, not from the video: 0.5 × 1000 = 500 and 0.5 ×
             // 800 = 400. In a path entry the time stays first, and 0.25 × 1000 = 250 and 0.5 ×
             // 800 = 400 follow.
             InputEvent click = otherDisplayClick();
             click.path = std::vector<std::vector<double>>{{1.0, 0.25, 0.5}};
             const InputEvent scaled = PostProcessor::scaleEvent(click, 1920, 1080);
             const std::vector<double>& p = scaled.path->front();
             const bool ok = scaled.x == 500 && scaled.y == 400 && p[1] == 250 && p[2] == 400;
             return Result{
                 ok, QStringLiteral("(%1, %2)").arg(scaled.x, 0, 'f', 1).arg(scaled.y, 0, 'f', 1)};
         }},
        {{},
         QStringLiteral("录屏那块屏幕上的照旧按视频换算"),
         [] {
             // Without a screenSize the video's size applies: 0.5 × 1920 = 960 and 0.5 × 1080 =
             // 540.
             const InputEvent scaled = PostProcessor::scaleEvent(laterClick(), 1920, 1080);
             return Result{scaled.x == 960 && scaled.y == 540, {}};
         }},
    };
}

std::vector<ModeCheckCase> sessionTextCases(const QString& folder)
{
    // Cases 14 to 16 look at the two sets of one run.
    const auto shots = std::make_shared<std::optional<ShotPair>>();
    // Makes the pair when a case first asks for it and keeps it for the others, so the slow text
    // recognition isn't repeated. An empty pair after a timeout is kept as well. The holder is
    // shared because each case owns a copy of this lambda.
    const auto shotPair = [shots, folder]() -> const ShotPair& {
        if (!*shots)
            *shots = otherDisplayShots(folder);
        return **shots;
    };
    return {
        {QStringLiteral("结果里写明是哪块屏幕；录完用单独截的图"),
         QStringLiteral("结果那一行写明屏幕"),
         [folder] {
             const QString text = renderSession(folder, safariClick());
             return Result{text.contains(displayLabel()) && text.contains(QStringLiteral("Safari")),
                           text.section(u'\n', 0, 0)};
         }},
        {{},
         QStringLiteral("带屏幕名的行：解析得出截图、屏幕名留着、“截图”去掉，“帮助改进”认得出"),
         [folder] {
             const QString raw = renderSession(folder, safariClick()).section(u'\n', 0, 0);
             const std::vector<Clipboard::Group> groups = Clipboard::lines(raw);
             // Both levels can be empty, and front() on an empty vector is undefined, so the case
             // fails here with "nil".
             if (groups.empty() || groups.front().empty())
                 return Result{false, QStringLiteral("nil")};
             const Clipboard::Line& line = groups.front().front();
             // With an empty argument the table's wording is left without a file name, which gives
             // the bare word to search for.
             const QString shotWord = L(QStringLiteral("act.shot"), {QString()}).trimmed();
             // The raw line must yield the image path and shot number 1, while the parsed text
             // keeps the display's name and loses the screenshot wording.
             const bool ok = line.image && QFileInfo(*line.image).fileName() == kKeyFrameFile &&
                             line.text.contains(displayLabel()) && !line.text.contains(shotWord) &&
                             parseShotReference(raw).shot == 1;
             return Result{ok, line.text};
         }},
        {{},
         QStringLiteral("录屏那块屏幕上的不写"),
         [folder] {
             InputEvent click = otherDisplayClick();
             click.screen.reset();
             click.screenSize.reset();
             return Result{!renderSession(folder, click).contains(displayLabel()), {}};
         }},
        {{},
         QStringLiteral("用单独截的那张：整屏图是那块屏幕的尺寸"),
         [shotPair] {
             const ShotPair& made = shotPair();
             // A missing shot becomes an empty size, which never equals the expected one, so the
             // case fails instead of reading a null shot.
             const std::optional<QSize> size =
                 imageSize(made.first ? made.first->full : std::nullopt);
             return Result{size == QSize(1000, 800), sizeDetail(size)};
         }},
        {{},
         QStringLiteral("局部图按那张图裁（宽高约 1/3）"),
         [shotPair] {
             const ShotPair& made = shotPair();
             const std::optional<QSize> size =
                 imageSize(made.first ? made.first->crop : std::nullopt);
             // A third of 1000 × 800 is about 333 × 267; two pixels either way are left for
             // rounding.
             const bool ok =
                 size && std::abs(size->width() - 333) <= 2 && std::abs(size->height() - 267) <= 2;
             return Result{ok, sizeDetail(size)};
         }},
        {{},
         QStringLiteral("没截到的：没有截图（不去录屏里取）"),
         [shotPair] {
             return Result{!shotPair().second, {}};
         }},
    };
}

std::vector<ModeCheckCase> spareCaptureCases(const QString& folder)
{
    return {
        {QStringLiteral("录制时不从录屏里给别的屏幕取画面"),
         QStringLiteral("别的屏幕上的点击不取、录屏那块的照取"),
         [] {
             const std::shared_ptr<LiveShots> shots = LiveShots::make();
             int frames = 0;
             // Counts how often a frame is asked for, which is all this case looks at.
             const LiveShots::Capture source = [&frames](double) {
                 ++frames;
                 return testImage();
             };
             InputEvent safari = otherDisplayClick();
             safari.app = QStringLiteral("Safari");
             shots->captureRecent({safari}, source, 1.3);
             // Same start and place as the click but with no screen, so it belongs to the recorded
             // display. It ends at 1.25 s, before the clock of 1.3, so a frame is due, and the
             // total over both calls has to be exactly 1.
             InputEvent point = safari;
             point.kind = Kind::point;
             point.endT = 1.25;
             point.screen.reset();
             point.screenSize.reset();
             shots->captureRecent({point}, source, 1.3);
             shots->stop();
             return Result{frames == 1, QStringLiteral("取了 %1 次").arg(frames)};
         }},
        {{},
         QStringLiteral("指完用结束之前最近的那张备用图"),
         [] {
             const ScreenShots::LitList spares{{1.0, "lit-1000"}, {1.2, "lit-1200"}};
             // The newest spare not later than the given time is chosen: at 1.1 s that is the one
             // from 1.0 s, even though the one from 1.2 s is just as near.
             const bool ok = ScreenShots::litFor(spares, 1.1) == QStringLiteral("lit-1000") &&
                             ScreenShots::litFor(spares, 1.3) == QStringLiteral("lit-1200");
             return Result{ok, {}};
         }},
        {{},
         QStringLiteral("结束之前没有备用图：外面补截"),
         [] {
             const ScreenShots::LitList spares{{1.0, "lit-1000"}, {1.2, "lit-1200"}};
             // 0.5 s lies before the first spare, so there is none to use and the caller has to
             // take a new still.
             return Result{!ScreenShots::litFor(spares, 0.5), {}};
         }},
        {{},
         QStringLiteral("备用图最多留最近 10 张：最早的那几张删掉"),
         [] {
             ScreenShots::LitList spares;
             for (int k = 0; k < 15; ++k)
                 spares.emplace_back(10 + 0.2 * k, QStringLiteral("lit-%1").arg(k));
             // Shortens the list in place and returns the names that fell out, oldest first. Of 15
             // spares, lit-0 to lit-4 go and lit-5 to lit-14 stay.
             const QStringList dropped = ScreenShots::pruneLits(spares);
             const bool ok = spares.size() == 10 && spares.front().second == "lit-5" &&
                             dropped == QStringList{"lit-0", "lit-1", "lit-2", "lit-3", "lit-4"};
             return Result{ok, {}};
         }},
        {{},
         QStringLiteral("备用图截失败了：指向补截"),
         [folder] {
             const std::shared_ptr<ScreenShots> taker = ScreenShots::make(folder, {});
             taker->captureLit(kMissingDisplay, 20);
             // The main loop has to run while waiting, so that the background capture can report
             // its end; after 3 s the case counts as failed.
             const bool settled =
                 runMainLoopUntil([&] { return taker->pending() == 0; }, kCaptureWaitSeconds);
             // The lookup is 0.1 s after the failed capture, so a failed spare that had stayed on
             // the list would be the one chosen.
             return Result{
                 settled && !taker->reuseLit(QStringLiteral("point-20000"), kMissingDisplay, 20.1),
                 {}};
         }},
        {{},
         QStringLiteral("取消录制：备用图删掉，别的不动"),
         [folder] {
             const QDir screens(QDir(folder).filePath(SessionFiles::kStillScreens));
             // One byte is enough, since the case only asks whether the files exist.
             writeAtomically(screens.filePath("lit-123.jpg"), QByteArray(1, char(0xFF)));
             writeAtomically(screens.filePath("point-123.jpg"), QByteArray(1, char(0xFF)));
             // This taker has captured nothing itself, so the spare can only go if cancel() looks
             // for it in the folder.
             ScreenShots::make(folder, {})->cancel();
             return Result{!screens.exists("lit-123.jpg") && screens.exists("point-123.jpg"), {}};
         }},
        {{},
         QStringLiteral("没有在截的：结束时不等"),
         [folder] {
             const std::shared_ptr<ScreenShots> taker = ScreenShots::make(folder, {});
             // The measured time includes getting onto the pool and back, so the limit covers more
             // than finish() alone.
             const double started = currentClock().uptime();
             const bool finished = finishedOnPool(taker);
             return Result{finished && currentClock().uptime() - started < kNoWaitSeconds, {}};
         }},
    };
}

} // namespace

void prepareCheckFolder(const QString& folder)
{
    // Failures here are left to the cases that need the files.
    const QDir screens(QDir(folder).filePath(SessionFiles::kStillScreens));
    // mkpath also creates the check folder itself, so it must come before both images are written.
    QDir().mkpath(screens.path());
    // Built with the same function and the same moment as the click's own name, so that saveShot
    // finds this still for it.
    writeJpeg(testImage(), screens.filePath(ScreenShots::shotName(QStringLiteral("press"), 1.2345) +
                                            QStringLiteral(".jpg")));
    // The writer names only screenshots that exist.
    writeJpeg(testImage(), QDir(folder).filePath(kKeyFrameFile));
}

std::vector<ModeCheckCase> multiScreenCases(const QString& folder)
{
    // The order matters for the numbers: six size cases and four listing cases put the first
    // session text case at 11, and its shot cases at 14 to 16.
    std::vector<ModeCheckCase> all = sizeAndNameCases();
    // Elements of an initializer list are const, so each group is copied into the loop variable
    // and its cases are then moved out of that copy.
    for (std::vector<ModeCheckCase> group :
         {listingCases(), sessionTextCases(folder), spareCaptureCases(folder)})
        all.insert(all.end(), std::make_move_iterator(group.begin()),
                   std::make_move_iterator(group.end()));
    return all;
}

bool runMultiScreenCheck(const LineSink& out)
{
    // The random part of the name keeps runs that overlap out of each other's files.
    const QString folder = QDir(privateTempRoot())
                               .filePath(QStringLiteral("quillon-multiscreen-check-") +
                                         QUuid::createUuid().toString(QUuid::WithoutBraces));
    prepareCheckFolder(folder);
    const bool passed = printCaseChecks(multiScreenCases(folder), out);
    // Comes after the cases have run, because they open the folder's files only when called, and
    // is reached whether they passed or not.
    removeTree(folder);
    return passed;
}

} // namespace quillon::diagnostics
