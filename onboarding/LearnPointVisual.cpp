#include "onboarding/LearnPointVisual.h"

#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/PointerTryArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon::onboarding {

namespace {

constexpr int kInset = 14;
constexpr int kChipsBelow = 8;
constexpr int kShortestSelection = 2;

struct Chip
{
    LearnTask task;
    const char* key;
};
constexpr Chip kChips[] = {
    {LearnTask::point, "onb.learn.chipPoint"},
    {LearnTask::click, "onb.learn.chipClick"},
    {LearnTask::select, "onb.learn.chipSelect"},
};

QPlainTextEdit* makeSampleText(const QString& text)
{
    auto* sample = new QPlainTextEdit(text);
    sample->setReadOnly(true);
    sample->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sample->setFrameShape(QFrame::NoFrame);
    sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sample->setStyleSheet(QStringLiteral("background: transparent;"));
    sample->setAccessibleName(text);
    QFont font = sample->font();
    font.setPointSizeF(13.5);
    font.setWeight(QFont::Medium);
    sample->setFont(font);
    sample->setFixedHeight(sample->fontMetrics().lineSpacing() * 2 + 8);
    return sample;
}

} // namespace

LearnPointVisual::LearnPointVisual(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_area(new ui::PointerTryArea(L("main.ptr.tryHint"), kAreaHeight,
                                    ui::PointerTryArea::Mode::practice))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(0);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const Chip& chip : kChips) {
        QLabel* label = makeText(L(chip.key), 11, QFont::DemiBold, palette::kInk.in(*this));
        label->setWordWrap(false);
        chips->addWidget(label);
        m_chips.push_back(label);
    }
    chips->addStretch();
    column->addLayout(chips);
    column->addSpacing(kChipsBelow);
    column->addWidget(m_area);
    column->addStretch();

    PointerTryModel& area = m_area->model();
    area.onPoint = [this] { m_model.learnPointed(); };
    area.onClick = [this](int clicks) {
        m_model.learnClicked(false, clicks);
        if (clicks >= 2 && m_model.learnSeen().kind == LearnSeen::Kind::clickSelect)
            showNote(m_model.learnSeen());
    };
    area.onPressedDrag = [this](bool wiggled, double pressStart) {
        m_model.learnPressedDrag(
            wiggled ? OnboardingModel::Wiggled::yes : OnboardingModel::Wiggled::no,
            m_lastSelectAt >= pressStart ? OnboardingModel::SelectedSincePress::yes
                                         : OnboardingModel::SelectedSincePress::no);
    };
    refresh();
}

void LearnPointVisual::refresh()
{
    const LearnTask task = m_model.learnTask();
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        const int index = int(kChips[i].task);
        const bool done = index < int(task) || (index == int(task) && m_model.learnJustDone());
        const bool current = index == int(task) && !done;
        QLabel* chip = m_chips[i];
        chip->setText((done ? QStringLiteral("✓ ") : QStringLiteral("○ ")) + L(kChips[i].key));
        QColor ink = (current ? palette::kPaper : palette::kInk).in(*this);
        if (!done && !current)
            ink = palette::kInkMuted.in(*this);
        chip->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                           " border-radius: 12px; padding: 3px 7px; }")
                .arg(ink.name(), (current ? palette::kInk : palette::kCard).in(*this).name(),
                     palette::kLine.in(*this).name()));
    }
    m_area->setDots(task == LearnTask::point);
    if (m_shownTask != task || m_shownHint != m_model.learnPressedHint())
        rebuildContent();
}

void LearnPointVisual::rebuildContent()
{
    const LearnTask task = m_model.learnTask();
    m_shownTask = task;
    m_shownHint = m_model.learnPressedHint();
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(18, 22, 18, 8);
    stack->setSpacing(12);
    stack->setAlignment(Qt::AlignCenter);
    const auto instruction = [&](const char* key) {
        QLabel* label = makeText(L(key), 13.5, QFont::Medium, palette::kInk.in(*this));
        label->setAlignment(Qt::AlignCenter);
        stack->addWidget(label);
    };
    if (m_shownHint) {
        QLabel* hint =
            makeText(L("main.ptr.tryPressed"), 13.5, QFont::DemiBold, palette::kAccent.in(*this));
        hint->setAlignment(Qt::AlignCenter);
        stack->addWidget(hint);
    }
    m_sample = nullptr;
    switch (task) {
    case LearnTask::point:
        if (!m_shownHint)
            instruction("onb.learn.doPoint");
        break;
    case LearnTask::click: {
        instruction("onb.learn.doClick");
        auto* button =
            new OnboardingButton(L("onb.learn.sampleButton"), OnboardingButton::Look::ink);
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [this] { m_model.learnButtonClicked(); });
        stack->addWidget(button, 0, Qt::AlignCenter);
        break;
    }
    case LearnTask::select:
    case LearnTask::done:
        m_sample = makeSampleText(
            L(task == LearnTask::select ? "onb.learn.doSelect" : "onb.learn.allDone"));
        QObject::connect(m_sample, &QPlainTextEdit::selectionChanged, m_sample,
                         [this] { handleSelection(m_sample->textCursor().selectedText()); });
        stack->addWidget(m_sample);
        break;
    }
    m_area->setContent(content);
}

void LearnPointVisual::handleSelection(const QString& selected)
{
    if (!selected.isEmpty())
        m_lastSelectAt = ui::PointerTryArea::frameNow();
    if (selected.size() < kShortestSelection)
        return;
    // The text edit writes a paragraph break as U+2029.
    const QString trimmed = QString(selected).replace(QChar::ParagraphSeparator, u'\n').trimmed();
    if (trimmed.isEmpty())
        return;
    const int clicks = m_area->clickCount();
    const LearnSeen seen = clicks >= 2 ? LearnSeen::clickSelect(std::min(clicks, 3), trimmed)
                                       : LearnSeen::select(trimmed);
    showNote(seen);
    m_model.learnSelected(trimmed, clicks >= 2 ? clicks : 1);
}

QString LearnPointVisual::selectionNote(const LearnSeen& seen)
{
    QString shortened = seen.text;
    if (shortened.size() > kNoteLength)
        shortened = shortened.left(kNoteLength) + u'…';
    shortened.replace(u'\n', u' ');
    if (seen.kind == LearnSeen::Kind::select)
        return L("main.ptr.trySelected", {shortened});
    return L("main.ptr.tryClickSelected",
             {L(seen.count >= 3 ? "act.tripleClick" : "act.doubleClick"), shortened});
}

void LearnPointVisual::showNote(const LearnSeen& seen)
{
    if (seen.kind != LearnSeen::Kind::select && seen.kind != LearnSeen::Kind::clickSelect)
        return;
    m_area->setNote(PointerTryModel::Note{selectionNote(seen), ui::PointerTryArea::frameNow()});
}

} // namespace quillon::onboarding
