/*
 * Builds the 特价管理 window from an entry box, a query box and a ResultGrid below them. The entry box
 * fills one specials::Entry from its pickers and line edits and passes it to specials::save. The
 * query box fills a specials::Filter for specials::query, whose result the grid shows. After a
 * save the current filter is queried again and the grid moves to the new sheet number. After a
 * delete the filter last shown, kept in lastFilter_, is queried again, so later checkbox changes
 * do not apply until 查询 is pressed.
 */
#include "specials/specialpricewindow.h"

#include "catalog/dishlookup.h"
#include "common/gridexport.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "common/resultgrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One format serves both the time pickers' display and the kstime/jstime strings that saveEntry
// stores, so a stored time reads exactly as it was shown, e.g. 23:59:59.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// Sets the object name and returns the same pointer, so a widget can be created, named and
// assigned in one expression; findChild looks widgets up by these names.
template <class T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// Starts on today's date with a calendar popup, for both the entry period and the query period.
QDateEdit* datePicker(QWidget* parent, const char* name) {
    auto* d = named(new QDateEdit(QDate::currentDate(), parent), name);
    d->setCalendarPopup(true);
    // Chinese dates whatever the machine's language (as 会员卡信息 shows them).
    d->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    return d;
}

QTimeEdit* timePicker(QWidget* parent, const char* name, QTime t) {
    auto* e = named(new QTimeEdit(t, parent), name);
    e->setDisplayFormat(kTimeFormat);
    return e;
}
}  // namespace

// Entry and query boxes share the top row with equal stretch; the grid takes the remaining height.
Tform_tj_cx::Tform_tj_cx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_tj_cx"));
    setWindowTitle(QStringLiteral("特价管理"));

    auto* entry = new QGroupBox(QStringLiteral("操作"), this);
    buildEntryBox(entry);
    auto* query = new QGroupBox(QStringLiteral("查询信息"), this);
    buildQueryBox(query);

    cxGrid1_ = named(new ResultGrid(this), "cxGrid1");
    // Column order matters: "#" is index 0, sheetno index 1 and spno index 2, the indexes
    // exportList keeps as text.
    cxGrid1_->setColumns({{QStringLiteral("#"), QStringLiteral("序号"), false, true, 40},
                          {QStringLiteral("sheetno"), QStringLiteral("特价单号"), false, false, 130},
                          {QStringLiteral("spno"), QStringLiteral("商品编码"), false, false, 70},
                          {QStringLiteral("spmc"), QStringLiteral("商品名称"), false, false, 120},
                          {QStringLiteral("spgg"), QStringLiteral("规格"), false, false, 60},
                          {QStringLiteral("spdw"), QStringLiteral("单位"), false, false, 50},
                          {QStringLiteral("spsj"), QStringLiteral("售价"), false, true, 60},
                          {QStringLiteral("sptj"), QStringLiteral("特价"), false, true, 60},
                          {QStringLiteral("ksdate"), QStringLiteral("开始时间"), false, false, 90},
                          {QStringLiteral("jsdate"), QStringLiteral("结束时间"), false, false, 90},
                          {QStringLiteral("kstime"), QStringLiteral("开始时刻"), false, false, 70},
                          {QStringLiteral("jstime"), QStringLiteral("结束时刻"), false, false, 70}});

    auto* top = new QHBoxLayout;
    top->addWidget(entry, 1);
    top->addWidget(query, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cxGrid1_, 1);
}

void Tform_tj_cx::buildEntryBox(QWidget* box) {
    dt1_ = datePicker(box, "dt1");
    dt2_ = datePicker(box, "dt2");
    // The defaults 00:00:00 and 23:59:59 make an untouched entry apply all day on each date of its
    // period.
    dtp22_ = timePicker(box, "dtp22", QTime(0, 0, 0));
    dtp32_ = timePicker(box, "dtp32", QTime(23, 59, 59));
    r2_ = named(new QRadioButton(QStringLiteral("一般特价"), box), "r2");
    r1_ = named(new QRadioButton(QStringLiteral("会员价"), box), "r1");
    // 一般特价 starts checked, so saveEntry records Kind::General unless 会员价 is chosen.
    r2_->setChecked(true);
    auto* pick = named(new QToolButton(box), "SpeedButton2");
    pick->setText(QStringLiteral("选择菜品："));
    Edit1_ = named(new QLineEdit(box), "Edit1");
    // Hidden but read by saveEntry: it carries the dish code that chooseDish fills in.
    Edit1_->hide();
    Edit2_ = named(new QLineEdit(box), "Edit2");
    // Name and normal price are disabled, so only the dish picker fills them.
    Edit2_->setEnabled(false);
    Edit3_ = named(new QLineEdit(box), "Edit3");
    Edit3_->setEnabled(false);
    Edit4_ = named(new QLineEdit(box), "Edit4");
    numericentry::install(Edit4_);
    auto* save = named(new QPushButton(QStringLiteral("保存"), box), "BitBtn2");
    save->setAutoDefault(false);

    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("特价时间："), box), 0, 0);
    g->addWidget(dt1_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), box), 0, 2);
    g->addWidget(dt2_, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("特价时刻："), box), 1, 0);
    g->addWidget(dtp22_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), box), 1, 2);
    g->addWidget(dtp32_, 1, 3);
    g->addWidget(r2_, 2, 1);
    g->addWidget(r1_, 2, 3);
    g->addWidget(pick, 3, 0);
    g->addWidget(Edit2_, 3, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("原售价："), box), 4, 0);
    g->addWidget(Edit3_, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("特价："), box), 4, 2);
    g->addWidget(Edit4_, 4, 3);
    g->addWidget(save, 5, 3);

    connect(pick, &QToolButton::clicked, this, &Tform_tj_cx::chooseDish);
    connect(save, &QPushButton::clicked, this, &Tform_tj_cx::saveEntry);
}

void Tform_tj_cx::buildQueryBox(QWidget* box) {
    c1_ = named(new QCheckBox(QStringLiteral("特价日期"), box), "c1");
    dtp1_ = datePicker(box, "dtp1");
    dtp2_ = datePicker(box, "dtp2");
    c2_ = named(new QCheckBox(QStringLiteral("商品信息"), box), "c2");
    // Query defaults: no date filter, the dish filter on, and both kinds included.
    c2_->setChecked(true);
    e1_ = named(new QLineEdit(box), "e1");
    c4_ = named(new QCheckBox(QStringLiteral("一般特价"), box), "c4");
    c4_->setChecked(true);
    c5_ = named(new QCheckBox(QStringLiteral("会员特价"), box), "c5");
    c5_->setChecked(true);
    auto button = [box](const char* name, const QString& text) {
        auto* b = named(new QPushButton(text, box), name);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* find = button("BitBtn1", QStringLiteral("查询"));
    QPushButton* remove = button("sp_delete", QStringLiteral("删除"));
    QPushButton* print = button("SPprint", QStringLiteral("打印"));
    QPushButton* quit = button("BitBtn4", QStringLiteral("退出"));

    auto* g = new QGridLayout(box);
    g->addWidget(c1_, 0, 0);
    g->addWidget(dtp1_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), box), 0, 2);
    g->addWidget(dtp2_, 0, 3);
    g->addWidget(c2_, 1, 0);
    g->addWidget(e1_, 1, 1, 1, 3);
    g->addWidget(c4_, 2, 0);
    g->addWidget(c5_, 2, 1);
    auto* buttons = new QHBoxLayout;
    // The four buttons share one row spanning all four grid columns.
    for (QPushButton* b : {find, remove, print, quit}) buttons->addWidget(b);
    g->addLayout(buttons, 3, 0, 1, 4);

    connect(find, &QPushButton::clicked, this, &Tform_tj_cx::runQuery);
    connect(remove, &QPushButton::clicked, this, &Tform_tj_cx::deleteEntry);
    connect(print, &QPushButton::clicked, this, &Tform_tj_cx::exportList);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

// A cancelled picker returns false and leaves the current choice untouched. Otherwise code, name
// and normal price are copied from the picked row, and focus moves to the special price as the
// next thing to type.
void Tform_tj_cx::chooseDish() {
    Tform_sp_cx picker(this);
    if (!picker.run()) return;
    Edit1_->setText(picker.value(QStringLiteral("spno")));
    Edit2_->setText(picker.value(QStringLiteral("spmc")));
    Edit3_->setText(picker.value(QStringLiteral("sj")));
    Edit4_->setFocus();
}

// Validation happens inside specials::save. Edit1_ stays empty until a dish is picked, which
// yields NoDish. On any failure the fields keep their text so the user can correct them.
void Tform_tj_cx::saveEntry() {
    specials::Entry e;
    e.kind = r2_->isChecked() ? specials::Kind::General : specials::Kind::Member;
    e.spno = Edit1_->text();
    e.spsj = Edit3_->text();
    e.sptj = Edit4_->text();
    e.ksdate = dt1_->date();
    e.jsdate = dt2_->date();
    e.kstime = dtp22_->time().toString(kTimeFormat);
    e.jstime = dtp32_->time().toString(kTimeFormat);
    QString sheetno;
    switch (specials::save(e, &sheetno)) {
    case specials::Save::NoDish: msg::warn(QStringLiteral("菜品不能为空！"), this); return;
    case specials::Save::NoPrice:
        msg::warn(QStringLiteral("特价不能为空！"), this);
        Edit4_->setFocus();
        return;
    case specials::Save::Failed: msg::warn(QStringLiteral("保存失败！"), this); return;
    case specials::Save::Ok: break;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
    // The query runs before locate because setResult replaces the grid's rows; the sheet number
    // returned by save then selects the new entry.
    runQuery();
    cxGrid1_->locate(QStringLiteral("sheetno"), sheetno);
    // Only the four dish fields are cleared. Dates, times and kind stay set for the next entry.
    for (QLineEdit* box : {Edit1_, Edit2_, Edit3_, Edit4_}) box->clear();
}

void Tform_tj_cx::runQuery() {
    specials::Filter f;
    f.byDate = c1_->isChecked();
    f.from = dtp1_->date();
    f.to = dtp2_->date();
    f.byDish = c2_->isChecked();
    f.dish = e1_->text();
    f.general = c4_->isChecked();
    f.member = c5_->isChecked();
    showQuery(f);
}

// The filter and queried_ are recorded before querying, even if the query fails. The grid still
// receives r, so a failed query replaces the shown rows after the error message.
void Tform_tj_cx::showQuery(const specials::Filter& f) {
    lastFilter_ = f;
    queried_ = true;
    const db::Result r = specials::query(f);
    if (!r.ok()) msg::error(r.error(), this);
    cxGrid1_->setResult(r);
}

// Nothing happens before the first query or without a current row (index -1). Sheet number and
// dish code together pick the entry to remove. The last filter is queried again whether or not
// removal succeeded.
void Tform_tj_cx::deleteEntry() {
    const int row = cxGrid1_->currentRowIndex();
    if (!queried_ || row < 0) return;
    QString error;
    if (!specials::remove(cxGrid1_->value(row, QStringLiteral("sheetno")), cxGrid1_->value(row, QStringLiteral("spno")),
                          &error))
        msg::error(error, this);
    showQuery(lastFilter_);
}

// Indexes 1 and 2 are the sheetno and spno columns set in the constructor.
void Tform_tj_cx::exportList() {
    // Entry and dish numbers stay text in the sheet (001 is not 1).
    gridexport::exportView(this, cxGrid1_, {}, {1, 2});
}
