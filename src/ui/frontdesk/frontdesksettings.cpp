/*
 * Builds the front-desk settings page and moves values between its boxes and
 * frontsettings::Values: FormShow loads them, BitBtn2Click writes them back. The administrator
 * group is shown only to the administrator. Its machine printers and head-office fields are filled
 * from devices and HeadOfficeFields for that operator and cleared for anyone else. They are saved
 * only for the administrator, and only after the shared save has succeeded. The two access-code
 * boxes are never filled from storage; they only carry a new code the administrator types.
 */
#include "frontdesk/frontdesksettings.h"

#include "app/session.h"
#include "common/fitscroll.h"
#include "common/messages.h"
#include "common/numericbox.h"
#include "devices/printers.h"
#include "exchange/headofficefields.h"
#include "frontdesk/frontsettings.h"
#include "frontdesk/printactions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Each box gets an object name equal to its member name, as the header notes.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

Tform_qtsz::Tform_qtsz(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form_qtsz"));
    setWindowTitle(QStringLiteral("前台设置"));

    // The settings scroll on a small screen; 保存 and 退出 stay in view.
    auto* outer = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("qtsz_body"));
    auto* root = new QVBoxLayout(body);
    auto* grid = new QGridLayout;
    root->addLayout(grid);

    // 小票打印
    auto* gReceipt = new QGroupBox(QStringLiteral("小票打印"), this);
    auto* fReceipt = new QFormLayout(gReceipt);
    fReceipt->addRow(QStringLiteral("小票标题"), edt_bt = lineEdit(gReceipt, "edt_bt"));
    fReceipt->addRow(QStringLiteral("页脚一"), edt_yjy = lineEdit(gReceipt, "edt_yjy"));
    fReceipt->addRow(QStringLiteral("页脚二"), edt_yje = lineEdit(gReceipt, "edt_yje"));
    fReceipt->addRow(QStringLiteral("页脚三"), edt_yjs = lineEdit(gReceipt, "edt_yjs"));
    grid->addWidget(gReceipt, 0, 0);

    // 会员卡设置
    auto* gMember = new QGroupBox(QStringLiteral("会员卡设置"), this);
    auto* fMember = new QFormLayout(gMember);
    fMember->addRow(QStringLiteral("开始位数"), edt_ks = lineEdit(gMember, "edt_ks"));
    fMember->addRow(QStringLiteral("截取位数"), edt_ws = lineEdit(gMember, "edt_ws"));
    auto* ratio = new QHBoxLayout;
    // The points-ratio box shares its form row with its unit label.
    ratio->addWidget(Edit1 = lineEdit(gMember, "Edit1"));
    ratio->addWidget(new QLabel(QStringLiteral("(多少钱一分)"), gMember));
    fMember->addRow(QStringLiteral("积分比例"), ratio);
    grid->addWidget(gMember, 0, 1);

    // 储值卡设置
    auto* gCard = new QGroupBox(QStringLiteral("储值卡设置"), this);
    auto* fCard = new QFormLayout(gCard);
    fCard->addRow(QStringLiteral("开始位数"), edt_czks = lineEdit(gCard, "edt_czks"));
    fCard->addRow(QStringLiteral("截取位数"), edt_czws = lineEdit(gCard, "edt_czws"));
    c_pc = new QCheckBox(QStringLiteral("打印储值卡余额"), gCard);
    c_pc->setObjectName(QStringLiteral("c_pc"));
    fCard->addRow(c_pc);
    grid->addWidget(gCard, 1, 0);

    // 散货条码设置
    auto* gBarcode = new QGroupBox(QStringLiteral("散货条码设置"), this);
    auto* fBarcode = new QFormLayout(gBarcode);
    auto* kind = new QHBoxLayout;
    r1 = new QRadioButton(QStringLiteral("金额"), gBarcode);
    r1->setObjectName(QStringLiteral("r1"));
    r2 = new QRadioButton(QStringLiteral("重量"), gBarcode);
    r2->setObjectName(QStringLiteral("r2"));
    // The button group keeps the two barcode kinds exclusive; FormShow always checks one, and
    // BitBtn2Click reads only r1, so r1 unchecked is saved as weight.
    auto* kindGroup = new QButtonGroup(gBarcode);
    kindGroup->addButton(r1);
    kindGroup->addButton(r2);
    kind->addWidget(r1);
    kind->addWidget(r2);
    fBarcode->addRow(QStringLiteral("条码方式"), kind);
    fBarcode->addRow(QStringLiteral("开始标志"), edt_bz = lineEdit(gBarcode, "edt_bz"));
    grid->addWidget(gBarcode, 1, 1);

    // 金额设置
    auto* gMoney = new QGroupBox(QStringLiteral("金额设置"), this);
    auto* fMoney = new QFormLayout(gMoney);
    comfen = new QComboBox(gMoney);
    comfen->setObjectName(QStringLiteral("comfen"));
    // Editable, so a stored rounding setting that is neither listed item is still shown by
    // setEditText and saved back as its current text.
    comfen->setEditable(true);
    comfen->addItems({QStringLiteral("四舍五入"), QStringLiteral("抹去分")});
    fMoney->addRow(QStringLiteral("小于1角的"), comfen);
    fMoney->addRow(QStringLiteral("最大优惠百分率"), edt_ml = lineEdit(gMoney, "edt_ml"));
    grid->addWidget(gMoney, 2, 0);

    // 厨打类型, 结帐打印厨打, 打印开关
    auto* gKitchen = new QGroupBox(QStringLiteral("厨打类型"), this);
    auto* vKitchen = new QVBoxLayout(gKitchen);
    r_cd1 = new QRadioButton(QStringLiteral("统一厨打"), gKitchen);
    r_cd1->setObjectName(QStringLiteral("r_cd1"));
    r_cd2 = new QRadioButton(QStringLiteral("按类别厨打"), gKitchen);
    r_cd2->setObjectName(QStringLiteral("r_cd2"));
    // As with the barcode kind: exactly one is checked on load, and saving stores byCategory as
    // r_cd1 not being checked.
    auto* kitchenGroup = new QButtonGroup(gKitchen);
    kitchenGroup->addButton(r_cd1);
    kitchenGroup->addButton(r_cd2);
    vKitchen->addWidget(r_cd1);
    vKitchen->addWidget(r_cd2);
    c_jd = new QCheckBox(QStringLiteral("结帐打印厨打"), gKitchen);
    c_jd->setObjectName(QStringLiteral("c_jd"));
    vKitchen->addWidget(c_jd);
    grid->addWidget(gKitchen, 2, 1);

    auto* gSwitch = new QGroupBox(QStringLiteral("打印开关"), this);
    auto* vSwitch = new QVBoxLayout(gSwitch);
    c_dykg = new QCheckBox(QStringLiteral("关闭"), gSwitch);
    c_dykg->setObjectName(QStringLiteral("c_dykg"));
    vSwitch->addWidget(c_dykg);
    grid->addWidget(gSwitch, 3, 0);

    auto* fStore = new QFormLayout;
    fStore->addRow(QStringLiteral("对帐店名"), Edit3 = lineEdit(this, "Edit3"));
    grid->addLayout(fStore, 3, 1);

    // The retail warehouse: kept, but no screen uses it.
    auto* gStock = new QGroupBox(QStringLiteral("零售仓库"), this);
    gStock->setObjectName(QStringLiteral("g_ck"));
    auto* vStock = new QVBoxLayout(gStock);
    com_ck = new QComboBox(gStock);
    com_ck->setObjectName(QStringLiteral("com_ck"));
    com_ck->setEditable(true);
    vStock->addWidget(com_ck);
    gStock->setVisible(false);
    root->addWidget(gStock);

    // The administrator's settings: codes that guard actions, and where this
    // machine's printers are.
    g_admin = new QGroupBox(QStringLiteral("管理员设置"), this);
    g_admin->setObjectName(QStringLiteral("g_admin"));
    auto* fAdmin = new QFormLayout(g_admin);
    edt_qcmm = lineEdit(g_admin, "edt_qcmm");
    edt_bdmm = lineEdit(g_admin, "edt_bdmm");
    // An empty box means keep the stored code, as the placeholder says: BitBtn2Click sets a code
    // only from non-empty text, and both boxes are cleared after every load and successful save.
    for (QLineEdit* e : {edt_qcmm, edt_bdmm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setPlaceholderText(QStringLiteral("不修改请留空"));
    }
    fAdmin->addRow(QStringLiteral("清除销售数据口令"), edt_qcmm);
    fAdmin->addRow(QStringLiteral("补打密码"), edt_bdmm);
    edt_xpdyj = lineEdit(g_admin, "edt_xpdyj");
    edt_xpdyj->setPlaceholderText(QStringLiteral("/dev/usb/lp0、192.168.1.50:9100 或文件"));
    edt_cddyj = lineEdit(g_admin, "edt_cddyj");
    edt_cddyj->setPlaceholderText(QStringLiteral("/dev/ttyS0 或 192.168.1.51:9100"));
    fAdmin->addRow(QStringLiteral("本机小票打印机"), edt_xpdyj);
    auto* kitchenRow = new QHBoxLayout;
    kitchenRow->addWidget(edt_cddyj);
    auto* probe = new QPushButton(QStringLiteral("测试"), g_admin);
    probe->setObjectName(QStringLiteral("btn_cdcs"));
    kitchenRow->addWidget(probe);
    fAdmin->addRow(QStringLiteral("本机厨打打印机"), kitchenRow);
    // HeadOfficeFields adds its rows to the administrator form; FormShow loads or clears them, and
    // BitBtn2Click saves them for the administrator.
    headOffice_ = new HeadOfficeFields(fAdmin, g_admin);
    root->addWidget(g_admin);
    // The probe uses the kitchen printer text as currently typed, so a target can be tested before
    // it is saved.
    connect(probe, &QPushButton::clicked, this, [this] { printactions::testKitchenPrinter(this, edt_cddyj->text()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn4 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn4);
    // The stretch keeps the groups at the top when the scroll area is taller than they are.
    root->addStretch();
    outer->addWidget(new FitScrollArea(body, this), 1);
    outer->addLayout(buttons);

    // The card-number positions and lengths hold digits only, however typed or pasted.
    for (QLineEdit* e : {edt_ks, edt_ws, edt_czks, edt_czws}) numericentry::installDigits(e);
    // The maximum-waiver percentage and the points ratio go through the numeric entry filter.
    for (QLineEdit* e : {edt_ml, Edit1}) numericentry::install(e);

    connect(BitBtn2, &QPushButton::clicked, this, &Tform_qtsz::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);

    // The boxes are filled once at construction; FormShow is public, so it can be called again to
    // reload them.
    FormShow();
}

// Only an operator whose trimmed name is exactly this value counts as administrator; FormShow and
// BitBtn2Click each ask again when they run.
bool Tform_qtsz::isAdministrator() const { return session().operName.trimmed() == QLatin1String("1001"); }

void Tform_qtsz::FormShow() {
    const bool admin = isAdministrator();
    // Hidden and disabled together, so the administrator boxes can be neither seen nor reached by
    // keyboard.
    g_admin->setVisible(admin);
    g_admin->setEnabled(admin);
    edt_qcmm->clear();
    edt_bdmm->clear();
    if (admin) {
        edt_xpdyj->setText(devices::receiptTarget());
        edt_cddyj->setText(devices::kitchenTarget());
        headOffice_->load();
    } else {
        edt_xpdyj->clear();
        edt_cddyj->clear();
        headOffice_->clear();
    }

    frontsettings::Values v;
    QString error;
    // On failure the message is shown and the shared boxes keep what they held; the administrator
    // fields above are already filled.
    if (!frontsettings::open(&v, &error)) {
        msg::error(error, this);
        return;
    }
    edt_bt->setText(v.ym);
    edt_yjy->setText(v.yj1);
    edt_yje->setText(v.yj2);
    edt_yjs->setText(v.yj3);
    edt_ks->setText(v.hykKs);
    edt_ws->setText(v.hykWs);
    Edit1->setText(v.jfbl);
    edt_czks->setText(v.czkKs);
    edt_czws->setText(v.czkWs);
    c_pc->setChecked(v.printBalance);
    (v.weight ? r2 : r1)->setChecked(true);
    edt_bz->setText(v.tmksbz);
    comfen->setEditText(v.fenset);
    edt_ml->setText(v.maxml);
    (v.byCategory ? r_cd2 : r_cd1)->setChecked(true);
    c_jd->setChecked(v.kitchenAtCheckout);
    c_dykg->setChecked(v.printingOff);
    com_ck->setEditText(v.ckno);
    Edit3->setText(v.storeName);
}

void Tform_qtsz::BitBtn2Click() {
    // An empty maximum waiver is saved as 0, and the box shows that 0 afterwards.
    if (edt_ml->text().trimmed().isEmpty()) edt_ml->setText(QStringLiteral("0"));
    frontsettings::Values v;
    v.ym = edt_bt->text();
    v.yj1 = edt_yjy->text();
    v.yj2 = edt_yje->text();
    v.yj3 = edt_yjs->text();
    v.hykKs = edt_ks->text();
    v.hykWs = edt_ws->text();
    v.jfbl = Edit1->text();
    v.czkKs = edt_czks->text();
    v.czkWs = edt_czws->text();
    v.printBalance = c_pc->isChecked();
    v.weight = !r1->isChecked();
    v.tmksbz = edt_bz->text();
    v.fenset = comfen->currentText();
    v.maxml = edt_ml->text();
    v.byCategory = !r_cd1->isChecked();
    v.kitchenAtCheckout = c_jd->isChecked();
    v.printingOff = c_dykg->isChecked();
    v.ckno = com_ck->currentText();
    v.storeName = Edit3->text();

    // Codes members are set only when the administrator has typed a new value; otherwise they keep
    // their defaults.
    frontsettings::Codes codes;
    const bool admin = isAdministrator();
    if (admin) {
        if (!edt_qcmm->text().isEmpty()) codes.salesPurge = edt_qcmm->text();
        if (!edt_bdmm->text().isEmpty()) codes.reprint = edt_bdmm->text();
    }
    // The shared settings and codes are written first; on failure the machine printers and head
    // office are not written either, and the code boxes keep their text for another try.
    if (!frontsettings::save(v, codes)) {
        msg::warn(QStringLiteral("保存失败！"), this);
        return;
    }
    // The machine-local printer targets and head-office fields are written only once the shared
    // save has succeeded; the code boxes are then cleared, so a saved code is not sent again on
    // the next save.
    if (admin) {
        devices::setReceiptTarget(edt_xpdyj->text());
        devices::setKitchenTarget(edt_cddyj->text());
        headOffice_->save();
        edt_qcmm->clear();
        edt_bdmm->clear();
    }
    // Success and failure are both reported through msg::warn.
    msg::warn(QStringLiteral("保存成功！"), this);
}
