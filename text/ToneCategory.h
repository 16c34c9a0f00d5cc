#pragma once
// The kind of application a transcript goes to, which decides its tone: decided from the target
// application's id and, for browsers, web applications and Lark, the focused web page.

#include "platform/Workspace.h"
#include "text/Tone.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <array>
#include <optional>
#include <vector>

namespace quillon {

class ToneCategory
{
public:
    enum Value { personal, work, email, agent, other };
    static constexpr std::array<Value, 5> kAllCases{personal, work, email, agent, other};

    constexpr ToneCategory(Value value)
        : m_value(value)
    {
    }
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const ToneCategory&) const = default;

    QString rawValue() const;
    static std::optional<ToneCategory> fromRawValue(const QString& raw);

    // The tones the style page offers, in order, and the one used by default.
    std::vector<Tone::Value> allowedTones() const;
    Tone::Value defaultTone() const;

    // The category's example sentence shaped by the tone, as a real transcript would be.
    static QString examples(Tone::Value tone, ToneCategory category);

    // ---- the decision ----
    // The category of the application that will receive the text when a recording stops; none
    // when it is this program or nothing is in front. Makes blocking accessibility reads.
    static std::optional<ToneCategory>
    forFocusedTarget(const std::optional<platform::RunningApplication>& front);
    static ToneCategory forTarget(const QString& bundleId, const std::optional<QUrl>& webAddress);
    static std::optional<ToneCategory> forChatApp(const QString& name);

    // ---- what the style page lists ----
    struct ListedApp
    {
        QString bundleId;
        QString displayName;
        bool operator==(const ListedApp&) const = default;
    };
    // Each group is one application under one or more ids.
    static std::vector<QStringList> appGroups(ToneCategory category);
    // The chat table row's ids, sorted; none for an unknown name.
    static QStringList chatAppBundleIDs(const QString& name);
    // At most one installed application per group and four in all, in group order.
    static std::vector<ListedApp> forApp(ToneCategory category);
    // Example names shown when none of the category's applications is installed.
    static QStringList workChatApps(ToneCategory category);
    // The application's name in the interface language where its bundle has one.
    static QString displayName(const QString& location);
    // The localisation the single preference `language` picks, when it has that language.
    static std::optional<QString> matchingLocalization(const QStringList& localizations,
                                                       const QString& language);
    // "CFBundleDisplayName", else "CFBundleName", trimmed; none when absent, not text or empty.
    static std::optional<QString> bundleName(const std::optional<QVariantMap>& table);

private:
    Value m_value;
};

struct ToneTarget
{
    // The id of the Claude desktop application, which the tone check classifies.
    static const QString& claudeDesktop();
};

} // namespace quillon
