/*
 * Answers the motion question from a flag that a pool task fills in once, and passes everything
 * about the colour scheme on to PortalColourScheme.
 */
#include "platform/linux/GSettingsAppearance.h"

#include "core/Executor.h"
#include "platform/linux/GSettingsRead.h"

namespace quillon::platform {

GSettingsAppearance::GSettingsAppearance()
{
    // Captures the shared flag instead of `this`, so the task may finish after the instance is
    // gone. A missing answer equals no string and stores false.
    pool().post([reduced = m_reduced] {
        reduced->store(readGSetting(QStringLiteral("org.gnome.desktop.interface"),
                                    QStringLiteral("enable-animations")) == QStringLiteral("false"));
    });
}

bool GSettingsAppearance::reduceMotion() const
{
    return m_reduced->load();
}

std::optional<ColourScheme> GSettingsAppearance::preferredColourScheme() const
{
    return m_colourScheme.preferred();
}

int GSettingsAppearance::addObserver(Observer observer)
{
    return m_colourScheme.addObserver(std::move(observer));
}

void GSettingsAppearance::removeObserver(int token)
{
    m_colourScheme.removeObserver(token);
}

} // namespace quillon::platform
