#include "ui/resultcard/EditablePanel.h"

#include "ui/components/EditKeys.h"
#include "ui/looks/PaintedShape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace quillon::ui {

namespace {

// A tool window is kept out of the task bar and of window cycling; staying on top keeps it above
// full-screen windows, as the pill's own window is.
constexpr Qt::WindowFlags kPanelFlags = Qt::Tool | Qt::FramelessWindowHint |
                                        Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint |
                                        Qt::WindowDoesNotAcceptFocus;

} // namespace

EditablePanel::EditablePanel(QWidget* content)
    : QWidget(nullptr, kPanelFlags)
    , m_content(content)
{
    // The card draws its own body and shadow on a clear window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The panel is the window on screen: without a compositor its clear pixels would be black.
    new PaintedShape(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
    qApp->installEventFilter(this);
}

EditablePanel::~EditablePanel() = default;

void EditablePanel::makeKey()
{
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    // Changing the flags of a shown window re-creates it hidden on some platforms.
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

bool EditablePanel::isKey() const
{
    return isActiveWindow();
}

void EditablePanel::fadeOut(std::function<void()> done)
{
    if (m_fade)
        return;
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(0.0);
    m_fade->setDuration(int(kFadeOut.count()));
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this, done = std::move(done)] {
        hide();
        if (done)
            done();
    });
    m_fade->start();
}

EditablePanel* EditablePanel::firstVisible()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* panel = dynamic_cast<EditablePanel*>(window);
        if (panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

bool EditablePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && isKey())
        return performEditKey(*static_cast<QKeyEvent*>(event)) ||
               QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

} // namespace quillon::ui
