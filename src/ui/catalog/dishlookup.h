#pragma once
// 商品查询: finds dishes by number, barcode, name, specification or unit and
// by price, category and supplier; picks one. Confirmed only with a row; the
// opener reads value("spno") (and spmc, sj) and may take over query().
#include "catalog/dishes.h"
#include "common/lookupdialog.h"

class QLineEdit;

class Tform_sp_cx : public LookupDialog {
    Q_OBJECT
public:
    explicit Tform_sp_cx(QWidget* parent = nullptr);

    // The statement of the last 查询 (empty before the first).
    const catalog::Query& query() const { return query_; }

public slots:
    void search();

private:
    void chooseCategory();

    QLineEdit* e1_;
    QLineEdit* e3_;
    QLineEdit* e4_;
    QLineEdit* e5_;
    QLineEdit* e6_;
    catalog::Query query_;
};
