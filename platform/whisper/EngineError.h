#pragma once
// The engine composes its texts as std::string (it names tensors, shapes and files that way);
// this makes the core Error of such a text.

#include "core/Result.h"

#include <string>

namespace quillon::whisper {

inline Error engineError(ErrorKind kind, const std::string& message)
{
    return Error{kind, QString::fromStdString(message)};
}

} // namespace quillon::whisper
