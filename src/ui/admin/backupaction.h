#pragma once
// 数据备份 (menu item and tool-bar button 备份): asks for a file name
// ("数据备份", proposing a dated name 数据库-yyyymmdd-hhnn), writes the backup
// there with the engine's suffix appended and says "备份成功！" or "备份失败！".
#include <QString>

class QDateTime;
class QWidget;

namespace backupaction {

// True when a backup was written.
bool run(QWidget* parent);

// The file name proposed at `now`: "数据库-" + yyyyMMdd-HHmm.
QString proposedName(const QDateTime& now);

}  // namespace backupaction
