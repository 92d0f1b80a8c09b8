// 数据备份: the file dialog and the messages around backup::write.
#include "admin/backupaction.h"

#include "admin/backup.h"
#include "common/messages.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>

namespace backupaction {

QString proposedName(const QDateTime& now) {
    // A dated name: the live database's own name would be refused, and a
    // second backup of the day must not meet the first.
    return QStringLiteral("数据库-") + now.toString(QStringLiteral("yyyyMMdd-HHmm"));
}

bool run(QWidget* parent) {
    QString typed;
    const QString filter = backup::suffix() == QLatin1String(".db") ? QStringLiteral("数据库备份 (*.db);;所有文件 (*)")
                                                                    : QStringLiteral("数据库备份 (*.dump);;所有文件 (*)");
    if (!msg::saveFile(QStringLiteral("数据备份"), proposedName(QDateTime::currentDateTime()), filter, &typed, parent))
        return false;
    QString why;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = backup::write(backup::targetFor(typed), &why);
    QApplication::restoreOverrideCursor();
    if (ok) {
        msg::warn(QStringLiteral("备份成功！"), parent);
        return true;
    }
    msg::warn(QStringLiteral("备份失败！") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why), parent);
    return false;
}

}  // namespace backupaction
