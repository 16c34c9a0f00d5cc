#pragma once
// Session files that once held the main thread for minutes when a recording's sheet laid them
// out: one line of a session file becomes one unit of the sheet, and the layout of one long
// line (which it breaks anywhere, at a cost that grows with the square of its length) never
// ended. Made at test time rather than kept as megabytes of fixtures.

#include <QByteArray>

#include <vector>

namespace quillon::testing {

struct HostileSessionText
{
    const char* name;
    QByteArray markdown;
};

inline std::vector<HostileSessionText> hostileSessionTexts()
{
    return {
        {"one line of 100 kB", QByteArray(100'000, 'a') + '\n'},
        {"one action line of 100 kB", "> Clicked " + QByteArray("Save ").repeated(20'000) + '\n'},
        {"2 MB of \"> \"", QByteArray("> ").repeated(1'000'000)},
        {"3 MB of \"\\\"", QByteArray(3'000'000, '\\')},
    };
}

} // namespace quillon::testing
