#pragma once

#include "common/reporter.h"
#include "image/progressmeter.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;

namespace tavik {

// "Sending...": the small window an upload shows while it runs. Fixed, without a close box or
// any other window button, centred, and it cannot be moved. Besides its bar it shows the bytes
// sent of the total and the rate, so a long upload at 9600 baud is no mystery.
class Form3 final : public QWidget {
    Q_OBJECT
public:
    explicit Form3(QWidget *parent = nullptr);

    QProgressBar *ProgressBar1 = nullptr;
    QLabel *readout = nullptr;

    void setMaximum(int maximum);
    // The bar's value, and the readout (redrawn a few times a second, and at the last byte).
    void setProgress(int value, qint64 sent, qint64 total);

protected:
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void centre();

    ProgressMeter m_meter{std::chrono::milliseconds(200)}; // five redraws a second at most
    bool m_centring = false;
};

// How an upload started from the main window reports: messages and the hourglass through the
// main window's reporter, the bar in a "Sending..." window that lives from the exchange's
// sendingShown to its sendingClosed.
class UploadReporter final : public Reporter {
public:
    // registerWindow is told of the window when it opens and when it closes (with nullptr), so
    // the main window can close it when the program ends.
    UploadReporter(Reporter &main, std::function<void(QWidget *)> registerWindow);
    ~UploadReporter() override;

    void message(const QString &text) override { m_main.message(text); }
    void busy(bool on) override { m_main.busy(on); }
    void sendingShown() override;
    void sendingMaximum(int maximum) override;
    void sendingProgress(int value, qint64 sent, qint64 total) override;
    void sendingClosed() override;

    Form3 *window() const { return m_window; }

private:
    Reporter &m_main;
    std::function<void(QWidget *)> m_register;
    QPointer<Form3> m_window;
};

} // namespace tavik
