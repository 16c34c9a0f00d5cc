#pragma once
// The pointing step's practice column: the three task chips, the practice area with the current
// task's content over it (the instruction, the sample button, the sample text to select), and
// the handlers that report to the model what the user did there. It follows the model in place,
// so the area keeps its pointer, trail and note through every change. Main thread only.

#include "onboarding/OnboardingModel.h"

#include <QWidget>

#include <limits>

class QLabel;
class QPlainTextEdit;

namespace quillon::ui {
class PointerTryArea;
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
    // The sample text of the select and done tasks; none on the others.
    QPlainTextEdit* sampleText() const { return m_sample; }
    // "Double-clicked · practice" and the like, as the area's badge shows it.
    static QString selectionNote(const LearnSeen& seen);

private:
    void rebuildContent();
    void handleSelection(const QString& selected);
    void showNote(const LearnSeen& seen);

    OnboardingModel& m_model;
    std::vector<QLabel*> m_chips;
    ui::PointerTryArea* m_area;
    QPlainTextEdit* m_sample = nullptr;
    std::optional<LearnTask> m_shownTask;
    bool m_shownHint = false;
    double m_lastSelectAt = -std::numeric_limits<double>::infinity();
};

} // namespace quillon::onboarding
