#pragma once
// What the focus classification reads of an element, the role sets it tests against, and the
// test whether an element offers text replacement. A plain FakeFocus gives the same answers as
// a live element with the same facts.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillon {

enum class InputFocusState { input, notInput, unknown };

// "input", "not_input", "unknown".
QString inputFocusStateName(InputFocusState state);
// The state of that name; none for any other text.
std::optional<InputFocusState> inputFocusStateNamed(const QString& name);

class FocusFacts
{
public:
    virtual ~FocusFacts() = default;
    virtual std::optional<QString> role() = 0;
    virtual std::optional<QString> subrole() = 0;
    virtual bool isProtected() = 0;
    virtual bool valueSettable() = 0;
    virtual bool editableAncestor() = 0;
    virtual bool selectedRange() = 0;
    virtual bool replacesText() = 0;
    virtual bool inWebArea() = 0;
    virtual qint64 childCount() = 0;
    virtual bool chromium() = 0;
};

struct FakeFocus : FocusFacts
{
    std::optional<QString> roleValue;
    std::optional<QString> subroleValue;
    bool valueSettableValue = false;
    bool editableAncestorValue = false;
    bool selectedRangeValue = false;
    bool replacesTextValue = false;
    bool inWebAreaValue = false;
    qint64 childCountValue = 0;
    bool protectedValue = false;
    bool chromiumValue = false;

    std::optional<QString> role() override { return roleValue; }
    std::optional<QString> subrole() override { return subroleValue; }
    bool isProtected() override { return protectedValue; }
    bool valueSettable() override { return valueSettableValue; }
    bool editableAncestor() override { return editableAncestorValue; }
    bool selectedRange() override { return selectedRangeValue; }
    bool replacesText() override { return replacesTextValue; }
    bool inWebArea() override { return inWebAreaValue; }
    qint64 childCount() override { return childCountValue; }
    bool chromium() override { return chromiumValue; }
};

namespace InputFocus {

const QSet<QString>& textRoles();
const QSet<QString>& controlRoles();
const QSet<QString>& opaqueRoles();
const QSet<QString>& canvasRoles();
const QSet<QString>& containerRoles();

// The parameterized attributes that read or mark ranges of text, and the one that replaces text.
const QStringList& textReadAttributes();
const QString& textReplacementAttribute();

bool supportsTextReplacement(const QStringList& parameterizedNames, bool selectedRange);

struct NoFocusResolution
{
    InputFocusState state;
    QString reason;
    // The application's interface was looked at to decide.
    bool looked = false;
    bool operator==(const NoFocusResolution&) const = default;
};

// Nothing focused (unknown "no_focus", or "opaque" on a window or the application itself) is
// "nothing_focused", not an input, when the application's interface can be read; anything
// else is left as it is.
NoFocusResolution resolveNoFocus(InputFocusState state, const QString& reason,
                                 const std::optional<QString>& role, bool interfaceReadable);

} // namespace InputFocus

} // namespace quillon
