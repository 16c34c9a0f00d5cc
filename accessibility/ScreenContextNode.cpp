#include "accessibility/ScreenContextNode.h"

#include "core/Text.h"

#include <algorithm>

namespace quillon::ScreenContext {

namespace {

constexpr qsizetype kNodeTextCharacters = 500;
constexpr qint64 kLongestValue = 5000;
constexpr qint64 kLongestSelection = 5000;
constexpr qsizetype kSelectedCharacters = 1000;
constexpr qint64 kCaretBefore = 600;
constexpr qint64 kCaretAfter = 300;
constexpr qsizetype kCaretCharacters = 1100;

// The positions of the batched read.
enum Position {
    rolePosition,
    subrolePosition,
    characterCountPosition,
    titlePosition,
    descriptionPosition,
    positionPosition,
    sizePosition,
    childrenPosition,
    protectedPosition,
    positionCount
};

const QStringList& nodeAttributes()
{
    static const QStringList names = {"AXRole",  "AXSubrole",     "AXNumberOfCharacters",
                                      "AXTitle", "AXDescription", "AXPosition",
                                      "AXSize",  "AXChildren",    AX::protectedContentAttribute()};
    return names;
}

bool isKeyPosition(int position)
{
    return position == rolePosition || position == subrolePosition || position == protectedPosition;
}

const QStringList& labelAttributes()
{
    static const QStringList names = {"AXDescription", "AXPlaceholderValue", "AXTitle",
                                      "AXIdentifier"};
    return names;
}

const QStringList& searchWords()
{
    static const QStringList words = {"search",  "搜索", "搜尋",       "検索",   "검색",
                                      "find in", "查找", "rechercher", "suchen", "buscar"};
    return words;
}

const QStringList& loginWords()
{
    static const QStringList words = {"password", "passcode", "sign in", "sign-in", "log in",
                                      "login",    "密码",     "登录",    "登入",    "パスワード",
                                      "ログイン", "비밀번호", "로그인"};
    return words;
}

bool isValueRole(const QString& role)
{
    return role == u"AXStaticText" || role == u"AXHeading";
}

// A single read with the screen read's time-out: the value, or none on any error.
std::optional<AXValue> readWithTimeout(const AXElement& element, const QString& name)
{
    AXElement handle = element;
    handle.setMessagingTimeout(kElementTimeout);
    platform::AXResult<AXValue> result = AX::api().copyAttribute(handle, name);
    if (!result.ok())
        return std::nullopt;
    return result.value;
}

std::optional<QString> trimmedString(const std::optional<AXValue>& value)
{
    const std::optional<QString> text = AX::stringValue(value);
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<double> numberValue(const std::optional<AXValue>& value)
{
    if (!value)
        return std::nullopt;
    if (const qint64* whole = platform::valueAs<qint64>(*value))
        return double(*whole);
    if (const double* real = platform::valueAs<double>(*value))
        return *real;
    return std::nullopt;
}

bool containsAny(const QString& lowered, const QStringList& words)
{
    return std::any_of(words.cbegin(), words.cend(),
                       [&](const QString& word) { return lowered.contains(word); });
}

} // namespace

bool isBenign(AXError error)
{
    switch (error) {
    case AXError::attributeUnsupported:
    case AXError::noValue:
    case AXError::notImplemented:
    case AXError::illegalArgument:
    case AXError::parameterizedAttributeUnsupported:
        return true;
    default:
        return false;
    }
}

Node readNode(const AXElement& element, Labels labels)
{
    Node node;
    AXElement handle = element;
    handle.setMessagingTimeout(kElementTimeout);
    const platform::AXBatch batch = AX::api().copyAttributes(handle, nodeAttributes());
    if (batch.error != AXError::success) {
        node.failed = true;
        node.error = batch.error;
        return node;
    }
    if (batch.values.size() != positionCount) {
        node.failed = true;
        node.error = AXError::failure;
        return node;
    }
    std::vector<std::optional<AXValue>> answers(positionCount);
    for (int position = 0; position < positionCount; ++position) {
        const AXValue& value = batch.values[position];
        const AXError* error = std::get_if<AXError>(&value);
        if (!error) {
            answers[position] = value;
            continue;
        }
        if (position == protectedPosition)
            node.protectedAnswer = *error;
        const bool keyBenign =
            *error == AXError::noValue || *error == AXError::attributeUnsupported;
        if (isKeyPosition(position) ? keyBenign : isBenign(*error))
            continue;
        (isKeyPosition(position) ? node.failed : node.partial) = true;
        if (!node.error)
            node.error = *error;
    }
    const std::optional<QString> role = AX::stringValue(answers[rolePosition]);
    if (!role)
        node.failed = true;
    node.role = role.value_or(QString());
    node.subrole = AX::stringValue(answers[subrolePosition]);
    const bool isProtected = AX::boolValue(answers[protectedPosition]).value_or(false);
    node.secure = isSecureField(node.role, node.subrole,
                                isProtected ? Protection::protectedContent : Protection::none);
    if (!node.secure) {
        std::optional<AXValue> value;
        if (isValueRole(node.role)) {
            const std::optional<double> count = numberValue(answers[characterCountPosition]);
            if (!count || *count <= kLongestValue)
                value = readWithTimeout(element, "AXValue");
        }
        const std::vector<std::optional<AXValue>> shown =
            node.role == u"AXGroup"
                ? std::vector<std::optional<AXValue>>{answers[descriptionPosition]}
                : std::vector<std::optional<AXValue>>{value, answers[titlePosition],
                                                      answers[descriptionPosition]};
        for (const std::optional<AXValue>& each : shown) {
            const std::optional<QString> text = AX::stringValue(each);
            if (text && !text->trimmed().isEmpty())
                node.texts << text::cutGraphemes(*text, kNodeTextCharacters);
        }
    }
    node.frame = frameOf(answers[positionPosition], answers[sizePosition]);
    if (answers[childrenPosition]) {
        if (const AXElementList* kids =
                platform::valueAs<AXElementList>(*answers[childrenPosition]))
            node.kids = *kids;
    }
    if (labels == Labels::read) {
        for (const QString& name : labelAttributes()) {
            if (const std::optional<QString> label =
                    AX::stringValue(readWithTimeout(element, name)))
                node.labels << *label;
        }
    }
    return node;
}

ElementRead copyElement(const AXElement& element, const QString& attribute)
{
    AXElement handle = element;
    handle.setMessagingTimeout(kElementTimeout);
    platform::AXResult<AXValue> result = AX::api().copyAttribute(handle, attribute);
    if (result.ok())
        return {result.value, std::nullopt};
    if (isBenign(result.error))
        return {};
    return {std::nullopt, result.error};
}

std::optional<QRectF> frameOf(const std::optional<AXValue>& position,
                              const std::optional<AXValue>& size)
{
    const std::optional<QPointF> origin = AX::pointValue(position);
    const std::optional<QSizeF> extent = AX::sizeValue(size);
    if (!origin || !extent)
        return std::nullopt;
    return QRectF(*origin, *extent);
}

std::optional<QString> readSelectedText(const AXElement& element)
{
    const std::optional<AX::AXRange> range =
        AX::rangeValue(readWithTimeout(element, "AXSelectedTextRange"));
    if (!range || range->length < 1 || range->length > kLongestSelection)
        return std::nullopt;
    const std::optional<QString> text = trimmedString(readWithTimeout(element, "AXSelectedText"));
    if (!text)
        return std::nullopt;
    return text::cutGraphemes(*text, kSelectedCharacters);
}

std::optional<QString> readCaretText(const AXElement& element)
{
    const std::optional<AX::AXRange> range =
        AX::rangeValue(readWithTimeout(element, "AXSelectedTextRange"));
    if (!range || range->location < 0)
        return std::nullopt;
    const std::optional<double> total =
        numberValue(readWithTimeout(element, "AXNumberOfCharacters"));
    const qint64 start = std::max<qint64>(range->location - kCaretBefore, 0);
    qint64 length = range->location + range->length - start + kCaretAfter;
    if (total)
        length = std::max<qint64>(std::min(qint64(*total) - start, length), 0);
    if (length == 0)
        return std::nullopt;
    AXElement handle = element;
    handle.setMessagingTimeout(kElementTimeout);
    const platform::AXResult<AXValue> text =
        AX::api().copyParameterized(handle, "AXStringForRange", AX::AXRange{start, length});
    if (!text.ok())
        return std::nullopt;
    const std::optional<QString> trimmed = trimmedString(text.value);
    if (!trimmed)
        return std::nullopt;
    return text::cutGraphemes(*trimmed, kCaretCharacters);
}

bool isSearchField(const QString& role, const std::optional<QString>& subrole,
                   const QStringList& labels)
{
    if (role == u"AXSearchField" || subrole == u"AXSearchField")
        return true;
    return std::any_of(labels.cbegin(), labels.cend(), [](const QString& label) {
        return containsAny(text::rootLower(label), searchWords());
    });
}

bool looksLikeLogin(const QString& text)
{
    return containsAny(text::rootLower(text), loginWords());
}

bool isSecureField(const QString& role, const std::optional<QString>& subrole,
                   Protection protection)
{
    return role == u"AXSecureTextField" || subrole == u"AXSecureTextField" ||
           protection == Protection::protectedContent;
}

} // namespace quillon::ScreenContext
