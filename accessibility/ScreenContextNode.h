#pragma once
// One cheap read of an element for the key-down screen read and its column walk: nine attributes
// in one batched call, sorted into an element that answered, one that must not be read (a
// password field, protected content) and one that did not answer properly. Beside it the small
// readers built on the same rules: an element-valued attribute, the selection, the text around
// the caret, and the search-field, login-title and secure-field tests. Every read first sets the
// element's messaging time-out to 0.1 s; nothing here fails, every failure is data.

#include "accessibility/AX.h"

#include <QRectF>
#include <QStringList>

#include <optional>

namespace quillon::ScreenContext {

using platform::AXElement;
using platform::AXElementList;
using platform::AXError;
using platform::AXValue;

// The time-out of every element the screen read touches.
inline constexpr double kElementTimeout = 0.1;

struct Node
{
    QString role;
    std::optional<QString> subrole;
    // The element's own visible texts, each at most 500 characters; empty when secure.
    QStringList texts;
    // AXDescription, AXPlaceholderValue, AXTitle and AXIdentifier that exist, in that order.
    QStringList labels;
    std::optional<QRectF> frame;
    AXElementList kids;
    bool secure = false;
    // The element did not answer usably: the caller stops.
    bool failed = false;
    // Some attribute answered with an unexpected error: usable, but incomplete.
    bool partial = false;
    // The first error that made the read failed or partial.
    std::optional<AXError> error;
    // What AXProtectedContent answered when it answered an error.
    std::optional<AXError> protectedAnswer;
};

enum class Labels { skip, read };

Node readNode(const AXElement& element, Labels labels);

// No value and no error when the attribute answers a benign error; no value and the code for
// any other error.
struct ElementRead
{
    std::optional<AXValue> value;
    std::optional<AXError> error;
};
ElementRead copyElement(const AXElement& element, const QString& attribute);

// Both a point and a size, else none.
std::optional<QRectF> frameOf(const std::optional<AXValue>& position,
                              const std::optional<AXValue>& size);

// The selection of 1 to 5000 units, trimmed, cut to 1000 characters.
std::optional<QString> readSelectedText(const AXElement& element);
// The selection with up to 600 units before it and 300 after it, trimmed, cut to 1100
// characters.
std::optional<QString> readCaretText(const AXElement& element);

bool isSearchField(const QString& role, const std::optional<QString>& subrole,
                   const QStringList& labels);
bool looksLikeLogin(const QString& text);
enum class Protection { none, protectedContent };
bool isSecureField(const QString& role, const std::optional<QString>& subrole,
                   Protection protection = Protection::none);

// Codes that only mean the attribute has no value.
bool isBenign(AXError error);

} // namespace quillon::ScreenContext
