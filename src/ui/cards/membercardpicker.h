#pragma once
// 会员卡查询: the modal picker of a member card. "确定" closes it with the
// card of the current row (left in its opener's property "hykno"), "退出"
// without one.
#include "common/lookupdialog.h"

class MemberSearchPanel;

class Tform_hyk_cx : public LookupDialog {
    Q_OBJECT
public:
    explicit Tform_hyk_cx(QWidget* parent = nullptr);
    MemberSearchPanel* panel() const { return panel_; }

private:
    MemberSearchPanel* panel_;
};
