// 交换信息: the front-end exchange window. It holds no logic of the exchange
// itself: it starts the run in a worker thread and shows what it reports.
#include "exchange/exchangewindow.h"

#include "common/messages.h"
#include "exchange/outbox.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

Tform_xz::Tform_xz(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      headOffice_(exchange::headOfficeFromSettings()),
      paths_(exchange::StorePaths::inDataDir()) {
    setObjectName(QStringLiteral("form_xz"));
    setWindowTitle(QStringLiteral("交换信息"));
    setModal(true);

    grop1 = new QGroupBox(this);
    grop1->setObjectName(QStringLiteral("grop1"));
    jc = new QLabel(grop1);
    jc->setObjectName(QStringLiteral("jc"));
    QFont f = jc->font();
    f.setPointSize(16);
    f.setBold(true);
    jc->setFont(f);
    jc->setStyleSheet(QStringLiteral("color: red;"));
    jc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    g1 = new QProgressBar(grop1);
    g1->setObjectName(QStringLiteral("g1"));
    g1->setOrientation(Qt::Horizontal);
    g1->setRange(0, 100);
    g1->setValue(0);
    auto* inner = new QVBoxLayout(grop1);
    inner->addWidget(jc);
    inner->addWidget(g1, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(grop1);
    grop1->setVisible(false);

    // The one-pixel button holds the focus: Enter presses it.
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(0, 0, 1, 1);
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);

    resize(560, 140);
}

Tform_xz::~Tform_xz() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
    delete run_;
}

bool Tform_xz::running() const { return started_ && !ended_; }

void Tform_xz::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    BitBtn1->setFocus();
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, &Tform_xz::startRun);
    }
}

// A run is never cut short: Enter, Esc and the window's close wait for its end.
void Tform_xz::reject() {
    if (running()) return;
    QDialog::reject();
}

void Tform_xz::done(int r) {
    if (running()) return;
    QDialog::done(r);
}

void Tform_xz::startRun() {
    run_ = new exchange::ExchangeRun(headOffice_, paths_);
    run_->setStopHook(stopHook_);
    // The run reports from its thread; the window shows it in its own.
    connect(run_, &exchange::ExchangeRun::barReset, this, [this](int maximum) {
        grop1->setVisible(true);
        g1->setRange(0, maximum);
        g1->setValue(0);
    });
    connect(run_, &exchange::ExchangeRun::progressed, this, [this](int position) { g1->setValue(position); });
    connect(run_, &exchange::ExchangeRun::statusChanged, this, [this](const QString& t) { jc->setText(t); });
    exchange::ExchangeRun* run = run_;
    exchange::Outcome* outcome = &outcome_;
    // A till of a chain sends its own queued sales before the exchange.
    const bool chain = outbox::enabled();
    const db::Config store = db::configFromSettings();
    const exchange::HeadOffice office = headOffice_;
    exchange::SendOutcome* chainOutcome = &chainOutcome_;
    thread_ = QThread::create([run, outcome, chain, store, office, chainOutcome] {
        if (chain) *chainOutcome = exchange::sendQueued(store, office);
        *outcome = run->run();
    });
    connect(thread_, &QThread::finished, this, &Tform_xz::runEnded);
    thread_->start();
}

void Tform_xz::runEnded() {
    ended_ = true;
    // A till number another shop uses is told (a head office that cannot be
    // reached is told by the exchange itself).
    if (!chainOutcome_.collidingTills.isEmpty() || (chainOutcome_.reached && !chainOutcome_.ok))
        msg::warn(chainOutcome_.message(), this);
    if (outcome_.result == exchange::Result::Done) {
        if (rebuildStrip_) rebuildStrip_(outcome_.categories);
        jc->setText(exchange::finishedText());
    } else if (outcome_.result != exchange::Result::Stopped) {
        // The reason stays on the status line while the message is up.
        if (!outcome_.detail.isEmpty()) jc->setText(outcome_.detail);
        msg::warn(outcome_.message, this);
    }
    Timer1->start();
}

namespace exchange {

bool runExchangeWindow(QWidget* parent, Tform_xz::StripRebuilder rebuildStrip) {
    auto* w = new Tform_xz(parent);
    w->setStripRebuilder(std::move(rebuildStrip));
    w->exec();
    const bool ok = w->outcome().result == Result::Done;
    delete w;
    return ok;
}

}  // namespace exchange
