#pragma once
// The calendar's floating hint: a borderless window on top of the others that
// shows the details of a day as "label: value" lines, labels in red.
#include <QStringList>
#include <QWidget>

class TCalendarHint : public QWidget {
    Q_OBJECT
public:
    explicit TCalendarHint(QWidget* parent = nullptr);

    // Shows the lines 16 pixels right of and below a screen point, kept on
    // the screen.
    void showLines(const QStringList& lines, const QPoint& globalPos);
    QStringList lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int labelWidth() const;
    QStringList lines_;
};
