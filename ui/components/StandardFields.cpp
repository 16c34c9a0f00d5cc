/*
 * Puts accessories into InkTextField's row and keeps them in step with its text and shown focus.
 * Both constructors work alike: they place the accessories, connect to textChanged and
 * shownFocusChanged, then run their refresh method once by hand, because no signal has come yet
 * for the empty field. After that the state is worked out afresh from text() and, in the search
 * field, from the close action, so no separate flag has to be kept right.
 */
#include "ui/components/StandardFields.h"

#include "services/L.h"
#include "ui/components/Buttons.h"
#include "ui/components/WindowReader.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Palette.h"
#include "ui/looks/Reveal.h"

#include <QPainter>
#include <QPainterPath>

namespace quillon::ui {

SearchField::SearchField(const QString& placeholder, QWidget* parent)
    : InkTextField(
          {.placeholder = placeholder, .size = kSize, .height = kHeight, .radius = kRadius}, parent)
    , m_icon(new FieldIcon(Icon::search, kSize))
    , m_clear(new FieldInlineButton(Icon::close, L(QStringLiteral("main.search.clear"))))
{
    setLeading(m_icon);
    setTrailing(m_clear);
    // With text, a click just empties the field. setText() brings textChanged, after which the
    // button stays if there is a close action, and the next click runs it.
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (!text().isEmpty())
            setText(QString());
        else if (m_close)
            m_close();
    });
    connect(this, &InkTextField::textChanged, this, [this] { refreshAccessories(); });
    connect(this, &FieldChrome::shownFocusChanged, this, [this] { refreshAccessories(); });
    refreshAccessories();
}

void SearchField::setCloseAction(std::function<void()> close)
{
    // The clear button's visibility depends on m_close too, so an empty action given to an empty
    // field hides the button at once.
    m_close = std::move(close);
    refreshAccessories();
}

bool SearchField::closeOnEscape()
{
    if (!m_close)
        return false;
    m_close();
    return true;
}

void SearchField::refreshAccessories()
{
    m_icon->setActive(shownFocus() || !text().isEmpty());
    m_clear->setVisible(!text().isEmpty() || m_close != nullptr);
}

namespace {

// The round plus that leads the add field: an ink disc with a canvas plus while the field holds
// a term; else a plus alone, ink while the field is focused and faint otherwise.
class AddPlusButton : public QAbstractButton
{
public:
    static constexpr int kSide = 22;

    // The field passes itself here while its own constructor still runs, so the reference is just
    // stored; canAdd() is asked when painting.
    AddPlusButton(const DictionaryAddField& field, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_field(field)
    {
        setFixedSize(kSide, kSide);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(L(QStringLiteral("main.dict.add")));
        setAccessibleName(L(QStringLiteral("main.dict.add")));
        setHoverPointer(*this, HoverPointer::arrow);
    }

protected:
    // While the button is enabled, a press in a corner of its square is not taken here. It goes on
    // to the chrome behind, which focuses the text.
    bool hitButton(const QPoint& at) const override
    {
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        return circle.contains(at);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool canAdd = m_field.canAdd();
        if (canAdd) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::kInk.in(*this));
            painter.drawEllipse(QRectF(rect()));
        }
        // Centred in 22 points, the plus starts at 6 on the disc (size 10) and at 4.5 when alone
        // (size 13).
        const double size = canAdd ? 10 : 13;
        const QColor colour = canAdd                 ? palette::kCanvas.in(*this)
                              : m_field.shownFocus() ? palette::kInk.in(*this)
                                                     : palette::kInkTertiary.in(*this);
        const QRectF glyph(QPointF((width() - size) / 2, (height() - size) / 2), QSizeF(size, size));
        drawIcon(painter, Icon::plus, glyph, colour, {.weight = canAdd ? 1.6 : 1.5},
                 appearanceOf(*this));
    }

private:
    const DictionaryAddField& m_field;
};

constexpr double kEnterSize = 11;
constexpr double kEnterWeight = 1.4;
constexpr double kEnterSpacing = 6;
constexpr double kEnterOpacity = 0.75;
constexpr double kAddHiddenScale = 0.92;

} // namespace

DictionaryAddField::DictionaryAddField(QWidget* parent)
    : InkTextField({.placeholder = L(QStringLiteral("main.dict.addPlaceholder")),
                    .size = kSize,
                    .height = kHeight,
                    .radius = kRadius},
                   parent)
    , m_plus(new AddPlusButton(*this))
{
    auto* add = new InkButton(L(QStringLiteral("main.dict.add")), InkButton::Size::small);
    add->setLabelIcon(LabelIcon{.icon = Icon::enter,
                                .size = kEnterSize,
                                .weight = kEnterWeight,
                                .spacing = kEnterSpacing,
                                .side = LabelIcon::Side::trailing,
                                .colour = palette::kCanvas,
                                .opacity = kEnterOpacity});
    // A button inside the field's chrome: the arrow, not the chrome's I-beam.
    setHoverPointer(*add, HoverPointer::arrow);
    m_add = add;
    setLeading(m_plus);
    setTrailing(m_add);
    m_addReveal = new Reveal(*m_add,
                             Reveal::Motion{.in = kChange,
                                            .scale = kAddHiddenScale,
                                            .room = Reveal::HiddenRoom::freed,
                                            .curve = QEasingCurve::OutCubic},
                             Reveal::State::hidden);
    // follow() disables the plus, but the Add button just goes through its Reveal, so the click
    // asks canAdd() itself before it submits.
    for (QAbstractButton* button : {m_plus, m_add})
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (canAdd())
                emit submitted();
        });
    connect(this, &InkTextField::textChanged, this, [this] { follow(); });
    // The lone plus changes colour with the shown focus, which can change while the text stays the
    // same.
    connect(this, &FieldChrome::shownFocusChanged, m_plus, qOverload<>(&QWidget::update));
    follow();
}

// One character other than a space or tab is enough: a space and an "a" count as a term, two
// spaces do not, and a no-break space does.
bool DictionaryAddField::canAdd() const
{
    for (const QChar c : text())
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

void DictionaryAddField::follow()
{
    const bool can = canAdd();
    m_plus->setEnabled(can);
    m_plus->update();
    m_addReveal->set(can ? Reveal::State::shown : Reveal::State::hidden);
}

} // namespace quillon::ui
