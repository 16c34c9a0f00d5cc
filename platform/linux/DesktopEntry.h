#pragma once
// The keys of a desktop entry file's "[Desktop Entry]" group, as the XDG desktop entry format
// writes them ("Name=Terminal", "Name[de]=Terminal", "Hidden=true").

#include "core/Result.h"

#include <QMap>
#include <QString>

#include <optional>

namespace quillon::platform {

struct DesktopEntry
{
    QMap<QString, QString> keys; // values with their escapes (\s, \n, \t, \r, \\) resolved

    // Fails as the file read does (core/Files.h), or Malformed without a "[Desktop Entry]" group.
    static Result<DesktopEntry> read(const QString& path);
    static Result<DesktopEntry> parse(const QString& text);

    std::optional<QString> value(const QString& key) const;
    // A deleted entry ("Hidden=true") hides the same id in folders of lower precedence.
    bool isHidden() const;
    // The localisations of "Name[xx]" keys, their encodings dropped ("de", "zh_CN", "sr@latin").
    QMap<QString, QString> localizedNames() const;
};

// One argument of an "Exec" key: as it is when it has none of the reserved characters, else in
// double quotes, with `"`, `` ` ``, `$` and `\` escaped by a backslash and every backslash then
// doubled by the file's own escaping; a literal percent sign doubled (a single one starts a field
// code).
QString quotedExecArgument(const QString& argument);

} // namespace quillon::platform
