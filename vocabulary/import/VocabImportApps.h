#pragma once
// Which known source applications are installed, and their preference domains: on the user's
// real home through the desktop, on a fixture home from the folders and files laid out in it.

#include "vocabulary/import/VocabImportTypes.h"

#include <QVariantMap>

namespace quillon::VocabImport {

// VoiceInk's application id, which also names its preference domain and its folder.
inline const QString kVoiceInkIdentifier = QStringLiteral("com.prakashjoshipax.VoiceInk");

// Where the application is installed: the first registered copy that exists and is not in the
// Trash.
std::optional<QString> applicationURL(App app);
bool isInstalled(App app, const Env& env);
// Every installed application, in the fixed order.
QList<App> installedApps(const Env& env);

// One application's preference domain: on a fixture home the file
// "Library/Preferences/<domain>.plist", read as a dictionary.
std::optional<QVariantMap> preferences(const Env& env, const QString& domain);

} // namespace quillon::VocabImport
