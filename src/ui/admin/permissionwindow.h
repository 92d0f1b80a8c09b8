#pragma once
// 用户权限设置: ticks which menu items and tool-bar buttons a user may see.
// The list holds the main window's menu captions in menu order (the menu
// titles first); a caption found in two menus is listed twice, and ticking
// either entry ticks both, since the grant is by caption. The change takes
// effect at the user's next login.
#include <QList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class ResultGrid;

class Tform_user_qx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_user_qx(QWidget* parent = nullptr);

    // The entries of the check list, in list order.
    const QList<QCheckBox*>& entries() const { return entries_; }
    // The captions of the menu, in the order the list shows them.
    static QStringList captions();

    ResultGrid* DBGrid1;
    QWidget* cb;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

private:
    void buildList();
    void showUser(int row);
    void setAll(bool on);
    void save();

    QList<QCheckBox*> entries_;
};
