#pragma once
// The language tools this Linux system has: hunspell's dictionaries, CLD2's language
// identification, the installed English word list, and the locale's languages. Linux has no
// name tagger: no names is the neutral answer.

#include "platform/LanguageTools.h"

namespace quillon::platform {

struct LinuxLanguageTools : LanguageTools
{
    LinuxLanguageTools();
};

} // namespace quillon::platform
