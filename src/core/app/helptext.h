#pragma once
#include <QString>

namespace helptext {
// The questions and answers written to the help file by 帮助.
QString text();
}
