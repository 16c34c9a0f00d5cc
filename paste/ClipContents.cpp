/*
 * Builds what one paste can offer from a result's markdown. The text is parsed into groups, the
 * groups are confined to screenshots inside the session folder, and only then are the payload,
 * targets and rich pieces made from them.
 */
#include "paste/ClipContents.h"

#include "paste/EditorKitPayload.h"

#include <QFileInfo>

namespace quillon::Clipboard {

namespace {

bool isInsideFolder(const QString& path, const QString& canonicalFolder)
{
    const QFileInfo file(path);
    // The canonical path resolves links and "..", so a link out of the folder does not count.
    const QString resolved = file.canonicalFilePath();
    // Without the empty-folder test the prefix would be just "/", which fits every absolute path.
    // The added "/" keeps "/s/10/1.jpg" out of the folder "/s/1".
    return !canonicalFolder.isEmpty() && file.isFile() && !resolved.isEmpty() &&
           resolved.startsWith(canonicalFolder + u'/');
}

} // namespace

std::vector<Group> confinedToSession(std::vector<Group> groups, const QString& sessionFolder)
{
    const QString folder = QFileInfo(sessionFolder).canonicalFilePath();
    for (Group& group : groups) {
        for (Line& line : group) {
            // Only the reference goes; the line and its text stay. A kept path becomes the
            // canonical one that was checked.
            if (line.image && !isInsideFolder(*line.image, folder))
                line.image.reset();
            else if (line.image)
                line.image = QFileInfo(*line.image).canonicalFilePath();
        }
    }
    return groups;
}

Contents contents(const QString& markdown, const QString& sessionFolder)
{
    const QString text = markdown.trimmed();
    const std::vector<Group> groups = confinedToSession(lines(text), sessionFolder);
    const bool anyImage = std::any_of(groups.begin(), groups.end(), [](const Group& group) {
        return std::any_of(group.begin(), group.end(),
                           [](const Line& line) { return line.image.has_value(); });
    });
    // Without a screenshot the other members stay empty, so no target is offered.
    if (!anyImage)
        return Contents{.agentText = text};
    return Contents{.agentText = text,
                    .lark = editorKitPayload(groups, sessionFolder),
                    .targets = steps(groups, sessionFolder),
                    .rich = rich(groups)};
}

} // namespace quillon::Clipboard
