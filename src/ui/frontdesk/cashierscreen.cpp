/*
 * Builds and runs the cashier dialog. The constructor lays out the tool bar, the header fields,
 * the order grid on an OrderGridModel over sheet_, the totals panel, the entry line and two pads,
 * then fills defaults and starts a one-second clock. Header values live in named child widgets
 * that fieldText and setFieldText look up by object name, and other code reaches them through
 * those names. The sheet routines change sheet_ and then call Recalc, which reprices and writes
 * the totals fields, or refreshGrid, which redraws the grid and restores its current cell.
 * refreshGrid and the row-count hook share refreshing_ and addedFrom_, so rows appended during a
 * refresh are repainted in one pass.
 */
#include "frontdesk/cashierscreen.h"
#include "frontdesk/cashierviews.h"
#include "frontdesk/printactions.h"

#include "app/accesscodes.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/decimal.h"
#include "common/messages.h"
#include "common/panelcache.h"
#include "db/db.h"
#include "exchange/chainsender.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QScrollBar>
#include <functional>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace frontdesk;
using namespace orderline;

namespace {

// Holds the last screen constructed, for instance(). QPointer turns null by itself when that
// dialog is destroyed.
QPointer<Tform_pos> g_instance;

// Creates an invisible line edit that serves only as named storage. fieldText and setFieldText
// reach it by the object name given here.
QLineEdit* hiddenEdit(QWidget* parent, const char* name, const QString& text = {}) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setVisible(false);
    return e;
}

// The object name lets fieldText and setFieldText find the label later. Most labels are created
// empty and filled by name.
QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Shared setup of both pads: no headers, no selection, no editing and no focus, so the keyboard
// focus stays in the entry box. Clicks reach the screen through the viewport event filters
// installed at the end of buildUi.
QTableWidget* pad(QWidget* parent, const char* name) {
    auto* t = new QTableWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::NoFocus);
    t->setWordWrap(true);
    return t;
}

}  // namespace

// buildUi must run before the opening steps, because they write fields by name and those widgets
// exist only afterwards.
Tform_pos::Tform_pos(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_pos"));
    // Set before buildUi, so instance() already returns this screen while it is being built.
    g_instance = this;
    buildUi();

    // Opening.
    QDir().mkpath(QStringLiteral("guadan"));  // held sheets live in the data directory
    setFieldText(QStringLiteral("syjno"), sale::tillNumber());  // this machine's till number
    setFieldText(QStringLiteral("operid"), session().operName);
    setFieldText(QStringLiteral("hj"), QString());
    // Starts with the first category cell selected and no dish selected, before the pads are
    // filled below.
    lbSel_ = QPoint(0, 0);
    cpSel_ = QPoint(-1, -1);
    edt_cpno->clear();
    edt_sj->clear();
    edt_cpmc->clear();
    edt_sl->setText(QStringLiteral("1"));
    // ClearSheet also refreshes the grid and sizes its columns, so it needs the widgets built
    // above.
    ClearSheet();
    QString why;
    // A failed settings load only shows its reason. The screen still opens, with whatever
    // settings_ then holds.
    if (!settings_.load(&why)) msg::error(why, this);
    // Categories are loaded first, because FillDishPad fills from the selected category.
    loadCategories();
    FillDishPad();

    exchange::ChainSender::attach(this);
    // Called once at once, so the title shows till, cashier and time before the first timer tick
    // one second later.
    tickClock();
    Timer1->start();
    edt_cpno->setFocus();
}

// Clears the global only while it still points here, so destroying an older screen does not blank
// a newer one.
Tform_pos::~Tform_pos() {
    if (g_instance == this) g_instance = nullptr;
}

Tform_pos* Tform_pos::instance() { return g_instance; }

void Tform_pos::buildUi() {
    setWindowTitle(QStringLiteral("【前台营业】"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // Tool bar, buttons in their order on the bar.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only button that never takes the focus, so a click leaves the keyboard focus
    // where it was. It returns the tool bar action, because a widget on a tool bar is hidden
    // through its action, as the set-meal button is below.
    auto button = [&](const char* name, const char* caption, std::function<void()> action) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(72);
        // The action is captured by value, so the lambda keeps its own copy after the builder
        // returns.
        connect(b, &QToolButton::clicked, this, [action] { action(); });
        return ToolBar1->addWidget(b);
    };
    button("SpeedButton3", "套菜Ctrl", [this] { chooseSetMeal(); })->setVisible(false);
    button("SpeedButton5", "帮助", [this] { showHelpWindow(); });
    button("SpeedButton1", "取消V", [this] { cancelSheet(); });
    button("SpeedButton2", "删菜Del", [this] { deleteCurrentLine(); });
    button("SpeedButton9", "补打N空格", [this] { reprint(); });
    button("SpeedButton4", "挂单G", [this] { holdSheet(); });
    button("SpeedButton6", "退单T", [this] { switchState(false); });
    button("SpeedButton7", "结帐+", [this] { checkout(); });
    button("SpeedButton8", "退出Esc", [this] { closeScreen(); });
    root->addWidget(ToolBar1);

    // Header: sheet number, state, member card, table, waiter, member text.
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("单号:"), this));
    auto* danhao = new QLineEdit(this);
    danhao->setObjectName(QStringLiteral("danhao"));
    danhao->setReadOnly(true);
    danhao->setFocusPolicy(Qt::NoFocus);
    danhao->setMaximumWidth(150);
    header->addWidget(danhao);
    header->addWidget(new QLabel(QStringLiteral("状态:"), this));
    // zhuangtai holds the sale or refund state as plain text. isRefund compares it, and its change
    // signal recolours the grid.
    zhuangtai = new QLineEdit(stateSale(), this);
    zhuangtai->setObjectName(QStringLiteral("zhuangtai"));
    zhuangtai->setReadOnly(true);
    zhuangtai->setFocusPolicy(Qt::NoFocus);
    zhuangtai->setMaximumWidth(60);
    header->addWidget(zhuangtai);
    header->addWidget(new QLabel(QStringLiteral("会员卡:"), this));
    hykno = new QLineEdit(this);
    hykno->setObjectName(QStringLiteral("hykno"));
    hykno->setReadOnly(true);
    hykno->setFocusPolicy(Qt::NoFocus);
    hykno->setMaximumWidth(120);
    header->addWidget(hykno);
    header->addWidget(new QLabel(QStringLiteral("桌号:"), this));
    header->addWidget(label(this, "l_zh"));
    header->addWidget(new QLabel(QStringLiteral("服务员:"), this));
    header->addWidget(label(this, "l_ywy"));
    header->addWidget(label(this, "l_hyk"));
    header->addWidget(label(this, "l_bcjf", QStringLiteral("本次积分：")));
    header->addStretch(1);
    root->addLayout(header);
    root->addWidget(new printactions::NoticeBar(this));  // printer failures stay here until seen

    // The order grid and, beside it, the totals.
    auto* middle = new QHBoxLayout;
    // The model reads sheet_ in place. Each change to sheet_ reaches the view only through
    // refreshGrid, either directly or at the end of Recalc.
    model_ = new OrderGridModel(&sheet_, this);
    sg = new QTableView(this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setModel(model_);
    sg->setItemDelegate(new OrderCellDelegate(sg));
    sg->verticalHeader()->hide();
    // Rows are the font height plus 8 pixels.
    sg->verticalHeader()->setDefaultSectionSize(sg->fontMetrics().height() + 8);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setTabKeyNavigation(false);
    sg->setFocusPolicy(Qt::TabFocus);  // reached only by tab navigation; clicks go back to the entry box
    sg->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sg->horizontalHeader()->setStretchLastSection(false);
    // The column titles do not follow the selected row: on the view's own
    // selection model every new current row repainted the whole title row.
    sg->horizontalHeader()->setSelectionModel(new QItemSelectionModel(model_, sg));
    // Lines added at the end: the view's own answer is to lay out and repaint
    // every row shown, later. Here refreshGrid() brings the scroll range up
    // to date, scrolls, and repaints the new rows where they then are; the
    // rows above move with the scroll as drawn. That needs the grid to scroll
    // by pixels: scrolled by rows, a longer range moves the rows shown at the
    // bottom (a part row there) without any scroll that would move them on
    // the screen too, and the rows drawn before stay where they were.
    sg->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Takes the view's own reaction to a change in row count away and replaces it with the lambda
    // below. The string form is used because rowCountChanged is a protected slot of QTableView.
    QObject::disconnect(sg->verticalHeader(), SIGNAL(sectionCountChanged(int,int)), sg,
                        SLOT(rowCountChanged(int,int)));
    connect(sg->verticalHeader(), &QHeaderView::sectionCountChanged, sg, [this](int oldCount, int newCount) {
        // Only growth of a non-empty grid, during refreshGrid, while shown, is deferred.
        // addedFrom_ keeps the lowest old count: with 5 rows growing to 6 and then to 7 in one
        // refresh, it ends at 5. Every other change (the first rows, shrinking, a hidden grid)
        // goes to the view's own slot at once.
        if (newCount > oldCount && oldCount > 0 && refreshing_ && sg->isVisible()) {
            addedFrom_ = addedFrom_ < 0 ? oldCount : std::min(addedFrom_, oldCount);
            return;
        }
        QMetaObject::invokeMethod(sg, "rowCountChanged", Q_ARG(int, oldCount), Q_ARG(int, newCount));
    });
    middle->addWidget(sg, 3);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("合计金额:"), this));
    hjje = new QLineEdit(this);
    hjje->setObjectName(QStringLiteral("hjje"));
    hjje->setReadOnly(true);
    hjje->setFocusPolicy(Qt::NoFocus);
    QFont big = hjje->font();
    // The total is shown at twice the normal point size, in bold. lzj below reuses the same font.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    hjje->setFont(big);
    side->addWidget(hjje);
    auto* totals = new TotalsPanel(this);
    auto* lzj = label(this, "lzj", QStringLiteral("总计："));
    lzj->setFont(big);
    totals->add(lzj);
    auto* hj = label(this, "hj");
    hj->setWordWrap(true);
    totals->add(hj);
    side->addWidget(totals);
    lastSale_ = new QGroupBox(QStringLiteral("上次交易"), this);
    lastSale_->setObjectName(QStringLiteral("GroupBox_last"));
    auto* lastLayout = new QFormLayout(lastSale_);
    lastLayout->addRow(QStringLiteral("应收:"), label(lastSale_, "lyf"));
    lastLayout->addRow(QStringLiteral("付款:"), label(lastSale_, "lfk"));
    lastLayout->addRow(QStringLiteral("找零:"), label(lastSale_, "lzl"));
    // Starts hidden. Its labels lyf, lfk and lzl are written by name.
    lastSale_->setVisible(false);
    side->addWidget(lastSale_);
    side->addStretch(1);
    // wangluo starts with the stand-alone text and is changed by name.
    side->addWidget(label(this, "wangluo", QStringLiteral("单机")));
    middle->addLayout(side, 1);
    root->addLayout(middle, 1);

    // The entry line.
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("编号/条码:"), this));
    edt_cpno = new QLineEdit(this);
    edt_cpno->setObjectName(QStringLiteral("edt_cpno"));
    // Accepts only digits with at most one decimal point, e.g. 12, 12.5 or .5, and also an empty
    // box. Dish numbers, barcodes, prices and quantities typed here are therefore all numeric.
    edt_cpno->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edt_cpno));
    // No context menu and no drag or drop into the box.
    edt_cpno->setContextMenuPolicy(Qt::NoContextMenu);
    edt_cpno->setDragEnabled(false);
    edt_cpno->setAcceptDrops(false);
    entry->addWidget(edt_cpno, 2);
    entry->addWidget(new QLabel(QStringLiteral("数量:"), this));
    edt_sl = new QLineEdit(QStringLiteral("1"), this);
    edt_sl->setObjectName(QStringLiteral("edt_sl"));
    // Read-only: each successful entry resets the quantity to 1, and a line's quantity is changed
    // through setLineQuantity from the entry box.
    edt_sl->setReadOnly(true);
    entry->addWidget(edt_sl, 1);
    entry->addWidget(new QLabel(QStringLiteral("售价:"), this));
    edt_sj = new QLineEdit(this);
    edt_sj->setObjectName(QStringLiteral("edt_sj"));
    edt_sj->setReadOnly(true);
    entry->addWidget(edt_sj, 1);
    entry->addWidget(new QLabel(QStringLiteral("菜品:"), this));
    edt_cpmc = new QLineEdit(this);
    edt_cpmc->setObjectName(QStringLiteral("edt_cpmc"));
    edt_cpmc->setReadOnly(true);
    entry->addWidget(edt_cpmc, 3);
    root->addLayout(entry);

    // The pads.
    sg_lb = pad(this, "sg_lb");
    // One row of 54 pixels, plus the frame at top and bottom, plus the horizontal scroll bar,
    // which stays because categories run sideways.
    sg_lb->setFixedHeight(54 + 2 * sg_lb->frameWidth() + sg_lb->horizontalScrollBar()->sizeHint().height());
    sg_lb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbDelegate_ = new PadDelegate(sg_lb);
    sg_lb->setItemDelegate(lbDelegate_);
    root->addWidget(sg_lb);
    sg_cp = pad(this, "sg_cp");
    sg_cp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for at least two dish rows of 84 pixels each, plus 4.
    sg_cp->setMinimumHeight(2 * 84 + 4);
    cpDelegate_ = new PadDelegate(sg_cp);
    sg_cp->setItemDelegate(cpDelegate_);
    root->addWidget(sg_cp, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    root->addWidget(status);

    // Hidden storage of the screen.
    hiddenEdit(this, "syjno", QStringLiteral("88"));
    hiddenEdit(this, "operid");
    hiddenEdit(this, "opername", QStringLiteral("系统管理员"));
    hiddenEdit(this, "zhjje");
    hiddenEdit(this, "zsl");
    hiddenEdit(this, "zjfz");
    hiddenEdit(this, "hykjf");
    edt_lbmc = hiddenEdit(this, "edt_lbmc");
    // Reached by the name Memo1 as well. fieldText and setFieldText check it before the generic
    // widget types.
    Memo1 = new frontdesk::StatementMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVisible(false);

    // The large amount panel, shown and hidden by X in the order grid.
    p_je = new QLabel(QStringLiteral("1234"), this);
    p_je->setObjectName(QStringLiteral("p_je"));
    p_je->setFrameShape(QFrame::Panel);
    p_je->setFrameShadow(QFrame::Raised);
    p_je->setAlignment(Qt::AlignCenter);
    p_je->setAutoFillBackground(true);
    QFont huge = p_je->font();
    huge.setPixelSize(72);
    huge.setBold(true);
    p_je->setFont(huge);
    // Starts 228 pixels wide (4 characters of 48, plus 36), the same rule placeAmountPanel uses,
    // and 100 high. resizeEvent recentres it horizontally.
    p_je->setGeometry(0, 60, 4 * 48 + 36, 100);
    p_je->setVisible(false);
    PanelCacheStyle::applyToTextBoxes(this);  // the entry box and the total change on every ring-up

    // The whole of the screen it opens on: the pads keep their cells, the
    // order grid takes the room that is left (its columns follow its width).
    if (QScreen* on = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        setGeometry(on->availableGeometry());

    // Tab order: the grid is reached from the entry box by backward tabbing;
    // forward tabbing lands on the read-only boxes, which hand the focus back.
    setTabOrder(sg, edt_cpno);
    // The read-only boxes follow the entry box in tab order.
    setTabOrder(edt_cpno, edt_sl);
    setTabOrder(edt_sl, edt_sj);
    setTabOrder(edt_sj, edt_cpmc);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Drives tickClock once a second, which rewrites the title with the time.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tform_pos::tickClock);

    connect(edt_cpno, &QLineEdit::textChanged, this, &Tform_pos::onCpnoChanged);
    // Each change of the total resizes and recentres the large amount panel.
    connect(hjje, &QLineEdit::textChanged, this, &Tform_pos::placeAmountPanel);
    connect(zhuangtai, &QLineEdit::textChanged, this, &Tform_pos::onStateChanged);
    connect(hykno, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Emptying the member card number also empties the member text l_hyk. A non-empty number
        // leaves it alone.
        if (t.trimmed().isEmpty()) setFieldText(QStringLiteral("l_hyk"), QString());
    });
    connect(sg->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Ignores current-index changes made by refreshGrid itself, whose position comes
                // from sheet_ and must not be written back. Moves by the user update sheet_'s
                // current line and column.
                if (refreshing_ || !now.isValid()) return;
                sheet_.setCurrent(now.row());
                sheet_.setCurrentColumn(now.column());
            });
    // A click in the grid still selects a row, then hands the focus back to the entry box.
    connect(sg, &QTableView::clicked, this, [this] { focusEntry(); });

    // The entry boxes, the grid and the viewports of the grid and both pads all route their events
    // through eventFilter.
    edt_cpno->installEventFilter(this);
    edt_sl->installEventFilter(this);
    edt_sj->installEventFilter(this);
    edt_cpmc->installEventFilter(this);
    sg->installEventFilter(this);
    sg->viewport()->installEventFilter(this);
    sg_lb->viewport()->installEventFilter(this);
    sg_cp->viewport()->installEventFilter(this);
}

// ---- Fields ----------------------------------------------------------------

QWidget* Tform_pos::field(const QString& name) const { return findChild<QWidget*>(name); }

// Looks the widget up by object name on each call. An unknown name or an unsupported widget type
// gives an empty string.
QString Tform_pos::fieldText(const QString& name) const {
    QWidget* w = field(name);
    // Memo1 is tested first, so its own text() is used rather than a generic cast.
    if (w == Memo1) return Memo1->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    return QString();
}

// A field whose text stays is left alone (no repaint, no change signal).
void Tform_pos::setFieldText(const QString& name, const QString& text) {
    // For Memo1 each call goes through note(), without the same-text check the other types get.
    // Unknown names are ignored.
    QWidget* w = field(name);
    if (w == Memo1) {
        Memo1->note(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != text) e->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text() != text) l->setText(text);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        if (m->toPlainText() != text) m->setPlainText(text);
    }
}

// Surrounding spaces are ignored; any text other than the refund state counts as a sale.
bool Tform_pos::isRefund() const { return zhuangtai->text().trimmed() == stateRefund(); }
QString Tform_pos::tillNo() const { return fieldText(QStringLiteral("syjno")); }
QString Tform_pos::operatorId() const { return fieldText(QStringLiteral("operid")); }

// ---- Sheet routines --------------------------------------------------------

void Tform_pos::ClearSheet() {
    // sheet_ is cleared before the refresh so the model shows the emptied sheet. The column widths
    // are laid out again afterwards.
    sheet_.clear();
    for (const char* f : {"danhao", "l_ywy", "hjje", "zhjje", "zjfz", "zsl", "hykno"})
        setFieldText(QString::fromLatin1(f), QString());
    refreshGrid();
    layOutGridColumns();
}

void Tform_pos::ResetHeader() {
    // Leaves sheet_ and the hidden totals zhjje, zjfz and zsl untouched; callers clear the sheet
    // separately.
    for (const char* f : {"danhao", "hykno", "hjje", "edt_cpno", "l_zh", "l_hyk", "l_ywy", "l_bcjf"})
        setFieldText(QString::fromLatin1(f), QString());
    zhuangtai->setText(stateSale());
}

void Tform_pos::Recalc() {
    // Builds the pricing context from the screen: member prices when a card number is present,
    // refund when the state says so, plus the loaded fenset and the category names kept in
    // edt_lbmc.
    pricing::Context ctx;
    ctx.member = !hykno->text().trimmed().isEmpty();
    ctx.refund = isRefund();
    ctx.fenset = settings_.fenset;
    ctx.categoryNames = edt_lbmc->text();
    const pricing::Totals t = sheet_.recalc(ctx);
    setFieldText(QStringLiteral("zhjje"), t.total);
    // The same total goes to the hidden zhjje and to the shown hjje, whose change signal then
    // moves the amount panel.
    setFieldText(QStringLiteral("hjje"), t.total);
    setFieldText(QStringLiteral("hj"), t.portions);
    setFieldText(QStringLiteral("lzj"), t.totalLabel);
    setFieldText(QStringLiteral("zsl"), QString::number(t.lineCount));
    setFieldText(QStringLiteral("zjfz"), t.points);
    setFieldText(QStringLiteral("l_bcjf"), t.memberPoints);
    // Redrawn last, because repricing changes cells of the lines.
    refreshGrid();
}

QString Tform_pos::SalePoints() const { return sheet_.salePoints(); }

// Only redraws; callers that changed prices or quantities use Recalc instead.
void Tform_pos::sheetChanged() { refreshGrid(); }

void Tform_pos::refreshGrid() {
    // refreshing_ makes the row-count hook collect appended rows in addedFrom_, and keeps the
    // current-changed handler from writing back into sheet_.
    refreshing_ = true;
    addedFrom_ = -1;
    model_->refresh();
    // When rows were appended, the scroll range is brought up to date first, so scrollTo below can
    // reach the new last line.
    if (addedFrom_ >= 0) QMetaObject::invokeMethod(sg, "updateGeometries");
    const QModelIndex at = model_->index(sheet_.current(), sheet_.currentColumn());
    sg->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    sg->scrollTo(at);
    if (addedFrom_ >= 0) {
        QWidget* vp = sg->viewport();
        // Repaints from the top of the first added row down to the bottom of the viewport. For
        // example, row 5 at viewport y 150 in a 400-pixel viewport updates the strip 150 to 399. A
        // row above the top is clamped to 0; one below the bottom needs no repaint.
        const int top = std::max(0, sg->rowViewportPosition(addedFrom_));
        if (top < vp->height()) vp->update(0, top, vp->width(), vp->height() - top);
        addedFrom_ = -1;
    }
    refreshing_ = false;
}

void Tform_pos::layOutGridColumns() {
    const int width = sg->width();
    // Each column gets its factor's share of the grid's current width, e.g. 0.25 of 800 pixels
    // gives 200. A factor of 0 hides the column.
    for (int c = 0; c < ColumnCount; ++c) {
        const double f = columnWidthFactor(c);
        sg->setColumnHidden(c, f == 0.0);
        if (f != 0.0) sg->setColumnWidth(c, int(width * f));
    }
}

void Tform_pos::resizeEvent(QResizeEvent* e) {
    // The base handler runs first. Then the columns follow the new width, and the amount panel is
    // recentred, keeping its y.
    QDialog::resizeEvent(e);
    layOutGridColumns();
    p_je->move((width() - p_je->width()) / 2, p_je->y());
}

// ---- Entry -----------------------------------------------------------------

bool Tform_pos::enterDish() {
    const QString code = edt_cpno->text().trimmed();
    const QString quantity = edt_sl->text().trimmed();
    QString error, number;
    // Records the lookup statement in Memo1 with the entered code appended, before the entry is
    // tried.
    Memo1->note(QStringLiteral("select a.tc,a.spno,a.tiaoma,a.spmc,a.sj,a.lbno,a.jj,a.hyj,b.cd,b.zf"
                                       " from spxx_info a,splb_info b where (a.spno=? or a.tiaoma=?)"
                                       " and a.lbno=b.lbno -- ") +
                        code);
    // sheet_.enter checks the entry and adds the line. A non-empty number replaces lastPicked_,
    // whatever the result.
    const Entry result = sheet_.enter(code, quantity, isRefund(), QDate::currentDate(), &error, &number);
    if (!number.isEmpty()) lastPicked_ = number;
    switch (result) {
    // Each failure warns and returns false, leaving the entry boxes as typed. NoCode also
    // refocuses the entry, NotFound selects the code so the next typing replaces it, and Failed
    // shows enter's own error text.
    case Entry::NoCode:
        msg::warn(entryMessage(result), this);
        focusEntry();
        return false;
    case Entry::NoQuantity:
    case Entry::NoPrice:
        msg::warn(entryMessage(result), this);
        return false;
    case Entry::NotFound:
        msg::warn(entryMessage(result), this);
        edt_cpno->selectAll();
        return false;
    case Entry::Failed:
        msg::error(error, this);
        return false;
    case Entry::Added: break;
    }
    // On success the entry line goes back to quantity 1 with empty code, price and name, then the
    // totals are recomputed.
    focusEntry();
    edt_sl->setText(QStringLiteral("1"));
    edt_cpno->clear();
    edt_sj->clear();
    edt_cpmc->clear();
    Recalc();
    return true;
}

void Tform_pos::deleteCurrentLine() {
    // Does nothing while the first line has no dish number, i.e. the sheet holds only its empty
    // line.
    if (sheet_.cell(0, DishNo).isEmpty()) return;
    const int i = sheet_.current();
    const QString question = QStringLiteral("您确实要删除\"") + sheet_.cell(i, DishNo) + QLatin1Char('-') +
                             sheet_.cell(i, Name) + QLatin1Char('"');
    if (msg::okCancel(question, this) != msg::Answer::Ok) return;
    // Recalc runs only when at least one line was removed.
    if (sheet_.removeWithComponents(i) > 0) Recalc();
}

void Tform_pos::removeCurrentLine() {
    // No question is asked; the totals are recomputed only when a line was removed.
    if (sheet_.removeLine(sheet_.current())) Recalc();
}

void Tform_pos::setLinePrice() {
    const QString price = edt_cpno->text().trimmed();
    // The price is typed into the entry box before the key. An empty box, or a sheet without
    // lines, does nothing and leaves the box as it is.
    if (price.isEmpty() || !sheet_.hasLines()) return;
    // A component line of a set meal is never priced.
    if (!sheet_.setPrice(price)) return;
    edt_cpno->clear();
    Recalc();
}

void Tform_pos::setLineQuantity() {
    const QString quantity = edt_cpno->text().trimmed();
    if (quantity.isEmpty() || !sheet_.hasLines()) return;
    // The order grid's quantity rule: a scanned barcode is no quantity.
    const pricing::QuantityCheck check = pricing::checkQuantity(quantity);
    // A failed check clears the box and leaves the line unchanged.
    if (check != pricing::QuantityCheck::Ok) {
        msg::warn(QStringLiteral("数量有误！"), this);
        if (check == pricing::QuantityCheck::WrongScanned) msg::warn(QStringLiteral("数量有误！"), this);
        edt_cpno->clear();
        return;
    }
    sheet_.setQuantity(quantity);
    edt_cpno->clear();
    Recalc();
}

void Tform_pos::toggleKitchenMark() {
    const int i = sheet_.current();
    // Refund sheets and lines without a dish keep their mark. Otherwise the cashier must confirm,
    // and only a redraw follows, without repricing.
    if (isRefund() || sheet_.cell(i, DishNo).isEmpty()) return;
    if (msg::okCancel(QStringLiteral("您是否要修改厨打？"), this) != msg::Answer::Ok) return;
    sheet_.toggleKitchen(i);
    refreshGrid();
}

void Tform_pos::switchState(bool fromGrid) {
    const bool refund = isRefund();
    // The state flips only on an empty sheet. With lines, the warning names the current state, and
    // fromGrid picks the wording used for the grid key.
    if (sheet_.hasLines()) {
        if (fromGrid)
            msg::warn(refund ? QStringLiteral("商品退货中不能销售，请结帐或清除商品，然后进入销售状态！")
                             : QStringLiteral("商品销售中不能退货，请结帐或清除商品，然后进入退货状态！"),
                      this);
        else
            msg::warn(refund ? QStringLiteral("商菜品退货中不能销售，请结帐或清除商品，然后进入销售状态！")
                             : QStringLiteral("菜品销售中不能退货，请结帐或清除商品，然后进入退货状态！"),
                      this);
        return;
    }
    // The new text fires onStateChanged, which recolours the grid and the state box.
    zhuangtai->setText(refund ? stateSale() : stateRefund());
}

void Tform_pos::cancelSheet() {
    // The entry box is cleared even when the cashier then declines.
    edt_cpno->clear();
    if (msg::okCancel(QStringLiteral("您确实要删除当前单据？"), this) != msg::Answer::Ok) return;
    ResetHeader();
    // ResetHeader leaves the lines alone, so the sheet is cleared here, and Recalc writes the zero
    // totals and redraws.
    sheet_.clear();
    Recalc();
}

void Tform_pos::closeScreen() {
    if (sheet_.hasLines()) {
        msg::warn(QStringLiteral("有菜品存在，不能退出！"), this);
        return;
    }
    // Closes through accept(), not through the reject() override below.
    QDialog::accept();
}

// Overriding reject() makes Esc and the close box obey the same rule as the tool bar button.
void Tform_pos::reject() {
    // The window's close box: the same rule as 退出Esc.
    if (sheet_.hasLines()) {
        msg::warn(QStringLiteral("有菜品存在，不能退出！"), this);
        return;
    }
    QDialog::reject();
}

void Tform_pos::setVisible(bool visible) {
    // Hidden for the login only: the dialog keeps running.
    if (!visible && hiddenForLogin_) {
        // QDialog's own hiding would end a running exec(); QWidget::setVisible hides only the
        // window.
        QWidget::setVisible(false);
        return;
    }
    QDialog::setVisible(visible);
}

void Tform_pos::relogin() {
    if (sheet_.hasLines()) {
        msg::warn(QStringLiteral("有商品存在，不能退出！"), this);
        return;
    }
    // The flag is set only around this hide(), so every other hide still goes through QDialog.
    hiddenForLogin_ = true;
    hide();
    hiddenForLogin_ = false;
    // Runs the login screen through the screen registry by class name, owned by this screen's
    // parent. The cashier screen comes back whether or not the login succeeded.
    const bool loggedIn = screens::run(QStringLiteral("Tform_main::showLogin"), parentWidget());
    // Sales are stamped with whoever is logged in now.
    if (loggedIn) setFieldText(QStringLiteral("operid"), session().operName);
    show();
    // Rewrites the title at once, so a new operator shows without waiting for the next tick.
    tickClock();
    activateWindow();
    focusEntry();
}

// ---- Header reactions ------------------------------------------------------

void Tform_pos::tickClock() {
    // Till number, operator id, operator name, date and time to the second, the help key, then the
    // chain status, which may be empty.
    setWindowTitle(QStringLiteral("【前台营业】: ") + tillNo() + QStringLiteral("    收银员：") + operatorId().trimmed() +
                   QStringLiteral("--") + fieldText(QStringLiteral("opername")).trimmed() +
                   QStringLiteral("           ") +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy年MM月dd日 HH时mm分ss秒")) +
                   QStringLiteral("   帮助键”H“") + chainStatus());
}

// A till of a chain shows how many of its sales the head office still lacks.
QString Tform_pos::chainStatus() {
    // With no sender attached, nothing is appended to the title.
    exchange::ChainSender* c = exchange::ChainSender::of(this);
    return c ? c->statusText() : QString();
}

void Tform_pos::placeAmountPanel() {
    const QString text = hjje->text().trimmed();
    p_je->setText(text);
    int w = p_je->width();
    // Texts longer than 2 characters get 48 pixels a character plus 36, e.g. 125.50 (6 characters)
    // gives 324. Shorter texts keep the current width. The panel is centred horizontally and
    // raised above its siblings.
    if (text.size() > 2) w = int(text.size()) * 48 + 36;
    p_je->setGeometry((width() - w) / 2, p_je->y(), w, p_je->height());
    p_je->raise();
}

void Tform_pos::onStateChanged() {
    const QString s = zhuangtai->text().trimmed();
    QColor colour;
    // Refund paints the grid text and the state box red. Sale restores the dialog's window text
    // colour. Any other text leaves the colours as they are.
    if (s == stateRefund()) colour = Qt::red;
    else if (s == stateSale()) colour = palette().color(QPalette::WindowText);
    else return;
    for (QWidget* w : {static_cast<QWidget*>(sg), static_cast<QWidget*>(zhuangtai)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, colour);
        p.setColor(QPalette::WindowText, colour);
        w->setPalette(p);
    }
}
