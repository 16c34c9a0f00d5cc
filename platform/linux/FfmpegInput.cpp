/*
 * Opens a regular file of limited size and lets libavformat read it through the descriptor's name,
 * with a callback that aborts blocking work after the deadline. m_context is set as the
 * constructor's last step, so a failure before it leaves the object testing false.
 */
#include "platform/linux/FfmpegInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace quillon::platform {

namespace {

int pastDeadline(void* opaque)
{
    const auto* deadline = static_cast<const std::chrono::steady_clock::time_point*>(opaque);
    return std::chrono::steady_clock::now() > *deadline ? 1 : 0;
}

} // namespace

FfmpegInput::FfmpegInput(const QString& path, std::chrono::steady_clock::duration limit)
    : m_deadline(std::chrono::steady_clock::now() + limit)
{
    Result<FileDescriptor> opened = openRegularFile(path, kMediaLimitBytes);
    if (!opened)
        return;
    m_file = std::move(*opened);
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return;
    // Set before the opening, so that opening and probing are bound by the deadline too.
    context->interrupt_callback = {pastDeadline, &m_deadline};
    // "file:" so that nothing in the name is taken for another protocol.
    const QByteArray file = QStringLiteral("file:").append(m_file.procPath()).toUtf8();
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&context, file.constData(), nullptr, nullptr) < 0)
        return;
    if (avformat_find_stream_info(context, nullptr) < 0) {
        avformat_close_input(&context);
        return;
    }
    m_context = context;
}

FfmpegInput::~FfmpegInput()
{
    // Runs before the members are destroyed, so m_file is still open while the context closes.
    if (m_context)
        avformat_close_input(&m_context);
}

} // namespace quillon::platform
