#pragma once
// A screenshot's copy made on the pool, out of the upload's way: the upload looks at the busy
// test while the encoder works and gives way to a dictation at once instead of after the encode.
// A copy given up is removed as soon as the encoder is done with it.

#include "contribution/UploadParts.h"
#include "core/SharedResult.h"

#include <memory>
#include <mutex>
#include <optional>

namespace quillon::Contribute {

class ShotEncoding
{
public:
    // Starts the copy of the screenshot at `path` on the pool.
    static std::shared_ptr<ShotEncoding> start(const QString& path, bool preferHEIC);

    // Settles (true) once the encoder is done. The wait holds the result itself: a waiter that
    // gave up (a deadline won) is still resumed once the encoder settles it, and by then this
    // encoding may be gone.
    Task<bool> finished() { return waitHolding(m_done); }
    // The copy; none when the screenshot cannot be copied (it goes as it is). Once finished.
    std::optional<EncodedShot> take();
    // No one takes the copy: it is removed now, or once the encoder is done.
    void abandon();

private:
    ShotEncoding() = default;
    static Task<bool> waitHolding(std::shared_ptr<SharedResult<bool>> done)
    {
        co_return co_await done->wait();
    }
    void finish(std::optional<EncodedShot> shot);

    std::mutex m_lock;
    bool m_abandoned = false;          // guarded by m_lock
    std::optional<EncodedShot> m_shot; // guarded by m_lock
    std::shared_ptr<SharedResult<bool>> m_done = std::make_shared<SharedResult<bool>>();
};

// Abandons the encoding on every way out of a scope unless its copy was taken.
class AbandonUnlessTaken
{
public:
    explicit AbandonUnlessTaken(std::shared_ptr<ShotEncoding> encoding)
        : m_encoding(std::move(encoding))
    {
    }
    ~AbandonUnlessTaken()
    {
        if (m_encoding)
            m_encoding->abandon();
    }
    AbandonUnlessTaken(const AbandonUnlessTaken&) = delete;
    AbandonUnlessTaken& operator=(const AbandonUnlessTaken&) = delete;

    Task<bool> finished() { return m_encoding->finished(); }
    std::optional<EncodedShot> take()
    {
        const std::shared_ptr<ShotEncoding> encoding = std::move(m_encoding);
        return encoding->take();
    }

private:
    std::shared_ptr<ShotEncoding> m_encoding;
};

} // namespace quillon::Contribute
