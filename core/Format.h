#pragma once
// The placeholder formatter for localised texts: "%@", "%d", "%f", "%.1f", "%1$@", "%%".
// Table texts never reach printf. An argument that does not fit its placeholder, or a missing
// argument, leaves the placeholder as written, so a faulty table shows a visible mark instead
// of crashing.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

namespace quillon {

class FormatArg
{
public:
    FormatArg(const QString& text)
        : m_value(text)
    {
    }
    FormatArg(const char* utf8)
        : m_value(QString::fromUtf8(utf8))
    {
    }
    FormatArg(int number)
        : m_value(std::int64_t(number))
    {
    }
    FormatArg(long number)
        : m_value(std::int64_t(number))
    {
    }
    FormatArg(long long number)
        : m_value(std::int64_t(number))
    {
    }
    FormatArg(unsigned number)
        : m_value(std::int64_t(number))
    {
    }
    FormatArg(double number)
        : m_value(number)
    {
    }

    const std::variant<QString, std::int64_t, double>& value() const { return m_value; }

private:
    std::variant<QString, std::int64_t, double> m_value;
};

QString format(const QString& pattern, const std::vector<FormatArg>& args);
inline QString format(const QString& pattern, std::initializer_list<FormatArg> args)
{
    return format(pattern, std::vector<FormatArg>(args));
}

} // namespace quillon
