/*
 * Turns the platform's window list into typed entries and answers which ordinary window lies under
 * a point. Data runs from the raw maps through Info::parse, which drops what it can't use, into
 * list(), and from there to windowAt, where the first match wins, so list order decides what
 * counts as in front. acceptsOwnElement builds on that lookup and compares frames to tell this
 * program's ordinary windows from its overlays. Nothing is kept between calls, so the self-check
 * at the end can run the same functions on hand-made lists.
 */
#include "accessibility/Windows.h"

#include "platform/WindowList.h"

#include <QRegularExpression>

#include <cmath>

namespace quillon::Windows {

namespace {

constexpr double kSameFrameTolerance = 2;

// QVariant would also convert a string such as "12" or a bool to a number, so both types are
// refused even when the conversion succeeds. A missing key gives an invalid variant, whose
// conversion fails, and so ends as none.
std::optional<qint64> integerOf(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    return number;
}

std::optional<QRectF> rectangleOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap bounds = value.toMap();
    double parts[4] = {};
    const char* keys[4] = {"X", "Y", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        parts[i] = bounds.value(keys[i]).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    return QRectF(parts[0], parts[1], parts[2], parts[3]);
}

// All four edges count as inside, so a point on an edge shared by two windows lies in both, and
// the order of the list decides between them.
bool containsPoint(const QRectF& rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top() &&
           point.y() <= rect.bottom();
}

} // namespace

std::optional<Info> Info::parse(const QVariantMap& entry)
{
    // An absent or non-numeric layer gives none, which also differs from 0, so such an entry is
    // dropped too. Info::layer can therefore keep its default of 0 below.
    if (integerOf(entry.value("layer")) != 0)
        return std::nullopt;
    const std::optional<qint64> pid = integerOf(entry.value("pid"));
    const std::optional<QRectF> bounds = rectangleOf(entry.value("bounds"));
    // The pid must survive a round trip through 32 bits: 4294967396 would narrow to 100 and pass
    // for another process, so it is refused.
    if (!pid || *pid != qint64(qint32(*pid)) || !bounds)
        return std::nullopt;
    Info info;
    info.pid = *pid;
    info.bounds = *bounds;
    // A window without a readable number is kept with id 0, so an id of 0 identifies no particular
    // window.
    info.id = integerOf(entry.value("number")).value_or(0);
    const QVariant name = entry.value("name");
    if (name.typeId() == QMetaType::QString && !name.toString().isEmpty())
        info.title = name.toString();
    const QVariant owner = entry.value("ownerName");
    if (owner.typeId() == QMetaType::QString) {
        // Cuts a trailing helper suffix, so "Google Chrome Helper (Renderer)" becomes "Google
        // Chrome". Whitespace must precede the word, so an owner named just "Helper" stays whole.
        static const QRegularExpression helper(QStringLiteral("\\s+Helper(\\s*\\(.*\\))?$"));
        QString app = owner.toString();
        app.remove(helper);
        // Falls back to the full owner name when the suffix was all there was, as with " Helper".
        info.app = app.isEmpty() ? owner.toString() : app;
    }
    return info;
}

std::vector<Info> list()
{
    std::vector<Info> windows;
    for (const QVariant& entry : platform::windowList().windows()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        if (auto info = Info::parse(entry.toMap()))
            windows.push_back(std::move(*info));
    }
    return windows;
}

std::optional<Info> windowAt(const std::vector<Info>& windows, QPointF point)
{
    for (const Info& window : windows) {
        // Entries from list() all have layer 0, but a caller may pass a list of its own with
        // floating windows in it, as checkCases does.
        if (window.layer == 0 && containsPoint(window.bounds, point))
            return window;
    }
    return std::nullopt;
}

std::optional<Info> infoAt(QPointF point)
{
    return windowAt(list(), point);
}

// The comparison is strict: a difference of 1.5 points still matches, one of exactly 2 does not.
bool sameFrame(const QRectF& a, const QRectF& b)
{
    return std::abs(a.left() - b.left()) < kSameFrameTolerance &&
           std::abs(a.top() - b.top()) < kSameFrameTolerance &&
           std::abs(a.width() - b.width()) < kSameFrameTolerance &&
           std::abs(a.height() - b.height()) < kSameFrameTolerance;
}

bool acceptsOwnElement(const std::vector<Info>& windows, QPointF point, qint64 ownPid,
                       const std::optional<QRectF>& elementWindowFrame)
{
    const std::optional<Info> window = windowAt(windows, point);
    if (!window || window->pid != ownPid)
        return false;
    // The pid alone can't tell our settings window from our overlay above it, as both have the
    // same one; the frame does. Without a readable frame the pid has to suffice.
    return !elementWindowFrame || sameFrame(*elementWindowFrame, window->bounds);
}

std::vector<CheckCase> checkCases()
{
    constexpr qint64 kOwn = 100;
    auto info = [](qint64 pid, qint64 id, qint64 layer, QString app, std::optional<QString> title,
                   QRectF bounds) { return Info{pid, id, layer, app, title, bounds}; };
    const Info pill = info(kOwn, 11, 1001, "Quillon", {}, {656, 900, 200, 50});
    const Info overlay = info(kOwn, 10, 1000, "Quillon", {}, {0, 0, 1512, 982});
    const Info menuBar = info(300, 30, 24, "Window Server", {}, {0, 0, 1512, 33});
    const Info settings = info(kOwn, 12, 0, "Quillon", "Settings", {300, 200, 800, 560});
    const Info browser = info(200, 20, 0, "Google Chrome", "Dashboard", {0, 33, 1512, 949});
    const Info fullScreen = info(200, 21, 0, "Google Chrome", {}, {0, 0, 1512, 982});
    // Front to back, as windowAt expects: the two floating windows of this program and the menu
    // bar lie before the ordinary ones.
    const std::vector<Info> first = {pill, overlay, menuBar, settings, browser};

    std::vector<CheckCase> cases;
    auto window = [&](const QString& label, const std::vector<Info>& windows, QPointF point,
                      qint64 expected) {
        const qint64 found = [&] {
            const std::optional<Info> hit = windowAt(windows, point);
            // 0 stands for no hit, which works because every hand-made window has a nonzero id.
            return hit ? hit->id : 0;
        }();
        cases.push_back({label, found == expected, QString::number(found)});
    };
    auto accepts = [&](const QString& label, QPointF point, std::optional<QRectF> frame,
                       bool expected) {
        const bool accepted = acceptsOwnElement(first, point, kOwn, frame);
        cases.push_back({label, accepted == expected, accepted ? "true" : "false"});
    };
    auto frames = [&](const QString& label, QRectF a, QRectF b, bool expected) {
        const bool same = sameFrame(a, b);
        cases.push_back({label, same == expected, same ? "true" : "false"});
    };
    window(QString::fromUtf8("指着自己的设置窗口：是设置窗口，不跳到后面的 Chrome"), first,
           {500, 400}, 12);
    window(QString::fromUtf8("设置窗口外面：后面的 Chrome"), first, {100, 400}, 20);
    window(QString::fromUtf8("提示层盖着也一样（它不是普通窗口）"), {overlay, settings, browser},
           {700, 300}, 12);
    // The point is inside the pill (y 900 to 950) but below the settings window, which ends at y
    // 760, so the browser is next in line.
    window(QString::fromUtf8("胶囊下面是 Chrome：算 Chrome"), first, {700, 920}, 20);
    window(QString::fromUtf8("菜单栏那里（只有浮着的窗口）：没有"), {pill, overlay, menuBar},
           {500, 10}, 0);
    window(QString::fromUtf8("菜单栏下面还有普通窗口（全屏的 Chrome）：跳过菜单栏"),
           {menuBar, fullScreen}, {500, 10}, 21);
    window(QString::fromUtf8("Chrome 盖在设置窗口前面：算 Chrome"), {overlay, browser, settings},
           {500, 400}, 20);
    accepts(QString::fromUtf8("自己的元素在设置窗口里：算"), {500, 400}, QRectF(301, 199, 800, 560),
            true);
    accepts(QString::fromUtf8("读不到元素在哪个窗口：窗口列表说是我们的，算"), {500, 400},
            std::nullopt, true);
    accepts(QString::fromUtf8("自己的元素在提示层里（盖住整块屏幕）：不算"), {500, 400},
            overlay.bounds, false);
    accepts(QString::fromUtf8("自己的元素在胶囊里：不算"), {500, 400}, pill.bounds, false);
    // Fails on the pid already: x 100 is left of the settings window, so the browser (pid 200) is
    // found and the frame is never compared.
    accepts(QString::fromUtf8("这一点上最前面是 Chrome，却命中了我们的（提示层）：不算"),
            {100, 400}, overlay.bounds, false);
    {
        const bool accepted =
            acceptsOwnElement({pill, overlay, menuBar}, {500, 10}, kOwn, std::nullopt);
        cases.push_back({QString::fromUtf8("这一点上没有普通窗口（菜单栏、桌面）：不算"), !accepted,
                         accepted ? "true" : "false"});
    }
    frames(QString::fromUtf8("窗口框差 1 pt：对得上"), {301, 199.5, 799, 561}, {300, 200, 800, 560},
           true);
    frames(QString::fromUtf8("窗口框差 5 pt：对不上"), {305, 200, 800, 560}, {300, 200, 800, 560},
           false);
    return cases;
}

} // namespace quillon::Windows
