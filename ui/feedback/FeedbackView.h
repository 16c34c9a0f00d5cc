#pragma once
// The feedback form and, once sent, the sent view: the message, the contact, the attach switch
// with the newest session's date and text, the failure row with the report to copy, and the
// send, retry and cancel buttons. Escape closes in every phase; Ctrl+Return sends.

#include "ui/feedback/FeedbackModel.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QStackedLayout;

namespace quillon::ui {

class InkButton;
class InkTextEditor;
class InkTextField;
class PaletteText;
class SoftButton;

class FeedbackView : public QWidget
{
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 640;

    FeedbackView(std::shared_ptr<FeedbackModel> model, std::function<void()> close,
                 QWidget* parent = nullptr);

    FeedbackModel& model() const { return *m_model; }
    InkTextEditor* messageEditor() const { return m_message; }
    InkTextField* contactField() const { return m_contact; }
    QCheckBox* attachSwitch() const { return m_attach; }
    InkButton* sendButton() const { return m_send; }
    SoftButton* copyButton() const { return m_copy; }
    QWidget* failureRow() const { return m_failure; }
    // The second line of the attach switch.
    static QString attachDetail(const std::optional<support::NewestSession>& latest);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The form and the sent view, in the interface language of now.
    void buildPages();
    // A change of the interface language builds both pages anew.
    void followLanguage();
    QWidget* makeForm();
    QWidget* makeSentView();
    // The attach box with its two lines beside it.
    QWidget* attachRow(QWidget* form);
    void refresh();

    std::shared_ptr<FeedbackModel> m_model;
    std::function<void()> m_close;
    QStackedLayout* m_pages = nullptr;
    QString m_language; // the pages'

    InkTextEditor* m_message = nullptr;
    InkTextField* m_contact = nullptr;
    QCheckBox* m_attach = nullptr;
    QWidget* m_failure = nullptr;
    SoftButton* m_copy = nullptr;
    SoftButton* m_cancel = nullptr;
    InkButton* m_send = nullptr;
    InkButton* m_done = nullptr; // the sent view's close button
    PaletteText* m_sentDetail = nullptr;
};

} // namespace quillon::ui
