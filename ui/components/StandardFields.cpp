#include "ui/components/StandardFields.h"

#include "services/L.h"

namespace quillon::ui {

SearchField::SearchField(const QString& placeholder, QWidget* parent)
    : InkTextField(
          {.placeholder = placeholder, .size = kSize, .height = kHeight, .radius = kRadius}, parent)
    , m_icon(new FieldIcon(Icon::search, kSize))
    , m_clear(new FieldInlineButton(Icon::close, L(QStringLiteral("main.search.clear"))))
{
    setLeading(m_icon);
    setTrailing(m_clear);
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

DictionaryAddField::DictionaryAddField(QWidget* parent)
    : InkTextField({.placeholder = L(QStringLiteral("main.dict.addPlaceholder")),
                    .size = kSize,
                    .height = kHeight,
                    .radius = kRadius},
                   parent)
{
}

} // namespace quillon::ui
