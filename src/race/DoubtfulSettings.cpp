/*
 * Edits a slide's shortest plausible time in seconds with two decimals while a FieldLink reads and
 * writes the stored value in hundredths, and groups two such editors bound to the red and yellow
 * minimum fields of the settings source. The link calls refresh when its field changes; a change
 * made in the box writes the field and posts it at once.
 */
#include "DoubtfulSettings.h"

#include "DataSet.h"
#include "Dialogs.h"
#include "FieldLink.h"
#include "RaceTexts.h"
#include "Texts.h"

#include <QFormLayout>
#include <QLabel>

#include <cmath>

MinTimeEdit::MinTimeEdit(QWidget *parent)
    : QDoubleSpinBox(parent)
    , m_link(new FieldLink(this, [this] { refresh(); }))
{
    setDecimals(2);
    setRange(0.0, 59.99); // a race time is under a minute
    setSingleStep(0.1);
    setSuffix(RaceTexts::MinTimeSuffix);
    setSpecialValueText(RaceTexts::MinTimeNone); // the minimum stands for an empty field
    setKeyboardTracking(false);                  // stored when typing is done, not at every key
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        // refresh calls setValue, which emits valueChanged; the flag stops that echo from writing
        // the field back.
        if (m_refreshing)
            return;
        // Rounding, not truncation: 12.34 * 100 may come out just under 1234, and lround still
        // gives 1234. Zero, the lowest value, stores a null field.
        const int hundredths = int(std::lround(seconds * 100));
        if (!m_link->write(hundredths <= 0 ? QVariant() : QVariant(hundredths)))
            return;
        DataSet *settings = m_link->dataSet();
        // Posts only when the write left the set editing; a failed post shows the set's last
        // error.
        if (settings->isEditing() && !settings->post())
            Dialogs::instance().message(settings->lastError());
    });
}

void MinTimeEdit::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void MinTimeEdit::refresh()
{
    m_refreshing = true;
    const QVariant v = m_link->value();
    // A null field shows the minimum, which displays the special text; 1234 shows 12.34.
    setValue(v.isNull() ? minimum() : v.toInt() / 100.0);
    m_refreshing = false;
}

DoubtfulSettings::DoubtfulSettings(DataSource *settings, QWidget *parent)
    : QGroupBox(RaceTexts::DoubtfulSettingsCaption, parent)
    , MinIdo1(new MinTimeEdit(this))
    , MinIdo2(new MinTimeEdit(this))
{
    setObjectName(QStringLiteral("DoubtfulSettings"));
    setAccessibleName(RaceTexts::DoubtfulSettingsCaption);
    auto *form = new QFormLayout(this);
    // One table entry per slide drives the name, binding and label of both editors.
    const struct
    {
        MinTimeEdit *edit;
        QString name;
        QString field;
        QString label;
    } rows[] = {{MinIdo1, QStringLiteral("MinIdo1"), Texts::MinTimeRed, RaceTexts::MinTimeRedLabel},
                {MinIdo2, QStringLiteral("MinIdo2"), Texts::MinTimeYellow, RaceTexts::MinTimeYellowLabel}};
    for (const auto &r : rows) {
        r.edit->setObjectName(r.name);
        r.edit->setAccessibleName(r.label);
        r.edit->bind(settings, r.field);
        form->addRow(new QLabel(r.label, this), r.edit);
    }
}
