/*
 * Offers the member card criteria over a result grid with a one-line totals footer. The criteria
 * are a free text and four checkable ranges (registration date, validity, spending, points), plus
 * a birthday window in days when built as combined. runQuery gathers the boxes into a
 * cards::Search, checks it, runs it and fills the grid and then the footer. The footer is a
 * separate table whose column widths and horizontal scroll follow the grid's.
 */
#include "cards/membersearchpanel.h"

#include "cards/membercards.h"
#include "common/decimal.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "common/resultgrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The fields totalled in the footer; they must match the field names in the column list below.
const QStringList kSummed{"xfje", "jiafen", "jianfen", "dqjf", "jiaqian", "jianqian", "czxfje", "ye"};
}  // namespace

// c5_ and edit5_ exist only when combined is true, and runQuery reads them only then.
MemberSearchPanel::MemberSearchPanel(bool combined, QWidget* parent) : QWidget(parent), combined_(combined) {
    auto* box = new QGroupBox(QStringLiteral("条件"), this);
    auto edit = [box](const char* name) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromUtf8(name));
        return e;
    };
    auto check = [box](const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), box);
        c->setObjectName(QString::fromUtf8(name));
        return c;
    };
    auto date = [box, combined](const char* name) {
        auto* d = new QDateEdit(box);
        d->setObjectName(QString::fromUtf8(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(QDate::currentDate());
        Q_UNUSED(combined);
        return d;
    };
    e1_ = edit("e1");
    c1_ = check("c1", "登记日期");
    c2_ = check("c2", "有效期");
    c3_ = check("c3", "消费金额");
    c4_ = check("c4", "当前积分");
    dtp1_ = date("dtp1");
    dtp4_ = date("dtp4");
    dtp2_ = date("dtp2");
    dtp3_ = date("dtp3");
    edit1_ = edit("Edit1");
    edit2_ = edit("Edit2");
    edit3_ = edit("Edit3");
    edit4_ = edit("Edit4");
    // The amount and points ranges take numbers; the day count below takes digits only.
    for (QLineEdit* e : {edit1_, edit2_, edit3_, edit4_}) numericentry::install(e);
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("查询信息："), box), 0, 0);
    g->addWidget(e1_, 0, 1, 1, 3);
    // Each range row is its check box, the from box, "至" and the to box.
    auto range = [g, box](int row, QWidget* c, QWidget* a, QWidget* b) {
        g->addWidget(c, row, 0);
        g->addWidget(a, row, 1);
        g->addWidget(new QLabel(QStringLiteral("至"), box), row, 2);
        g->addWidget(b, row, 3);
    };
    range(1, c1_, dtp1_, dtp4_);
    range(2, c2_, dtp2_, dtp3_);
    range(3, c3_, edit1_, edit2_);
    range(4, c4_, edit3_, edit4_);
    if (combined_) {
        c5_ = check("c5", "生日");
        edit5_ = edit("Edit5");
        numericentry::installDigits(edit5_);
        g->addWidget(c5_, 5, 0);
        g->addWidget(edit5_, 5, 1);
        g->addWidget(new QLabel(QStringLiteral("天以内"), box), 5, 2);
    }

    grid_ = new ResultGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setColumns({{"#", "序号", false, true, 50},
                       {"hykno", "会员卡号"},
                       {"ksrq", "开始日期"},
                       {"jsrq", "结束日期"},
                       {"xm", "持号人姓名"},
                       {"mm", "密码"},
                       {"xfje", "消费金额", false, true},
                       {"jiafen", "加分", false, true},
                       {"jianfen", "减分", false, true},
                       {"dqjf", "当前积分", false, true},
                       {"jiaqian", "加钱", false, true},
                       {"jianqian", "减钱", false, true},
                       {"czxfje", "电子钱包消费", false, true},
                       {"ye", "余额", false, true},
                       {"xb", "性别"},
                       {"sfz", "身份证号码"},
                       {"jtzz", "家庭住址"},
                       {"dh", "联系电话"},
                       {"gzdw", "工作单位"},
                       {"djrq", "登记日期"},
                       {"csrq", "出生日期"},
                       {"bz", "备注"},
                       {"zt", "电子钱包状态"}});
    // The footer: one line under the grid, its columns following the grid's.
    footer_ = new QTableWidget(1, int(grid_->gridColumns().size()), this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed to one row's height plus a little room.
    footer_->setFixedHeight(footer_->rowHeight(0) + 4);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, footer_,
            [this](int i, int, int w) { footer_->setColumnWidth(i, w); });
    // The scroll follows only from grid to footer; the footer's own scroll bar is turned off.
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);
    // sectionResized covers later changes only, so the widths are copied once here.
    for (int i = 0; i < footer_->columnCount(); ++i) footer_->setColumnWidth(i, grid_->columnWidth(i));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(grid_, 1);
    layout->addWidget(footer_);
}

bool MemberSearchPanel::runQuery() {
    cards::Search s;
    s.text = e1_->text();
    s.byRegistered = c1_->isChecked();
    s.registeredFrom = dtp1_->date();
    s.registeredTo = dtp4_->date();
    s.byValidity = c2_->isChecked();
    s.validFrom = dtp2_->date();
    s.validTo = dtp3_->date();
    s.byAmount = c3_->isChecked();
    s.amountFrom = edit1_->text();
    s.amountTo = edit2_->text();
    s.byPoints = c4_->isChecked();
    s.pointsFrom = edit3_->text();
    s.pointsTo = edit4_->text();
    if (combined_) {
        s.byBirthday = c5_->isChecked();
        s.days = edit5_->text();
    }
    // A failed check shows its message and runs no query; for an empty day count the focus goes to
    // the day box.
    const cards::SearchCheck check = cards::checkSearch(s, combined_);
    if (check != cards::SearchCheck::Ok) {
        msg::warn(cards::searchMessage(check), this);
        if (check == cards::SearchCheck::DaysEmpty) edit5_->setFocus();
        return false;
    }
    // Today's date is passed in for the date-based criteria.
    const db::Result r = cards::searchCards(s, combined_, QDate::currentDate());
    if (!r.ok()) msg::error(r.error(), this);
    grid_->setResult(r);
    showFooter();
    // Returns false on a failed check or a database error; after an error the grid still takes the
    // result and the footer is redrawn.
    return r.ok();
}

QStringList MemberSearchPanel::footer() const {
    QStringList out;
    // Cells that never got an item read as empty strings.
    for (int i = 0; i < footer_->columnCount(); ++i) out << (footer_->item(0, i) ? footer_->item(0, i)->text() : QString());
    return out;
}

void MemberSearchPanel::showFooter() {
    const QList<GridColumn>& cols = grid_->gridColumns();
    for (int c = 0; c < cols.size(); ++c) {
        if (!kSummed.contains(cols[c].field)) continue;
        Decimal sum;
        // Each row's text goes through Decimal, so the amounts are added as decimals; for example
        // "10.5" and "2" give 12.5, which cards::thousands formats.
        for (int r = 0; r < grid_->rows(); ++r) sum = sum + Decimal::fromText(grid_->value(r, cols[c].field));
        auto* item = new QTableWidgetItem(cards::thousands(sum));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // setItem replaces the item of the last query; columns outside kSummed are never touched.
        footer_->setItem(0, c, item);
    }
}
