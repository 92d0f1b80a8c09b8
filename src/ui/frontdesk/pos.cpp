/*
 * The cashier screen: a dialog with a tool bar, header fields, an order grid showing an OrderSheet
 * through OrderGridModel, an entry line, and two touch pads for categories and dishes. Keys in the
 * entry box and the grid go through eventFilter to entryKey and gridKeyPress. These change the
 * sheet and then call Recalc, which prices it, writes the totals into named child widgets and lets
 * refreshGrid align the view's current cell with the sheet. The named widgets, read and written by
 * object name through fieldText and setFieldText, are the storage that the checkout, member, hold
 * and other dialogs share with this screen. The open screen is registered in a guarded pointer so
 * those forms can reach it through instance().
 */
#include "frontdesk/pos.h"
#include "frontdesk/printactions.h"

#include "app/accesscodes.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/screens.h"
#include "app/session.h"
#include "common/decimal.h"
#include "common/messages.h"
#include "common/numericentry.h"
#include "frontdesk/gd.h"
#include "frontdesk/zh.h"
#include "db/db.h"
#include "frontdesk/cp_bz.h"
#include "frontdesk/gz.h"
#include "frontdesk/hyk_qt.h"
#include "frontdesk/padtext.h"
#include "frontdesk/jz.h"
#include "frontdesk/tcxx_qt.h"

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
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace frontdesk {

// The order grid shows the sheet's lines; row 0 of the sheet's numbering is
// the view's title row.
class OrderGridModel : public QAbstractTableModel {
public:
    // Keeps its own row count so that refresh() can tell how many rows appeared or vanished since
    // the last call. The sheet is only read, never owned.
    OrderGridModel(const OrderSheet* sheet, QObject* parent)
        : QAbstractTableModel(parent), sheet_(sheet), rows_(sheet->lineCount()) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : orderline::ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return sheet_->cell(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return orderline::columnTitle(section);
        return {};
    }
    // Follows the sheet: rows added or removed at the end, every cell changed.
    // (No model reset, so the view keeps its column widths and hidden columns.)
    void refresh() {
        // For example, when the count was 3 and the sheet now has 5 lines, rows 3 and 4 are
        // inserted; going from 5 lines to 2 removes rows 2 to 4.
        const int now = sheet_->lineCount();
        if (now > rows_) {
            beginInsertRows({}, rows_, now - 1);
            rows_ = now;
            endInsertRows();
        } else if (now < rows_) {
            beginRemoveRows({}, now, rows_ - 1);
            rows_ = now;
            endRemoveRows();
        }
        // After the row count matches, every cell is reported changed, because edits such as
        // repricing can touch any line.
        emit dataChanged(index(0, 0), index(rows_ - 1, orderline::ColumnCount - 1), {Qt::DisplayRole});
    }

private:
    const OrderSheet* sheet_;
    int rows_;
};

// Draws a pad cell: the selected cell filled with $F0C9A6 and its text in
// black, every text word-wrapped inside its cell.
class PadDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // (-1, -1) matches no cell, so nothing is highlighted.
    QPoint selected{-1, -1};  // (column, row)
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const QRect r = option.rect;
        const bool isSelected = index.column() == selected.x() && index.row() == selected.y();
        if (isSelected) {
            p->fillRect(r, QColor(0xA6, 0xC9, 0xF0));
            p->setPen(Qt::black);
        } else {
            p->fillRect(r, option.palette.base());
            p->setPen(option.palette.color(QPalette::Text));
        }
        // The text is inset by 2 pixels on each side and wraps inside the cell.
        p->drawText(r.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
    }
};

}  // namespace frontdesk

using namespace frontdesk;
using namespace orderline;

namespace {

// A QPointer becomes null by itself when the screen is destroyed, so instance() never returns a
// deleted form.
QPointer<Tform_pos> g_instance;

// Pad items carry the category or dish number, name and price in roles above Qt::UserRole. Clicks
// and typed numbers read these values instead of parsing the shown text.
enum PadRole { NumberRole = Qt::UserRole + 1, NameRole, PriceRole };

// An invisible line edit used only as named storage, reached through fieldText and setFieldText.
QLineEdit* hiddenEdit(QWidget* parent, const char* name, const QString& text = {}) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setVisible(false);
    return e;
}

QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Pads never select, edit or take focus. The highlight comes from PadDelegate::selected, and keys
// stay in the entry box.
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

// Lets keypad -, /, * and + act as commands while the same characters from the main keys do
// nothing.
bool isKeypad(const QKeyEvent* e) { return e->modifiers() & Qt::KeypadModifier; }

}  // namespace

// buildUi must run first: every setFieldText below finds its widget by object name.
Tform_pos::Tform_pos(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("form_pos"));
    g_instance = this;
    buildUi();

    // Opening.
    QDir().mkpath(QStringLiteral("guadan"));  // held sheets live in the data directory
    // Replaces the "88" placeholder that buildUi put into the hidden syjno field.
    setFieldText(QStringLiteral("syjno"), sale::tillNumber());  // this machine's till number
    setFieldText(QStringLiteral("operid"), session().operName);
    setFieldText(QStringLiteral("hj"), QString());
    // The first category column starts marked; loadCategories copies lbSel_ into the delegate. No
    // dish cell is marked.
    lbSel_ = QPoint(0, 0);
    cpSel_ = QPoint(-1, -1);
    edt_cpno->clear();
    edt_sj->clear();
    edt_cpmc->clear();
    edt_sl->setText(QStringLiteral("1"));
    ClearSheet();
    QString why;
    // A failed settings load is reported, but the screen still opens with whatever settings_
    // holds.
    if (!settings_.load(&why)) msg::error(why, this);
    // Categories must be loaded before FillDishPad, which reads the marked category's number from
    // sg_lb.
    loadCategories();
    FillDishPad();

    // Fills the title at once instead of waiting one second for the first timer tick.
    tickClock();
    Timer1->start();
    edt_cpno->setFocus();
}

Tform_pos::~Tform_pos() {
    // Clears the registration only if it still points here, so destroying an older screen cannot
    // drop a newer one.
    if (g_instance == this) g_instance = nullptr;
}

Tform_pos* Tform_pos::instance() { return g_instance; }

void Tform_pos::buildUi() {
    setWindowTitle(QStringLiteral("【前台营业】"));
    resize(1024, 740);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    // Tool bar, buttons in their order on the bar.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each button keeps the focus out of the tool bar. The lambda returns the action from
    // addWidget so the caller can hide the button through it.
    auto button = [&](const char* name, const char* caption, std::function<void()> action) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(72);
        connect(b, &QToolButton::clicked, this, [action] { action(); });
        return ToolBar1->addWidget(b);
    };
    // The button is hidden, but the Ctrl key in the entry box still reaches chooseSetMeal.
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
    // The state box starts in the sale state; isRefund and onStateChanged compare against this
    // text.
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

    // The order grid and, beside it, the totals.
    auto* middle = new QHBoxLayout;
    model_ = new OrderGridModel(&sheet_, this);
    sg = new QTableView(this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setModel(model_);
    sg->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels.
    sg->verticalHeader()->setDefaultSectionSize(sg->fontMetrics().height() + 8);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setTabKeyNavigation(false);
    sg->setFocusPolicy(Qt::TabFocus);  // reached only by tab navigation; clicks go back to the entry box
    // Column widths are never dragged by the user; layOutGridColumns sets them from the column
    // factors.
    sg->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sg->horizontalHeader()->setStretchLastSection(false);
    middle->addWidget(sg, 3);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("合计金额:"), this));
    hjje = new QLineEdit(this);
    hjje->setObjectName(QStringLiteral("hjje"));
    hjje->setReadOnly(true);
    hjje->setFocusPolicy(Qt::NoFocus);
    QFont big = hjje->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    hjje->setFont(big);
    side->addWidget(hjje);
    auto* lzj = label(this, "lzj", QStringLiteral("总计："));
    lzj->setFont(big);
    side->addWidget(lzj);
    auto* hj = label(this, "hj");
    hj->setWordWrap(true);
    side->addWidget(hj);
    // The last-sale box starts hidden. Space in the grid blanks its three labels.
    lastSale_ = new QGroupBox(QStringLiteral("上次交易"), this);
    lastSale_->setObjectName(QStringLiteral("GroupBox_last"));
    auto* lastLayout = new QFormLayout(lastSale_);
    lastLayout->addRow(QStringLiteral("应收:"), label(lastSale_, "lyf"));
    lastLayout->addRow(QStringLiteral("付款:"), label(lastSale_, "lfk"));
    lastLayout->addRow(QStringLiteral("找零:"), label(lastSale_, "lzl"));
    lastSale_->setVisible(false);
    side->addWidget(lastSale_);
    side->addStretch(1);
    side->addWidget(label(this, "wangluo", QStringLiteral("单机")));
    middle->addLayout(side, 1);
    root->addLayout(middle, 1);

    // The entry line.
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("编号/条码:"), this));
    edt_cpno = new QLineEdit(this);
    edt_cpno->setObjectName(QStringLiteral("edt_cpno"));
    // Accepts only digits with at most one dot, for example "12.5" but not "1.2.3". entryKey
    // filters keystrokes by its own rule on top of this.
    edt_cpno->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edt_cpno));
    // Without a context menu or drag and drop, text reaches the box only through keystrokes, which
    // entryKey screens.
    edt_cpno->setContextMenuPolicy(Qt::NoContextMenu);
    edt_cpno->setDragEnabled(false);
    edt_cpno->setAcceptDrops(false);
    entry->addWidget(edt_cpno, 2);
    entry->addWidget(new QLabel(QStringLiteral("数量:"), this));
    edt_sl = new QLineEdit(QStringLiteral("1"), this);
    edt_sl->setObjectName(QStringLiteral("edt_sl"));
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
    // One 54-pixel row, plus the frame on both sides, plus the height of the horizontal scroll
    // bar, which is needed when the categories are wider than the pad.
    sg_lb->setFixedHeight(54 + 2 * sg_lb->frameWidth() + sg_lb->horizontalScrollBar()->sizeHint().height());
    sg_lb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbDelegate_ = new PadDelegate(sg_lb);
    sg_lb->setItemDelegate(lbDelegate_);
    root->addWidget(sg_lb);
    sg_cp = pad(this, "sg_cp");
    sg_cp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for at least two 84-pixel dish rows plus 4 pixels.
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
    Memo1 = new QPlainTextEdit(this);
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
    p_je->setGeometry(0, 60, 4 * 48 + 36, 100);
    p_je->setVisible(false);

    // Tab order: the grid is reached from the entry box by backward tabbing;
    // forward tabbing lands on the read-only boxes, which hand the focus back.
    setTabOrder(sg, edt_cpno);
    setTabOrder(edt_cpno, edt_sl);
    setTabOrder(edt_sl, edt_sj);
    setTabOrder(edt_sj, edt_cpmc);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A one-second tick that redraws the clock in the title.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tform_pos::tickClock);

    connect(edt_cpno, &QLineEdit::textChanged, this, &Tform_pos::onCpnoChanged);
    connect(hjje, &QLineEdit::textChanged, this, &Tform_pos::placeAmountPanel);
    connect(zhuangtai, &QLineEdit::textChanged, this, &Tform_pos::onStateChanged);
    // Removing the card number also blanks the member text beside it.
    connect(hykno, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty()) setFieldText(QStringLiteral("l_hyk"), QString());
    });
    // refreshing_ drops the index changes that refreshGrid makes itself, so only user navigation
    // writes the current line and column back into the sheet.
    connect(sg->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (refreshing_ || !now.isValid()) return;
                sheet_.setCurrent(now.row());
                sheet_.setCurrentColumn(now.column());
            });
    // A click in the grid selects the row but hands the focus back to the entry box.
    connect(sg, &QTableView::clicked, this, [this] { focusEntry(); });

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

// Returns the first descendant with that object name. An unknown name or an unsupported widget
// type gives an empty string; setFieldText then changes nothing.
QString Tform_pos::fieldText(const QString& name) const {
    QWidget* w = field(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    return QString();
}

void Tform_pos::setFieldText(const QString& name, const QString& text) {
    QWidget* w = field(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(text);
}

// The state text is trimmed before it is compared, so padding does not change the result.
bool Tform_pos::isRefund() const { return zhuangtai->text().trimmed() == stateRefund(); }
QString Tform_pos::tillNo() const { return fieldText(QStringLiteral("syjno")); }
QString Tform_pos::operatorId() const { return fieldText(QStringLiteral("operid")); }

// ---- Sheet routines --------------------------------------------------------

void Tform_pos::ClearSheet() {
    // Empties the lines and the total fields but keeps the table, the state and the header labels.
    // Clearing hykno also blanks l_hyk through the hykno signal.
    sheet_.clear();
    for (const char* f : {"danhao", "l_ywy", "hjje", "zhjje", "zjfz", "zsl", "hykno"})
        setFieldText(QString::fromLatin1(f), QString());
    refreshGrid();
    layOutGridColumns();
}

void Tform_pos::ResetHeader() {
    // Resets the header, including table, member text and points, and returns the state to sale;
    // the lines themselves are left alone.
    for (const char* f : {"danhao", "hykno", "hjje", "edt_cpno", "l_zh", "l_hyk", "l_ywy", "l_bcjf"})
        setFieldText(QString::fromLatin1(f), QString());
    zhuangtai->setText(stateSale());
}

void Tform_pos::Recalc() {
    // Member prices apply whenever the card box is not empty. The category names are the
    // "lbno:lbmc." string that loadCategories built.
    pricing::Context ctx;
    ctx.member = !hykno->text().trimmed().isEmpty();
    ctx.refund = isRefund();
    ctx.fenset = settings_.fenset;
    ctx.categoryNames = edt_lbmc->text();
    const pricing::Totals t = sheet_.recalc(ctx);
    setFieldText(QStringLiteral("zhjje"), t.total);
    // Writing hjje also moves and resizes the large amount panel through its textChanged
    // connection.
    hjje->setText(t.total);
    setFieldText(QStringLiteral("hj"), t.portions);
    setFieldText(QStringLiteral("lzj"), t.totalLabel);
    setFieldText(QStringLiteral("zsl"), QString::number(t.lineCount));
    setFieldText(QStringLiteral("zjfz"), t.points);
    setFieldText(QStringLiteral("l_bcjf"), t.memberPoints);
    // Called after every sheet change, so the grid shows the new prices and the sheet's current
    // cell.
    refreshGrid();
}

QString Tform_pos::SalePoints() const { return sheet_.salePoints(); }

void Tform_pos::sheetChanged() { refreshGrid(); }

void Tform_pos::refreshGrid() {
    // The flag makes the currentChanged handler ignore the moves made here, including those caused
    // by inserting or removing rows.
    refreshing_ = true;
    model_->refresh();
    const QModelIndex at = model_->index(sheet_.current(), sheet_.currentColumn());
    sg->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    sg->scrollTo(at);
    refreshing_ = false;
}

void Tform_pos::layOutGridColumns() {
    // A factor of 0 hides the column. Otherwise the width is the factor times the grid width; for
    // example, 0.25 of an 800-pixel grid gives 200 pixels.
    const int width = sg->width();
    for (int c = 0; c < ColumnCount; ++c) {
        const double f = columnWidthFactor(c);
        sg->setColumnHidden(c, f == 0.0);
        if (f != 0.0) sg->setColumnWidth(c, int(width * f));
    }
}

void Tform_pos::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layOutGridColumns();
    // Keeps the amount panel centred horizontally at its current height.
    p_je->move((width() - p_je->width()) / 2, p_je->y());
}

// ---- Entry -----------------------------------------------------------------

bool Tform_pos::enterDish() {
    const QString code = edt_cpno->text().trimmed();
    const QString quantity = edt_sl->text().trimmed();
    QString error, number;
    // Only writes a statement text, with the entered code appended, into the hidden memo; the
    // sheet's enter() below does the lookup.
    Memo1->setPlainText(QStringLiteral("select a.tc,a.spno,a.tiaoma,a.spmc,a.sj,a.lbno,a.jj,a.hyj,b.cd,b.zf"
                                       " from spxx_info a,splb_info b where (a.spno=? or a.tiaoma=?)"
                                       " and a.lbno=b.lbno -- ") +
                        code);
    const Entry result = sheet_.enter(code, quantity, isRefund(), QDate::currentDate(), &error, &number);
    // The found number is kept even when entry fails, so a double click on the pad can enter it
    // again.
    if (!number.isEmpty()) lastPicked_ = number;
    switch (result) {
    // Each failure leaves the boxes as they are, except that NotFound selects the code so the next
    // keystroke replaces it.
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
    // On success the entry line returns to an empty code with quantity 1 before the order is
    // repriced.
    focusEntry();
    edt_sl->setText(QStringLiteral("1"));
    edt_cpno->clear();
    edt_sj->clear();
    edt_cpmc->clear();
    Recalc();
    return true;
}

void Tform_pos::deleteCurrentLine() {
    // An empty dish number on the first line means the sheet has no lines.
    if (sheet_.cell(0, DishNo).isEmpty()) return;
    const int i = sheet_.current();
    const QString question = QStringLiteral("您确实要删除\"") + sheet_.cell(i, DishNo) + QLatin1Char('-') +
                             sheet_.cell(i, Name) + QLatin1Char('"');
    if (msg::okCancel(question, this) != msg::Answer::Ok) return;
    // Reprices only when at least one line was really removed.
    if (sheet_.removeWithComponents(i) > 0) Recalc();
}

void Tform_pos::removeCurrentLine() {
    // The grid's Delete: removes the current line without asking.
    if (sheet_.removeLine(sheet_.current())) Recalc();
}

void Tform_pos::setLinePrice() {
    // The price is typed into the code box first, then keypad "/" applies it. The box keeps the
    // text when setPrice refuses.
    const QString price = edt_cpno->text().trimmed();
    if (price.isEmpty() || !sheet_.hasLines()) return;
    // A component line of a set meal is never priced.
    if (!sheet_.setPrice(price)) return;
    edt_cpno->clear();
    Recalc();
}

void Tform_pos::setLineQuantity() {
    // Keypad "*": the quantity is typed into the code box and applied to the current line.
    const QString quantity = edt_cpno->text().trimmed();
    if (quantity.isEmpty() || !sheet_.hasLines()) return;
    // The order grid's quantity rule: a scanned barcode is no quantity.
    const pricing::QuantityCheck check = pricing::checkQuantity(quantity);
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
    // Kitchen marks cannot be changed on a refund or on a line without a dish. The change needs no
    // repricing, only a redraw.
    const int i = sheet_.current();
    if (isRefund() || sheet_.cell(i, DishNo).isEmpty()) return;
    if (msg::okCancel(QStringLiteral("您是否要修改厨打？"), this) != msg::Answer::Ok) return;
    sheet_.toggleKitchen(i);
    refreshGrid();
}

void Tform_pos::switchState(bool fromGrid) {
    // The state can change only on an empty sheet. fromGrid chooses the wording of the warning.
    const bool refund = isRefund();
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
    // Changing the state box recolours the grid through onStateChanged.
    zhuangtai->setText(refund ? stateSale() : stateRefund());
}

void Tform_pos::cancelSheet() {
    // The code box is emptied even when the user cancels.
    edt_cpno->clear();
    if (msg::okCancel(QStringLiteral("您确实要删除当前单据？"), this) != msg::Answer::Ok) return;
    // The header is reset before Recalc, so the emptied sheet is priced without a member card.
    ResetHeader();
    sheet_.clear();
    Recalc();
}

void Tform_pos::closeScreen() {
    if (sheet_.hasLines()) {
        msg::warn(QStringLiteral("有菜品存在，不能退出！"), this);
        return;
    }
    // Closes through accept() directly, since reject() below would apply the same check a second
    // time.
    QDialog::accept();
}

// Esc that reaches the dialog and the window's close box both arrive here.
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
        QWidget::setVisible(false);
        return;
    }
    QDialog::setVisible(visible);
}

void Tform_pos::relogin() {
    // The operator can change only on an empty sheet.
    if (sheet_.hasLines()) {
        msg::warn(QStringLiteral("有商品存在，不能退出！"), this);
        return;
    }
    // The flag is set only around hide(), so any other hiding ends the dialog as usual.
    hiddenForLogin_ = true;
    hide();
    hiddenForLogin_ = false;
    bool loggedIn = false;
    if (Tform_main* main = Tform_main::instance()) {
        loggedIn = main->showLogin();
    } else {
        Tform_logo dlg(parentWidget());
        dlg.exec();
        // Without a main window, a standalone login dialog runs, and success is read from the
        // session.
        loggedIn = session().loggedIn == 1;
    }
    // Sales are stamped with whoever is logged in now.
    if (loggedIn) setFieldText(QStringLiteral("operid"), session().operName);
    show();
    tickClock();
    activateWindow();
    focusEntry();
}

// ---- Header reactions ------------------------------------------------------

void Tform_pos::tickClock() {
    // The title carries the till, the operator id and name, and the current time; the timer calls
    // this every second.
    setWindowTitle(QStringLiteral("【前台营业】: ") + tillNo() + QStringLiteral("    收银员：") + operatorId().trimmed() +
                   QStringLiteral("--") + fieldText(QStringLiteral("opername")).trimmed() +
                   QStringLiteral("           ") +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy年MM月dd日 HH时mm分ss秒")) +
                   QStringLiteral("   帮助键”H“"));
}

void Tform_pos::placeAmountPanel() {
    // One or two characters keep the current width. Longer texts get 48 pixels per character plus
    // 36; "123.45" gives 6 × 48 + 36 = 324 pixels, centred.
    const QString text = hjje->text().trimmed();
    p_je->setText(text);
    int w = p_je->width();
    if (text.size() > 2) w = int(text.size()) * 48 + 36;
    p_je->setGeometry((width() - w) / 2, p_je->y(), w, p_je->height());
    // Kept above the grid, which is laid out after the panel was created.
    p_je->raise();
}

void Tform_pos::onStateChanged() {
    // Refund shows in red, sale in the normal window text colour, and any other text leaves the
    // colours as they are. The grid and the state box change together.
    const QString s = zhuangtai->text().trimmed();
    QColor colour;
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

// ---- Pads ------------------------------------------------------------------

void Tform_pos::loadCategories() {
    // One row of 54-pixel cells, with one column per category and an extra zero-width column at
    // the end. Pad code excludes that column through columnCount() - 1.
    sg_lb->clear();
    sg_lb->setRowCount(1);
    sg_lb->setColumnCount(0);
    sg_lb->horizontalHeader()->setDefaultSectionSize(54);
    sg_lb->verticalHeader()->setDefaultSectionSize(54);
    edt_lbmc->clear();
    const db::Result r = db::query(QStringLiteral("select lbno,lbmc from splb_info order by lbno"));
    // A failed query leaves the pad and the category names empty.
    if (!r.ok()) {
        msg::error(r.error(), this);
        return;
    }
    const int n = r.size();
    if (n == 0) return;
    sg_lb->setColumnCount(n + 1);
    QString names;
    for (int i = 0; i < n; ++i) {
        const QString lbno = r.value(i, "lbno").trimmed();
        const QString lbmc = r.value(i, "lbmc").trimmed();
        // For example, category 01 named A adds "01:A." to the string that Recalc passes on.
        names += lbno + QLatin1Char(':') + lbmc + QLatin1Char('.');
        auto* item = new QTableWidgetItem(padtext::categoryCell(lbno, lbmc));
        item->setData(NumberRole, lbno);
        sg_lb->setItem(0, i, item);
        sg_lb->setColumnWidth(i, 54);
    }
    sg_lb->setColumnWidth(n, 0);
    edt_lbmc->setText(names);
    // Restores the mark on the previously marked cell after the pad was rebuilt.
    lbDelegate_->selected = lbSel_;
}

void Tform_pos::FillDishPad() {
    QString lbno;
    bool haveCategory = false;
    // With no category at the marked cell, the query is skipped and the dish pad is cleared.
    if (QTableWidgetItem* item = sg_lb->item(lbSel_.y(), lbSel_.x())) {
        lbno = item->data(NumberRole).toString();
        haveCategory = true;
    }
    db::Result r;
    if (haveCategory) {
        r = db::query(QStringLiteral("select spno,spmc,sj from spxx_info where lbno=? order by spno"), {lbno});
        if (!r.ok()) {
            msg::error(r.error(), this);
            r = db::Result();
        }
    }
    const int n = r.size();
    sg_cp->clearContents();
    // Row 0 has zero height, and each following row holds five dishes, with column 5 at zero
    // width. For example, 12 dishes give 12 / 5 + 2 = 4 rows, and rows 1 to 3 hold 5, 5 and 2
    // dishes.
    sg_cp->setRowCount(n / 5 + 2);
    sg_cp->setColumnCount(6);
    sg_cp->horizontalHeader()->setDefaultSectionSize(94);
    sg_cp->verticalHeader()->setDefaultSectionSize(84);
    for (int c = 0; c < 5; ++c) sg_cp->setColumnWidth(c, 94);
    sg_cp->setColumnWidth(5, 0);
    for (int row = 1; row < sg_cp->rowCount(); ++row) sg_cp->setRowHeight(row, 84);
    sg_cp->setRowHeight(0, 0);
    QString previous;
    for (int k = 0; k < n; ++k) {
        const padtext::DishCell cell =
            padtext::dishCell(r.value(k, "spno"), r.value(k, "spmc"), r.value(k, "sj"));
        // A result row whose cell text equals the previous one adds no cell.
        if (k > 0 && cell.text == previous) continue;  // one cell per dish
        previous = cell.text;
        auto* item = new QTableWidgetItem(cell.text);
        item->setData(NumberRole, cell.number);
        item->setData(NameRole, cell.name);
        item->setData(PriceRole, cell.price);
        // The pad cell follows the result index: the k-th dish goes to row 1 + k / 5, column k %
        // 5.
        sg_cp->setItem(1 + k / 5, k % 5, item);
    }
    // Scrolls back to the first dish row and restores the dish mark.
    setDishPadRow(1);
    cpDelegate_->selected = cpSel_;
    sg_cp->viewport()->update();  // new content
}

void Tform_pos::selectCategory(int column) {
    // Valid columns run from 0 to columnCount() - 2; the zero-width spare column is rejected.
    if (column < 0 || column >= sg_lb->columnCount() - 1) return;
    markCategory(QPoint(column, 0));
    FillDishPad();
}

void Tform_pos::markCategory(const QPoint& cell) {
    // Returns when the cell is already marked, so no repaint happens. Otherwise only the old and
    // the new cells are repainted.
    if (cell == lbSel_ && lbDelegate_->selected == cell) return;
    const QPoint old = lbSel_;
    lbSel_ = cell;
    lbDelegate_->selected = cell;
    sg_lb->viewport()->update(sg_lb->visualRect(sg_lb->model()->index(old.y(), old.x())));
    sg_lb->viewport()->update(sg_lb->visualRect(sg_lb->model()->index(cell.y(), cell.x())));
}

void Tform_pos::markDish(const QPoint& cell) {
    if (cell == cpSel_ && cpDelegate_->selected == cell) return;
    const QPoint old = cpSel_;
    cpSel_ = cell;
    cpDelegate_->selected = cell;
    // Only the two cells concerned are repainted.
    sg_cp->viewport()->update(sg_cp->visualRect(sg_cp->model()->index(old.y(), old.x())));
    sg_cp->viewport()->update(sg_cp->visualRect(sg_cp->model()->index(cell.y(), cell.x())));
}

void Tform_pos::setDishPadRow(int row) {
    // Clamps into the pad's rows; with 4 rows, asking for row 9 gives row 3. The view scrolls only
    // when the index exists.
    cpRow_ = qBound(0, row, qMax(0, sg_cp->rowCount() - 1));
    const QModelIndex at = sg_cp->model()->index(cpRow_, 0);
    if (at.isValid()) sg_cp->scrollTo(at);
}

void Tform_pos::onCategoryRelease(const QPoint& pos) {
    // The position is in viewport coordinates. Clicks on the spare column or outside the cells
    // only refocus.
    const QModelIndex at = sg_lb->indexAt(pos);
    if (at.isValid() && at.column() < sg_lb->columnCount() - 1) {
        markCategory(QPoint(at.column(), at.row()));
        markDish(QPoint(-1, -1));
        // Clearing the code runs onCpnoChanged first, which clears name and price before the pad
        // is refilled.
        edt_cpno->clear();
        FillDishPad();
        setDishPadRow(1);
    }
    focusEntry();
}

void Tform_pos::onDishRelease(const QPoint& pos) {
    const QModelIndex at = sg_cp->indexAt(pos);
    // Dish cells are in columns 0 to 4 from row 1 on. Anything else just refocuses with the code
    // selected.
    if (!at.isValid() || at.column() > 4 || at.row() < 1) {
        focusEntry(true);
        return;
    }
    markDish(QPoint(at.column(), at.row()));
    QTableWidgetItem* item = sg_cp->item(at.row(), at.column());
    // A marked but empty cell fills nothing and leaves the focus where it is.
    const QString number = item ? item->data(NumberRole).toString() : QString();
    if (!number.isEmpty()) {
        lastPicked_ = number;  // before the entry box changes, so the pad keeps this cell
        edt_cpno->setText(number);
        edt_sl->setText(QStringLiteral("1"));
        edt_cpmc->setText(item->data(NameRole).toString());
        edt_sj->setText(item->data(PriceRole).toString());
        focusEntry(true);
    }
}

void Tform_pos::onDishDoubleClick() {
    // The release before the double click has already set lastPicked_, so that dish is entered
    // with quantity 1.
    edt_cpno->setText(lastPicked_);
    edt_sl->setText(QStringLiteral("1"));
    enterDish();
}

void Tform_pos::onCpnoChanged() {
    // For example, after typing "3", which differs from the last picked number, name, price and
    // the dish mark are cleared. If a category numbered "3" exists, the pad switches to it. A
    // shown dish "3" is then marked and scrolled into view.
    const QString text = edt_cpno->text().trimmed();
    if (text.isEmpty() || text != lastPicked_) {
        edt_sj->clear();
        edt_cpmc->clear();
        markDish(QPoint(-1, -1));
    }
    if (!text.isEmpty()) {
        // Typing a category number switches the dish pad to that category.
        for (int c = 0; c < sg_lb->columnCount() - 1; ++c) {
            QTableWidgetItem* item = sg_lb->item(0, c);
            if (item && item->data(NumberRole).toString() == text) {
                markCategory(QPoint(c, 0));
                FillDishPad();
            }
        }
    }
    // Text equal to lastPicked_ comes from a pad click, which has already marked its cell.
    if (text != lastPicked_) {
        // Typing a dish number of the shown category highlights its cell.
        for (int row = 1; row < sg_cp->rowCount(); ++row) {
            for (int c = 0; c < 5; ++c) {
                QTableWidgetItem* item = sg_cp->item(row, c);
                if (item && item->data(NumberRole).toString() == text) {
                    markDish(QPoint(c, row));
                    setDishPadRow(row);
                }
            }
        }
    }
}

// ---- Focus and keys --------------------------------------------------------

void Tform_pos::focusEntry(bool selectAll) {
    edt_cpno->setFocus();
    if (selectAll) edt_cpno->selectAll();
}

void Tform_pos::moveGridRow(int delta) {
    // The grid row moves from the entry box too, without taking the focus away from it.
    sheet_.setCurrent(sheet_.current() + delta);
    refreshGrid();
}

bool Tform_pos::eventFilter(QObject* o, QEvent* e) {
    if (o == edt_cpno && e->type() == QEvent::KeyPress) return entryKey(static_cast<QKeyEvent*>(e));
    // Read-only boxes hand the focus back after the current focus event has finished. Returning
    // false lets the box handle its own event.
    if ((o == edt_sl || o == edt_sj || o == edt_cpmc) && e->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, this, [this] { focusEntry(); });
        return false;
    }
    if (o == sg) {
        if (e->type() == QEvent::KeyPress) return gridKeyPress(static_cast<QKeyEvent*>(e));
        if (e->type() == QEvent::KeyRelease) {
            // Every key release in the grid is consumed. Auto-repeat is ignored, so a held key
            // triggers the release action only once.
            if (!static_cast<QKeyEvent*>(e)->isAutoRepeat()) gridKeyRelease();
            return true;
        }
    }
    if (o == sg->viewport() && e->type() == QEvent::MouseButtonRelease) {
        // Deferred so the view finishes handling the click before the focus moves.
        QTimer::singleShot(0, this, [this] { focusEntry(); });
        return false;
    }
    if (o == sg_lb->viewport() && e->type() == QEvent::MouseButtonRelease) {
        // Pad clicks are consumed, so the table widget's own mouse handling never runs.
        onCategoryRelease(static_cast<QMouseEvent*>(e)->position().toPoint());
        return true;
    }
    if (o == sg_cp->viewport()) {
        if (e->type() == QEvent::MouseButtonRelease) {
            onDishRelease(static_cast<QMouseEvent*>(e)->position().toPoint());
            return true;
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            onDishDoubleClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Command keys of the entry box; everything else types only digits and one ".".
bool Tform_pos::entryKey(QKeyEvent* e) {
    // Returning true swallows the key. Letters are commands and never type, and main-row - / * +
    // are swallowed without effect.
    const bool keypad = isKeypad(e);
    switch (e->key()) {
    case Qt::Key_X: printBill(); return true;
    case Qt::Key_O: chooseRemarks(); return true;
    case Qt::Key_B: printKitchenFile(); return true;
    case Qt::Key_Z: chooseTable(); return true;
    case Qt::Key_K: chooseMember(); return true;
    case Qt::Key_N:
    case Qt::Key_Space: openHistory(); return true;
    case Qt::Key_End: toggleKitchenMark(); return true;
    case Qt::Key_D: msg::yesNo(QStringLiteral("您是否要执行单机操作！"), this); return true;
    case Qt::Key_P: openCashDrawer(); return true;
    case Qt::Key_H: showHelpWindow(); return true;
    case Qt::Key_T: switchState(false); return true;
    case Qt::Key_Escape: closeScreen(); return true;
    case Qt::Key_G: holdSheet(); return true;
    case Qt::Key_Control: chooseSetMeal(); return true;
    case Qt::Key_V:
        cancelSheet();
        edt_cpno->clear();
        return true;
    case Qt::Key_PageUp: setDishPadRow(1); return true;
    // Jumps to the last dish row of the pad.
    case Qt::Key_PageDown: setDishPadRow(sg_cp->rowCount() - 1); return true;
    case Qt::Key_Up: moveGridRow(-1); return true;
    case Qt::Key_Down: moveGridRow(1); return true;
    case Qt::Key_Delete: deleteCurrentLine(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: enterDish(); return true;
    case Qt::Key_Minus:
        if (keypad) chooseWaiter();
        return true;
    case Qt::Key_Slash:
        if (keypad) setLinePrice();
        return true;
    case Qt::Key_Asterisk:
        if (keypad) setLineQuantity();
        return true;
    case Qt::Key_Plus:
        if (keypad) checkout();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default: break;
    }
    const QString text = e->text();
    if (text.isEmpty()) return false;  // modifiers and other keys that type nothing
    // Digits, and "." neither first nor twice; anything else types nothing.
    return !(text.size() == 1 && numericentry::accepts(edt_cpno->text(), text[0]));
}

bool Tform_pos::gridKeyPress(QKeyEvent* e) {
    // Tab keys pass through for focus moves. Every other key is consumed (true), so the grid never
    // edits or moves by itself.
    const int key = e->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
    const bool keypad = isKeypad(e);
    bool allowed = false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_D:
    case Qt::Key_F:
    case Qt::Key_H:
    case Qt::Key_K:
    case Qt::Key_P:
    case Qt::Key_Q:
    case Qt::Key_R:
    case Qt::Key_T:
    case Qt::Key_X:
    case Qt::Key_F1: allowed = true; break;
    default:
        // Keypad digits, "*", "+" and "." count as allowed keys.
        allowed = keypad && ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Asterisk ||
                             key == Qt::Key_Plus || key == Qt::Key_Period);
    }
    // The command keys.
    if (allowed) {
        switch (key) {
        case Qt::Key_X: p_je->setVisible(!p_je->isVisible()); p_je->raise(); break;
        case Qt::Key_Space:
            for (const char* f : {"lyf", "lfk", "lzl"}) setFieldText(QString::fromLatin1(f), QString());
            break;
        case Qt::Key_D: msg::yesNo(QStringLiteral("您是否要执行单机操作！"), this); break;
        case Qt::Key_R: msg::yesNo(QStringLiteral("您是否要执行联网操作！"), this); break;
        case Qt::Key_P: openCashDrawer(); break;
        case Qt::Key_H: showHelpWindow(); break;
        case Qt::Key_F:
            if (msg::yesNo(QStringLiteral("您是否要交换数据！"), this) == msg::Answer::Yes) exchangeData();
            break;
        // Esc in the grid changes the operator instead of closing the screen.
        case Qt::Key_Escape: relogin(); break;
        case Qt::Key_Delete: removeCurrentLine(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: gridEnter(); break;
        case Qt::Key_Up: moveGridRow(-1); break;
        case Qt::Key_Down: moveGridRow(1); break;
        default: break;
        }
    }
    // The characters typed.
    const QString text = e->text();
    const int i = sheet_.current();
    if (text == QLatin1String("t")) {
        switchState(true);
    } else if (text == QLatin1String("+")) {
        checkoutFromGrid();
    } else if (text == QLatin1String("g")) {
        // As 挂单G: holds a sheet with lines, recalls on an empty sheet.
        holdSheet();
    } else if (text == QLatin1String("k")) {
        chooseMember();
    } else if (text == QLatin1String("*")) {
        // "*" moves the current column to the quantity, but only on a line with a dish.
        if (!sheet_.cell(i, DishNo).isEmpty()) {
            sheet_.setCurrentColumn(Quantity);
            refreshGrid();
        }
    }
    return true;
}

void Tform_pos::gridEnter() {
    const int i = sheet_.current();
    const int last = sheet_.lineCount() - 1;
    if (sheet_.currentColumn() == Quantity) {
        const QString q = sheet_.cell(i, Quantity).trimmed();
        // A blank quantity, or a zero such as "0", is refused and blanked; a valid one sends the
        // cursor to the last line's number column.
        if (!q.isEmpty() && !Decimal::fromText(q).isZero()) {
            sheet_.setCurrent(last);
            sheet_.setCurrentColumn(DishNo);
            Recalc();
        } else {
            msg::warn(QStringLiteral("必须有数量！"), this);
            sheet_.setCell(i, Quantity, QString());
            Recalc();
        }
        return;
    }
    // Enter on a filled number cell also jumps to the last line, ready for the next dish.
    if (sheet_.currentColumn() == DishNo && !sheet_.cell(i, DishNo).isEmpty()) {
        sheet_.setCurrent(last);
        sheet_.setCurrentColumn(DishNo);
        Recalc();
    }
}

void Tform_pos::gridKeyRelease() {
    const int i = sheet_.current();
    // After each key, the last line gets the number column and every other line gets the quantity
    // column. A wrong quantity there is blanked and the order repriced.
    const bool lastLine = i == sheet_.lineCount() - 1;
    sheet_.setCurrentColumn(lastLine ? DishNo : Quantity);
    if (sheet_.currentColumn() == Quantity) {
        const pricing::QuantityCheck check = pricing::checkQuantity(sheet_.cell(i, Quantity));
        if (check != pricing::QuantityCheck::Ok) {
            msg::warn(QStringLiteral("数量有误！"), this);
            if (check == pricing::QuantityCheck::WrongScanned) msg::warn(QStringLiteral("数量有误！"), this);
            sheet_.setCell(i, Quantity, QString());
        }
        Recalc();
    } else {
        refreshGrid();
    }
}

// ---- Commands of later work ------------------------------------------------

void Tform_pos::runRegisteredModal(const QString& className) {
    // An unknown name or a non-modal entry returns at once, without refocusing. A created widget
    // that is not a dialog is deleted unshown.
    const screens::Entry* e = screens::find(className);
    if (!e || e->kind != screens::Kind::Modal) return;
    QWidget* w = e->make(this);
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        delete d;
    } else {
        delete w;
    }
    focusEntry();
}

void Tform_pos::checkout() { Tform_jz::checkout(this); }
void Tform_pos::checkoutFromGrid() { Tform_jz::checkoutFromGrid(this); }
// A snapshot of the header fields for printing. Recalc writes the same total into both zhjje and
// hjje.
sale::Sheet Tform_pos::sheetHeader() const {
    sale::Sheet s;
    s.state = fieldText(QStringLiteral("zhuangtai")).trimmed();
    s.till = tillNo().trimmed();
    s.operatorId = operatorId().trimmed();
    s.memberCard = fieldText(QStringLiteral("hykno")).trimmed();
    s.waiter = fieldText(QStringLiteral("l_ywy")).trimmed();
    s.table = fieldText(QStringLiteral("l_zh")).trimmed();
    s.total = fieldText(QStringLiteral("zhjje")).trimmed();
    s.payable = fieldText(QStringLiteral("hjje")).trimmed();
    s.lineCount = fieldText(QStringLiteral("zsl")).trimmed();
    return s;
}

void Tform_pos::printBill() { printactions::printBill(sheet_.lines(), sheetHeader(), this); }
void Tform_pos::printKitchenFile() { printactions::printKitchenFile(this); }
void Tform_pos::openCashDrawer() { printactions::openCashDrawer(); }
void Tform_pos::chooseMember() {
    // The member dialog reprices the order itself when a card is set or removed.
    Tform_hyk_qt form_hyk_qt(this, this);
    form_hyk_qt.exec();
    focusEntry();
}
void Tform_pos::chooseWaiter() {
    // One waiter picker for the program's run.
    Tform_gz::choose(this);
    focusEntry();
}
void Tform_pos::chooseRemarks() {
    Tform_cp_bz form_cp_bz(this, this);
    form_cp_bz.exec();
    focusEntry();
}
void Tform_pos::chooseSetMeal() {
    Tform_tcxx_qt form_tcxx_qt(this, this);
    form_tcxx_qt.exec();
    focusEntry();
}
void Tform_pos::chooseTable() {
    Tform_zh form_zh(this, this);
    form_zh.exec();
    focusEntry();
}
void Tform_pos::holdSheet() {
    // An empty sheet recalls a held one instead.
    Tform_gd::hold(this);
    focusEntry();
}
void Tform_pos::recallSheet() {
    Tform_gd form_gd(this, this);
    form_gd.exec();
    focusEntry();
}
void Tform_pos::openHistory() { runRegisteredModal(QStringLiteral("Tform_lscx")); }

void Tform_pos::reprint() {
    QString typed;
    // Cancelled input does nothing; only a matching Reprint access code opens the history.
    if (!msg::input(QStringLiteral("输入密码"), QStringLiteral("密码："), &typed, true, this)) return;
    if (accesscodes::check(accesscodes::Code::Reprint, typed)) openHistory();
}

void Tform_pos::showHelpWindow() { runRegisteredModal(QStringLiteral("Tform_help")); }
void Tform_pos::exchangeData() { runRegisteredModal(QStringLiteral("Tform_xz")); }
