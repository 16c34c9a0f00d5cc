#pragma once
// The language tools this Linux system has: hunspell's dictionaries, CLD2's language
// identification, the installed English word list, a list-based tagger of personal names, and
// the locale's languages.

#include "platform/LanguageTools.h"

namespace quillon::platform {

struct LinuxLanguageTools : LanguageTools
{
    LinuxLanguageTools();
};

} // namespace quillon::platform
