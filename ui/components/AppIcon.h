#pragma once
// An application's icon by its id, in a square frame. Icons are kept for the life of the process
// by id (the empty id for none), also the generic application icon given to an id the workspace
// does not know, so an application installed later shows the generic icon until the next start.
// Main thread only.

#include <QIcon>
#include <QWidget>

#include <optional>

namespace quillon::ui {

class Fade;

class AppIcon : public QWidget
{
public:
    AppIcon(const std::optional<QString>& bundleID, double size, QWidget* parent = nullptr);

    // Never a null icon.
    static QIcon icon(const std::optional<QString>& bundleID);

    static constexpr double kMutedOpacity = 0.55;
    // Muted, the icon is drawn grey at 0.55; it takes its colours back (and loses them again)
    // over the hover's short fade. An icon never muted is drawn as it is.
    void setMuted(bool muted);
    // 1 in full colour, 0 muted.
    double vividness() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_bundleID;
    Fade* m_vivid = nullptr;
};

} // namespace quillon::ui
