#pragma once
// The pointing step's practice column: the three task chips, the practice area with the current
// task's content over it (the pointer or the done badge, the instruction, the sample button, the
// sample text to select, the hint that the button need not be held), and the handlers that report
// to the model what the user did there. It follows the model in place, so the area keeps its
// pointer, trail and note through every change. Main thread only.

#include "onboarding/OnboardingModel.h"
#include "onboarding/TaskChip.h"
#include "ui/looks/Palette.h"

#include <QWidget>

#include <limits>

class QLabel;
class QTextEdit;
class QSlider;

namespace quillon::ui {
class IconView;
class PointerTryArea;
class Reveal;
}

namespace quillon::onboarding {

class LearnPointVisual : public QWidget
{
public:
    static constexpr int kAreaHeight = 172;
    static constexpr int kNoteLength = 10; // characters of a selection the note shows

    explicit LearnPointVisual(OnboardingModel& model, QWidget* parent = nullptr);

    void refresh();
    ui::PointerTryArea* area() const { return m_area; }
    // The pointing sensitivity, 0 to 1 in its steps; every value it takes is stored at once.
    QSlider* sensitivitySlider() const { return m_sensitivity; }
    // "Sensitivity · " and what the value means, on one line.
    QLabel* sensitivityCaption() const { return m_caption; }
    static constexpr int kSensitivitySteps = 1000;
    // The sample text of the select and done tasks; none on the others.
    QTextEdit* sampleText() const { return m_sample; }
    // How the task's content came in: fading in over a quarter of a second when the task changed,
    // at once when the page was built or only the pressed hint came or went.
    ui::Reveal* contentReveal() const { return m_contentReveal; }
    // The task chips: point, click, select.
    const std::vector<TaskChip*>& chips() const { return m_chips; }
    // "Double-clicked · practice" and the like, as the area's badge shows it.
    static QString selectionNote(const LearnSeen& seen);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TaskChip::State chipState(std::size_t chip) const;
    // The chips' common size: the largest down to their floor that keeps them on one row.
    void fitChips();
    void rebuildContent();
    QWidget* buildPressedHint();
    // The pressed hint and what it stands in for cross-fade; the pointer takes the accent.
    void showPressedHint();
    // The point task's pointer: the accent while the pressed hint shows.
    ui::DynamicColor pointerColour() const;
    void handleSelection(const QString& selected);
    void showNote(const LearnSeen& seen);
    QWidget* buildSensitivityRow();
    void showSensitivity(double sensitivity);

    OnboardingModel& m_model;
    std::vector<TaskChip*> m_chips;
    ui::PointerTryArea* m_area;
    QSlider* m_sensitivity = nullptr;
    QLabel* m_caption = nullptr;
    QTextEdit* m_sample = nullptr;
    ui::Reveal* m_contentReveal = nullptr;
    ui::Reveal* m_hintReveal = nullptr; // owned by the pressed hint
    ui::Reveal* m_givingWay = nullptr;  // owned by what the hint stands in for, if anything
    ui::IconView* m_pointer = nullptr;  // on the point task only
    std::optional<LearnTask> m_shownTask;
    bool m_shownHint = false;
    double m_lastSelectAt = -std::numeric_limits<double>::infinity();
};

} // namespace quillon::onboarding
