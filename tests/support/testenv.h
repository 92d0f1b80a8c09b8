#pragma once
// What every test needs: a fresh data directory (the current directory) and a
// fresh per-user configuration folder, message boxes answered by a recorder,
// and the desktop (opening files, ending the program) recorded instead of done.
#include "common/messages.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

class MessageRecorder : public msg::Handler {
public:
    struct Shown {
        msg::Kind kind;
        QString title;
        QString text;
        QString proposed;  // input boxes and file dialogs: the value offered
    };
    QList<Shown> shown;
    // Answers to questions, used in order; when empty, defaultAnswer.
    QList<msg::Answer> answers;
    msg::Answer defaultAnswer = msg::Answer::Yes;
    // Values for input boxes and file dialogs, in order; when empty the
    // dialog counts as cancelled.
    QStringList inputs;
    // Called when a message is shown (after it is recorded), e.g. to look at
    // the screen at that moment.
    std::function<void(const Shown&)> onShown;

    msg::Answer ask(msg::Kind kind, const QString& title, const QString& text) override;
    bool input(msg::Kind kind, const QString& title, const QString& prompt, QString* value) override;

    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }
};

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString dataDir() const { return data_.path(); }
    QString configDir() const;  // the program's per-machine folder
    QString path(const QString& name) const { return QDir(dataDir()).filePath(name); }

    MessageRecorder messages;
    QStringList openedFiles;  // files handed to the desktop's default program
    int endProgramCalls = 0;

private:
    QTemporaryDir data_;
    QTemporaryDir config_;
    QString oldCwd_;
    QByteArray oldXdg_;
    bool hadXdg_ = false;
    QByteArray oldXdgData_;
    bool hadXdgData_ = false;
    msg::Handler* oldHandler_ = nullptr;
};

namespace testenv {

// True when the test command runs the suite (TOLVANE_REQUIRE_ALL=1, set by
// scripts/with-postgres.sh): every program it installs must then be here.
bool dependenciesRequired();
// The path of an installed program, or empty.
QString program(const QString& name);

}  // namespace testenv

// A test that needs something the test command installs (a program, a Python
// module): when `present` is false it is skipped with the reason, or, when the
// test command runs the suite, it fails, so a missing dependency is never
// counted as a pass.
#define REQUIRE_INSTALLED(present, what)                                                            \
    do {                                                                                            \
        if (!(present)) {                                                                           \
            if (testenv::dependenciesRequired())                                                    \
                QFAIL(qPrintable(QStringLiteral("%1 is required (TOLVANE_REQUIRE_ALL=1) but missing") \
                                     .arg(QStringLiteral(what))));                                  \
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QStringLiteral(what))));     \
        }                                                                                           \
    } while (0)
