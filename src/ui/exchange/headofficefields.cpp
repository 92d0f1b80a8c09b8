/*
 * Builds the head-office rows of a settings form and moves their values between the boxes and this
 * machine's settings. The constructor adds four connection boxes, the chain-send check box and the
 * interval box. load fills them, clear empties them, and save writes them back and makes the
 * outbox queue when sending is on.
 */
#include "exchange/headofficefields.h"

#include "exchange/headoffice.h"
#include "exchange/outbox.h"

#include <QCheckBox>

#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>

HeadOfficeFields::HeadOfficeFields(QFormLayout* form, QWidget* parent) : QObject(parent) {
    setObjectName(QStringLiteral("headOfficeFields"));
    auto box = [parent](const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edt_zbfwq = box("edt_zbfwq");
    edt_zbfwq->setPlaceholderText(QStringLiteral("主机名、IP 或套接字文件夹"));
    edt_zbdk = box("edt_zbdk");
    // The validator only limits typing; save still falls back to 5432 when the text is empty or
    // not a number.
    edt_zbdk->setValidator(new QIntValidator(1, 65535, edt_zbdk));
    edt_zbsjk = box("edt_zbsjk");
    edt_zbyh = box("edt_zbyh");
    edt_zbyh->setPlaceholderText(QStringLiteral("密码请写入 ~/.pgpass"));
    form->addRow(QStringLiteral("总部服务器"), edt_zbfwq);
    form->addRow(QStringLiteral("总部端口"), edt_zbdk);
    form->addRow(QStringLiteral("总部数据库"), edt_zbsjk);
    form->addRow(QStringLiteral("总部用户"), edt_zbyh);
    chk_zbsc = new QCheckBox(QStringLiteral("向总部上传本店销售"), parent);
    chk_zbsc->setObjectName(QStringLiteral("chk_zbsc"));
    edt_zbjg = box("edt_zbjg");
    edt_zbjg->setValidator(new QIntValidator(0, 1440, edt_zbjg));
    edt_zbjg->setPlaceholderText(QStringLiteral("0：只在交换信息时上传"));
    form->addRow(QString(), chk_zbsc);
    form->addRow(QStringLiteral("自动上传间隔（分钟）"), edt_zbjg);
}

void HeadOfficeFields::load() {
    const exchange::HeadOffice h = exchange::headOfficeFromSettings();
    edt_zbfwq->setText(h.host);
    edt_zbdk->setText(QString::number(h.port));
    edt_zbsjk->setText(h.name);
    edt_zbyh->setText(h.user);
    chk_zbsc->setChecked(outbox::enabled());
    const int minutes = outbox::intervalMinutes();
    // An interval of zero or less shows as an empty box, which the placeholder reads as no
    // background sending.
    edt_zbjg->setText(minutes > 0 ? QString::number(minutes) : QString());
}

void HeadOfficeFields::clear() {
    for (QLineEdit* e : {edt_zbfwq, edt_zbdk, edt_zbsjk, edt_zbyh, edt_zbjg}) e->clear();
    chk_zbsc->setChecked(false);
}

void HeadOfficeFields::save() {
    exchange::HeadOffice h;
    h.host = edt_zbfwq->text();
    bool ok = false;
    const int port = edt_zbdk->text().trimmed().toInt(&ok);
    // An empty box, text that is not a number, or 0 gives port 5432, the PostgreSQL default.
    h.port = ok && port > 0 ? port : 5432;
    h.name = edt_zbsjk->text();
    h.user = edt_zbyh->text();
    exchange::saveHeadOffice(h);
    // The option changes a setting only when it differs, so a till that
    // never used it keeps its settings file as it was.
    if (chk_zbsc->isChecked() != outbox::enabled()) outbox::setEnabled(chk_zbsc->isChecked());
    // Empty or unparsable text converts to 0, meaning sales are sent only during an exchange.
    const int minutes = edt_zbjg->text().trimmed().toInt();
    if (minutes != outbox::intervalMinutes()) outbox::setIntervalMinutes(minutes);
    // The queue is made as soon as the option is on.
    if (outbox::enabled()) outbox::ready();
}
