#include "app/ResultCardPresenter.h"

#include "core/Clock.h"
#include "pill/PillWindow.h"
#include "platform/InputEvents.h"
#include "ui/settings/AppearanceSetting.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace quillon::app {

ResultCardPresenter::ResultCardPresenter(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

ResultCardPresenter::~ResultCardPresenter()
{
    if (m_pointerMonitor)
        platform::inputEvents().removeMonitor(*m_pointerMonitor);
    if (m_card)
        m_card->flushSave();
}

void ResultCardPresenter::show(const QString& text, const QString& sessionFolder)
{
    close();
    ui::ResultCardHost host;
    host.close = [this] {
        // Not while the card's own button is still handling its click.
        QTimer::singleShot(0, [this] {
            close();
            m_hooks.closed();
        });
    };
    host.resized = [this](QSize) { place(); };
    host.retranscribed = [this, sessionFolder](const QString& newText) {
        QTimer::singleShot(
            0, [this, newText, sessionFolder] { m_hooks.retranscribed(newText, sessionFolder); });
    };
    m_card = m_hooks.factory(text, sessionFolder, std::move(host));
    if (!m_card)
        return;
    m_session = sessionFolder;
    m_panel = std::make_unique<ui::EditablePanel>(m_card->widget());
    // A window of its own, owned by no other: it takes the appearance the user chose.
    ui::followAppearanceSetting(*m_panel);
    m_panel->adjustSize();
    place();
    m_panel->show();
    watchClicksOutside();
    m_life.shownAt = currentClock().uptime();
    m_tick = Timer::repeating(mainExecutor(), Seconds(pill::kTickInterval), [this] { tick(); });
}

void ResultCardPresenter::close(Seconds learnAfter)
{
    if (m_pointerMonitor) {
        platform::inputEvents().removeMonitor(*m_pointerMonitor);
        m_pointerMonitor.reset();
    }
    if (!m_card)
        return;
    m_card->flushSave();
    learnFromEdits(m_card->draft(), learnAfter);
    m_tick.cancel();
    m_session.reset();
    std::unique_ptr<ui::EditablePanel> panel = std::move(m_panel);
    ui::EditablePanel* fading = panel.get();
    // The card's widget lives in the panel; the hosted card only holds the draft.
    m_closing.push_back(std::move(panel));
    fading->fadeOut([this, fading] {
        std::erase_if(m_closing, [fading](const auto& kept) { return kept.get() == fading; });
    });
    m_card.reset();
}

// Beside the pill; at the bottom of the screen when the pill is not shown.
void ResultCardPresenter::place()
{
    if (!m_panel)
        return;
    const QSize size = m_panel->sizeHint().expandedTo(m_panel->size());
    m_placedBeside = m_hooks.pillFrame();
    m_placedDock = m_hooks.pillDock();
    QRect pillFrame = m_placedBeside;
    const QScreen* screen =
        pillFrame.isEmpty() ? nullptr : QGuiApplication::screenAt(pillFrame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : pillFrame;
    pill::PillDock dock = m_placedDock;
    if (pillFrame.isEmpty()) {
        dock = pill::PillDock::bottom;
        pillFrame = visible;
    }
    m_panel->move(pill::resultCardFrame(dock, QRectF(pillFrame), QRectF(visible), QSizeF(size))
                      .topLeft()
                      .toPoint());
}

// Every pill tick while the card is open: it follows the pill, and an unedited card closes once
// the pointer has stayed away from it for its life.
void ResultCardPresenter::tick()
{
    if (!m_panel || !m_card)
        return;
    if (m_hooks.pillFrame() != m_placedBeside || m_hooks.pillDock() != m_placedDock)
        place();
    const QRect near = m_panel->frameGeometry().adjusted(
        -int(pill::kResultCardMargin), -int(pill::kResultCardMargin), int(pill::kResultCardMargin),
        int(pill::kResultCardMargin));
    if (!m_life.tickCloses(currentClock().uptime(), near.contains(QCursor::pos()), m_panel->isKey(),
                           m_card->touched()))
        return;
    close();
    m_hooks.closed();
}

// The speech paragraphs the user changed, as one text before and one after; the learner is told
// only when some paragraph changed.
void ResultCardPresenter::learnFromEdits(const ResultDraft& draft, Seconds learnAfter)
{
    QStringList firstVersions;
    QStringList edited;
    for (const ResultDraft::EditedPair& pair : draft.editedPairs()) {
        firstVersions.append(pair.before);
        edited.append(pair.after);
    }
    if (firstVersions.isEmpty())
        return;
    const QString paragraphBreak = QStringLiteral("\n\n");
    auto learn = [learnFromEdit = m_hooks.learnFromEdit,
                  before = firstVersions.join(paragraphBreak),
                  after = edited.join(paragraphBreak)] {
        learnFromEdit(before, after, before.split(u'\n'));
    };
    if (learnAfter > Seconds(0))
        // A work item of its own: the lesson outlives the card and needs nothing of the presenter.
        mainExecutor().postAfter(learnAfter, std::move(learn));
    else
        learn();
}

void ResultCardPresenter::watchClicksOutside()
{
    if (m_pointerMonitor)
        return;
    m_pointerMonitor =
        platform::inputEvents().addPointerMonitor([this](const platform::PointerEvent& event) {
            const bool leftOrRight =
                event.button == mousebutton::kLeft || event.button == mousebutton::kRight;
            if (event.type != platform::PointerEvent::Type::buttonDown || !leftOrRight ||
                !m_panel || !m_panel->isVisible())
                return;
            if (m_panel->frameGeometry().contains(event.position.toPoint()))
                return;
            close();
            m_hooks.closed();
        });
}

} // namespace quillon::app
