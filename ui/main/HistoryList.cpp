/*
 * Shows the recordings on the home page and carries out what can be done with one: open, copy,
 * reveal, delete. The column filters the items by the query, groups them by day and builds rows in
 * batches, with a cursor that marks where the next batch goes on and the page's scroll bar as the
 * trigger. A row lays out its text and places its thumbnails and hover strip by hand over the same
 * edge, where hovering swaps them. Rows and menus hold their own copies of the recording, so they
 * don't depend on the column's groups. A refresh deletes the rows at once, so no pointer to one
 * may be kept across it.
 */
#include "ui/main/HistoryList.h"

#include "history/History.h"
#include "input/FnKey.h"
#include "input/Shortcuts.h"
#include "paste/ClipContents.h"
#include "paste/PasteController.h"
#include "services/L.h"
#include "services/SessionFileReads.h"
#include "services/SessionText.h"
#include "ui/components/AppIcon.h"
#include "ui/components/FileReveal.h"
#include "ui/components/PageLayout.h"
#include "ui/components/PlainCopy.h"
#include "ui/components/StandardFields.h"
#include "ui/components/ThumbCache.h"
#include "ui/looks/CardShape.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/PaletteText.h"
#include "ui/main/HomeFormat.h"
#include "ui/main/HomeRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

const QString kSessionFile = QStringLiteral("session.md");
constexpr double kDayCardRadius = 14;
// The hover strip and the thumbnails trade places with the hover fill's fade.
constexpr Reveal::Motion kHoverMotion{.in = motion::kHover};
// The search field slides in from the trailing edge as it fades in, and back out; the button
// that opens it fades in its place.
constexpr std::chrono::milliseconds kSearchPace{150};
constexpr Reveal::Motion kSearchMotion{
    .in = kSearchPace, .shift = HistoryColumn::kSearchWidth, .room = Reveal::HiddenRoom::freed};
constexpr Reveal::Motion kSearchButtonMotion{.in = kSearchPace,
                                             .room = Reveal::HiddenRoom::freed};

QString sessionFilePath(const HistoryItem& item)
{
    // The path is put together without a look at the disk, so it can name a file that isn't there;
    // reading, revealing and "copy path" all go through here and agree on the name.
    return QDir(item.dir).filePath(kSessionFile);
}

std::optional<QString> readSessionFile(const HistoryItem& item)
{
    const Result<QByteArray> bytes = SessionFiles::readSessionPart(sessionFilePath(item));
    // Nothing comes back only when the read failed. An empty file still gives an engaged, empty
    // string, and bytes that aren't valid UTF-8 become replacement characters instead of an error.
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

// A row shows two lines of the speech, so it is handed no more than those can hold: laid out
// whole, a long dictation (or one unbroken run of letters, which the layout breaks anywhere at a
// cost that grows with the square of its length) would hold the main thread as long as that
// takes, at every layout of the list.
constexpr qsizetype kPreviewCharacters = 600;

// The speech's paragraphs on one line, cut after the preview's characters at a grapheme's end.
QString previewOf(const QString& speech)
{
    QString start = speech.left(kPreviewCharacters);
    if (start.size() < speech.size()) {
        // The finder goes over the whole speech, not over the cut text: the end of a string counts
        // as a boundary, so the cut text alone could not tell that a character was split. With a
        // surrogate pair at 599 and 600, position 600 is no boundary and the text is cut back to
        // 599. The finder answers -1 when there is no earlier boundary, which the lower limit of 0
        // turns into an empty preview.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, speech);
        graphemes.setPosition(start.size());
        if (!graphemes.isAtBoundary())
            start.truncate(std::max<qsizetype>(graphemes.toPreviousBoundary(), 0));
    }
    return joinParagraphs(start.split(u'\n'));
}

QString placeLabel(const HistoryItem& item)
{
    // A known application decides first: "pasted into" when the paste is recorded as done, plain
    // "in" otherwise. Without one, "copied" needs an explicit false, and everything else leaves
    // the label empty, which MetaLine has to allow for when it places its separators.
    if (item.app)
        return L(item.pasted == true ? QStringLiteral("main.meta.pastedInto")
                                     : QStringLiteral("main.meta.in"),
                 {*item.app});
    if (item.pasted == false)
        return L(QStringLiteral("main.meta.copied"));
    return {};
}

constexpr double kEmptyRadius = 14;
constexpr int kEmptyPadding = 56;
constexpr double kEmptyMarkOpacity = 0.85;
constexpr double kEmptyTextSize = 13.5;
constexpr double kEmptyLineSpacing = 3;

QString countText(qint64 count, const char* one, const char* many)
{
    // `one` and `many` are text keys, not texts: the count picks the key and is then filled into
    // the text found under it.
    return L(countKey(QString::fromLatin1(one), QString::fromLatin1(many), count),
             {static_cast<long long>(count)});
}

// The key the user dictates with: the talk key while the Fn setting is on, else the toggle.
QString dictationKey()
{
    // Read each time the empty card is built, so a changed shortcut shows up there with the next
    // refresh of the column.
    return input::FnKey::hotkeyEnabled() ? input::shortcuts().talk().displayText()
                                         : input::shortcuts().toggle().displayText();
}

// What the column shows without recordings: the brand mark (or, searching, the search glyph) and
// a sentence that names the key to dictate with as a cap, on a card.
QWidget* emptyHistory(bool searching, QWidget* parent)
{
    auto* box = new Card(kEmptyRadius, parent);
    box->setObjectName(QStringLiteral("history.empty"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, kEmptyPadding, 0, kEmptyPadding);
    layout->setSpacing(12);
    if (searching) {
        layout->addWidget(new IconView(Icon::search, 24, palette::kInkTertiary), 0,
                          Qt::AlignHCenter);
    } else {
        auto* mark = new BrandMark(26);
        auto* faded = new QGraphicsOpacityEffect(mark);
        faded->setOpacity(kEmptyMarkOpacity);
        // The mark takes ownership of the effect, so nothing here has to delete it.
        mark->setGraphicsEffect(faded);
        layout->addWidget(mark, 0, Qt::AlignHCenter);
    }
    auto* text = new KeyTextLabel(searching ? L(QStringLiteral("main.home.noMatch"))
                                            : L(QStringLiteral("main.home.empty"), {dictationKey()}),
                                  kEmptyTextSize, QFont::Normal, palette::kInkSecondary,
                                  KeyTextLabel::Caps::appearance, box);
    text->setLineSpacing(kEmptyLineSpacing);
    text->setLines(KeyTextLabel::Lines::centred);
    layout->addWidget(text);
    return box;
}

} // namespace

bool copyHistoryItem(const HistoryItem& item)
{
    // The file is read before the clipboard is touched, so a failed read leaves what was on it in
    // place.
    const std::optional<QString> text = readSessionFile(item);
    if (!text)
        return false;
    PasteController::shared()->set(Clipboard::contents(*text, item.dir));
    return true;
}

void revealHistoryItem(const HistoryItem& item)
{
    revealInFileManager(sessionFilePath(item));
}

bool deleteHistoryItem(const HistoryItem& item, QWidget* asker)
{
    // The question may come up after work in deleteItem, so the asker is held by a guarded
    // pointer: if it is gone by then, the box opens without a parent instead of using a dead one.
    // Cancel is the default button, and anything but Yes counts as a refusal.
    QPointer<QWidget> parent = asker;
    return history::History::shared().deleteItem(item, [parent] {
        return QMessageBox::question(parent, L(QStringLiteral("main.delete.trashFailedTitle")),
                                     L(QStringLiteral("main.delete.trashFailedBody")),
                                     QMessageBox::Yes | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Yes;
    });
}

QStringList metaParts(const HistoryItem& item, MetaPoints points)
{
    // Values of zero are left out instead of shown as "0", so a recording without length, shots or
    // points gives an empty list. The order matters to MetaLine, which drops parts from the end.
    QStringList parts;
    if (item.duration > 0)
        parts.append(formatRecordingLength(item.duration));
    if (!item.shots.isEmpty())
        parts.append(countText(item.shots.size(), "main.meta.shot", "main.meta.shots"));
    if (points == MetaPoints::included && item.points > 0)
        parts.append(countText(item.points, "main.meta.point", "main.meta.points"));
    return parts;
}

int metaPartsThatFit(double leading, const std::vector<double>& parts, double separator,
                     double spacing, double available)
{
    // Tries all the parts first and then one fewer each time. With a label of 50, parts of 30 and
    // 40, a separator of 4, spacing of 6 and 130 available, two parts need 50 + 46 + 56 = 152 and
    // one needs 96, so the answer is 1. The answer is 0 when not even one part fits, also when the
    // label alone is too wide.
    for (int count = int(parts.size()); count > 0; --count) {
        double width = leading;
        for (int i = 0; i < count; ++i) {
            // Without a label nothing stands before the first part, so it takes no separator; this
            // must match how paintEvent starts its line.
            const bool first = i == 0 && leading <= 0;
            width += (first ? 0 : spacing + separator + spacing) + parts[std::size_t(i)];
        }
        if (width <= available)
            return count;
    }
    return 0;
}

MetaLine::MetaLine(const HistoryItem& item, QWidget* parent)
    : QWidget(parent)
    , m_label(placeLabel(item))
    , m_parts(metaParts(item))
{
    setAccessibleName((QStringList{m_label} + m_parts).join(QStringLiteral(" · ")).trimmed());
}

QStringList MetaLine::shownParts() const
{
    // Measured with the font that paintEvent draws with; a different one would let the count and
    // the drawn widths drift apart.
    const QFontMetricsF metrics(systemFont(kSize));
    std::vector<double> widths;
    for (const QString& part : m_parts)
        widths.push_back(metrics.horizontalAdvance(part));
    const double leading = m_label.isEmpty() ? 0 : metrics.horizontalAdvance(m_label);
    const int count =
        metaPartsThatFit(leading, widths, metrics.horizontalAdvance(u'·'), kSpacing, width());
    return m_parts.mid(0, count);
}

QSize MetaLine::sizeHint() const
{
    const QFontMetricsF metrics(systemFont(kSize));
    double width = m_label.isEmpty() ? 0 : metrics.horizontalAdvance(m_label);
    for (const QString& part : m_parts)
        width += 2 * kSpacing + metrics.horizontalAdvance(u'·') + metrics.horizontalAdvance(part);
    // Rounded up because the widget's width is a whole number: a line of 120.3 in a widget of 120
    // would lose its last part, while 121 holds it.
    return {int(std::ceil(width)), int(std::ceil(metrics.height()))};
}

void MetaLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = systemFont(kSize);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    double x = 0;
    // Draws at `x` and moves `x` on by the width really drawn. The cut at the right edge matters
    // for a label wider than the widget, since the parts were already chosen to fit.
    auto draw = [&](const QString& text, const DynamicColor& colour) {
        painter.setPen(colour.in(*this));
        const QString shown = metrics.elidedText(text, Qt::ElideRight, width() - x);
        painter.drawText(QPointF(x, metrics.ascent()), shown);
        x += metrics.horizontalAdvance(shown);
    };
    if (!m_label.isEmpty())
        draw(m_label, palette::kInkSecondary);
    // With an empty label the first part starts the line, so no dot goes before it.
    bool first = m_label.isEmpty();
    for (const QString& part : shownParts()) {
        if (!first) {
            x += kSpacing;
            draw(QStringLiteral("·"), palette::kInkTertiary);
            x += kSpacing;
        }
        first = false;
        draw(part, palette::kInkSecondary);
    }
}

MoreMenu::MoreMenu(const HistoryItem& item, std::function<void()> play,
                   std::function<void()> deleted, QWidget* parent)
    : IconButton(Icon::more, L(QStringLiteral("main.action.more")), IconButton::Box::bordered,
                 parent)
{
    auto* menu = new QMenu(this);
    // The actions capture the item by value, since they run long after the constructor's reference
    // has ended.
    connect(menu->addAction(L(QStringLiteral("main.action.copyText"))), &QAction::triggered, this,
            [item] { copyPlainText(item.speech); });
    connect(menu->addAction(L(QStringLiteral("main.action.copyPath"))), &QAction::triggered, this,
            [item] { copyPlainText(sessionFilePath(item)); });
    // Needs both a video and something to play it. `play` is tested here before it is moved into
    // the connection, and m_play stays null when the entry is missing.
    if (item.hasVideo && play) {
        m_play = menu->addAction(L(QStringLiteral("main.action.playVideo")));
        connect(m_play, &QAction::triggered, this, std::move(play));
    }
    menu->addSeparator();
    connect(menu->addAction(L(QStringLiteral("main.action.delete"))), &QAction::triggered, this,
            [this, item, deleted = std::move(deleted)] {
                // The menu's window is the asker, so the question about the trash belongs to the
                // window and not to this small button. `deleted` is tested because a row passes an
                // empty function, and calling one of those throws.
                if (deleteHistoryItem(item, window()) && deleted)
                    deleted();
            });
    // popup returns at once, without a nested event loop; the menu opens at the button's lower
    // left corner.
    connect(this, &QAbstractButton::clicked, this,
            [this, menu] { menu->popup(mapToGlobal(QPoint(0, height()))); });
}

void MoreMenu::setPlayOffered(bool offered)
{
    // Does nothing for a menu built without the entry, so callers needn't know whether the
    // recording has a video.
    if (m_play)
        m_play->setVisible(offered);
}

HistoryRow::HistoryRow(const HistoryItem& item, bool last, std::function<void()> open,
                       std::function<void()> play, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_last(last)
    , m_open(std::move(open))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(item.speech.isEmpty() ? L(QStringLiteral("main.home.noSpeech"))
                                            : previewOf(item.speech));
    auto* row = new QHBoxLayout(this);
    // The thumbnails aren't in this layout, so the trailing margin has to keep the text off them.
    // The extra pixel at the bottom is the divider's, which the last row of a card doesn't have.
    setDirectedMargins(*row, *this,
                       {.leading = kPaddingX,
                        .top = kPaddingY,
                        .trailing = kPaddingX + previewTrailing(item.shots.size()),
                        .bottom = kPaddingY + (last ? 0 : 1)});
    row->setSpacing(kSpacing);

    auto* left = new QWidget(this);
    // The width is fixed so that the previews of all rows start at the same place, with or without
    // an icon before the time.
    left->setFixedWidth(kTimeColumn);
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 2, 0, 0);
    leftLayout->setSpacing(8);
    // The icon needs the bundle identifier as well as the application; the copy glyph stands in
    // when the text is known not to have been pasted, and otherwise the time stands alone.
    if (item.app && item.bundleID) {
        m_appIcon = new AppIcon(item.bundleID, 15, left);
        m_appIcon->setToolTip(placeLabel(item));
        m_appIcon->setMuted(true);
        leftLayout->addWidget(m_appIcon);
    } else if (item.pasted == false) {
        auto* icon = new IconView(Icon::copy, 13, palette::kInkTertiary, {}, left);
        icon->setToolTip(L(QStringLiteral("main.meta.copied")));
        leftLayout->addWidget(icon);
    }
    leftLayout->addWidget(new PaletteText(formatTimeOfDay(item.date),
                                          {.size = 12.5, .colour = palette::kInkTertiary}, left));
    leftLayout->addStretch();
    row->addWidget(left, 0, Qt::AlignTop);

    const bool spoken = !item.speech.isEmpty();
    auto* preview = new PaletteText(spoken ? previewOf(item.speech)
                                           : L(QStringLiteral("main.home.noSpeech")),
                                    {.size = kPreviewSize,
                                     .lineSpacing = 3,
                                     .colour = spoken ? palette::kInk : palette::kInkSecondary,
                                     .lines = TextStyle::Lines::wrapped},
                                    this);
    // Two lines at most.
    preview->setMaximumHeight(
        int(std::ceil(2 * (QFontMetricsF(systemFont(kPreviewSize)).height() + 3))));
    row->addWidget(preview, 1, Qt::AlignTop);
    // A one-line preview would make the row lower than its thumbnails. The 36 is the height of
    // kThumb and has to follow it: 36 + 2 * 15 = 66.
    if (!item.shots.isEmpty())
        setMinimumHeight(36 + 2 * kPaddingY);

    if (!item.shots.isEmpty()) {
        m_thumbs = new QWidget(this);
        const int shown = int(std::min<qsizetype>(item.shots.size(), kShownShots));
        // One full thumbnail, and 54 - 16 = 38 more for each further one: 54 for one, 92 for two,
        // 130 for three.
        m_thumbs->setFixedSize(kThumb.width() + (shown - 1) * (kThumb.width() - kThumbOverlap),
                               kThumb.height());
        // The first lies on top: the later ones are made first.
        for (int n = shown - 1; n >= 0; --n)
            new ShotThumb(item.shots[n], kThumb, ShotThumb::Mode::fill, m_thumbs);
    }

    // Kept out of the row's layout, so the strip takes no room from the text; placeOverlays gives
    // it its place at each resize. It is made after the thumbnails and so lies above them while
    // the two fade past each other.
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("history.hoverStrip"));
    auto* strip = new QHBoxLayout(m_strip);
    setDirectedMargins(*strip, *m_strip, {.leading = 36, .trailing = 16});
    strip->setSpacing(6);
    if (const QString meta = metaParts(item, MetaPoints::leftOut).join(QStringLiteral(" · "));
        !meta.isEmpty())
        strip->addWidget(new PaletteText(meta, {.size = 12, .colour = palette::kInkSecondary}));
    m_copy = new IconButton(Icon::copy, L(QStringLiteral("main.action.copy")),
                            IconButton::Box::bordered, m_strip);
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // The check shows only when something was copied.
        if (!copyHistoryItem(m_item))
            return;
        m_copy->setShownIcon(Icon::check);
        // Each copy puts a new token in place of the last, which ends the weak pointer an earlier
        // timer holds. After copies at 0 and 1 second, the timer at 1.5 finds its token gone and
        // leaves the check, and the one at 2.5 brings the copy icon back. The number inside is
        // never read. With the row as its context, a timer is dropped when the row is deleted.
        const std::weak_ptr<int> generation = m_copyGeneration = std::make_shared<int>(0);
        QTimer::singleShot(int(kCopiedSeconds * 1000), this, [this, generation] {
            if (generation.lock())
                m_copy->setShownIcon(Icon::copy);
        });
    });
    strip->addWidget(m_copy);
    auto* reveal = new IconButton(Icon::folder, L(QStringLiteral("main.action.reveal")),
                                  IconButton::Box::bordered, m_strip);
    connect(reveal, &QAbstractButton::clicked, this, [this] { revealHistoryItem(m_item); });
    strip->addWidget(reveal);
    // The menu is the last user of `play`, so it may be moved. The `deleted` callback is left
    // empty: the row does nothing of its own after a deletion.
    strip->addWidget(new MoreMenu(item, std::move(play), {}, m_strip));
    m_stripReveal = new Reveal(*m_strip, kHoverMotion, Reveal::State::hidden);
    if (m_thumbs)
        m_thumbsReveal = new Reveal(*m_thumbs, kHoverMotion, Reveal::State::shown);
}

int HistoryRow::previewTrailing(qsizetype shots)
{
    if (shots == 0)
        return 0;
    // The width of the thumbnails plus a gap of 12: 66 for one shot, 104 for two, 142 for three or
    // more. It must change together with the width set for the thumbnails in the constructor.
    return kThumb.width() + 12 +
           (kThumb.width() - kThumbOverlap) * (int(std::min<qsizetype>(shots, kShownShots)) - 1);
}

void HistoryRow::setHovered(bool hovered)
{
    // Every part of the hover look is switched from here, so they change together. The strip and
    // the thumbnails are set to opposite states because they share the trailing edge.
    m_hovered = hovered;
    m_hoverLook->set(hovered);
    if (m_appIcon)
        m_appIcon->setMuted(!hovered);
    m_stripReveal->set(hovered ? Reveal::State::shown : Reveal::State::hidden);
    if (m_thumbsReveal)
        m_thumbsReveal->set(hovered ? Reveal::State::hidden : Reveal::State::shown);
    update();
}

void HistoryRow::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void HistoryRow::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void HistoryRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row opens nothing, so a press can be taken back by dragging away. An
    // empty callback is allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
        m_open();
    QWidget::mouseReleaseEvent(event);
}

void HistoryRow::resizeEvent(QResizeEvent* event)
{
    placeOverlays();
    QWidget::resizeEvent(event);
}

void HistoryRow::placeOverlays()
{
    // The height without the divider's pixel, as in paintEvent; the strip would otherwise cover
    // the line below the row.
    const int body = height() - (m_last ? 0 : 1);
    if (m_thumbs) {
        // Rectangles are worked out for left to right, and visualRect mirrors them within their
        // container when the layout runs the other way.
        m_thumbs->setGeometry(visualRect(
            *this, rect(),
            QRect(QPoint(width() - kPaddingX - m_thumbs->width(), kPaddingY), m_thumbs->size())));
        // The first at the leading end, each later one further on under the one before.
        const QList<ShotThumb*> thumbs = m_thumbs->findChildren<ShotThumb*>();
        // findChildren gives the thumbnails in the order they were made, which is last shot first,
        // so the index is turned round. Of three, the first made is shot 2 at 76, then shot 1 at
        // 38, then shot 0 at 0. Another order of making them in the constructor would break this.
        for (qsizetype made = 0; made < thumbs.size(); ++made) {
            const qsizetype n = thumbs.size() - 1 - made;
            thumbs[made]->setGeometry(
                visualRect(*m_thumbs, m_thumbs->rect(),
                           QRect(QPoint(int(n) * (kThumb.width() - kThumbOverlap), 0), kThumb)));
        }
    }
    const int stripWidth = m_strip->sizeHint().width();
    m_strip->setGeometry(
        visualRect(*this, rect(), QRect(width() - stripWidth, 0, stripWidth, body)));
}

void HistoryRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int body = height() - (m_last ? 0 : 1);
    // Follows the fade's value and not m_hovered, so the fill goes on being painted while it fades
    // out after the pointer has left.
    if (const double hover = m_hoverLook->value(); hover > 0) {
        painter.setOpacity(hover);
        painter.fillRect(QRect(0, 0, width(), body), palette::kHover.in(*this));
        // The text fades into the hover colour before the buttons.
        const QRect strip = m_strip->geometry();
        // From the strip's leading edge.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        QLinearGradient fade(rightToLeft ? strip.topRight() : strip.topLeft(),
                             rightToLeft ? strip.topLeft() : strip.topRight());
        QColor clear = palette::kHover.in(*this);
        clear.setAlphaF(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(0.25, palette::kHover.in(*this));
        fade.setColorAt(1, palette::kHover.in(*this));
        painter.fillRect(strip, fade);
        // Back to full strength, or the divider would be drawn as faint as a fade that is still
        // under way.
        painter.setOpacity(1);
    }
    if (!m_last) {
        // 20 + 88 + 16 = 124, the place where the preview text starts; from there the line runs to
        // the trailing edge.
        constexpr int kDividerLeading = kPaddingX + kTimeColumn + kSpacing;
        painter.fillRect(
            visualRect(*this, rect(), QRect(kDividerLeading, body, width() - kDividerLeading, 1)),
            palette::kLine.in(*this));
    }
}

HistoryColumn::HistoryColumn(std::function<std::vector<HistoryItem>()> items,
                             std::function<bool()> loaded,
                             std::function<void(const HistoryItem&, bool)> open, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_loaded(std::move(loaded))
    , m_openItem(std::move(open))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    setDirectedMargins(*header, *this, {.leading = 2, .bottom = 6});
    header->setSpacing(10);
    auto* title = new PaletteText(L(QStringLiteral("main.home.history")),
                                  {.size = 17, .weight = QFont::DemiBold, .letterSpacing = -0.2});
    header->addWidget(title);
    header->addStretch();
    m_searchButton =
        new IconButton(Icon::search, L(QStringLiteral("main.home.search")), IconButton::Box::plain);
    header->addWidget(m_searchButton);
    m_search = new SearchField(L(QStringLiteral("main.home.search")));
    m_search->setAccessibleName(L(QStringLiteral("main.home.search")));
    m_search->line()->setAccessibleName(L(QStringLiteral("main.home.search")));
    m_search->setFixedWidth(kSearchWidth);
    m_search->setCloseAction([this] { closeSearch(); });
    header->addWidget(m_search);
    // The field and its button start in opposite states, and openSearch and closeSearch keep them
    // so: one of the two is on show in the header.
    m_searchReveal = new Reveal(*m_search, kSearchMotion, Reveal::State::hidden);
    m_searchButtonReveal = new Reveal(*m_searchButton, kSearchButtonMotion, Reveal::State::shown);
    auto* headerBox = new QWidget(this);
    // A fixed height, 32 and the bottom margin of 6, keeps the list below from moving when the
    // field and the button change places.
    headerBox->setFixedHeight(kHeaderHeight + 6);
    headerBox->setLayout(header);
    layout->addWidget(headerBox);
    m_list = new QVBoxLayout;
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    layout->addLayout(m_list);
    connect(m_searchButton, &QAbstractButton::clicked, this, [this] { openSearch(); });
    // Return in the search changes nothing; a new query rebuilds the list.
    connect(m_search, &InkTextField::textChanged, this, [this] { refresh(); });
    // Has to come last: it uses the search field's text and the list layout made above.
    refresh();
}

void HistoryColumn::openSearch()
{
    m_searchButtonReveal->set(Reveal::State::hidden);
    m_searchReveal->set(Reveal::State::shown);
    // Focus on the next turn, once the field is laid out.
    QTimer::singleShot(0, m_search, [search = m_search] { search->line()->setFocus(); });
}

void HistoryColumn::closeSearch()
{
    // The query is emptied along with hiding the field; otherwise a search that can't be seen
    // would go on filtering the list at every refresh.
    m_search->setText(QString());
    m_searchReveal->set(Reveal::State::hidden);
    m_searchButtonReveal->set(Reveal::State::shown);
}

std::vector<HistoryRow*> HistoryColumn::rows() const
{
    // The row has no meta-object of its own, so the children are told apart by their type.
    std::vector<HistoryRow*> found;
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* row = dynamic_cast<HistoryRow*>(child))
            found.push_back(row);
    return found;
}

void HistoryColumn::refresh()
{
    // takeAt hands over the layout item but not its widget, so both are deleted. The widgets go at
    // once, not on a later turn, and take the cards and rows inside them along.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_loaded()) {
        auto* spinner = new QProgressBar(this);
        // An empty range makes the bar a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumHeight(4);
        spinner->setContentsMargins(40, 40, 40, 40);
        m_list->addWidget(spinner);
        return;
    }
    const QString query = m_search->text();
    const std::vector<HistoryItem> shown = filteredItems(m_items(), query);
    if (shown.empty()) {
        // The same card serves both cases: a query that matches nothing gets the search glyph, a
        // history without recordings gets the brand mark and the key to press.
        m_list->addWidget(emptyHistory(!query.isEmpty(), this));
        return;
    }
    // The cursor indexes these groups and points to a card's layout, so the two are replaced
    // together before any row is built.
    m_groups = groupByDay(shown);
    m_next = {};
    // The days get a container of their own, so batches built later are added inside it and stay
    // above the retention note that follows it.
    auto* days = new QWidget(this);
    m_days = new QVBoxLayout(days);
    m_days->setContentsMargins(0, 0, 0, 0);
    m_days->setSpacing(0);
    m_list->addWidget(days);
    buildRows(kRowsPerBatch);
    auto* note = new PaletteText(L(QStringLiteral("main.home.retention"), {retentionDays()}),
                                 {.size = 11.5, .colour = palette::kInkTertiary}, this);
    setDirectedMargins(*note, {.leading = 4, .top = 14});
    m_list->addWidget(note);
}

void HistoryColumn::buildRows(int count)
{
    // The count is of rows, not days, so a batch may end inside a day. With days of 15 and 30
    // recordings, the first 20 rows fill the first day and put five in the second; the next batch
    // goes on at its sixth, in the same card.
    for (int built = 0; built < count && m_next.group < m_groups.size(); ++built) {
        const DayGroup& group = m_groups[m_next.group];
        // No card means the day hasn't been begun: its title and card are made once, however many
        // batches its rows are spread over.
        if (!m_next.card) {
            m_days->addSpacing(m_next.group == 0 ? 6 : 24);
            m_days->addWidget(new SectionLabel(dayTitle(group.day), this));
            m_days->addSpacing(10);
            auto* card = new Card(kDayCardRadius, this);
            m_next.card = new QVBoxLayout(card);
            m_next.card->setContentsMargins(0, 0, 0, 0);
            m_next.card->setSpacing(0);
            m_days->addWidget(card);
        }
        // Relies on every group holding at least one item.
        const HistoryItem& item = group.items[m_next.item];
        const bool lastOfDay = m_next.item + 1 == group.items.size();
        // Both callbacks copy the item, so they stay valid when a refresh replaces m_groups. They
        // differ in the flag alone, which asks for the video to play.
        m_next.card->addWidget(new HistoryRow(
            item, lastOfDay, [this, item] { m_openItem(item, false); },
            [this, item] { m_openItem(item, true); }, m_next.card->parentWidget()));
        // After the day's last row the cursor moves to the next group with no card, which makes
        // the next round begin that day; otherwise it keeps the card and steps one item on.
        m_next = lastOfDay ? Cursor{m_next.group + 1, 0, nullptr}
                           : Cursor{m_next.group, m_next.item + 1, m_next.card};
    }
}

void HistoryColumn::buildTowardsTheView()
{
    // There is no scroll bar before the column is first shown, nor after the bar is destroyed, as
    // the guarded pointer then turns null.
    if (!m_scrollBar || m_next.group >= m_groups.size())
        return;
    // How much lies below the view. With a page of 700, a maximum of 3000 and the view at 1700,
    // 1300 are left, less than 2 * 700, so a batch is built; at 1500 there are 1500 left and
    // nothing happens.
    const int ahead = m_scrollBar->maximum() - m_scrollBar->value();
    if (ahead < kViewsAhead * m_scrollBar->pageStep())
        buildRows(kRowsPerBatch);
}

void HistoryColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the column again must not connect a second time, or each scroll would build more
    // than one batch.
    if (m_scrollBar)
        return;
    // The search waits for the first show because the column may not yet sit in its page when it
    // is constructed. The nearest scroll area above is taken; if there is none, the next show
    // looks again.
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(above)) {
            m_scrollBar = scroll->verticalScrollBar();
            // A new range after the rows laid out may call for more, until a screen or two
            // lies ahead again.
            connect(m_scrollBar, &QScrollBar::valueChanged, this,
                    [this] { buildTowardsTheView(); });
            connect(m_scrollBar, &QScrollBar::rangeChanged, this,
                    [this] { buildTowardsTheView(); });
            // The bar's range may already be settled, and then neither signal would come to start
            // the first check.
            buildTowardsTheView();
            return;
        }
    }
}

} // namespace quillon::ui
