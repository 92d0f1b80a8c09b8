#pragma once
// 商品类别查询: picks one dish category. Confirmed only with a row; the opener
// reads value("lbno").
#include "common/lookupdialog.h"

class Tform_splb_cx : public LookupDialog {
    Q_OBJECT
public:
    explicit Tform_splb_cx(QWidget* parent = nullptr);
};
