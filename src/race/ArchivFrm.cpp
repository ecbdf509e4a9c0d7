/*
 * Builds the fixed-size archive dialog: a one-line editor and a memo, both bound through Mem1S to
 * a one-row in-memory record, plus a tool bar with two buttons. The constructor lays out the
 * widgets and connects the buttons. It then calls FormCreate, which declares the two fields, opens
 * the record and appends its row before binding the editors, so the editors always have a row to
 * write into. ToolButton1Click commits both editors and accepts only when a name was entered.
 * ToolButton4Click rejects, and raceName and remark read back the pending row.
 */
#include "ArchivFrm.h"

#include "DBControls.h"
#include "DataSet.h"
#include "Dialogs.h"
#include "RaceTexts.h"

#include <QIcon>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace {
// FormCreate declares the record's columns under these names, and the editor bindings and the two
// getters look them up by the same names.
const QString NameField = QStringLiteral("Verseny");
const QString RemarkField = QStringLiteral("Megjegyzés");
} // namespace

TArchiveForm::TArchiveForm(QWidget *parent)
    : QDialog(parent)
    , Mem1T(new MemDataSet(QStringLiteral("Mem1T"), this))
    , Mem1S(new DataSource(QStringLiteral("Mem1S"), Mem1T, this))
{
    setObjectName(QStringLiteral("ArchiveForm"));
    setWindowTitle(RaceTexts::ArchiveCaption);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    // The tool bar's geometry below is computed from this 402 by 234 size, so both places must
    // change together.
    setFixedSize(402, 234);

    auto *nameLabel = new QLabel(RaceTexts::ArchiveNameLabel, this);
    nameLabel->move(12, 8);
    VersenyName = new DBEdit(this);
    VersenyName->setObjectName(QStringLiteral("VersenyName"));
    VersenyName->setGeometry(12, 26, 345, VersenyName->sizeHint().height());
    nameLabel->setBuddy(VersenyName);

    auto *remarkLabel = new QLabel(RaceTexts::ArchiveRemarkLabel, this);
    remarkLabel->move(12, 58);
    DBMemo1 = new DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setGeometry(12, 76, 345, 89);
    remarkLabel->setBuddy(DBMemo1);

    // The tool bar sits 12 px from the left and bottom edges: separator, "Archiválás", separator,
    // "Inkább még ne".
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setMovable(false);
    // Adds a fixed-width empty widget to the tool bar, which is how the gaps between the buttons
    // are made.
    const auto spacer = [this](int width) {
        auto *gap = new QWidget(ToolBar1);
        gap->setFixedWidth(width);
        ToolBar1->addWidget(gap);
    };
    // The icons are the main window's (its resources are part of the station program).
    const auto button = [this](const QString &name, const QString &caption, const QString &icon) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(QIcon(QStringLiteral(":/app/icons/") + icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFixedSize(114, 38);
        ToolBar1->addWidget(b);
        return b;
    };
    spacer(49);
    ToolButton1 = button(QStringLiteral("ToolButton1"), RaceTexts::ArchiveButton, QStringLiteral("archive.png"));
    spacer(37);
    ToolButton4 = button(QStringLiteral("ToolButton4"), RaceTexts::ArchiveCancelButton, QStringLiteral("delete.png"));
    // With the numbers above, the bar is at y = 234 - 12 - 40 = 182 and 378 px wide, which leaves
    // 12 px on the left, right and bottom.
    ToolBar1->setGeometry(12, 234 - 12 - 40, 402 - 24, 40);

    connect(ToolButton1, &QToolButton::clicked, this, &TArchiveForm::ToolButton1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TArchiveForm::ToolButton4Click);

    // Must come after the editors are created, because it binds them to the record.
    FormCreate();
}

void TArchiveForm::FormCreate()
{
    // The name is text limited to 50 characters and the remark is a memo, so the remark has no
    // such limit.
    Mem1T->setFields({
        Field::data(NameField, FieldType::Text, 50),
        Field::data(RemarkField, FieldType::Memo),
    });
    Mem1T->open();
    // The row stays in insert state and nothing here posts it, so the getters read the values as
    // they are being entered.
    Mem1T->append();
    VersenyName->bind(Mem1S, NameField);
    DBMemo1->bind(Mem1S, RemarkField);
}

QString TArchiveForm::raceName() const
{
    return Mem1T->value(NameField).toString();
}

QString TArchiveForm::remark() const
{
    return Mem1T->value(RemarkField).toString();
}

void TArchiveForm::ToolButton1Click()
{
    // A tool button takes no focus, so the name being typed would not have reached the record yet:
    // move the focus on and back, and commit explicitly for a window that is not the active one.
    if (QWidget *focused = focusWidget()) {
        focusNextChild();
        focused->setFocus();
    }
    // Committing writes each editor's text into the pending row, so raceName below sees what is on
    // screen.
    VersenyName->commit();
    DBMemo1->commit();
    // Only the name is required. An empty remark is accepted, and on a missing name the dialog
    // stays open with the focus back on the name.
    if (raceName().isEmpty()) {
        VersenyName->setFocus();
        Dialogs::instance().message(RaceTexts::ArchiveNeedsName);
        return;
    }
    accept();
}

void TArchiveForm::ToolButton4Click()
{
    reject();
}
