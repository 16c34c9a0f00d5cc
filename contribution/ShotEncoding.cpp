/*
 * Encodes a screenshot on the pool and passes the copy to one owner: take gives it to the caller,
 * abandon has it deleted. finish and abandon may come in either order; m_abandoned, read and set
 * under m_lock, settles which of them removes the file.
 */
#include "contribution/ShotEncoding.h"

#include "contribution/ContributeEnvironment.h"
#include "core/Executor.h"

namespace quillon::Contribute {

namespace {

Task<std::optional<EncodedShot>> encodeNow(QString path, bool preferHEIC)
{
    co_return encodeScreenshot(path, preferHEIC);
}

Task<std::optional<EncodedShot>> encode(QString path, bool preferHEIC)
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->encodeShot)
        return environment->encodeShot(std::move(path), preferHEIC);
    return encodeNow(std::move(path), preferHEIC);
}

} // namespace

std::shared_ptr<ShotEncoding> ShotEncoding::start(const QString& path, bool preferHEIC)
{
    const std::shared_ptr<ShotEncoding> encoding(new ShotEncoding);
    // The callback's reference keeps the object alive until finish, even when the caller has
    // dropped its own.
    spawn(pool(), encode(path, preferHEIC),
          [encoding](std::optional<EncodedShot> shot) { encoding->finish(std::move(shot)); });
    return encoding;
}

void ShotEncoding::finish(std::optional<EncodedShot> shot)
{
    {
        std::lock_guard guard(m_lock);
        if (m_abandoned) {
            if (shot)
                removeFiles({shot->file});
        } else {
            m_shot = std::move(shot);
        }
    }
    // Settled after the lock is released, since a resumed waiter needs it for take.
    m_done->succeed(true);
}

std::optional<EncodedShot> ShotEncoding::take()
{
    std::lock_guard guard(m_lock);
    // Leaves none behind, so a later abandon cannot delete the file taken.
    return std::exchange(m_shot, std::nullopt);
}

void ShotEncoding::abandon()
{
    std::lock_guard guard(m_lock);
    m_abandoned = true;
    if (m_shot)
        removeFiles({m_shot->file});
    m_shot.reset();
}

} // namespace quillon::Contribute
