#pragma once
// The values every part of the vocabulary import shares: the known source applications, where the
// import looks, what a reader returns, what the preview lists, and the readers' failures.

#include "core/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quillon::VocabImport {

// The known source applications, in the order installed sources are listed.
enum class App { wisprFlow, typeless, superwhisper, voiceInk, aquaVoice, willowVoice, voiceCursor };

const QList<App>& allApps();
QString rawValue(App app);
// Exact, case-sensitive match of a raw value ("wisprFlow", ...).
std::optional<App> appFromRawValue(const QString& raw);
QString name(App app);
// Bundle identifiers in lookup order; they double as preference-domain names.
QStringList bundleIdentifiers(App app);
// The application's folder under "Library/Application Support".
QString supportFolder(App app);
// Whether the guided import can read the application's dictionary page from its window.
bool hasReadablePage(App app);

// Where the import looks: `home` stands for the user's home folder; `isReal` is false for a
// fixture folder, which changes how preference domains and installed applications are found.
struct Env
{
    QString home;
    bool isReal = false;

    // "Library/Application Support/<relative>" inside home.
    QString applicationSupport(const QString& relative = {}) const;
};

// One item read from a source: a term, and for a replacement pair the text it replaces.
struct Entry
{
    QString term;
    std::optional<QString> original;
    bool operator==(const Entry&) const = default;
};

// What a reader returns: entries in source order and the number of text snippets (counted, never
// imported).
struct Scan
{
    QList<Entry> entries;
    int snippets = 0;

    void add(const QString& term, const std::optional<QString>& original = std::nullopt)
    {
        entries.append(Entry{term, original});
    }
    void append(const Scan& other)
    {
        entries.append(other.entries);
        snippets += other.snippets;
    }
    bool operator==(const Scan&) const = default;
};

// One row of the preview; `id` is its position in the prepared list.
struct Candidate
{
    int id = 0;
    QString term;
    std::optional<QString> original;
    bool suggested = false;
    bool operator==(const Candidate&) const = default;
};

struct Prepared
{
    QList<Candidate> candidates;
    int already = 0;  // left out: the vocabulary has them
    int tooLong = 0;  // left out: longer than the term limit
    int snippets = 0; // the scan's snippets, all left out
    int more = 0;     // left out beyond the preview's limit
    int total = 0;    // the scan's entries plus its snippets
};

// The error of every reader.
class Failure
{
public:
    enum class Kind { unreadable, notFound, cloudOnly, noAccess, tooBig, needsAccess };

    static Failure unreadable(QString text) { return Failure(Kind::unreadable, std::move(text)); }
    static Failure notFound() { return Failure(Kind::notFound); }
    static Failure cloudOnly() { return Failure(Kind::cloudOnly); }
    static Failure noAccess() { return Failure(Kind::noAccess); }
    static Failure tooBig() { return Failure(Kind::tooBig); }
    // The source's data lies in a protected place; the user must first grant access.
    static Failure needsAccess() { return Failure(Kind::needsAccess); }
    // The Failure a reader's Error stands for: TooLarge is tooBig, Refused noAccess, NotFound
    // notFound; any other is unreadable with the error's message.
    static Failure of(const Error& error);

    Kind kind() const { return m_kind; }
    // Why an unreadable source cannot be read; empty for the other kinds.
    const QString& text() const { return m_text; }
    // The case name, and for unreadable its text in parentheses and quotes.
    QString description() const;
    bool operator==(const Failure& other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text;
    }

private:
    explicit Failure(Kind kind, QString text = {})
        : m_kind(kind)
        , m_text(std::move(text))
    {
    }
    Kind m_kind;
    QString m_text;
};

// What a source reader returns.
template<typename T> using Read = Result<T, Failure>;

// A file reader's Result as the source readers' Read: its Error as the Failure it stands for.
template<typename T> Read<T> asRead(Result<T> read)
{
    if (!read)
        return Failure::of(read.error());
    return std::move(*read);
}

// The import's limits.
inline constexpr qint64 kMaxFileBytes = 2'097'152;
inline constexpr int kMaxTermLength = 60;
inline constexpr int kMaxCandidates = 1000;
inline constexpr int kMaxManualTerms = 300;

} // namespace quillon::VocabImport
