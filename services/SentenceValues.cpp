#include "services/SentenceValues.h"

#include "core/Text.h"

#include <vector>

namespace quillon {

QString L(const QString& key, std::initializer_list<FormatArg> args, Values values)
{
    if (values == Values::asGiven)
        return L(key, args);
    std::vector<FormatArg> marked(args);
    for (FormatArg& arg : marked)
        if (const auto* text = std::get_if<QString>(&arg.value()))
            arg = text::isolated(*text);
    return format(L(key), marked);
}

QStringList isolatedEach(const QStringList& texts)
{
    QStringList marked;
    marked.reserve(texts.size());
    for (const QString& text : texts)
        marked.append(text::isolated(text));
    return marked;
}

} // namespace quillon
