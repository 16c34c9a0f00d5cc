#pragma once
// The application tables of paste delivery: which applications are chat, AI, agent, terminal,
// IDE, browser and Lark applications, and which web pages are online documents. Each is
// unscrambled once on first use and never changes; the Linux ids of the same kinds of application
// are part of every table beside the entries of the other platform, looked up as Linux names
// applications (platform/ApplicationIds.h).

#include "platform/ApplicationIds.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace quillon {

namespace Clipboard {

using platform::ApplicationIdSet;

struct ChatApp
{
    QString name;
    ApplicationIdSet bundleIDs;
    QStringList hosts;
    int maxFiles = 0;
    double maxVideoMB = 0;
};
struct AIApp
{
    QString name;
    ApplicationIdSet bundleIDs;
    QStringList hosts;
    int maxFiles = 0;
};

// Rows in table order: Slack, Notion, WhatsApp, ... Spark.
const std::vector<ChatApp>& chatApps();
const std::vector<AIApp>& aiApps();
const ApplicationIdSet& agentApps();
const ApplicationIdSet& terminalApps();
// The terminals that paste with Shift+Insert from the primary selection (xterm).
const ApplicationIdSet& primarySelectionTerminals();
const ApplicationIdSet& ideApps();
const ApplicationIdSet& browsers();
const ApplicationIdSet& larkApps();
// Applications that always get the rich payload when the result has screenshots.
const ApplicationIdSet& richApps();
// Entries lower-cased; one ending in "." is a prefix.
const QStringList& codeEditors();
const QString& developerToolsCategory();

// Whether the page (host lower-cased, path as in the address) is in a web document editor.
bool isWebDocument(const QString& host, const QString& path);

} // namespace Clipboard

// A web page installed as an application: Safari's web applications, the "<browser>.app.<key>"
// form of Chromium browsers, and on Linux the Chromium application windows ("crx_<key>",
// "<browser>-<key>-<profile>").
bool isWebAppBundle(const QString& bundleId);

// A web host h matches a listed host e when h equals e or ends with "." followed by e.
bool hostMatches(const QString& host, const QString& listed);

} // namespace quillon
