#include "admin/permissionwindow.h"

#include "admin/users.h"
#include "app/menutable.h"
#include "app/permissions.h"
#include "common/messages.h"
#include "common/resultgrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 4;
}

QStringList Tform_user_qx::captions() {
    QStringList out;
    for (const menutable::Menu& m : menutable::menus()) out << QString::fromUtf8(m.caption);
    for (const menutable::Menu& m : menutable::menus())
        for (const menutable::Item& it : m.items)
            if (QString::fromUtf8(it.caption) != QLatin1String("-")) out << QString::fromUtf8(it.caption);
    return out;
}

Tform_user_qx::Tform_user_qx(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_user_qx"));
    setWindowTitle(QStringLiteral("用户权限设置"));

    auto* left = new QGroupBox(QStringLiteral("用户名"), this);
    DBGrid1 = new ResultGrid(left);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("userid"), QStringLiteral("用户名称")}});
    (new QVBoxLayout(left))->addWidget(DBGrid1);

    auto* right = new QGroupBox(QStringLiteral("权限"), this);
    auto* scroll = new QScrollArea(right);
    scroll->setWidgetResizable(true);
    cb = new QWidget(scroll);
    cb->setObjectName(QStringLiteral("cb"));
    scroll->setWidget(cb);
    auto button = [this, right](const char* name, const QString& text) {
        auto* b = new QPushButton(text, right);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("全选"));
    BitBtn2 = button("BitBtn2", QStringLiteral("全不选"));
    BitBtn3 = button("BitBtn3", QStringLiteral("保存"));
    BitBtn4 = button("BitBtn4", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4}) buttons->addWidget(b);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(scroll, 1);
    rightLayout->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left, 1);
    layout->addWidget(right, 4);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(BitBtn3, &QPushButton::clicked, this, &Tform_user_qx::save);
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &ResultGrid::rowClicked, this, &Tform_user_qx::showUser);
    connect(DBGrid1, &ResultGrid::currentRowChanged, this, [this](int now, int) { showUser(now); });

    buildList();
    const db::Result r = users::listForPermissions();
    if (!r.ok()) msg::error(r.error(), this);
    DBGrid1->setResult(r);
    showUser(DBGrid1->currentRowIndex());
}

// Four columns, filled top to bottom and then left to right.
void Tform_user_qx::buildList() {
    const QStringList all = captions();
    auto* grid = new QGridLayout(cb);
    const int rows = int((all.size() + kColumns - 1) / kColumns);
    for (int i = 0; i < all.size(); ++i) {
        auto* box = new QCheckBox(all[i], cb);
        grid->addWidget(box, i % rows, i / rows);
        entries_ << box;
        // Ticking one entry of a caption ticks its twin: the grant is by caption.
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            for (QCheckBox* other : std::as_const(entries_)) {
                if (other == box || other->text() != box->text() || other->isChecked() == on) continue;
                const QSignalBlocker quiet(other);
                other->setChecked(on);
            }
        });
    }
}

void Tform_user_qx::showUser(int row) {
    bool ok = true;
    const QString list = row < 0 ? QString() : users::permissions(DBGrid1->value(row, QStringLiteral("userid")), &ok);
    for (QCheckBox* box : std::as_const(entries_)) {
        const QSignalBlocker quiet(box);
        box->setChecked(permissions::holds(list, box->text()));
    }
}

void Tform_user_qx::setAll(bool on) {
    for (QCheckBox* box : std::as_const(entries_)) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

void Tform_user_qx::save() {
    QStringList granted;
    for (QCheckBox* box : std::as_const(entries_))
        if (box->isChecked()) granted << box->text();
    const int row = DBGrid1->currentRowIndex();
    QString why;
    if (row < 0 || users::setPermissions(DBGrid1->value(row, QStringLiteral("userid")), permissions::encode(granted),
                                         &why) != users::Save::Ok) {
        msg::warn(QStringLiteral("保存失败!") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why), this);
        return;
    }
    msg::warn(QStringLiteral("保存成功!"), this);
}
