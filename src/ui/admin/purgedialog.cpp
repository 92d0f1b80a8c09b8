/*
 * A dialog with a from/to date pair, initially a year ago to today, and one button that deletes
 * the sales in that range. purge first asks backupschedule for a backup and stops if that backup
 * failed. Otherwise it calls purge::salesBetween with the two dates and reports the result, adding
 * the backup file's path when a backup was taken.
 */
#include "admin/purgedialog.h"

#include "admin/backupschedule.h"
#include "admin/purge.h"
#include "common/messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

TForm_del::TForm_del(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_del"));
    setWindowTitle(QStringLiteral("日结"));
    auto picker = [this](const char* name, const QDate& d) {
        auto* p = new QDateEdit(d, this);
        p->setObjectName(QString::fromLatin1(name));
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return p;
    };
    const QDate today = QDate::currentDate();
    dtp1 = picker("dtp1", today.addDays(-365));
    dtp2 = picker("dtp2", today);
    Button1 = new QPushButton(QStringLiteral("日结"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Not auto-default, so pressing Enter in a date box does not start the deletion.
    Button1->setAutoDefault(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("从"), dtp1);
    form->addRow(QStringLiteral("到"), dtp2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm_del::purge);
}

void TForm_del::purge() {
    // With a backup folder set for the shop, the sales are copied there first;
    // without a good copy nothing is deleted.
    Button1->setEnabled(false);
    // The backup runs on this thread; the wait cursor and the disabled button cover it, and both
    // are restored before any message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const backupschedule::Outcome saved = backupschedule::beforePurge();
    QApplication::restoreOverrideCursor();
    Button1->setEnabled(true);
    // Only Failed stops the deletion; any other result goes on.
    if (saved.result == backupschedule::Result::Failed) {
        msg::warn(QStringLiteral("日结失败！\n日结前的备份没有做成，销售数据没有删除：\n") + saved.error, this);
        return;
    }
    // The line naming the backup is added only when one was Taken; any other result leaves the
    // success message without it.
    const QString savedTo = saved.result == backupschedule::Result::Taken
                                ? QStringLiteral("\n日结前的数据已备份到：") + QDir::toNativeSeparators(saved.file)
                                : QString();
    QString why;
    // The dates go through as picked, with no check here that the start comes before the end.
    if (purge::salesBetween(dtp1->date(), dtp2->date(), &why)) msg::warn(QStringLiteral("日结完毕！") + savedTo, this);
    else msg::warn(QStringLiteral("日结失败！") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why), this);
}
