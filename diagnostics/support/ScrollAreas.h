#pragma once
// The scroll area a preview scrolls to the end: of all those in a view (a scroll area's inside
// not searched), the one whose content is tallest.

class QScrollArea;
class QWidget;

namespace quillon::diagnostics {

// None when the view holds no scroll area with content; on equal heights the earlier one.
QScrollArea* tallestScrollArea(QWidget& view);
// Scrolls the tallest scroll area of the view to the end of its content; false when there is
// none.
bool scrollTallestToEnd(QWidget& view);

} // namespace quillon::diagnostics
