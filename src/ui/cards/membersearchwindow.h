#pragma once
// 会员卡综合查询: finds member cards by text, dates, amount spent, points and
// birthdays due, with sums under the money and points columns; "打印"
// exports the result.
#include <QWidget>

class MemberSearchPanel;

class Tform_hyk_zhcx : public QWidget {
    Q_OBJECT
public:
    explicit Tform_hyk_zhcx(QWidget* parent = nullptr);
    MemberSearchPanel* panel() const { return panel_; }

private:
    MemberSearchPanel* panel_;
};
