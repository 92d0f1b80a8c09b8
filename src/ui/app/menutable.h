#pragma once
// The main window's menu and tool bar as data: object name, caption and what
// each opens. Targets starting with "@" are the main window's own commands;
// the others are screen class names (see screens.h).
#include <QList>

namespace menutable {

struct Item {
    const char* name;     // N3
    const char* caption;  // 菜品类别
    const char* target;   // TForm_splb, or @command
    bool hiddenAtStart;
    bool administratorOnly = false;  // shown to 1001 alone, never granted
};

struct Menu {
    const char* name;     // N2
    const char* caption;  // 菜品设置
    bool hiddenAtStart;
    QList<Item> items;    // empty for an item of the menu bar itself
    const char* target;   // for an item of the menu bar itself
};

struct Button {
    const char* name;     // SpeedButton6
    const char* caption;  // 收银
    const char* target;   // same target as the menu item it stands for
};

const QList<Menu>& menus();
const QList<Button>& buttons();

}  // namespace menutable
