#pragma once
// What the looks suite checks on a rendered window, as a user would see it: each text stands out
// from what is behind it (4.5:1, 3:1 for large text), each chart mark from its surroundings
// (3:1), no text runs past its box or is cut short with an ellipsis, and a failing run keeps
// its images with the faults marked.

#include "tests/ui/looks/PaintRecorder.h"
#include "ui/looks/Palette.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <set>
#include <vector>

class QWidget;

namespace quillon::test {

inline constexpr double kBodyTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3;
inline constexpr double kGraphicContrast = 3;

struct LookRender
{
    QImage image;
    std::vector<PaintedText> texts;
    std::vector<PaintedMark> marks;
};

struct Finding
{
    QString what;
    QRect where;
};

// The widget's class as the code names it, namespaces included.
QString typeName(const QWidget& widget);
// Lays the shown window out, lets its first frames settle and renders it twice: into an image
// and onto the recorder.
LookRender renderLook(QWidget& window);
// Texts too faint for their background, cut by their box, or shortened though the table's text
// is whole. Disabled controls' texts are exempt from the contrast.
std::vector<Finding> textFindings(const QWidget& window, const LookRender& render,
                                  const std::set<QString>& tableTexts);
// Chart marks and usable switches too faint for the card around them.
std::vector<Finding> graphicFindings(const QWidget& window, const QImage& image);
// Gives the window the ground of a settings card in the appearance, for a control put on it.
void paintAsCard(QWidget& window, ui::Appearance appearance);
// Fails the running test once per finding, with where it is, and keeps the image and a copy with
// each finding framed in a folder named for the case under the working folder.
void failWithFindings(const QString& caseName, const LookRender& render,
                      const std::vector<Finding>& findings);

} // namespace quillon::test
