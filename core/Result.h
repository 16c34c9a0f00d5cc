#pragma once
// Result<T> and Status: what a reader of outside data (a file, a reply, a stored record) returns,
// a value or an Error with a kind for code and a message for people. Exceptions stay for
// programming errors and for task cancellation.
//
//     Result<Settings> read(const QString& path);
//     auto settings = read(path);
//     if (!settings)
//         return settings.error();          // passes the Error on
//     use(*settings);
//
// A subsystem whose callers need more than a kind and a message (a reply's status and body, the
// import's failure cases, which of two failures ended a download) names its own error type:
//
//     template<typename T> using Read = Result<T, Failure>;

#include <QString>

#include <concepts>
#include <utility>
#include <variant>

namespace quillon {

enum class ErrorKind {
    NotFound,    // the file, key or record is not there
    Unreadable,  // it is there but could not be read (permissions, I/O)
    Malformed,   // it was read but is not in the expected form
    Unsupported, // a well-formed input this program does not handle (a newer version, a kind)
    Refused,     // a peer or the system said no
    TimedOut,    // no answer within the limit
    TooLarge,    // larger than the reader's limit for its kind
    Unwritable,  // it could not be written (permissions, space, I/O)
    Cancelled,   // the caller stopped the work before it ended
};

struct Error
{
    ErrorKind kind = ErrorKind::Malformed;
    QString message;
};

template<typename T, typename E = Error> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Result(E error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // The value, or `fallback` when there is none.
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    const E& error() const { return std::get<1>(m_state); }
    // Whether it holds an error of this kind.
    bool failedWith(ErrorKind kind) const requires std::same_as<E, Error>
    {
        return !ok() && error().kind == kind;
    }

private:
    std::variant<T, E> m_state;
};

// Success, or an Error, for operations without a value. Unlike Result it may be dropped: many
// writes are best effort (a diagnostic file, a cache) and go on whether they landed or not.
class Status
{
public:
    Status() = default;
    Status(Error error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }

private:
    Error m_error;
    bool m_failed = false;
};

} // namespace quillon
