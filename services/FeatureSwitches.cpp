/*
 * Reads feature switches from the stored settings; a feature is on unless a boolean false is
 * stored, so a missing value or the text "false" leaves it on.
 */
#include "services/FeatureSwitches.h"

#include "platform/Defaults.h"

namespace quillon {

namespace {

bool switchOn(const QString& key)
{
    const QVariant stored = platform::settings()->object(key);
    return stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

} // namespace

bool featureAccountEnabled()
{
    return switchOn(QStringLiteral("featureAccount"));
}

bool featureContributeEnabled()
{
    return switchOn(QStringLiteral("featureContribute"));
}

} // namespace quillon
