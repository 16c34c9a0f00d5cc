/*
 * Lays out the title in two forms at once, both children of the widget, and shows the one that
 * suits the current width. The wide form is a row of text pieces and a key cap at its natural
 * size; the narrow form is a wrapping rich-text label. resizeEvent() switches between them with
 * the same width test that heightForWidth() uses, so the height a layout reserves fits the form
 * shown.
 */
#include "ui/main/GreetingTitle.h"

#include "ui/looks/AccentKey.h"
#include "ui/looks/BrandInk.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace quillon::ui {

namespace {

TextStyle titleStyle()
{
    return {.size = GreetingTitle::kSize,
            .weight = QFont::Bold,
            .letterSpacing = GreetingTitle::kLetterSpacing};
}

QFont titleFont()
{
    QFont font = systemFont(GreetingTitle::kSize, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, GreetingTitle::kLetterSpacing);
    return font;
}

// Piece 1, the key in its colour, then the other pieces joined by the key in the text's own
// colour.
QString markup(const QStringList& pieces, const QString& keyText, const QColor& keyColour)
{
    // The rest is joined as plain text and escaped once, at the end. Pieces "a", "b", "c" with key
    // K read "aKbKc", and only the first K is coloured.
    const QString rest = QStringList(pieces.mid(1)).join(keyText);
    return pieces.value(0).toHtmlEscaped() +
           QStringLiteral("<span style=\"color:%1\">%2</span>")
               .arg(keyColour.name(), keyText.toHtmlEscaped()) +
           rest.toHtmlEscaped();
}

} // namespace

GreetingTitle::GreetingTitle(const QStringList& pieces, const QString& keyText, QWidget* parent)
    : QWidget(parent)
    , m_pieces(pieces)
    , m_keyText(keyText)
{
    m_wide = new QWidget(this);
    auto* row = new QHBoxLayout(m_wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // value() gives an empty string for an empty list, and then neither the text nor the gap
    // before the key is added.
    const QString first = pieces.value(0);
    if (!first.isEmpty()) {
        row->addWidget(new PaletteText(first, titleStyle(), m_wide), 0, Qt::AlignVCenter);
        row->addSpacing(kBeforeKey);
    }
    m_key = new AccentKey(keyText, kKeySize, kLetterSpacing, m_wide);
    row->addWidget(m_key, 0, Qt::AlignVCenter);
    row->addSpacing(kAfterKey);
    if (pieces.size() >= 2)
        row->addWidget(new PaletteText(pieces.at(1), titleStyle(), m_wide), 0, Qt::AlignVCenter);
    // Fixes the row at its natural size, so that m_wide->width() is the width wideFits() compares
    // with, even while the row is hidden.
    m_wide->setFixedSize(m_wide->sizeHint());

    m_narrow = new QLabel(this);
    m_narrow->setTextFormat(Qt::RichText);
    m_narrow->setWordWrap(true);
    m_narrow->setFont(titleFont());
    m_narrow->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    showNarrowColours();
}

QColor GreetingTitle::narrowKeyColour() const
{
    return brandInk(*this);
}

void GreetingTitle::showNarrowColours()
{
    m_narrow->setText(markup(m_pieces, m_keyText, narrowKeyColour()));
}

void GreetingTitle::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colour is written into the label's markup as text, so a palette change needs new markup.
    if (event->type() == QEvent::PaletteChange)
        showNarrowColours();
}

QString GreetingTitle::narrowMarkup() const
{
    return m_narrow->text();
}

bool GreetingTitle::wideFits(int width) const
{
    return m_wide->width() <= width;
}

QSize GreetingTitle::sizeHint() const
{
    return m_wide->size();
}

QSize GreetingTitle::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the title below its wide form, which is what
    // brings up the narrow one.
    return {0, m_wide->height()};
}

int GreetingTitle::heightForWidth(int width) const
{
    return wideFits(width) ? m_wide->height() : m_narrow->heightForWidth(width);
}

void GreetingTitle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // width() already holds the new value during a resize event, so form() answers for the new
    // size.
    const Form shown = form();
    m_wide->setVisible(shown == Form::wide);
    m_narrow->setVisible(shown == Form::narrow);
    if (shown == Form::narrow)
        m_narrow->setGeometry(rect());
    else
        m_wide->setGeometry(visualRect(*this, rect(), QRect(QPoint(0, 0), m_wide->size())));
}

} // namespace quillon::ui
