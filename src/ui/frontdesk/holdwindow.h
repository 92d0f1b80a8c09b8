#pragma once
// 挂单: holding the cashier screen's sheet in a file of the folder "guadan"
// (Tform_gd::hold) and the recall dialog form_gd, which lists the held
// sheets, previews the selected one and puts it back on the cashier screen.
//
// Recall dialog: the list f1 of held files under the box 桌号： (Edit2), the
// preview grid sg in the group 明细. Typing a table number selects the first
// sheet of that table; Enter or a double click recalls, Delete deletes the
// selected held sheet, Esc closes; Up/Down in Edit2 move through the list.
#include "frontdesk/heldsheets.h"

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QTableWidget;
class Tform_pos;

class Tform_gd : public QDialog {
    Q_OBJECT
public:
    // Recalls into `pos` (by default the open cashier screen).
    explicit Tform_gd(Tform_pos* pos = nullptr, QWidget* parent = nullptr);

    // Holds the cashier screen's sheet: asks about the kitchen for a sale
    // with kitchen marks, writes the held file and empties the screen. An
    // empty sheet opens the recall dialog instead. False when nothing was
    // held (the sheet stays on the screen).
    static bool hold(Tform_pos* pos);

    // Lists the folder of held sheets again (without selecting anything).
    void refreshList();
    // Previews the selected held sheet; an empty preview when none is selected.
    void loadSelected();
    // Delete: deletes the selected held file, lists again, previews the first.
    void deleteSelected();
    // Enter: puts the previewed sheet on the cashier screen, deletes its file
    // and closes; with an empty list just closes.
    void recall();

    // What the preview shows.
    const heldsheets::HeldSheet& preview() const { return preview_; }
    bool previewIsRefund() const { return refund_; }
    // The path of the held file shown (empty when none).
    QString selectedPath() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showPreview();
    void layOutPreviewColumns();
    void searchTable(const QString& text);
    void moveSelection(int delta);
    bool commonKey(int key);

    QPointer<Tform_pos> pos_;
    QString folder_;
    QListWidget* f1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QTableWidget* sg = nullptr;
    heldsheets::HeldSheet preview_;
    bool refund_ = false;
    QString loadError_;  // the selected file could not be opened
};
