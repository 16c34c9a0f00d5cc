#pragma once
// One-way migrations from the product's earlier name: its support folder is taken over when
// ours does not exist yet, and its settings are copied once.

#include <QString>

namespace quillon {

namespace platform {
class Defaults;
}

// Moves the support folder "Vantrel" to "Quillon" when only the former exists.
void migrateLegacySupportFolder();

// The support folder, created (mode 0700: it holds the user's own records) when missing. Every
// writer into it makes it through here, so a first write never shuts out the migration above:
// that runs first.
QString makeSupportFolder();

// Copies the earlier product's settings (the domain "com.vantrel.app", or `legacyDomain` when
// given) into the application's settings, at most once per installation. Keys the application
// already has, system keys ("NS…", "Apple…"), keys of one machine's state and address keys
// (which could send the token elsewhere) are not copied.
void migrateLegacyDefaults(const platform::Defaults* legacyDomain = nullptr);

} // namespace quillon
