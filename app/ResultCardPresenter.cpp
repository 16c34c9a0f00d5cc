#include "app/ResultCardPresenter.h"

#include "platform/InputEvents.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace quillon::app {

namespace {

constexpr int kScreenMargin = 24;

} // namespace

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
    m_panel->adjustSize();
    place();
    m_panel->show();
    watchClicksOutside();
}

void ResultCardPresenter::close()
{
    if (!m_card)
        return;
    m_card->flushSave();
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

// Just above the pill and centred on it; at the bottom of the screen when the pill is not shown.
void ResultCardPresenter::place()
{
    if (!m_panel)
        return;
    const QSize size = m_panel->sizeHint().expandedTo(m_panel->size());
    QRect anchor = m_hooks.pillFrame();
    if (anchor.isEmpty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        anchor = QRect(available.center().x(), available.bottom() - kScreenMargin, 0, 0);
    }
    m_panel->move(anchor.center().x() - size.width() / 2,
                  anchor.top() - kGapAbovePill - size.height());
}

void ResultCardPresenter::watchClicksOutside()
{
    if (m_pointerMonitor)
        return;
    m_pointerMonitor =
        platform::inputEvents().addPointerMonitor([this](const platform::PointerEvent& event) {
            if (event.type != platform::PointerEvent::Type::buttonDown || !m_panel ||
                !m_panel->isVisible())
                return;
            if (m_panel->frameGeometry().contains(event.position.toPoint()))
                return;
            close();
            m_hooks.closed();
        });
}

} // namespace quillon::app
