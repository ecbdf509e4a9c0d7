#pragma once

#include <QList>
#include <QString>

class DataSet;

enum class FieldType { AutoInc, Integer, Text, DateTime, Memo, Boolean, Float };
enum class FieldKind { Data, Lookup };

// One persistent field definition of a data set: what a column is called, what it holds and how
// grids and editors show it. A lookup field is not stored: its value is read from another data set
// by key (this record's keyField matched against lookupKeyField there, result from lookupResultField).
struct Field
{
    QString name;
    FieldKind kind = FieldKind::Data;
    FieldType type = FieldType::Text;
    int size = 0;               // maximum length of text; 0 for the other types
    QString displayLabel;       // column title and editor label; empty means the name
    int displayWidth = 0;       // in characters; 0 means the type's default
    QString displayFormat;      // "SS:ZZZ", "HH:NN:SS" or empty
    bool visible = true;
    bool required = false;
    bool autoGenerate = false;  // an Integer column numbered by the database

    QString keyField;
    DataSet *lookupDataSet = nullptr;
    QString lookupKeyField;
    QString lookupResultField;

    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
    bool isData() const { return kind == FieldKind::Data; }
    bool isLookup() const { return kind == FieldKind::Lookup; }

    // Builders that keep the schema tables short.
    static Field data(const QString &name, FieldType type, int size = 0);
    static Field lookup(const QString &name, FieldType type, const QString &keyField, DataSet *lookupDataSet,
                        const QString &lookupKeyField, const QString &lookupResultField, int size = 0);
    Field &label(const QString &text) { displayLabel = text; return *this; }
    Field &width(int chars) { displayWidth = chars; return *this; }
    Field &format(const QString &fmt) { displayFormat = fmt; return *this; }
    Field &hidden() { visible = false; return *this; }
    Field &mandatory() { required = true; return *this; }
};

using FieldList = QList<Field>;
