#pragma once
// The test's home folder on a small file system of its own (a tmpfs), filled to the last bytes
// at will: a disk that is full, or fills, under the real program.

#include <QString>

namespace quillon::testing {

class SmallHome
{
public:
    explicit SmallHome(QString home);
    ~SmallHome();
    SmallHome(const SmallHome&) = delete;
    SmallHome& operator=(const SmallHome&) = delete;

    // False where the test may not mount a file system.
    bool mount();
    // Takes the room that is left but `leave` bytes; false when it could not.
    bool fill(qint64 leave);
    // Gives the room back.
    void emptyFiller();

private:
    QString m_home;
    bool m_mounted = false;
};

} // namespace quillon::testing
