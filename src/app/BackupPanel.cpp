/*
 * Lists the database copies that Backups reports and restores the selected one through
 * DatabaseRestore. Each item shows the copy's time, its folder's name and a tag for copies kept at
 * a restore. The item's user-role data holds the full path, which refresh and restoreSelected both
 * use to tell copies apart. The list is rebuilt whole by refresh: from the constructor, whenever
 * the panel is shown, and on copiesChanged while it is visible. A finished restore is reported
 * both as a memoLine signal and in a message box.
 */
#include "BackupPanel.h"

#include "Backups.h"
#include "DatabaseRestore.h"
#include "Dialogs.h"
#include "ShellTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

BackupPanel::BackupPanel(Backups *backups, StationData *data, IniFile *settings, QTimer *cycle, QWidget *parent)
    : QGroupBox(ShellTexts::BackupsCaption, parent)
    , CopyList(new QListWidget(this))
    , SecondFolder(new QLabel(this))
    , RestoreButton(new QPushButton(ShellTexts::RestoreCopyButton, this))
    , m_backups(backups)
    , m_data(data)
    , m_settings(settings)
    , m_cycle(cycle)
{
    setObjectName(QStringLiteral("BackupPanel"));
    setAccessibleName(ShellTexts::BackupsCaption);
    CopyList->setObjectName(QStringLiteral("CopyList"));
    CopyList->setAccessibleName(ShellTexts::BackupsCaption);
    SecondFolder->setObjectName(QStringLiteral("SecondFolder"));
    // The accessible name is the second-folder text with an empty argument, trimmed, so it keeps
    // only the fixed words of that text.
    SecondFolder->setAccessibleName(ShellTexts::SecondFolder.arg(QString()).trimmed());
    SecondFolder->setWordWrap(true);
    RestoreButton->setObjectName(QStringLiteral("RestoreCopyButton"));
    RestoreButton->setAccessibleName(ShellTexts::RestoreCopyButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CopyList, 1);
    layout->addWidget(SecondFolder);
    layout->addWidget(RestoreButton);
    setMinimumWidth(230);

    // After every stored run a copy is made: the folders are read for a list the operator can see,
    // a hidden one is read when it is shown.
    connect(backups, &Backups::copiesChanged, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(RestoreButton, &QPushButton::clicked, this, &BackupPanel::restoreSelected);
    // Row -1, as after clear() or with an empty list, turns the button off.
    connect(CopyList, &QListWidget::currentRowChanged, this, [this](int row) { RestoreButton->setEnabled(row >= 0); });
    // The first fill, so the list holds the copies before the panel is first shown.
    refresh();
}

void BackupPanel::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    refresh();
}

void BackupPanel::refresh()
{
    // The selection is remembered by path rather than by row, because clear() drops it and the
    // copies may come back in another order; a path that is gone leaves nothing selected.
    const QString current = CopyList->currentItem() ? CopyList->currentItem()->data(Qt::UserRole).toString() : QString();
    CopyList->clear();
    for (const Backups::Copy &copy : m_backups->copies()) {
        const QFileInfo file(copy.path);
        auto *item = new QListWidgetItem(copy.made.toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss")) + QStringLiteral("  ")
                                             + file.dir().dirName() + (copy.keptAtRestore ? ShellTexts::KeptCopyTag : QString()),
                                         CopyList);
        item->setData(Qt::UserRole, copy.path);
        item->setToolTip(QDir::toNativeSeparators(copy.path));
        if (copy.path == current)
            CopyList->setCurrentItem(item);
    }
    const QString second = m_backups->secondFolder().trimmed();
    SecondFolder->setText(ShellTexts::SecondFolder.arg(second.isEmpty() ? ShellTexts::SecondFolderNone
                                                                          : QDir::toNativeSeparators(second)));
    // On only when the remembered copy was found again; otherwise the rebuilt list has no current
    // item and the button stays off.
    RestoreButton->setEnabled(CopyList->currentItem() != nullptr);
}

void BackupPanel::restoreSelected()
{
    QListWidgetItem *item = CopyList->currentItem();
    if (!item) {
        Dialogs::instance().message(ShellTexts::NoCopySelected);
        return;
    }
    const QString copy = item->data(Qt::UserRole).toString();
    if (!Dialogs::instance().question(ShellTexts::RestoreCopyQuestion.arg(QDir::toNativeSeparators(copy))))
        return;
    QString kept;
    QString error;
    // The list follows the copies the restore keeps and places (copiesChanged).
    if (!DatabaseRestore(m_data, m_settings, m_backups, m_cycle).run(copy, &kept, &error)) {
        Dialogs::instance().message(ShellTexts::RestoreFailed.arg(error));
        return;
    }
    const QString done = ShellTexts::RestoreDone.arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(kept));
    // The memo line gets the text on one line, with each carriage return turned into a space,
    // while the message box keeps the line breaks.
    Q_EMIT memoLine(QString(done).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    Dialogs::instance().message(done);
}
