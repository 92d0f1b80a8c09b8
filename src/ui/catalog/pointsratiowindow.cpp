/*
 * Shows every category's points ratio in one grid and writes the ratios back. readRatios loads
 * catalog::openRatios, trims codes and names, and puts the cursor in the ratio cell of the first
 * row. save commits the open cell editor, collects each row's code and ratio, and passes all rows
 * to catalog::saveRatios in one call. Only after that call succeeds are the grid's edits accepted.
 */
#include "catalog/pointsratiowindow.h"

#include "catalog/pointsratios.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "common/resultgrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// The ratio cell's editor holds a decimal number and nothing else.
class RatioDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base editor is kept. Only a QLineEdit gets numericentry; any other editor passes through
    // unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* box = qobject_cast<QLineEdit*>(w)) numericentry::install(box);
        return w;
    }
};
// Position of jfbl in the setColumns list below; both the delegate and the starting cell rely on
// it.
constexpr int kRatioColumn = 3;
}  // namespace

Tform_jfbl::Tform_jfbl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_jfbl"));
    setWindowTitle(QStringLiteral("类别积分比例设置"));

    auto* box = new QGroupBox(QStringLiteral("积分比例"), this);
    sg_ = new ResultGrid(box);
    sg_->setObjectName(QStringLiteral("sg"));
    sg_->setColumns({{QStringLiteral("#"), QStringLiteral("序号"), false, true, 40},
                     {QStringLiteral("lbno"), QStringLiteral("编号"), false, false, 40},
                     {QStringLiteral("lbmc"), QStringLiteral("名称"), false, false, 100},
                     {QStringLiteral("jfbl"), QStringLiteral("积分比例"), true, true, 50}});
    sg_->setItemDelegateForColumn(kRatioColumn, new RatioDelegate(sg_));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(sg_);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("BitBtn2"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("BitBtn4"));
    connect(save, &QPushButton::clicked, this, &Tform_jfbl::save);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(buttons);

    readRatios();
}

// Trimming edits r.rows_ before the grid sees the result. A missing column (at is -1) or a row too
// short for it is skipped.
void Tform_jfbl::readRatios() {
    db::Result r = catalog::openRatios();
    if (!r.ok()) msg::error(r.error(), this);
    // Codes and names are shown trimmed.
    for (QStringList& row : r.rows_)
        for (const char* field : {"lbno", "lbmc"}) {
            const int at = r.column(QString::fromUtf8(field));
            if (at >= 0 && at < row.size()) row[at] = row[at].trimmed();
        }
    sg_->setResult(r);
    if (sg_->rows() > 0) sg_->setCurrentIndex(sg_->model()->index(0, kRatioColumn));
}

// commitEditor runs first so text still open in a cell is counted. A cleared ratio cell is sent as
// "0". If saving fails, only a warning is shown; error is not displayed and the grid's edits stay
// unaccepted.
void Tform_jfbl::save() {
    sg_->commitEditor();
    catalog::RatioRows rows;
    for (int i = 0; i < sg_->rows(); ++i) {
        const QString ratio = sg_->value(i, QStringLiteral("jfbl")).trimmed();
        rows.append({sg_->value(i, QStringLiteral("lbno")), ratio.isEmpty() ? QStringLiteral("0") : ratio});
    }
    QString error;
    if (!catalog::saveRatios(rows, &error)) {
        msg::warn(QStringLiteral("保存失败！"), this);
        return;
    }
    for (int i = 0; i < sg_->rows(); ++i) sg_->acceptEdits(i);
    msg::warn(QStringLiteral("保存成功！"), this);
}
