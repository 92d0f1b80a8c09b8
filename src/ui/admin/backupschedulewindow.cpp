/*
 * Implements 自动备份设置, the window where the administrator edits the scheduled-backup settings and
 * sees what the last scheduled backup did. The constructor builds and lays out the boxes and
 * buttons, wires the folder picker, save and close, and subscribes to the scheduler's finished
 * signal. It then calls load(), which fills the boxes from the stored settings and refreshes the
 * state label. save() reads the boxes back and refuses a missing folder or one that dbfiles flags
 * as a database file. It stores the settings through backupschedule and only then resumes the
 * scheduler. showState() rereads the stored state each time, so the label follows every finished
 * run while the window is open.
 */
#include "admin/backupschedulewindow.h"

#include "admin/backupschedule.h"
#include "common/databasefiles.h"
#include "common/messages.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Tform_zdbf::Tform_zdbf(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_zdbf"));
    setWindowTitle(QStringLiteral("自动备份设置"));
    edt_folder = new QLineEdit(this);
    edt_folder->setObjectName(QStringLiteral("edt_folder"));
    edt_folder->setMinimumWidth(320);
    btn_folder = new QPushButton(QStringLiteral("选择..."), this);
    btn_folder->setObjectName(QStringLiteral("btn_folder"));
    c_daily = new QCheckBox(QStringLiteral("每天第一次登录时备份"), this);
    c_daily->setObjectName(QStringLiteral("c_daily"));
    edt_hours = new QSpinBox(this);
    edt_hours->setObjectName(QStringLiteral("edt_hours"));
    // 0 to 168 hours, a week at most. At 0 the box shows "不按小时" instead of a number.
    edt_hours->setRange(0, 168);
    edt_hours->setSpecialValueText(QStringLiteral("不按小时"));
    edt_hours->setSuffix(QStringLiteral(" 小时"));
    edt_keep = new QSpinBox(this);
    edt_keep->setObjectName(QStringLiteral("edt_keep"));
    // At least one copy is always kept.
    edt_keep->setRange(1, 999);
    edt_keep->setSuffix(QStringLiteral(" 份"));
    lbl_state = new QLabel(this);
    lbl_state->setObjectName(QStringLiteral("lbl_state"));
    lbl_state->setWordWrap(true);
    // The state text can be selected, so a path or an error message can be copied.
    lbl_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* note = new QLabel(QStringLiteral("不填备份文件夹即不自动备份。设置了备份文件夹时，日结之前也先备份到这里。\n"
                                           "多台收银机共用数据库时，同一时间只有一台做备份。"),
                            this);
    note->setWordWrap(true);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edt_folder, 1);
    folderRow->addWidget(btn_folder);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("备份文件夹"), folderRow);
    form->addRow(QString(), c_daily);
    // The numbers keep their own width on a wide window.
    auto narrow = [](QWidget* box) {
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addStretch(1);
        return row;
    };
    form->addRow(QStringLiteral("每隔"), narrow(edt_hours));
    form->addRow(QStringLiteral("保留"), narrow(edt_keep));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(lbl_state);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(btn_folder, &QPushButton::clicked, this, [this] {
        // The dialog opens at the folder already typed. Cancelling returns an empty text, which
        // leaves the box unchanged.
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("备份文件夹"), edt_folder->text(),
                                                              QFileDialog::ShowDirsOnly);
        if (!dir.isEmpty()) edt_folder->setText(QDir::toNativeSeparators(dir));
    });
    connect(BitBtn1, &QPushButton::clicked, this, &Tform_zdbf::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // The window is the connection's context object, so the scheduler stops calling showState once
    // the window is destroyed.
    connect(&backupschedule::Scheduler::instance(), &backupschedule::Scheduler::finished, this, &Tform_zdbf::showState);
    // load() runs last, after every box exists and the signal is connected.
    load();
}

void Tform_zdbf::load() {
    const backupschedule::Settings s = backupschedule::loadSettings();
    edt_folder->setText(QDir::toNativeSeparators(s.folder));
    c_daily->setChecked(s.daily);
    edt_hours->setValue(s.hours);
    edt_keep->setValue(s.keep);
    showState();
}

void Tform_zdbf::showState() {
    const backupschedule::State st = backupschedule::loadState();
    QStringList lines;
    // Each part is independent: the last success with its file, the last failure with the time it
    // was tried, and who is backing up now.
    if (!st.lastOk.isEmpty())
        lines << QStringLiteral("上次自动备份：%1  %2").arg(st.lastOk, QDir::toNativeSeparators(st.lastFile));
    if (!st.lastError.isEmpty()) lines << QStringLiteral("上次失败：%1  %2").arg(st.lastTry, st.lastError);
    if (!st.holder.isEmpty()) lines << QStringLiteral("正在备份：%1").arg(st.holder);
    // With none of the three parts present, the label says there has been no automatic backup yet.
    lbl_state->setText(lines.isEmpty() ? QStringLiteral("还没有自动备份。") : lines.join(QLatin1Char('\n')));
}

bool Tform_zdbf::save() {
    backupschedule::Settings s;
    // The box shows native separators; they are converted back and trimmed before checking and
    // storing.
    s.folder = QDir::fromNativeSeparators(edt_folder->text().trimmed());
    s.daily = c_daily->isChecked();
    s.hours = edt_hours->value();
    s.keep = edt_keep->value();
    // An empty folder skips every check and is stored empty, which turns scheduled backups off.
    if (!s.folder.isEmpty()) {
        if (!QDir(s.folder).exists()) {
            msg::warn(QStringLiteral("保存失败！\n备份文件夹不存在：") + QDir::toNativeSeparators(s.folder), this);
            return false;
        }
        if (dbfiles::isDatabaseFile(s.folder)) {
            msg::warn(QStringLiteral("保存失败！\n") + dbfiles::refusedText(s.folder), this);
            return false;
        }
        // Stored as an absolute path, so the folder no longer depends on the current directory,
        // which is also the data directory.
        s.folder = QDir(s.folder).absolutePath();
    }
    QString why;
    if (!backupschedule::saveSettings(s, &why)) {
        msg::warn(QStringLiteral("保存失败！\n") + why, this);
        return false;
    }
    // The scheduler is resumed only after the settings were stored. A refused save leaves it as it
    // was.
    backupschedule::Scheduler::instance().resume();
    msg::warn(QStringLiteral("保存成功！"), this);
    return true;
}
