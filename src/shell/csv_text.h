#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// One record of a delimited text as RFC 4180 writes it: a field that holds the separator, a quote,
// a carriage return or a line feed is put in quotes, with its quotes doubled. No line end.
QString DelimitedRecord(const QStringList& fields, QChar separator);

// A cell as a CSV file must hold it so that a spreadsheet program shows it as text, never runs it:
// a cell beginning with "=", "+", "-", "@", a tab, a carriage return or NUL would be read as a
// formula (which can fetch addresses with the sheet's data), so it gets one leading "'". Any
// other cell, including one holding such a character further in, is returned as it is.
QString SpreadsheetCell(const QString& cell);
