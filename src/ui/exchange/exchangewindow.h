#pragma once
// 交换信息 (form_xz): the window of the front-end exchange. Opened modally
// from the cashier screen; when first shown it runs one exchange with the
// head office in a worker thread, shows its progress on the bar g1 and its
// status in large red text in jc, and closes itself 10 ms after the run ends
// (a failure shows its message first). Enter closes it once the run is over.
#include "exchange/chainsend.h"
#include "exchange/exchangerun.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

class Tform_xz : public QDialog {
    Q_OBJECT
public:
    using StripRebuilder = std::function<void(const exchange::CategoryRows&)>;

    explicit Tform_xz(QWidget* parent = nullptr);
    ~Tform_xz() override;

    // What rebuilds the cashier screen's category strip from the head
    // office's categories.
    void setStripRebuilder(StripRebuilder f) { rebuildStrip_ = std::move(f); }
    // Where the run goes; by default this machine's [headoffice] settings and
    // the store files of the data directory.
    void setHeadOffice(const exchange::HeadOffice& h) { headOffice_ = h; }
    void setStorePaths(const exchange::StorePaths& p) { paths_ = p; }
    void setStopHook(exchange::StopHook hook) { stopHook_ = std::move(hook); }

    // From the first show until the run has ended.
    bool running() const;
    // How the run ended (valid once it has).
    const exchange::Outcome& outcome() const { return outcome_; }
    // A till of a chain sends its own queued sales first: how that ended.
    const exchange::SendOutcome& chainOutcome() const { return chainOutcome_; }

    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void startRun();
    void runEnded();

    QGroupBox* grop1 = nullptr;
    QProgressBar* g1 = nullptr;
    QLabel* jc = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QTimer* Timer1 = nullptr;

    StripRebuilder rebuildStrip_;
    exchange::HeadOffice headOffice_;
    exchange::StorePaths paths_;
    exchange::StopHook stopHook_;
    exchange::ExchangeRun* run_ = nullptr;
    QThread* thread_ = nullptr;
    exchange::Outcome outcome_;
    exchange::SendOutcome chainOutcome_;
    bool started_ = false;
    bool ended_ = false;
};

namespace exchange {
// Runs one exchange in the window (modal) and destroys it; the strip
// rebuilder is called with the head office's categories. True when the run
// completed.
bool runExchangeWindow(QWidget* parent, Tform_xz::StripRebuilder rebuildStrip);
}  // namespace exchange
