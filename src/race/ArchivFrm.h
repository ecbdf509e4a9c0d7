#pragma once

#include <QDialog>

class DBEdit;
class DBMemo;
class DataSource;
class MemDataSet;
class QToolBar;
class QToolButton;

// TArchiveForm: the dialog that asks for the name and the remark of a race before it is archived.
// Both are held in the dialog's own one-row record (Mem1T / Mem1S, not the red slide's record), which
// is appended when the dialog is created and never posted. "Archiválás" accepts only with a name;
// "Inkább még ne" and the close box cancel.
class TArchiveForm : public QDialog
{
    Q_OBJECT
public:
    explicit TArchiveForm(QWidget *parent = nullptr);

    // What the operator entered (read from the record being inserted).
    QString raceName() const;
    QString remark() const;

    void ToolButton1Click(); // "Archiválás"
    void ToolButton4Click(); // "Inkább még ne"

    MemDataSet *const Mem1T;
    DataSource *const Mem1S;
    DBEdit *VersenyName;
    DBMemo *DBMemo1;
    QToolBar *ToolBar1;
    QToolButton *ToolButton1;
    QToolButton *ToolButton4;

private:
    void FormCreate();
};
