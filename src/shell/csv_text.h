#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// One record of a delimited text as RFC 4180 writes it: a field that holds the separator, a quote,
// a carriage return or a line feed is put in quotes, with its quotes doubled. No line end.
QString DelimitedRecord(const QStringList& fields, QChar separator);
