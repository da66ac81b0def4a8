/*
 * Joins fields into one delimited record and marks cells that a spreadsheet would run; the two
 * functions are independent, and neither applies the other.
 */
#include "shell/csv_text.h"

QString DelimitedRecord(const QStringList& fields, QChar separator) {
    QString record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Separators go only between fields, so an empty list and a list of one empty field both
        // give an empty record.
        if (i > 0) {
            record.append(separator);
        }
        const QString& field = fields[i];
        const bool quoted = field.contains(separator) || field.contains(QLatin1Char('"')) ||
                            field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
        if (!quoted) {
            record.append(field);
            continue;
        }
        // With a comma as separator, a,"b" becomes "a,""b""".
        record.append(QLatin1Char('"'));
        for (const QChar c : field) {
            if (c == QLatin1Char('"')) {
                record.append(QLatin1Char('"'));
            }
            record.append(c);
        }
        record.append(QLatin1Char('"'));
    }
    return record;
}

QString SpreadsheetCell(const QString& cell) {
    // front() needs a character, so an empty cell has to leave first.
    if (cell.isEmpty()) {
        return cell;
    }
    switch (cell.front().unicode()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\t':
        case u'\r':
        case u'\0':
            return QLatin1Char('\'') + cell;
        default:
            return cell;
    }
}
