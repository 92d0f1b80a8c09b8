/*
 * Turns raw failure codes (errno values, Qt socket and serial errors, or a file that will not
 * open) into short Chinese texts for the cashier. The system's or Qt's own wording goes to the log
 * through logDeviceError instead. Callers usually log first, then show one of these texts.
 */
#include "devices/deviceerrors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace devices {

Q_LOGGING_CATEGORY(lcDevices, "tolvane.devices")

QString systemErrorText(int error) {
    // Any errno not listed falls to the default, which shows the bare number so it can still be
    // looked up.
    switch (error) {
    case ENOENT: return QStringLiteral("设备或文件不存在");
    // ENXIO and ENODEV share one text: in both cases nothing answers at that device path.
    case ENXIO:
    case ENODEV: return QStringLiteral("设备没有连接");
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    case EBUSY: return QStringLiteral("设备正被占用");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case ENOTDIR: return QStringLiteral("路径中有一段不是文件夹");
    case EROFS: return QStringLiteral("只能读，不能写");
    case ENOSPC: return QStringLiteral("磁盘已满");
    case EIO: return QStringLiteral("设备读写出错");
    case EAGAIN: return QStringLiteral("设备没有响应");
    case EPIPE: return QStringLiteral("设备断开了连接");
    default: return QStringLiteral("系统错误（%1）").arg(error);
    }
}

QString fileErrorText(const QString& path) {
    const QFileInfo f(path);
    // The path is inspected again after the failure, because the failed open gives no reason. A
    // missing file is told apart by whether its parent folder exists: with no folder x, "x/cd.txt"
    // gives the folder text.
    if (!f.exists()) return f.absoluteDir().exists() ? QStringLiteral("文件不存在") : QStringLiteral("文件夹不存在");
    if (f.isDir()) return systemErrorText(EISDIR);
    // The permission text appears when either reading or writing is refused.
    if (!f.isReadable() || !f.isWritable()) return systemErrorText(EACCES);
    // Reached when the file exists, is no folder and allows both read and write, so the file's
    // state gives no cause.
    return QStringLiteral("文件无法读写（磁盘已满或出错？）");
}

QString socketErrorText(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("打印机拒绝连接");
    case QAbstractSocket::RemoteHostClosedError: return QStringLiteral("打印机断开了连接");
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("找不到这个地址");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("连接超时，打印机没有响应");
    case QAbstractSocket::NetworkError: return QStringLiteral("网络不通");
    case QAbstractSocket::SocketAccessError: return QStringLiteral("没有权限");
    default: return QStringLiteral("网络错误");
    }
}

QString serialErrorText(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("端口不存在");
    case QSerialPort::PermissionError: return QStringLiteral("没有权限，或端口正被别的程序占用");
    case QSerialPort::OpenError: return QStringLiteral("端口已经打开");
    case QSerialPort::ResourceError: return QStringLiteral("设备已断开");
    case QSerialPort::TimeoutError: return QStringLiteral("超时，打印机没有响应");
    case QSerialPort::WriteError: return QStringLiteral("写入出错");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("端口不支持这个设置");
    default: return QStringLiteral("端口出错");
    }
}

void logDeviceError(const QString& target, const QString& words) {
    // noquote prints the target and the system's words without the quotes and escapes Qt would
    // add.
    qCWarning(lcDevices).noquote() << "printer" << target << "failed:" << words;
}

}  // namespace devices
