#pragma once
// 用户权限设置: ticks which menu items and tool-bar buttons a user may see.
// The check list is a tree: each menu title with its items under it (ticking
// or unticking a title does the same to its items); the items keep their
// menu order. What is stored is the list of ticked captions in the order of
// captions() (the menu titles first, then every item in menu order); a
// caption found in two places is listed twice, and ticking either entry ticks
// both, since the grant is by caption. The change takes effect at the user's
// next login.
#include <QList>
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ResultGrid;

class Tform_user_qx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_user_qx(QWidget* parent = nullptr);

    // The entries of the check list (column 0: caption and check box), in
    // the order of captions().
    const QList<QTreeWidgetItem*>& entries() const { return entries_; }
    // The captions of the menu, in the order the list is stored.
    static QStringList captions();

    ResultGrid* DBGrid1;
    QTreeWidget* cb;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

private:
    void buildList();
    void ticked(QTreeWidgetItem* item);
    void showUser(int row);
    void setAll(bool on);
    void save();

    QList<QTreeWidgetItem*> entries_;
    bool syncing_ = false;
};
