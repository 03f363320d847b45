#include "kit/widgetreporter.h"

#include <QMessageBox>

namespace tavik {

namespace {

MessageBoxFunction &replacement()
{
    static MessageBoxFunction show;
    return show;
}

QuestionBoxFunction &questionReplacement()
{
    static QuestionBoxFunction ask;
    return ask;
}

} // namespace

void showMessageBox(QWidget *parent, const QString &text)
{
    if (replacement()) {
        replacement()(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("TAVIK"), text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageBoxFunction(MessageBoxFunction show)
{
    replacement() = std::move(show);
}

bool askQuestion(QWidget *parent, const QString &text)
{
    if (questionReplacement())
        return questionReplacement()(parent, text);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("TAVIK"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void setQuestionBoxFunction(QuestionBoxFunction ask)
{
    questionReplacement() = std::move(ask);
}

WidgetReporter::WidgetReporter(QWidget *window)
    : m_window(window)
{
}

void WidgetReporter::message(const QString &text)
{
    showMessageBox(m_window, text);
}

void WidgetReporter::busy(bool on)
{
    if (!m_window)
        return;
    if (on)
        m_window->setCursor(Qt::WaitCursor);
    else
        m_window->unsetCursor();
}

} // namespace tavik
