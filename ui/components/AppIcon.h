#pragma once
// An application's icon by its id, in a square frame. Icons are kept for the life of the process
// by id (the empty id for none), also the generic application icon given to an id the workspace
// does not know, so an application installed later shows the generic icon until the next start.
// Main thread only.

#include <QIcon>
#include <QWidget>

#include <optional>

namespace quillon::ui {

class AppIcon : public QWidget
{
public:
    AppIcon(const std::optional<QString>& bundleID, double size, QWidget* parent = nullptr);

    // Never a null icon.
    static QIcon icon(const std::optional<QString>& bundleID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_bundleID;
};

} // namespace quillon::ui
