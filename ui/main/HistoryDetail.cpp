/*
 * Shows one saved session as a dialog: a header, a scrolling body with the player, texts and
 * screenshots, and a footer of actions. What is shown follows from a few fields: whether the video
 * plays, whether the raw transcript is chosen, the units parsed from the session text, and the
 * state of a re-transcription. Whatever changes one of them then calls rebuildBody(), which
 * replaces the whole body, or updateFooter(), which derives the buttons' labels again. Long texts
 * grow piece by piece through readOn() as the reader nears the end. Hiding the player and
 * re-transcribing finish later, in callbacks that check what still exists first.
 */
#include "ui/main/HistoryDetail.h"

#include "core/Executor.h"
#include "history/History.h"
#include "services/L.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "ui/components/Buttons.h"
#include "ui/components/FileReveal.h"
#include "ui/looks/Reveal.h"
#include "ui/components/PageLayout.h"
#include "ui/components/PagedText.h"
#include "ui/components/ScreenFit.h"
#include "ui/components/SessionImage.h"
#include "ui/components/ThumbCache.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/Glide.h"
#include "ui/looks/SeeThroughScroll.h"
#include "ui/main/HistoryList.h"
#include "ui/main/HomeFormat.h"
#include "ui/main/RecordingPlayer.h"
#include "ui/resultcard/Retranscribe.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillon::ui {

namespace {

constexpr double kTextSize = 14;
// Starting the video brings the sheet to its top, where the player stands.
constexpr std::chrono::milliseconds kToThePlayer{200};
// The player started from the footer fades in over the start's own pace.
constexpr Reveal::Motion kPlayerEntry{.in = std::chrono::milliseconds(180)};
constexpr double kCaptionSize = 11.5;
constexpr double kChipSize = 12;
constexpr double kErrorSize = 11.5;

// The prefix that withoutMarker() takes off a caption.
const QString kCaptionMarker = QStringLiteral("> ");

// Takes off one leading marker only: "> Click" becomes "Click", and "> > Click" becomes "> Click".
QString withoutMarker(const QString& caption)
{
    return caption.startsWith(kCaptionMarker) ? caption.mid(kCaptionMarker.size()) : caption;
}

// Text the user can select and copy, in the ink colour of the sheet's appearance.
QLabel* selectableText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(systemFont(kTextSize));
    label->setWordWrap(true);
    // Otherwise Qt guesses the format, and a transcript that contains tags could be rendered as
    // rich text instead of shown as spoken.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    keepRole(*label, QPalette::WindowText, palette::kInk);
    return label;
}

PaletteText* caption(const QString& text, double size)
{
    // Made without a parent: the layout it is added to has to adopt it, as both callers see to at
    // once.
    auto* label = new PaletteText(
        withoutMarker(text),
        {.size = size, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped});
    label->setAccessibleName(label->text());
    return label;
}

// A text of any length, laid out in pieces as the reader scrolls on.
PagedText* pagedText(const QString& text, QWidget* parent)
{
    // selectableText() is handed over as the maker of the pieces, so each of them is a selectable
    // label of its own.
    return new PagedText(text, selectableText, parent);
}

// A screenshot that opens in the desktop's viewer when clicked.
class ShotButton : public QAbstractButton
{
public:
    ShotButton(const QString& file, const QString& folder, QWidget* parent)
        : QAbstractButton(parent)
    {
        setToolTip(L(QStringLiteral("card.openImage")));
        setAccessibleName(toolTip());
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* thumb = new ShotThumb(file, HistoryDetail::kShotFrame, ShotThumb::Mode::fit, this);
        // The thumbnail covers the whole button; without this it would receive the clicks in the
        // button's place.
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(thumb);
        // The strings are captured by copy, since the constructor's references may no longer be
        // valid when the click comes.
        connect(this, &QAbstractButton::clicked, this,
                [file, folder] { openSessionImage(file, folder); });
    }

protected:
    // QAbstractButton leaves this pure, so it has to exist; the thumbnail child does the drawing.
    void paintEvent(QPaintEvent*) override {}
};

// An action line without a screenshot: its caption on a capsule of the fill colour.
class ActionChip : public QWidget
{
public:
    explicit ActionChip(const QString& text, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 5, 10, 5);
        layout->addWidget(caption(text, kChipSize));
        // The chip may shrink but grows no wider than its caption asks for, so it does not stretch
        // across the sheet.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kFill.in(*this));
        // Half the current height keeps the ends round even when a wrapped caption makes the chip
        // taller.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

// Lays a run of screenshots out in two columns, each above its caption. The grid has no parent
// until rebuildBody() adds it to the body's layout.
QWidget* shotGrid(const std::vector<ResultDraft::Unit>& group, const QString& folder)
{
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    // Equal stretch shares the width evenly between the columns, whatever their captions need.
    for (int column = 0; column < 2; ++column)
        layout->setColumnStretch(column, 1);
    for (std::size_t index = 0; index < group.size(); ++index) {
        const ResultDraft::Unit& unit = group[index];
        auto* cell = new QWidget(grid);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(5);
        if (unit.image)
            stack->addWidget(new ShotButton(*unit.image, folder, cell), 0, Qt::AlignLeading);
        stack->addWidget(caption(unit.caption, kCaptionSize));
        // Takes up the spare height, so that cells in one row start at the same top when their
        // captions wrap differently.
        stack->addStretch();
        // Fills row by row: index 0 goes to row 0, column 0, index 1 to row 0, column 1, and index
        // 2 to row 1, column 0.
        layout->addWidget(cell, int(index / 2), int(index % 2));
    }
    return grid;
}

// The polished and raw segments; the raw one only when it differs from the polished text.
QWidget* rawPicker(HistoryDetail* sheet)
{
    auto* picker = new QWidget(sheet);
    picker->setToolTip(L(QStringLiteral("main.detail.rawHelp")));
    auto* layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the other.
    auto* group = new QButtonGroup(picker);
    for (const auto& [key, raw] :
         {std::pair{"main.detail.polished", false}, std::pair{"main.detail.raw", true}}) {
        auto* segment = new QPushButton(L(QString::fromLatin1(key)), picker);
        segment->setCheckable(true);
        // Set before the signal is connected, so the initial choice does not call into a sheet
        // that is still being built.
        segment->setChecked(!raw);
        // retranscribed() finds the polished segment by this name and uses the result without a
        // null check, so the two must change together.
        segment->setObjectName(raw ? QStringLiteral("detail.raw")
                                   : QStringLiteral("detail.polished"));
        group->addButton(segment);
        layout->addWidget(segment);
        QObject::connect(segment, &QAbstractButton::toggled, sheet,
                         [sheet, raw = raw](bool checked) {
                             // One click toggles both segments; only the one that became checked
                             // sets the view.
                             if (checked)
                                 sheet->setShowRaw(raw);
                         });
    }
    return picker;
}

// Parses the session text through a short-lived draft whose clipboard writer does nothing, as only
// its units are wanted. They are returned by value and so outlive the draft.
std::vector<ResultDraft::Unit> unitsOf(const QString& markdown, const QString& folder)
{
    const ResultDraft draft(markdown, folder, [](const Clipboard::Contents&) {});
    return draft.units();
}

} // namespace

// Joins neighbouring screenshots into one group and gives every other unit a group of its own:
// text, shot, shot, action, shot becomes [text], [shot, shot], [action], [shot]. No group is ever
// empty, which lets callers use front() without asking. Looking at the last unit of the last group
// is enough, since a group that starts with a screenshot takes in nothing else.
std::vector<std::vector<ResultDraft::Unit>>
detailGroups(const std::vector<ResultDraft::Unit>& units)
{
    std::vector<std::vector<ResultDraft::Unit>> groups;
    for (const ResultDraft::Unit& unit : units) {
        if (unit.image && !groups.empty() && groups.back().back().image)
            groups.back().push_back(unit);
        else
            groups.push_back({unit});
    }
    return groups;
}

bool offersRawTranscript(const HistoryItem& item)
{
    // An exact comparison: a single differing space is enough to offer the raw text.
    return item.raw != item.speech;
}

// Reads the session text while constructing; if it cannot be read, the units come from an empty
// text and the sheet still opens. Asking for the video has no effect on an item without one.
HistoryDetail::HistoryDetail(const HistoryItem& item, Video video, QWidget* parent)
    : QDialog(parent)
    , m_item(item)
    , m_units(unitsOf(SessionFiles::readSessionText(item.dir).valueOr(QString()), item.dir))
    , m_playing(video == Video::shown && item.hasVideo)
    , m_canRetranscribe(retranscribe::canRetranscribe(item.dir))
{
    setObjectName(QStringLiteral("history.detail"));
    setWindowTitle(dayTitle(item.date));
    resize(kWidth, kHeight);
    new ScreenFit(*this);
    followOwnerAppearance(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(layout);
    layout->addWidget(hairline(this));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    QScrollBar* scrollBar = m_scroll->verticalScrollBar();
    // Both signals are needed: the value changes as the reader scrolls, the range when the content
    // or the window changes size without any scrolling.
    connect(scrollBar, &QScrollBar::valueChanged, this, &HistoryDetail::readOn);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &HistoryDetail::readOn);
    layout->addWidget(hairline(this));
    buildFooter(layout);
    if (m_playing)
        ++m_playID;
    // Comes last because it works on m_scroll, which has to exist by then.
    rebuildBody();
}

void HistoryDetail::paintEvent(QPaintEvent*)
{
    // The colour is looked up at each painting, so a change of appearance needs only a repaint.
    QPainter(this).fillRect(rect(), palette::kCanvas.in(*this));
}

void HistoryDetail::buildHeader(QVBoxLayout* layout)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 22, 24, 14);
    // Kept as a member so that retranscribed() can swap the meta line in place.
    m_header = new QVBoxLayout;
    m_header->setSpacing(5);
    m_title =
        new PaletteText(dayTitle(m_item.date) + QStringLiteral("  ") + formatTimeOfDay(m_item.date),
                        {.size = 17, .weight = QFont::DemiBold});
    m_header->addWidget(m_title);
    m_meta = new MetaLine(m_item, this);
    m_header->addWidget(m_meta);
    header->addLayout(m_header);
    header->addStretch();
    // Without a difference there is no picker, so code that uses m_picker has to check it first.
    if (offersRawTranscript(m_item)) {
        m_picker = rawPicker(this);
        header->addWidget(m_picker, 0, Qt::AlignTop);
    }
    layout->addLayout(header);
}

void HistoryDetail::buildFooter(QVBoxLayout* layout)
{
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 14, 20, 14);
    footer->setSpacing(8);

    m_copy = new InkButton(L(QStringLiteral("main.action.copy")), InkButton::Size::small);
    m_copy->setToolTip(L(QStringLiteral("main.detail.copyHelp")));
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // Says "copied" only when something was: an unreadable session file copies nothing.
        if (!copyHistoryItem(m_item))
            return;
        m_copy->setText(L(QStringLiteral("main.action.copied")));
        // The button is the timer's context: if the sheet closes before the time is up, the button
        // is gone and the callback is dropped with it.
        QTimer::singleShot(int(kCopiedSeconds * 1000), m_copy, [copy = m_copy] {
            copy->setText(L(QStringLiteral("main.action.copy")));
        });
    });
    footer->addWidget(m_copy);

    if (m_item.hasVideo) {
        // Starts without a label, like the re-transcribe button below; updateFooter() fills in
        // both at the end.
        m_video = new SoftButton(QString());
        connect(m_video, &QAbstractButton::clicked, this, &HistoryDetail::togglePlaying);
        footer->addWidget(m_video);
    }
    auto* reveal = new SoftButton(L(QStringLiteral("main.action.reveal")));
    connect(reveal, &QAbstractButton::clicked, this, &HistoryDetail::reveal);
    footer->addWidget(reveal);

    if (m_canRetranscribe) {
        m_retranscribe = new SoftButton(QString());
        m_retranscribe->setToolTip(L(QStringLiteral("retx.help")));
        connect(m_retranscribe, &QAbstractButton::clicked, this,
                &HistoryDetail::requestRetranscription);
        footer->addWidget(m_retranscribe);
    }
    m_error = new QLabel(this);
    m_error->setFont(systemFont(kErrorSize));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    // At most two lines, so that a long error cannot push the footer up; the tooltip carries the
    // full text.
    m_error->setMaximumHeight(m_error->fontMetrics().lineSpacing() * 2);
    m_error->hide();
    footer->addWidget(m_error, 1);
    footer->addStretch();
    footer->addSpacing(8);

    // The first callback only ever starts the video: the check keeps it from hiding one that is
    // already playing. The second closes the sheet.
    m_more = new MoreMenu(
        m_item,
        [this] {
            if (!m_playing)
                togglePlaying();
        },
        [this] { reject(); }, this);
    footer->addWidget(m_more);
    auto* done = new SoftButton(L(QStringLiteral("main.detail.done")));
    connect(done, &QAbstractButton::clicked, this, &QDialog::reject);
    footer->addWidget(done);
    layout->addLayout(footer);
    // Has to follow the creation of m_more and m_error, which updateFooter() uses without a check.
    updateFooter();
}

// Derives the footer from the state alone, so it must be called after m_playing, m_retranscribing
// or m_retranscribeError changes. The video and re-transcribe buttons exist only for some items,
// hence their checks.
void HistoryDetail::updateFooter()
{
    m_more->setPlayOffered(!m_playing);
    if (m_video)
        m_video->setText(L(m_playing ? QStringLiteral("main.action.hideVideo")
                                     : QStringLiteral("main.action.playVideo")));
    if (m_retranscribe) {
        m_retranscribe->setText(
            L(m_retranscribing ? QStringLiteral("retx.running") : QStringLiteral("retx.button")));
        m_retranscribe->setEnabled(!m_retranscribing);
        // The two labels differ in length, so the layout is told to ask for the button's size
        // again.
        m_retranscribe->updateGeometry();
    }
    m_error->setVisible(m_retranscribeError.has_value());
    if (m_retranscribeError) {
        m_error->setText(*m_retranscribeError);
        m_error->setToolTip(*m_retranscribeError);
        QPalette colours = m_error->palette();
        colours.setColor(QPalette::WindowText, palette::brand());
        m_error->setPalette(colours);
    }
}

// Builds the new body completely before the old one goes, from m_playing, m_showRaw and m_units. A
// player in the old body is destroyed with it, and a new one starts by itself if the video is
// still to be shown.
void HistoryDetail::rebuildBody(Reveal::Entry playerEntry)
{
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(12);
    // The old player is a child of the body deleted below, so the pointer is cleared here and set
    // again only if a new player is made.
    m_player = nullptr;
    if (m_playing) {
        m_player =
            new RecordingPlayer(sessionVideo(m_item.dir), RecordingPlayback::Autoplay::on, body);
        stack->addWidget(m_player);
        stack->addSpacing(6);
    }
    // The raw transcript is one text without screenshots or actions; the player above it stays in
    // either view.
    if (m_showRaw) {
        stack->addWidget(pagedText(m_item.raw, body));
    } else {
        // The first unit decides for its whole group, since detailGroups() puts several units
        // together only when all are screenshots.
        for (const std::vector<ResultDraft::Unit>& group : detailGroups(m_units)) {
            const ResultDraft::Unit& first = group.front();
            if (first.image)
                stack->addWidget(shotGrid(group, m_item.dir));
            else if (first.kind == ResultDraft::Kind::action)
                stack->addWidget(new ActionChip(first.caption), 0, Qt::AlignLeading);
            else
                stack->addWidget(pagedText(first.text, body));
        }
    }
    stack->addStretch();
    // Read before the old body is taken out, because the scroll bar's range and value change along
    // with its content.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands the old body back to the caller, who has to delete it.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(body);
    seeThrough(*m_scroll);
    // In its window, where it can move.
    if (m_player)
        m_playerFade = Reveal::enter(*m_player, kPlayerEntry, playerEntry);
    // Waits a turn, as the new body is not laid out yet and the bar would cut the value to a range
    // that is still too short. If the new body really is shorter, the view ends at its bottom.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrolled] {
        scroll->verticalScrollBar()->setValue(scrolled);
    });
    // Asks once by itself, so that the first page fills up even if no scroll signal arrives.
    QMetaObject::invokeMethod(this, &HistoryDetail::readOn, Qt::QueuedConnection);
}

// Adds one piece of text at a time, to the first unfinished one it finds, and then queues itself
// again. This ends when more than a page lies below the view or when all texts are complete.
void HistoryDetail::readOn()
{
    const QScrollBar* scrollBar = m_scroll->verticalScrollBar();
    // With a maximum of 3000 and a page of 600, nothing is added until the value reaches 2400.
    // Content shorter than the view has a maximum of 0 and goes straight on. The widget is missing
    // while rebuildBody() swaps the bodies, when the bar can still signal.
    if (scrollBar->value() < scrollBar->maximum() - scrollBar->pageStep() || !m_scroll->widget())
        return;
    for (PagedText* text : m_scroll->widget()->findChildren<PagedText*>()) {
        if (!text->complete()) {
            text->showMore();
            // Again once laid out, while what is shown still ends within a page.
            QMetaObject::invokeMethod(this, &HistoryDetail::readOn, Qt::QueuedConnection);
            return;
        }
    }
}

void HistoryDetail::setShowRaw(bool raw)
{
    // Nothing to change means no rebuild, which would start a playing video again from the
    // beginning.
    if (m_showRaw == raw)
        return;
    m_showRaw = raw;
    rebuildBody();
}

// Showing rebuilds the body at once, with the player on top; hiding goes through letPlayerGo(),
// which lets it fade out first.
void HistoryDetail::togglePlaying()
{
    m_playing = !m_playing;
    updateFooter();
    if (!m_playing) {
        letPlayerGo();
        return;
    }
    ++m_playID; // a new playback, from the beginning
    rebuildBody(Reveal::Entry::fromNow);
    // The player stands at the top: the sheet glides up to it, once the new body is in place.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll] {
        glide::scroll(*scroll->verticalScrollBar(), 0, kToThePlayer, QEasingCurve::OutQuad);
    });
}

void HistoryDetail::letPlayerGo()
{
    // From here on the sheet has no current player, though the widget stays in the body until it
    // has faded.
    RecordingPlayer* leaving = std::exchange(m_player, nullptr);
    // With nothing to fade, the body is rebuilt right away; m_playing is already false, so it
    // comes back without a player.
    if (!leaving || !m_playerFade) {
        rebuildBody();
        return;
    }
    // Hidden, the player pauses; the body drops it on the next turn, outside the fade's own
    // signal (a rebuild in between drops it first).
    m_leavingPlayer = leaving;
    // The Hide event at the end of the fade is what eventFilter() waits for; without the filter
    // the empty place would stay in the body.
    leaving->installEventFilter(this);
    m_playerFade->set(Reveal::State::hidden);
}

bool HistoryDetail::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, since the rebuild deletes the very widget whose event is being delivered.
    if (event->type() == QEvent::Hide && watched == m_leavingPlayer)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Looked at again a turn later: by then the player may have been dropped by
                // another rebuild or be visible again.
                if (m_leavingPlayer && !m_leavingPlayer->isVisible())
                    rebuildBody();
            },
            Qt::QueuedConnection);
    // The event is only observed here; the base class decides whether it goes on to the player.
    return QDialog::eventFilter(watched, event);
}

// Starts a new transcription, asking first if the folder holds the file kept from before the first
// edit. A second request during a run is ignored.
void HistoryDetail::requestRetranscription()
{
    if (m_retranscribing)
        return;
    if (QFileInfo::exists(QDir(m_item.dir).filePath(SessionFiles::kSessionBeforeFirstEdit))) {
        QMessageBox ask(this);
        ask.setWindowTitle(L(QStringLiteral("retx.confirm.title")));
        ask.setText(L(QStringLiteral("retx.confirm.title")));
        ask.setInformativeText(L(QStringLiteral("retx.confirm.text")));
        QAbstractButton* start =
            ask.addButton(L(QStringLiteral("retx.button")), QMessageBox::AcceptRole);
        ask.addButton(L(QStringLiteral("main.cancel")), QMessageBox::RejectRole);
        ask.exec();
        // Anything but the start button counts as no, including closing the box.
        if (ask.clickedButton() != start)
            return;
    }
    startRetranscription();
}

void HistoryDetail::startRetranscription()
{
    // Set before the run begins, so that the button is disabled and an earlier error is gone from
    // the footer while it works.
    m_retranscribing = true;
    m_retranscribeError.reset();
    updateFooter();
    // The callback holds a plain `this`, valid only while m_alive exists. The weak pointer tells
    // it so without keeping anything alive, and only the history reload, which needs no sheet, may
    // come before that check.
    auto finished = [this, alive = std::weak_ptr(m_alive)](retranscribe::Outcome outcome) {
        // The sheet may be gone: the run still finished its work on the folder.
        if (outcome.text)
            history::History::shared().reload();
        if (alive.expired())
            return;
        // A run without a text leaves the body as it was; the footer then shows the error, if
        // there is one, and offers the button again.
        m_retranscribing = false;
        m_retranscribeError = std::move(outcome.error);
        if (outcome.text)
            retranscribed(*outcome.text);
        updateFooter();
    };
    spawn(mainExecutor(), retranscribe::runDescribed(m_item.dir), std::move(finished));
}

// Puts a new result on the sheet. The units come from the text handed in, not from the file, so
// they are shown even when the item itself cannot be loaded again; the title and the meta line
// then stay as they were.
void HistoryDetail::retranscribed(const QString& markdown)
{
    m_units = unitsOf(markdown, m_item.dir);
    if (std::optional<HistoryItem> reloaded = HistoryItem::load(m_item.dir)) {
        m_item = std::move(*reloaded);
        m_title->setText(dayTitle(m_item.date) + QStringLiteral("  ") +
                         formatTimeOfDay(m_item.date));
        // The meta line takes its item when it is made, so a changed item needs a new one.
        auto* meta = new MetaLine(m_item, this);
        // The old widget's layout item is handed back, the caller's to delete.
        delete m_header->replaceWidget(m_meta, meta);
        delete m_meta;
        m_meta = meta;
    }
    // Cleared before the segment is checked: the signal from setChecked() then finds setShowRaw()
    // with nothing to do, and the body is rebuilt once, below, instead of twice.
    m_showRaw = false;
    if (m_picker)
        m_picker->findChild<QPushButton*>(QStringLiteral("detail.polished"))->setChecked(true);
    rebuildBody();
}

void HistoryDetail::reveal() const
{
    const QString video = sessionVideo(m_item.dir);
    // Points to the video file only while it is being shown and still exists; otherwise the item
    // itself is revealed.
    if (m_playing && QFileInfo::exists(video))
        revealInFileManager(video);
    else
        revealHistoryItem(m_item);
}

} // namespace quillon::ui
