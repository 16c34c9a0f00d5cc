#pragma once
// The web-paste check's shared pieces: how a case's value prints, the recorder of outcomes, the
// fixtures (two results, their targets and rich content) and the hosts named by kind.

#include "diagnostics/paste/WebPasteCheck.h"
#include "paste/ClipText.h"

#include <QMap>
#include <QStringList>

namespace quillon::diagnostics::webpaste {

// Values in their standard printed form: strings bare, Booleans true or false, integers in
// decimal, optionals as Optional(value) or nil; inside lists strings are double-quoted.
QString shown(const QString& value);
QString shown(bool value);
QString shown(qint64 value);
inline QString shown(int value)
{
    return shown(qint64(value));
}
QString shown(const std::optional<bool>& value);
QString shown(const std::optional<QString>& value);
QString element(const QString& value);
QString element(bool value);
QString element(qint64 value);
inline QString element(int value)
{
    return element(qint64(value));
}
QString element(const std::optional<bool>& value);
QString element(const QStringList& value);
template<typename T> QString shown(const std::vector<T>& values)
{
    QStringList parts;
    for (const T& value : values)
        parts << element(value);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}
inline QString shown(const QStringList& values)
{
    return element(values);
}

class Cases
{
public:
    template<typename T> void expect(const QString& label, const T& actual, const T& expected)
    {
        m_outcomes.push_back({label, shown(actual), actual == expected});
    }
    void expect(const QString& label, const char* actual, const char* expected) = delete;
    // One failing line without a value (a missing target ends the run).
    void fail(const QString& label) { m_outcomes.push_back({label, std::nullopt, false}); }
    std::vector<WebPasteOutcome> take() { return std::move(m_outcomes); }

private:
    std::vector<WebPasteOutcome> m_outcomes;
};

// Hosts by kind: U an unrecognised public site, G a code-hosting site, C and K the chat
// assistant's and the team chat's web hosts, L a public site nothing knows, N a document
// application's two-label domain, E and Y two further public domains.
struct Hosts
{
    QString U = QStringLiteral("velmora.com");
    QString G = QStringLiteral("github.com");
    QString C;
    QString K;
    QString L = QStringLiteral("lumenpost.net");
    QString N = QStringLiteral("coda.io");
    QString E = QStringLiteral("brightfield.com");
    QString Y = QStringLiteral("quartzline.org");
};

struct Fixtures
{
    QString folder;
    QString resultA;
    QString resultB;
    QString spoken;
    std::vector<PasteTarget> targets;
    Clipboard::Rich rich;
    Hosts hosts;
    const PasteTarget* named(const QString& name) const;
};
Fixtures makeFixtures();

// The target choice in a pure form; k is the image knowledge of a web site (true, false or
// unknown), from the memory when one is given.
QString pickTarget(const QString& bundleId, const std::optional<QString>& focusKey, bool singleLine,
                   const std::optional<QMap<QString, bool>>& memory,
                   const std::vector<PasteTarget>& targets);
// The same walk with the knowledge given directly (the paste-domain lists' preference).
QString pickTargetKnowing(const QString& bundleId, const std::optional<QString>& focusKey,
                          std::optional<bool> knowledge, const std::vector<PasteTarget>& targets);

// L("clip.imageRef") for n, and whether a text holds any of the references 1 to 3.
QString pictureReference(int n);
bool hasPictureReference(const QString& text);
// The steps after the first, each an image step's file name ("not an image" otherwise).
QStringList laterImageNames(const PasteTarget& target);
// The first two characters of each line beginning with "> " or "▸ ".
QStringList actionLineStarts(const QString& text);

// Groups 1 to 7, and groups 8 to 18 (false: a missing web version ended the run).
void runChoiceCases(Cases& cases, const Fixtures& fixtures);
bool runStoreAndSequenceCases(Cases& cases, const Fixtures& fixtures);

} // namespace quillon::diagnostics::webpaste
