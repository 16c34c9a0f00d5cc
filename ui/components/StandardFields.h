#pragma once
// The two fields other pages build on the text-entry kit: the home page's search field and the
// dictionary page's add field.

#include "ui/components/TextFields.h"

namespace quillon::ui {

// A search icon that turns ink while the field is focused or holds text, and a clear button while
// it holds text (or whenever the owner gives a close action): the button empties the field, or
// closes the search when it is already empty.
class SearchField : public InkTextField
{
    Q_OBJECT

public:
    static constexpr double kSize = 13;
    static constexpr double kHeight = 32;
    static constexpr double kRadius = 9;

    explicit SearchField(const QString& placeholder, QWidget* parent = nullptr);
    void setCloseAction(std::function<void()> close);
    // Escape: runs the close action; false when there is none.
    bool closeOnEscape();
    FieldIcon* icon() const { return m_icon; }
    FieldInlineButton* clearButton() const { return m_clear; }

private:
    void refreshAccessories();

    FieldIcon* m_icon;
    FieldInlineButton* m_clear;
    std::function<void()> m_close;
};

// The field that adds a term to the dictionary: Return adds it. The page puts its own buttons
// into the accessory slots.
class DictionaryAddField : public InkTextField
{
    Q_OBJECT

public:
    static constexpr double kSize = 14;
    static constexpr double kHeight = 48;
    static constexpr double kRadius = 12;

    explicit DictionaryAddField(QWidget* parent = nullptr);
};

} // namespace quillon::ui
