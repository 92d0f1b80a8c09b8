#pragma once
// The head-office rows of 前台设置's administrator group: where this till's
// head office is (server or socket folder, port, database, user), kept in this
// machine's settings file. No password box: the password belongs in the
// PostgreSQL password file (~/.pgpass). The chain option below them: send
// this till's own sales (off by default).
#include <QObject>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QWidget;

class HeadOfficeFields : public QObject {
    Q_OBJECT
public:
    // Adds the rows to the form; the boxes are children of parent.
    HeadOfficeFields(QFormLayout* form, QWidget* parent);

    void load();   // from this machine's settings
    void clear();
    void save();   // to this machine's settings

    QLineEdit* edt_zbfwq = nullptr;  // server (host or socket folder)
    QLineEdit* edt_zbdk = nullptr;   // port
    QLineEdit* edt_zbsjk = nullptr;  // database name
    QLineEdit* edt_zbyh = nullptr;   // user
    // A till of a chain: its own sales go to the head office, with the
    // exchange key and, when a number of minutes is set, in the background.
    QCheckBox* chk_zbsc = nullptr;
    QLineEdit* edt_zbjg = nullptr;   // minutes between background sends; empty or 0: none
};
