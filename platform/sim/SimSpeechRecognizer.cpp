/*
 * Ignores the audio itself: a missing file is reported before the scripted error, and that error
 * wins over scripted text.
 */
#include "platform/sim/SimSpeechRecognizer.h"

#include <QFileInfo>

namespace quillon::platform::sim {

Result<QString> SimSpeechRecognizer::recognise(const QString& recording) const
{
    if (!QFileInfo(recording).isFile())
        return Error{ErrorKind::NotFound, QStringLiteral("no recording at ") + recording};
    if (m_script.error)
        return Error{ErrorKind::Refused, *m_script.error};
    return m_script.text.value_or(QString());
}

} // namespace quillon::platform::sim
