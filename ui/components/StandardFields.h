#pragma once
// The two fields other pages build on the text-entry kit: the home page's search field and the
// dictionary page's add field.

#include "ui/components/TextFields.h"

#include <chrono>

class QAbstractButton;

namespace quillon::ui {

class Reveal;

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

// The field that adds a term to the dictionary. A round plus leads it, inked while the field
// holds a term; the "Add" button with its enter glyph trails it only then, growing in and out.
// Return or either button submits, once the field holds more than spaces and tabs.
class DictionaryAddField : public InkTextField
{
    Q_OBJECT

public:
    static constexpr double kSize = 14;
    static constexpr double kHeight = 48;
    static constexpr double kRadius = 12;
    static constexpr std::chrono::milliseconds kChange{150};

    explicit DictionaryAddField(QWidget* parent = nullptr);
    // The field holds a term: its text without spaces and tabs is not empty.
    bool canAdd() const;
    QAbstractButton* plusButton() const { return m_plus; }
    QAbstractButton* addButton() const { return m_add; }
    Reveal& addReveal() const { return *m_addReveal; }

private:
    void follow();

    QAbstractButton* m_plus;
    QAbstractButton* m_add;
    Reveal* m_addReveal;
};

} // namespace quillon::ui
