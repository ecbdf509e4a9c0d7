#pragma once

#include "DataSet.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

// TTorzsEdit: the generic record editor. It knows no table: given a data set (TabTable) it builds one
// row of label and data-aware control per visible data field at run time, sizes and centres itself,
// and edits a new record (UjAdat) or the current one. "Rendben" checks the required fields and posts;
// the window stays open while a required field is empty or the post is refused. "Mégse", Esc and the
// close box cancel the record.
//
// The station enters records through the three entry operations below, each of which creates an
// editor for one use, shows it modally and destroys it.
class TTorzsEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TTorzsEdit(QWidget *parent = nullptr);

    DataSet *tabTable() const { return TabTable; }
    // Builds the labels and controls; the same data set again (or none) changes nothing.
    void setTabTable(DataSet *dataSet);
    bool ujAdat() const { return UjAdat; }
    void setUjAdat(bool newRecord) { UjAdat = newRecord; }
    QString tablaName() const { return TablaName; }

    // The layout as built.
    int controlWidth() const { return ControlWidth; }
    int mezokSzama() const { return MezokSzama; }
    QWidget *firstControl() const { return FirstControl; }
    QWidget *controlFor(const QString &fieldName) const; // nullptr for a field without a control
    QLabel *labelFor(const QString &fieldName) const;

    // The control name of a field: upper case, every character other than A-Z, 0-9 and "_" as "_".
    static QString controlName(const QString &fieldName);
    // The data source of a data set by the naming rule (CsuszokT -> CsuszokS): among the children of
    // `window` first, then among those of the data set's owner. A source that points at the data set
    // is preferred over another of the same name.
    static DataSource *findDataSource(const DataSet *dataSet, const QObject *window);
    // The text a field shows in the delete question: a field naming a lookup data set shows the
    // looked-up result, any other field its display text.
    static QString fieldDisplayText(const DataSet &dataSet, const Field &field);

    QFrame *BtnPanel;
    QPushButton *OkBtn;
    QPushButton *EscBtn;
    QLabel *DBStatusLabel1;
    QScrollArea *Panel;

    // Closing: the OK result is refused (the window stays open) while a required field is empty or
    // the post fails; any other result cancels the record.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseAccepted();
    void clearControls();
    QWidget *addControl(const Field &field);
    void commitControls();
    void showState();

    DataSource *m_source; // the editor's own data source; the generated controls are bound to it
    QWidget *m_fields;    // the scroll box's content, where labels and controls are placed
    QHash<QString, QWidget *> m_controlByField; // field name in lower case -> its control
    QHash<QString, QLabel *> m_labelByField;
    bool m_shown = false;

    QPointer<DataSet> TabTable;
    bool UjAdat = false;
    QString TablaName;
    int ControlLeft = 92;
    int ControlTop = 8;
    int ControlWidth = 0;
    int LabelLeft = 8;
    int LabelWidth = 80;
    int LabelTop = 10;
    QWidget *FirstControl = nullptr;
    int MezokSzama = 0;
};

// The entry operations. `window` is the main window: it owns the editor, and its children are
// searched first for data sources. UjRekord and JavitRekord return true when the record was stored
// ("Rendben"); TorolRekord returns true when the operator confirmed and the record was deleted (or
// marked "Törölt").
bool UjRekord(DataSet *T, QWidget *window = nullptr);
bool JavitRekord(DataSet *T, QWidget *window = nullptr);
bool TorolRekord(DataSet *T, QWidget *window = nullptr);
