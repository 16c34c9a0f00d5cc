#pragma once
// Settings a diagnostic command changes on the user's own store, put back as they were when it
// ends: each value of whatever kind again, or the key removed where it was absent.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace quillon::diagnostics {

class SavedSettings
{
public:
    explicit SavedSettings(const QStringList& keys);
    ~SavedSettings();
    SavedSettings(const SavedSettings&) = delete;
    SavedSettings& operator=(const SavedSettings&) = delete;

private:
    std::vector<std::pair<QString, QVariant>> m_values;
};

} // namespace quillon::diagnostics
