#pragma once
// Screenshot thumbnails, decoded off the main thread straight to the size a view needs (never the
// full picture) and kept by file path and pixel size. The cache is emptied wholesale when it
// holds more than 400 entries. Its state is touched only on its own serial queue.

#include "core/Executor.h"
#include "core/Task.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace quillon::ui {

class ThumbCache
{
public:
    static constexpr int kMaximumEntries = 400;
    // Pixels asked for per point of the view's larger side.
    static constexpr double kPixelsPerPoint = 2.5;

    // The cache in place (the application's services own one, or a test's scope).
    static ThumbCache& shared();
    ThumbCache();

    // "path#pixels".
    static QString key(const QString& path, int pixels);
    static int pixelSize(double width, double height);

    // The thumbnail at most `pixels` on its larger side, the file's orientation applied; none
    // when the file cannot be read as an image (then nothing is kept). Resumes on the cache's
    // queue.
    Task<std::optional<QImage>> thumbnail(QString path, int pixels);
    // Entries held now; the cache's queue only.
    std::size_t size() const { return std::size_t(m_cache.size()); }

private:
    SerialQueue m_queue{"quillon.thumbnails"};
    // Touched only on m_queue.
    QHash<QString, QImage> m_cache;
};

// A screenshot in a fixed frame on a rounded placeholder: fitted whole, or filling the frame and
// cropped. The picture loads when the view shows and again when its file changes; the old one
// stays until the new one is there.
class ShotThumb : public QWidget
{
public:
    enum class Mode { fit, fill };
    ShotThumb(const QString& file, QSize frame, Mode mode, QWidget* parent = nullptr);

    void setFile(const QString& file);
    const std::optional<QImage>& image() const { return m_image; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    QString m_file;
    Mode m_mode;
    std::optional<QImage> m_image;
    // Only the latest load's answer is applied.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};

} // namespace quillon::ui
