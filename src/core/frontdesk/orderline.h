#pragma once
// An order line of the cashier screen: 16 text cells, as the order grid holds
// them and as recording, printing and held sheets read them.
#include <QString>
#include <QStringList>
#include <QVector>

namespace orderline {

enum Column {
    Seq = 0,         // 序号: line number 1, 2, … rewritten by every recalculation
    DishNo = 1,      // 编号: spxx_info.spno (a component line: the component's number)
    Name = 2,        // 菜品名称: name, + "(套菜)" for a set meal, remarks as "[…]"
    PayMark = 3,     // 条码: "支付" when the category may be paid with face vouchers
    RegularPrice = 4,// 售价: spxx_info.sj
    UnitPrice = 5,   // 单价: price charged; "套菜" on a component line
    Quantity = 6,    // 数量
    Amount = 7,      // 金额: quantity × unit price, one decimal
    CostPrice = 8,   // 进价: spxx_info.jj
    Category = 9,    // 类别: lbno
    PointsRatio = 10,// 积分比例: lbjf.jfbl ("1" when missing or "0")
    Points = 11,     // 积分: amount / ratio as "%f" text
    Special = 12,    // 特价: special price for everyone, "0" when none
    MemberSpecial = 13, // 会员价: member special price, "0" when none
    Kitchen = 14,    // 厨打: "厨打" while still to be sent to the kitchen
    Sent = 15,       // "√" once sent to the kitchen while the sheet was held
    ColumnCount = 16
};

using Line = QStringList;        // always ColumnCount cells
using Lines = QVector<Line>;     // the order lines, without the title row

// The title of a column in the order grid's title row.
inline QString columnTitle(int column) {
    static const char* const titles[ColumnCount] = {"序号", "编号", "菜品名称", "条码", "售价", "单价", "数量", "金额",
                                                    "进价", "类别", "积分比例", "积分", "特价", "会员价", "厨打", ""};
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(titles[column]) : QString();
}
// A column's width in the order grid as a share of the grid's width; 0 hides it.
inline double columnWidthFactor(int column) {
    static const double factors[ColumnCount] = {0.075, 0.075, 0.45, 0, 0, 0.075, 0.0625, 0.125,
                                                0,     0,     0,    0, 0, 0,     0.075,  0.0375};
    return column >= 0 && column < ColumnCount ? factors[column] : 0.0;
}

inline Line emptyLine() { return Line(ColumnCount, QString()); }

// A line is empty when it has no dish number.
inline bool isEmpty(const Line& l) { return l.value(DishNo).trimmed().isEmpty(); }
// A component line of a set meal is priced "套菜".
inline bool isComponent(const Line& l) { return l.value(UnitPrice) == QStringLiteral("套菜"); }

}  // namespace orderline
