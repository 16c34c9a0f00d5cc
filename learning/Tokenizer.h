#pragma once

#include "learning/CorrectionTypes.h"

#include <QString>
#include <QStringView>

namespace quillon::CorrectionRules {

// Cuts a text into word, han and punct tokens; white space belongs to no token.
Tokens tokenize(const QString& text);

// The text without its White_Space scalars.
QString stripWhitespaceScalars(QStringView text);

} // namespace quillon::CorrectionRules
