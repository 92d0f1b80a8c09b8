#pragma once
// Values held for the life of the process: who is logged in, what they may
// use, and the front-desk print switch.
#include <QString>

struct Session {
    QString operName;     // the logged-in user's id, stamped on sales and logs
    QString permissions;  // the user's permission list ";caption;;caption;"
    int loggedIn = 0;     // 1 after a successful login, 0 after a failure or 退出
    QString dyj;          // print switch: "关" means the front desk prints nothing
};

Session& session();
