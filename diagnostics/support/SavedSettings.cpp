/*
 * Reads the listed settings on construction and writes them back on destruction, so the object
 * must be created before the first change and outlive the last.
 */
#include "diagnostics/support/SavedSettings.h"

#include "platform/Defaults.h"

namespace quillon::diagnostics {

SavedSettings::SavedSettings(const QStringList& keys)
{
    for (const QString& key : keys)
        m_values.emplace_back(key, platform::settings()->object(key));
}

SavedSettings::~SavedSettings()
{
    auto settings = platform::settings();
    for (const auto& [key, value] : m_values) {
        if (value.isValid())
            settings->setObject(key, value);
        else
            settings->remove(key);
    }
}

} // namespace quillon::diagnostics
