/*
 * Builds the pointing step's column once in the constructor, then keeps it in step with the model
 * through refresh(), which rebuilds the area's content when the task differs from m_shownTask and
 * otherwise only fades the pressed hint in or out. Input runs the other way: the area's callbacks,
 * the sample button and the sample text's selection report to the model. Selections also stamp
 * m_lastSelectAt, which the pressed-drag callback later compares with the start of the press. The
 * sensitivity slider stands apart, updating its setting and caption without the model.
 */
#include "onboarding/LearnPointVisual.h"

#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/TaskChip.h"
#include "platform/Defaults.h"
#include "pointing/PointerColor.h"
#include "pointing/PointingTracker.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/looks/Reveal.h"
#include "ui/looks/TintPanel.h"
#include "ui/settings/PointerTryArea.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace quillon::onboarding {

namespace {

constexpr int kInset = 14;
constexpr int kChipsBelow = 8;
constexpr int kChipSpacing = 6;
constexpr double kChipPointSize = TaskChip::kTextSize;
// Chips too wide for one row shrink together, to this share of their size at most, before the
// last ones wrap.
constexpr double kChipShrink = 0.75;
// A step in the text size itself, whereas kChipShrink is a share: from a full size of 12, say,
// fitChips() would try 12, 11.75, 11.5 and so on down to 9.
constexpr double kChipShrinkStep = 0.25;
// Compared with the untrimmed selection, so one character alone is not reported to the model,
// though it still updates m_lastSelectAt.
constexpr int kShortestSelection = 2;
// Room between the sample text's lines.
constexpr double kSampleLineSpacing = 3;
// A new task's content fades in at the pace of the tip beside it.
constexpr std::chrono::milliseconds kTaskFade{250};
constexpr std::chrono::milliseconds kJustDoneFade{200};
constexpr int kSensitivityAbove = 10;
constexpr int kSensitivitySpacing = 8;
constexpr int kCaptionAbove = 4;
constexpr double kSensitivityEndSize = 11.5;
constexpr double kCaptionSize = 11;
constexpr double kPointerSize = 22;
// The pressed hint: a tinted box of the accent that fades in and out in a fifth of a second.
constexpr ui::Reveal::Motion kHintMotion{.in = std::chrono::milliseconds(200),
                                         .room = ui::Reveal::HiddenRoom::freed};
constexpr double kHintFill = 0.08;
constexpr double kHintBorder = 0.3;
constexpr double kHintRadius = 10;
constexpr double kBadgeSide = 24;
constexpr double kBadgeCheck = 11;
constexpr double kBadgeCheckWeight = 1.8;
const QString kSensitivityKey = QStringLiteral("pointerSensitivity2");

// A small slider whose filled groove is the page's ink, looked up when it paints.
class InkSlider : public QSlider
{
public:
    InkSlider()
        : QSlider(Qt::Horizontal)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QColor ink = palette::kInk.in(*window());
        // The palette is touched only when the ink differs from the highlight it holds, as after a
        // change of appearance: setPalette sends a palette change and asks for a repaint, which an
        // ordinary paint should not do.
        if (palette().color(QPalette::Highlight) != ink) {
            QPalette colours = palette();
            colours.setColor(QPalette::Highlight, ink);
            setPalette(colours);
        }
        QSlider::paintEvent(event);
    }
};

struct Chip
{
    LearnTask task;
    const char* key;
};
// The constructor fills m_chips in this order, so an index means the same task in both;
// chipState() relies on that.
constexpr Chip kChips[] = {
    {LearnTask::point, "onb.learn.chipPoint"},
    {LearnTask::click, "onb.learn.chipClick"},
    {LearnTask::select, "onb.learn.chipSelect"},
};

// The task chips at their own widths from the leading edge, wrapping to a further row those that
// do not fit.
class ChipFlow : public QWidget
{
public:
    void add(TaskChip* chip)
    {
        chip->setParent(this);
        m_chips.push_back(chip);
    }

    // Lets the column ask for the height at the width it gives, so that a wrapped row gets its
    // room.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return bottom(places(width)); }
    QSize sizeHint() const override
    {
        // The preferred width is one unwrapped row: chips of 80, 70 and 90 ask for 80 + 6 + 70 + 6
        // + 90 = 252.
        int width = 0;
        for (const TaskChip* chip : m_chips)
            width += chip->sizeHint().width() + (width > 0 ? kChipSpacing : 0);
        return {width, heightForWidth(width)};
    }
    // A minimum width of 0 lets the column squeeze the chips below one row, which makes them wrap;
    // the height is the one for the present width.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    bool event(QEvent* event) override
    {
        // A chip's text or font changed its size.
        if (event->type() == QEvent::LayoutRequest) {
            // There is no layout here to answer the request, so the flow tells its parent's layout
            // and places the chips itself. If its own size ends up unchanged, no resizeEvent comes
            // to do it.
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // Computes positions without moving a chip, so the height and place() agree. In a width of
    // 200, chips 100, 80 and 60 wide start at x 0, at 106 and, as 192 + 60 is past 200, at 0
    // again, on a row 6 below the tallest chip of the first.
    std::vector<QRect> places(int width) const
    {
        std::vector<QRect> shown;
        QPoint at;
        int rowHeight = 0;
        for (const TaskChip* chip : m_chips) {
            const QSize size = chip->sizeHint();
            // The first chip of a row stays there even when it is wider than the whole width;
            // wrapping it would only leave an empty row above.
            if (at.x() > 0 && at.x() + size.width() > width) {
                at = QPoint(0, at.y() + rowHeight + kChipSpacing);
                rowHeight = 0;
            }
            shown.emplace_back(at, size);
            at.rx() += size.width() + kChipSpacing;
            rowHeight = std::max(rowHeight, size.height());
        }
        return shown;
    }
    // QRect::bottom() is the last pixel row inside the rectangle, one less than top plus height,
    // hence the added 1. Without chips the height is 0.
    static int bottom(const std::vector<QRect>& places)
    {
        int bottom = 0;
        for (const QRect& place : places)
            bottom = std::max(bottom, place.bottom() + 1);
        return bottom;
    }
    void place()
    {
        // The positions run left to right; visualRect mirrors them within the widget for
        // right-to-left languages, where the first chip then sits at the right edge.
        const std::vector<QRect> shown = places(width());
        for (std::size_t i = 0; i < m_chips.size(); ++i)
            m_chips[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), shown[i]));
    }

    std::vector<TaskChip*> m_chips;
};

ui::Reveal::State shownIf(bool shown)
{
    return shown ? ui::Reveal::State::shown : ui::Reveal::State::hidden;
}

// All three tasks done: a check in a green disc.
class DoneBadge : public QWidget
{
public:
    DoneBadge() { setFixedSize(int(kBadgeSide), int(kBadgeSide)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kGranted.in(*this));
        painter.drawEllipse(QRectF(rect()));
        // Centred in the disc: with a side of 24 and a check of 11, the square runs from 6.5 to
        // 17.5 both ways.
        const QRectF check(QRectF(rect()).center() - QPointF(kBadgeCheck / 2, kBadgeCheck / 2),
                           QSizeF(kBadgeCheck, kBadgeCheck));
        ui::drawIcon(painter, ui::Icon::check, check, Qt::white, {.weight = kBadgeCheckWeight},
                     ui::appearanceOf(*this));
    }
};

// A rich text view, as a plain one ignores the room between lines.
QTextEdit* makeSampleText(const QString& text)
{
    auto* sample = new QTextEdit;
    sample->setAcceptRichText(false);
    // setReadOnly chooses interaction flags of its own, so the explicit flags have to come after
    // it.
    sample->setReadOnly(true);
    sample->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sample->setFrameShape(QFrame::NoFrame);
    sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clear over the practice area, its text in the ink of the window's appearance.
    sample->viewport()->setAutoFillBackground(false);
    ui::keepRole(*sample, QPalette::Text, palette::kInk);
    sample->setAccessibleName(text);
    QFont font = ui::resized(sample->font(), 13.5);
    font.setWeight(QFont::Medium);
    sample->setFont(font);
    // setPlainText starts the document afresh, so the centring and line distance are merged in
    // afterwards, through a cursor that covers every paragraph.
    sample->setPlainText(text);
    QTextBlockFormat lines;
    lines.setAlignment(Qt::AlignHCenter);
    lines.setLineHeight(kSampleLineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor whole(sample->document());
    whole.select(QTextCursor::Document);
    whole.mergeBlockFormat(lines);
    // Room for two lines and 8 pixels more: a line spacing of 17 gives (17 + 3) * 2 + 8 = 48. With
    // the scroll bars off, a translation that needs a third line would not show whole.
    sample->setFixedHeight(
        int(std::ceil((sample->fontMetrics().lineSpacing() + kSampleLineSpacing) * 2)) + 8);
    return sample;
}

} // namespace

// Lays out the fixed parts from top to bottom, connects the area to the model and ends with
// refresh(), which finds m_shownTask empty and so builds the first content.
LearnPointVisual::LearnPointVisual(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_area(new ui::PointerTryArea(L("main.ptr.tryHint"), kAreaHeight,
                                    ui::PointerTryArea::Mode::practice))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(0);
    auto* chips = new ChipFlow;
    for (const Chip& chip : kChips) {
        auto* label = new TaskChip(L(chip.key));
        chips->add(label);
        m_chips.push_back(label);
    }
    column->addWidget(chips);
    column->addSpacing(kChipsBelow);
    column->addWidget(m_area);
    column->addSpacing(kSensitivityAbove);
    column->addWidget(buildSensitivityRow());
    column->addSpacing(kCaptionAbove);
    m_caption = makeText(QString(), kCaptionSize, QFont::Normal, palette::kInkMuted);
    m_caption->setWordWrap(false);
    column->addWidget(m_caption);
    column->addStretch();
    // The slider got its value before its signal was connected, so the first caption is set here.
    // resizeEvent() elides it again once the column has its real width.
    showSensitivity(std::clamp(PointingTracker::savedSensitivity(), 0.0, 1.0));

    PointerTryModel& area = m_area->model();
    area.onPoint = [this] { m_model.learnPointed(); };
    // The model hears of the click first, because the note is made from what it then reports as
    // seen. A single click shows no note from here.
    area.onClick = [this](int clicks) {
        m_model.learnClicked(false, clicks);
        if (clicks >= 2 && m_model.learnSeen().kind == LearnSeen::Kind::clickSelect)
            showNote(m_model.learnSeen());
    };
    // A selection counts for this press if it was stamped at or after the press began: with a
    // press at 12.0, a stamp of 12.4 says yes and one of 11.5 says no. Before the first selection
    // the stamp is minus infinity, which is always no.
    area.onPressedDrag = [this](bool wiggled, double pressStart) {
        m_model.learnPressedDrag(
            wiggled ? OnboardingModel::Wiggled::yes : OnboardingModel::Wiggled::no,
            m_lastSelectAt >= pressStart ? OnboardingModel::SelectedSincePress::yes
                                         : OnboardingModel::SelectedSincePress::no);
    };
    refresh();
}

QWidget* LearnPointVisual::buildSensitivityRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kSensitivitySpacing);
    QLabel* low = makeText(L("sensitivity.low"), kSensitivityEndSize, QFont::Normal,
                           palette::kInkMuted);
    low->setWordWrap(false);
    line->addWidget(low);
    m_sensitivity = new InkSlider;
    m_sensitivity->setRange(0, kSensitivitySteps);
    m_sensitivity->setAccessibleName(L("sensitivity.title"));
    // Set before the connection below, so that building the page does not write the setting back
    // or call showSensitivity() while m_caption is still null. A saved 0.25 puts the slider at 250
    // of 1000.
    m_sensitivity->setValue(
        qRound(std::clamp(PointingTracker::savedSensitivity(), 0.0, 1.0) * kSensitivitySteps));
    // Every value is stored as it comes, from a drag or a key alike: the practice area's tracker
    // reads it again on its next update, and nothing here redraws the page.
    connect(m_sensitivity, &QSlider::valueChanged, this, [this](int position) {
        const double sensitivity = std::clamp(double(position) / kSensitivitySteps, 0.0, 1.0);
        platform::settings()->setDouble(kSensitivityKey, sensitivity);
        showSensitivity(sensitivity);
    });
    line->addWidget(m_sensitivity, 1);
    QLabel* high = makeText(L("sensitivity.high"), kSensitivityEndSize, QFont::Normal,
                            palette::kInkMuted);
    high->setWordWrap(false);
    line->addWidget(high);
    return row;
}

// Needs m_caption to exist. Only the visible text is cut to the column's inner width; the tooltip
// and the accessible name keep the whole caption.
void LearnPointVisual::showSensitivity(double sensitivity)
{
    const QString caption =
        L("sensitivity.title") + QStringLiteral(" · ") + quillon::sensitivityHint(sensitivity);
    const int width = LearnPointVisual::width() - 2 * kInset;
    m_caption->setText(m_caption->fontMetrics().elidedText(caption, Qt::ElideRight, width));
    m_caption->setAccessibleName(caption);
    m_caption->setToolTip(caption);
}

// Can be called again with nothing changed: the content then stays as it is. The pace is chosen
// before rebuildContent(), which makes m_shownTask equal to the current task. A rebuild takes in
// the hint's state too, so showPressedHint() is called only when the task stayed the same.
void LearnPointVisual::refresh()
{
    const LearnTask task = m_model.learnTask();
    // A chip changes at the pace of what changed it: a new task, or the current one just done.
    const std::chrono::milliseconds pace = m_shownTask != task ? kTaskFade : kJustDoneFade;
    for (std::size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setState(chipState(i), pace);
    fitChips();
    m_area->setDots(task == LearnTask::point);
    if (m_shownTask != task)
        rebuildContent();
    else if (m_shownHint != m_model.learnPressedHint())
        showPressedHint();
}

// Compares enum values, so LearnTask must list the tasks in the order they are done, with done
// last. On the click task, point is done, click is current and select upcoming; learnJustDone()
// turns click to done before the task moves on. On the done task all three are done.
TaskChip::State LearnPointVisual::chipState(std::size_t chip) const
{
    const int index = int(kChips[chip].task);
    const int task = int(m_model.learnTask());
    if (index < task || (index == task && m_model.learnJustDone()))
        return TaskChip::State::done;
    return index == task ? TaskChip::State::current : TaskChip::State::upcoming;
}

void LearnPointVisual::fitChips()
{
    const int available = width() - 2 * kInset;
    // Measures by applying the size to the chips, so the last size tried is the one they keep.
    // That is why the search stops at the first fit, and why a failed search has to set the full
    // size again.
    const auto fitsAt = [&](double size) {
        int row = kChipSpacing * int(m_chips.size() - 1);
        for (TaskChip* chip : m_chips) {
            chip->setTextSize(size);
            row += chip->sizeHint().width();
        }
        return row <= available;
    };
    bool fits = false;
    for (double size = kChipPointSize; !fits && size >= kChipPointSize * kChipShrink;
         size -= kChipShrinkStep)
        fits = fitsAt(size);
    // Chips that wrap anyway keep their full size.
    if (!fits)
        fitsAt(kChipPointSize);
}

void LearnPointVisual::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitChips();
    // The slider already holds the current value, so the caption can be fitted to the new width
    // without reading the setting.
    showSensitivity(double(m_sensitivity->value()) / kSensitivitySteps);
}

// Replaces everything over the practice area with widgets for the current task, and points
// m_pointer, m_sample, m_givingWay and both reveals at the new ones.
void LearnPointVisual::rebuildContent()
{
    const LearnTask task = m_model.learnTask();
    // False on the first build, when m_shownTask is still empty, so the page opens with its
    // content in place and only later tasks fade in.
    const bool newTask = m_shownTask && *m_shownTask != task;
    m_shownTask = task;
    m_shownHint = m_model.learnPressedHint();
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(18, 22, 18, 8);
    stack->setSpacing(12);
    // Centred between two stretches, each text as wide as the area: a text wraps at the width it
    // is shown in, and its height follows.
    stack->addStretch();
    const auto instruction = [&](const char* key) {
        QLabel* label = makeText(L(key), 13.5, QFont::Medium, palette::kInk);
        label->setAlignment(Qt::AlignCenter);
        stack->addWidget(label);
        return label;
    };
    // What the pressed hint stands in for while it shows: the point and click tasks'
    // instructions, the done badge.
    const auto givesWayToHint = [&](QWidget* piece) {
        m_givingWay = new ui::Reveal(*piece, kHintMotion, shownIf(!m_shownHint));
    };
    // These belong to the previous content. Not every task sets them again, and showPressedHint()
    // takes null to mean there is nothing to fade or recolour.
    m_pointer = nullptr;
    m_givingWay = nullptr;
    if (task == LearnTask::point) {
        m_pointer = new ui::IconView(ui::Icon::pointer, kPointerSize, pointerColour());
        stack->addWidget(m_pointer, 0, Qt::AlignCenter);
    }
    QWidget* hint = buildPressedHint();
    stack->addWidget(hint);
    m_hintReveal = new ui::Reveal(*hint, kHintMotion, shownIf(m_shownHint));
    m_sample = nullptr;
    switch (task) {
    case LearnTask::point:
        givesWayToHint(instruction("onb.learn.doPoint"));
        break;
    case LearnTask::click: {
        // Over the instruction and the sample button, the hint would not fit the area in the
        // longer languages: it takes the instruction's place, as on the point task.
        givesWayToHint(instruction("onb.learn.doClick"));
        auto* button =
            new OnboardingButton(L("onb.learn.sampleButton"), OnboardingButton::Look::ink);
        // The button is the connection's context object, so the connection ends with it when the
        // content is replaced.
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [this] { m_model.learnButtonClicked(); });
        stack->addWidget(button, 0, Qt::AlignCenter);
        break;
    }
    case LearnTask::select:
    case LearnTask::done:
        if (task == LearnTask::done) {
            auto* badge = new DoneBadge;
            stack->addWidget(badge, 0, Qt::AlignCenter);
            givesWayToHint(badge);
        }
        // The text is filled in before selectionChanged is connected, so handleSelection() hears
        // only of later changes.
        m_sample = makeSampleText(
            L(task == LearnTask::select ? "onb.learn.doSelect" : "onb.learn.allDone"));
        QObject::connect(m_sample, &QTextEdit::selectionChanged, m_sample,
                         [this] { handleSelection(m_sample->textCursor().selectedText()); });
        stack->addWidget(m_sample);
        break;
    }
    stack->addStretch();
    m_area->setContent(content);
    m_contentReveal = ui::Reveal::enter(
        *content, {.in = kTaskFade},
        newTask ? ui::Reveal::Entry::comingIn : ui::Reveal::Entry::atOnce);
}

QWidget* LearnPointVisual::buildPressedHint()
{
    QLabel* text = makeText(L("main.ptr.tryPressed"), 13.5, QFont::DemiBold, palette::kAccent);
    text->setAlignment(Qt::AlignCenter);
    auto* box = new ui::TintPanel({.fill = palette::kAccent,
                                   .opacity = kHintFill,
                                   .radius = kHintRadius,
                                   .border = palette::kAccent,
                                   .borderOpacity = kHintBorder});
    auto* inset = new QVBoxLayout(box);
    inset->setContentsMargins(12, 8, 12, 8);
    inset->addWidget(text);
    return box;
}

ui::DynamicColor LearnPointVisual::pointerColour() const
{
    return m_shownHint ? palette::kAccent : ui::palette::kInkTertiary;
}

// Changes the existing widgets rather than rebuilding, so a selection in the sample text survives.
// On the select task m_givingWay is null and the hint simply appears above the text.
void LearnPointVisual::showPressedHint()
{
    m_shownHint = m_model.learnPressedHint();
    m_hintReveal->set(shownIf(m_shownHint));
    if (m_givingWay)
        m_givingWay->set(shownIf(!m_shownHint));
    if (m_pointer)
        m_pointer->setColour(pointerColour());
}

// Runs at each change of the selection, so a drag across a word reports it several times as it
// grows.
void LearnPointVisual::handleSelection(const QString& selected)
{
    // Stamped before the length checks, so that even one selected character tells onPressedDrag
    // that something was selected. Clearing the selection leaves the stamp alone.
    if (!selected.isEmpty())
        m_lastSelectAt = ui::PointerTryArea::frameNow();
    if (selected.size() < kShortestSelection)
        return;
    // The text edit writes a paragraph break as U+2029.
    const QString trimmed = QString(selected).replace(QChar::ParagraphSeparator, u'\n').trimmed();
    if (trimmed.isEmpty())
        return;
    // Tells a selection made by clicking from one made by dragging. A double-click on a word gives
    // 2 for both the note and the model; with four clicks the note gets 3 and the model 4; with 0
    // or 1 the note is a plain selection and the model gets 1.
    const int clicks = m_area->clickCount();
    const LearnSeen seen = clicks >= 2 ? LearnSeen::clickSelect(std::min(clicks, 3), trimmed)
                                       : LearnSeen::select(trimmed);
    showNote(seen);
    m_model.learnSelected(trimmed, clicks >= 2 ? clicks : 1);
}

QString LearnPointVisual::selectionNote(const LearnSeen& seen)
{
    // "practice here" has 13 characters and becomes "practice h…". Line breaks turn into spaces,
    // which keeps the note on one line.
    QString shortened = seen.text;
    if (shortened.size() > kNoteLength)
        shortened = shortened.left(kNoteLength) + u'…';
    shortened.replace(u'\n', u' ');
    if (seen.kind == LearnSeen::Kind::select)
        return L("main.ptr.trySelected", {shortened}, Values::isolated);
    return L("main.ptr.tryClickSelected",
             {L(seen.count >= 3 ? "act.tripleClick" : "act.doubleClick"), shortened},
             Values::isolated);
}

void LearnPointVisual::showNote(const LearnSeen& seen)
{
    // The other kinds carry no selection to quote, so the note already on the area stays.
    if (seen.kind != LearnSeen::Kind::select && seen.kind != LearnSeen::Kind::clickSelect)
        return;
    m_area->setNote(PointerTryModel::Note{selectionNote(seen), ui::PointerTryArea::frameNow()});
}

} // namespace quillon::onboarding
