#pragma once
// The update banner and the update check button in every phase of the updater, one row each,
// for the main-window preview: each row has an updater of its own over the scripted engine.

#include "support/Updater.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace quillon::ui {

class UpdateGallery : public QWidget
{
public:
    explicit UpdateGallery(QWidget* parent = nullptr);
    ~UpdateGallery() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::unique_ptr<support::Updater>> m_updaters;
};

} // namespace quillon::ui
