/*
 * A console window for running SQL on the shop's data through sqlconsole::Access. The top box's
 * query fills the grid and the row count, cells of the current row can be edited and written back,
 * and the bottom box runs a statement that returns no rows. open builds the window and keeps it
 * only when Access reports itself open; otherwise it shows the refusal and deletes the window.
 * shownSql_ remembers the query behind the grid, so writeEdits can ask Access which table and key
 * columns the edits belong to.
 */
#include "admin/sqlconsolewindow.h"

#include "admin/sqlconsole.h"
#include "common/messages.h"
#include "common/resultgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tform_zxyj* Tform_zxyj::open(QWidget* parent) {
    auto* w = new Tform_zxyj(parent);
    // The caller gets a widget parented to parent; on refusal the message is shown and null is
    // returned.
    if (w->access_->isOpen()) return w;
    msg::warn(w->access_->refusal(), parent);
    delete w;
    return nullptr;
}

// Defined here, where sqlconsole::Access is a complete type: the header only declares it, and the
// unique_ptr's destructor needs the full type.
Tform_zxyj::~Tform_zxyj() = default;

Tform_zxyj::Tform_zxyj(QWidget* parent) : QWidget(parent), access_(std::make_unique<sqlconsole::Access>()) {
    setObjectName(QStringLiteral("form_zxyj"));
    setWindowTitle(QStringLiteral("执行语句"));
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBGrid1 = new ResultGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    BitBtn3 = button("BitBtn3", QStringLiteral("修改"));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    BitBtn2 = button("BitBtn2", QStringLiteral("执行"));

    auto* top = new QHBoxLayout;
    top->addWidget(Memo1, 1);
    auto* topButtons = new QVBoxLayout;
    topButtons->addWidget(BitBtn1);
    topButtons->addWidget(Label1);
    topButtons->addStretch();
    top->addLayout(topButtons);
    auto* mid = new QHBoxLayout;
    mid->addStretch();
    mid->addWidget(BitBtn3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Memo2, 1);
    bottom->addWidget(BitBtn2, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(DBGrid1, 3);
    layout->addLayout(mid);
    layout->addLayout(bottom, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &Tform_zxyj::runQuery);
    connect(BitBtn3, &QPushButton::clicked, this, &Tform_zxyj::writeEdits);
    connect(BitBtn2, &QPushButton::clicked, this, &Tform_zxyj::runStatement);
}

void Tform_zxyj::runQuery() {
    const QString sql = Memo1->toPlainText();
    const db::Result r = access_->query(sql);
    if (!r.ok()) {
        msg::error(r.detail(), this);
        return;
    }
    QList<GridColumn> columns;
    // Each result column becomes a grid column whose field and caption are both the column's name.
    for (const QString& c : r.columns()) columns.append(GridColumn{c, c, true});
    DBGrid1->setColumns(columns);
    DBGrid1->setResult(r);
    // shownSql_ changes only when a query succeeds, so it always describes the rows in the grid.
    shownSql_ = sql;
    // The label shows the number of rows returned.
    Label1->setText(QString::number(r.size()));
}

void Tform_zxyj::writeEdits() {
    // A cell still open in its editor is committed first, so the value being typed counts as an
    // edit.
    DBGrid1->commitEditor();
    const int row = DBGrid1->currentRowIndex();
    // No current row, or no edited fields, ends with the message below and writes nothing.
    QStringList fields = row < 0 ? QStringList() : DBGrid1->editedFields(row);
    if (fields.isEmpty()) {
        msg::error(QStringLiteral("没有要保存的修改"), this);
        return;
    }
    QStringList resultColumns;
    for (const GridColumn& c : DBGrid1->gridColumns()) resultColumns << c.field;
    // The target comes from the query behind the grid and the grid's own columns.
    const sqlconsole::EditTarget target = access_->editTarget(shownSql_, resultColumns);
    QHash<QString, QString> keys, edited;
    // Key values are taken as loaded, not as edited, so the row is found as it is stored even if a
    // key cell was changed.
    for (const QString& k : target.keys) keys.insert(k, DBGrid1->originalValue(row, k));
    for (const QString& f : std::as_const(fields)) edited.insert(f, DBGrid1->value(row, f));
    QString why;
    if (!access_->writeRow(target, keys, edited, &why)) {
        msg::error(why, this);
        return;
    }
    // acceptEdits is reached only after writeRow succeeds; on failure the row's edits are left as
    // they were.
    DBGrid1->acceptEdits(row);
}

void Tform_zxyj::runStatement() {
    QString why;
    // Only a failure is reported; success gives no message.
    if (!access_->execute(Memo2->toPlainText(), &why)) msg::error(why, this);
}
