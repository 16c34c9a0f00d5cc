#pragma once
// The application tables of paste delivery: which applications are chat, AI, agent, terminal,
// IDE, browser and Lark applications, and which web pages are online documents. Each is
// unscrambled once on first use and never changes; the Linux ids of the same kinds of application
// are part of every table beside the entries of the other platform.

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace quillon {

class Clipboard
{
public:
    struct ChatApp
    {
        QString name;
        QSet<QString> bundleIDs;
        QStringList hosts;
    };
    struct AIApp
    {
        QString name;
        QSet<QString> bundleIDs;
        QStringList hosts;
    };

    // Rows in table order: Slack, Notion, WhatsApp, ... Spark.
    static const std::vector<ChatApp>& chatApps();
    static const std::vector<AIApp>& aiApps();
    static const QSet<QString>& agentApps();
    static const QSet<QString>& terminalApps();
    static const QSet<QString>& ideApps();
    static const QSet<QString>& browsers();
    static const QSet<QString>& larkApps();

    // Whether the page (host lower-cased, path as in the address) is in a web document editor.
    static bool isWebDocument(const QString& host, const QString& path);
};

// A web page installed as an application: Safari's web applications, the "<browser>.app.<key>"
// form of Chromium browsers, and on Linux the Chromium application windows ("crx_<key>",
// "<browser>-<key>-<profile>").
bool isWebAppBundle(const QString& bundleId);

// A web host h matches a listed host e when h equals e or ends with "." followed by e.
bool hostMatches(const QString& host, const QString& listed);

} // namespace quillon
